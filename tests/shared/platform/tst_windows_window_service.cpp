/*
 * Checks how a window service drives a window control, mostly against a fake that records calls
 * and window state, and in two tests against a real Qt widget. The service's coroutines are run to
 * their end with runTask(), which passes their exceptions on to the test. Setting failAt makes the
 * named step of the fake throw, while clickClose() and restoreFromMaximized() play the user's
 * part. Tests that leave a coroutine suspended wait with the QTRY macros, since its timers need a
 * running event loop.
 */
#include "shared/platform/windows/windows_window_service.h"
#include "support/fake_window_control.h"
#include "support/test_helpers.h"

#include <QCoroTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>

using namespace tovran;
using tovran::test::FakeWindowControl;
using tovran::test::runTask;

namespace {
// A window control whose initialisation takes a moment and then fails.
class SlowFailingControl : public FakeWindowControl {
public:
    // Counts before suspending, so attempts shows how many initialisations were started, not how
    // many ended. The sleep leaves time for a second caller to arrive while the first attempt is
    // still open.
    QCoro::Task<void> ensureInitialized() override {
        ++attempts;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        throw std::runtime_error("the window server refused");
    }
    int attempts = 0;
};

// Counts how often a window is hidden (each native re-creation hides it).
class HideCounter : public QObject {
public:
    int hides = 0;
    // Returns false so that the window still handles the event; the filter only watches.
    bool eventFilter(QObject *, QEvent *event) override {
        hides += event->type() == QEvent::Hide;
        return false;
    }
};

// An exception_ptr can't be read directly, so it is rethrown and caught here. It must not be null,
// and it must hold a std::exception, as anything else would pass through to the caller.
QString failureText(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}
} // namespace

class TstWindowsWindowService : public QObject {
    Q_OBJECT

private slots:
    void blankTitle_touchesNothing() {
        auto control = std::make_shared<FakeWindowControl>();
        WindowsWindowService service(control);
        runTask(service.setWindowTitle(QStringLiteral("   ")));
        QVERIFY(control->calls.isEmpty());
        runTask(service.setWindowTitle(QStringLiteral("  Ops  ")));
        // The title arrives trimmed. That initialize is recorded only now shows that the blank
        // title stopped before the control was even set up.
        QCOMPARE(control->calls, QStringList({"initialize", "setTitle(Ops)"}));
    }

