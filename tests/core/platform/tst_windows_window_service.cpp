/*
 * Drives WindowsWindowService against a fake window control that records calls as text, holds the
 * window flags and fails the step named in failAt. Tests build a fresh fake and service, push
 * coroutine calls through runTask, then read the fake's flags, call log and listener list. Window
 * events such as a close click or an unmaximize are raised on the fake, so the service's listeners
 * react as they would to a window. Those reactions need a handler set through
 * setCloseRequestHandler first.
 */
#include "core/platform/windows/windows_window_service.h"
#include "support/fake_window_control.h"
#include "support/test_helpers.h"

#include <QCoroTimer>
#include <QTest>

using namespace tovran;
using tovran::test::FakeWindowControl;
using tovran::test::runTask;

class TstWindowsWindowService : public QObject {
    Q_OBJECT

private slots:
    void blankTitle_touchesNothing() {
        auto control = std::make_shared<FakeWindowControl>();
        WindowsWindowService service(control);
        // A title of spaces must not even initialize the control, so the log stays empty. The
        // second call shows that initialization is lazy: it comes before the first real operation,
        // and the title arrives trimmed.
        runTask(service.setWindowTitle(QStringLiteral("   ")));
        QVERIFY(control->calls.isEmpty());
        runTask(service.setWindowTitle(QStringLiteral("  Ops  ")));
        QCOMPARE(control->calls, QStringList({"initialize", "setTitle(Ops)"}));
    }

    void initialize_onceAndRetryableAfterFailure() {
        auto control = std::make_shared<FakeWindowControl>();
        control->failAt = QStringLiteral("initialize");
        WindowsWindowService service(control);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(service.minimize()));
        runTask(service.minimize());
        runTask(service.minimize());
        // Three minimize calls give two initialize entries: the first attempt fails, the second
        // call retries it, and the third finds it already done. A count of 1 would mean a failure
        // was remembered as success, 3 that success was not remembered.
        QCOMPARE(control->calls.count(QStringLiteral("initialize")), 2);
    }

    void enterOperationsMode_failureRestoresNormalPolicy_data() {
        // Step names must match the text the fake builds for a call, arguments included; a
        // misspelt one would never fail, and no exception would be thrown.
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
        // Handler, hidden title bar and protected close are all put in place first, so the checks
        // below prove that a failed entry undoes them too, not just the steps of entering the
        // mode.
        runTask(service.setCloseRequestHandler([]() -> QCoro::Task<void> { co_return; }));
        runTask(service.setCustomTitleBarEnabled());
        runTask(service.setProtectedCloseEnabled(true));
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
        // The first policy step is made to throw, yet no exception may reach the caller, and
        // maximizing and the title bar must still be restored.
        control->failAt = QStringLiteral("setResizable(true)");
        control->resizable = false;
        control->maximizable = false;
        WindowsWindowService service(control);
        runTask(service.restoreNormalWindowPolicyBestEffort());
        QVERIFY(control->maximizable);
        QVERIFY(control->calls.contains(QStringLiteral("setTitleBarStyle(normal,true)")));
    }

    void closeClicks_whileHandling_callHandlerOnce() {
        auto control = std::make_shared<FakeWindowControl>();
        WindowsWindowService service(control);
        int calls = 0;
        bool release = false;
        runTask(service.setCloseRequestHandler([&]() -> QCoro::Task<void> {
            // Counts on entry and then polls every 5 ms, which keeps the handler suspended across
            // the second click. That click must be dropped, not queued.
            ++calls;
            while (!release) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }));
        runTask(service.setProtectedCloseEnabled(true));
        control->clickClose();
        control->clickClose();
        QCOMPARE(calls, 1);
        release = true;
        // Spins the event loop long enough for the poll to see the flag and the handler to finish;
        // only then does another click count as new. With release already true, that last handler
        // returns without suspending.
        QTest::qWait(30);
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
        // Maximizing again may take a turn of the event loop, hence the retrying check.
        QTRY_VERIFY(control->maximized);
        runTask(service.leaveOperationsMode());
        control->restoreFromMaximized();
        // Gives an unwanted snap back time to happen before its absence is checked.
        QTest::qWait(10);
        QVERIFY(!control->maximized);
        QVERIFY(control->resizable);
    }

    void destroyWindow_closesEvenWithPreventClose() {
        auto control = std::make_shared<FakeWindowControl>();
        WindowsWindowService service(control);
        runTask(service.setCloseRequestHandler([]() -> QCoro::Task<void> { co_return; }));
        // Protected close is switched on so that destroying has something to override; afterwards
        // both the flag and the listener must be gone.
        runTask(service.setProtectedCloseEnabled(true));
        runTask(service.destroyWindow());
        QVERIFY(control->destroyed);
        QVERIFY(!control->preventClose);
        QVERIFY(control->listeners.isEmpty());
    }
};

QTEST_MAIN(TstWindowsWindowService)
#include "tst_windows_window_service.moc"