    void initialize_onceAndRetryableAfterFailure() {
        auto control = std::make_shared<FakeWindowControl>();
        control->failAt = QStringLiteral("initialize");
        WindowsWindowService service(control);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(service.minimize()));
        runTask(service.minimize());
        runTask(service.minimize());
        // Two attempts for three calls: the first fails, the second call tries again and succeeds,
        // and the third finds the control ready.
        QCOMPARE(control->calls.count(QStringLiteral("initialize")), 2);
    }

    // A caller that comes while initialisation runs awaits it and gets its outcome.
    void initialize_concurrentCallersShareTheRunningAttempt() {
        auto control = std::make_shared<SlowFailingControl>();
        WindowsWindowService service(control);
        std::exception_ptr first;
        std::exception_ptr second;
        int finished = 0;
        // The exception is caught inside the coroutine because nobody awaits the returned task,
        // and finished is raised on both outcomes so the test can wait for it. The lambda object
        // must outlive both tasks, since a coroutine reaches its captures through it.
        const auto call = [&service, &finished](std::exception_ptr &into) -> QCoro::Task<void> {
            try {
                co_await service.initialize();
            } catch (...) {
                into = std::current_exception();
            }
            ++finished;
        };
        // A QCoro task starts at once and runs to its first suspension, so the first call is
        // already in its 20 ms sleep when the second one comes.
        auto one = call(first);
        auto two = call(second);
        QTRY_COMPARE(finished, 2);
        QCOMPARE(control->attempts, 1);
        // Must come before failureText(), because rethrowing a null exception_ptr is undefined.
        QVERIFY(first && second);
        QCOMPARE(failureText(second), failureText(first));
        QCOMPARE(failureText(second), QStringLiteral("the window server refused"));
    }

    // Leaving operations mode changes the frame in place, never hiding the
    // window, and the window keeps the minimum size it had before it was fixed.
    void qtWindow_leavingOperationsMode_neverHides_andKeepsItsMinimum() {
        QWidget window;
        window.setMinimumSize(520, 340);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto control = std::make_shared<QtWindowControl>(&window);
        WindowsWindowService service(control);
        runTask(service.setCustomTitleBarEnabled());
        runTask(service.enterOperationsMode());
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

        // Installed after the mode was entered, so only hides caused by leaving it are counted.
        HideCounter counter;
        window.installEventFilter(&counter);
        // Another control object for the same window, as each service gets its own.
        WindowsWindowService leaving(std::make_shared<QtWindowControl>(&window));
        runTask(leaving.leaveOperationsMode());
        QCOMPARE(counter.hides, 0);
        QVERIFY(window.isVisible());
        QVERIFY(!window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // The native window has the same flags as the widget.
        QCOMPARE(window.windowHandle()->flags(), window.windowFlags());
        // The second control object never saw this size being set, so the minimum can't be
        // something only the first one remembers.
        QCOMPARE(window.minimumSize(), QSize(520, 340));
        QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    void qtWindow_resizableAgain_keepsTheMinimumItWasGiven() {
        QWidget window;
        QtWindowControl control(&window);
        runTask(control.setMinimumSize(QSize(520, 340)));
        // The window was never fixed, so making it resizable must not clear the minimum.
        runTask(control.setResizable(true));
        QCOMPARE(window.minimumSize(), QSize(520, 340));
        window.resize(800, 500);
        // Fixing the window raises its minimum to the current 800x500. A minimum set meanwhile is
        // held back, so 600x400 shows only once the window is resizable again.
        runTask(control.setResizable(false));
        QCOMPARE(window.minimumSize(), QSize(800, 500));
        runTask(control.setMinimumSize(QSize(600, 400)));
        QCOMPARE(window.minimumSize(), QSize(800, 500));
        runTask(control.setResizable(true));
        QCOMPARE(window.minimumSize(), QSize(600, 400));
    }

    // Each row names the call at which entering the mode breaks off. The text has to match the
    // fake's own spelling of the call, arguments included.
    void enterOperationsMode_failureRestoresNormalPolicy_data() {
        QTest::addColumn<QString>("failingStep");
        QTest::newRow("maximize") << "maximize";
        QTest::newRow("resizable") << "setResizable(false)";
        QTest::newRow("maximizable") << "setMaximizable(false)";
        QTest::newRow("minimizable") << "setMinimizable(true)";
    }
    void enterOperationsMode_failureRestoresNormalPolicy() {
        QFETCH(QString, failingStep);
        auto control = std::make_shared<FakeWindowControl>();
        WindowsWindowService service(control);
        runTask(service.setCloseRequestHandler([]() -> QCoro::Task<void> { co_return; }));
        runTask(service.setCustomTitleBarEnabled());
        runTask(service.setProtectedCloseEnabled(true));
        // Armed only after the set-up, so the failure falls inside enterOperationsMode(). The
        // handler, title bar and close protection set before it give the rollback something to
        // undo.
        control->failAt = failingStep;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(service.enterOperationsMode()));
        QVERIFY(control->resizable);
        QVERIFY(control->maximizable);
        QVERIFY(control->minimizable);
        QVERIFY(!control->preventClose);
        QVERIFY(!control->titleBarHidden);
        QVERIFY(control->listeners.isEmpty());
    }

    void restoreBestEffort_continuesPastFailingSteps() {
        auto control = std::make_shared<FakeWindowControl>();
        control->failAt = QStringLiteral("setResizable(true)");
        control->resizable = false;
        control->maximizable = false;
        WindowsWindowService service(control);
        // Would throw here if the failed step were reported, so this also checks that the error is
        // swallowed.
        runTask(service.restoreNormalWindowPolicyBestEffort());
        QVERIFY(control->maximizable);
        QVERIFY(control->calls.contains(QStringLiteral("setTitleBarStyle(normal,true)")));
    }

    void closeClicks_whileHandling_callHandlerOnce() {
        auto control = std::make_shared<FakeWindowControl>();
        WindowsWindowService service(control);
        int calls = 0;
        bool release = false;
        // The handler stays suspended, polling every 5 ms, until the test sets release, which
        // keeps the first close request open for the second click.
        runTask(service.setCloseRequestHandler([&]() -> QCoro::Task<void> {
            ++calls;
            while (!release) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }));
        runTask(service.setProtectedCloseEnabled(true));
        control->clickClose();
        control->clickClose();
        QCOMPARE(calls, 1);
        release = true;
        const auto *listener = dynamic_cast<OperationsCenterWindowListener *>(control->listeners.first());
        QVERIFY(listener);
        // The listener has to be idle before the next click, or that click would be ignored like
        // the second one. As release stays true, the third click's handler ends without waiting.
        QTRY_VERIFY(!listener->isHandlingClose());
        control->clickClose();
        QCOMPARE(calls, 2);
        QVERIFY(!control->destroyed);
    }

    void unmaximize_snapsBackOnlyWhileHandlerInstalled() {
        auto control = std::make_shared<FakeWindowControl>();
        WindowsWindowService service(control);
        runTask(service.setCloseRequestHandler([]() -> QCoro::Task<void> { co_return; }));
        runTask(service.enterOperationsMode());
        control->restoreFromMaximized();
        // Polled, because the window may be maximised again only after the event loop has run.
        QTRY_VERIFY(control->maximized);
        runTask(service.leaveOperationsMode());
        control->restoreFromMaximized();
        // There is nothing to wait for when no reaction is expected, so the loop runs briefly to
        // let a wrong one show itself.
        QTest::qWait(10);
        QVERIFY(!control->maximized);
        QVERIFY(control->resizable);
    }

    void destroyWindow_closesEvenWithPreventClose() {
        auto control = std::make_shared<FakeWindowControl>();
        WindowsWindowService service(control);
        runTask(service.setCloseRequestHandler([]() -> QCoro::Task<void> { co_return; }));
        runTask(service.setProtectedCloseEnabled(true));
        runTask(service.destroyWindow());
        QVERIFY(control->destroyed);
        // Close protection is lifted and the listener removed as well, so neither outlasts the
        // window.
        QVERIFY(!control->preventClose);
        QVERIFY(control->listeners.isEmpty());
    }
};

QTEST_MAIN(TstWindowsWindowService)
#include "tst_windows_window_service.moc"
