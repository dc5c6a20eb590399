/*
 * Drives a window controller against a fake window and checks three things after an operation: the
 * fake's recorded state, the controller's flags and its error sentence. A test shares one fake
 * with the controller, so it can read the window state back and set failAt to make a named call
 * fail. The normal order is configureShell, activateOperationsMode, deactivateOperationsMode. A
 * failure in either of the first two must leave an ordinary window, while a failed deactivation
 * must leave the flags as they were.
 */
#include "features/operations_center/controllers/operations_center_window_controller.h"
#include "support/fake_window_control.h"
#include "support/test_helpers.h"

#include <QSignalSpy>
#include <QTest>

using namespace tovran;
using tovran::test::FakeWindowControl;
using tovran::test::runTask;

namespace {
// Close handler that does nothing. The co_return is what makes the lambda a coroutine, and having
// no captures means nothing can dangle if the task outlives the handler.
CloseRequestHandler noop() {
    return []() -> QCoro::Task<void> { co_return; };
}
} // namespace

class TstOperationsCenterWindowController : public QObject {
    Q_OBJECT

private slots:
    void configureThenActivate_entersOperationsMode() {
        auto control = std::make_shared<FakeWindowControl>();
        OperationsCenterWindowController controller(control);
        QVERIFY(runTask(controller.configureShell(noop(), QStringLiteral("TOVRAN - Zavadav Oderovaviz Evevod"))));
        QVERIFY(runTask(controller.activateOperationsMode()));
        QVERIFY(controller.isShellConfigured());
        QVERIFY(controller.isOperationsModeActive());
        QCOMPARE(control->title, QStringLiteral("TOVRAN - Zavadav Oderovaviz Evevod"));
        QVERIFY(control->titleBarHidden && control->preventClose && control->maximized);
        QVERIFY(!control->resizable && !control->maximizable && control->minimizable);

        // Deactivation undoes both earlier steps, not just the mode: the shell flag drops too, so
        // configureShell is needed again before the next activation. The empty listener list shows
        // that the close handler was unregistered.
        QVERIFY(runTask(controller.deactivateOperationsMode()));
        QVERIFY(!controller.isShellConfigured() && !controller.isOperationsModeActive());
        QVERIFY(!control->titleBarHidden && !control->preventClose && control->resizable && control->maximizable);
        QVERIFY(control->listeners.isEmpty());
    }

    void configureShell_failureAtEachStep_leavesNormalWindow_data() {
        QTest::addColumn<QString>("failingStep");
        QTest::newRow("initialize") << "initialize";
        QTest::newRow("title") << "setTitle(Ops)";
        // A step is named by the call with its arguments as the fake spells them. The title step
        // therefore contains "Ops", the title passed in the test body, and changing one without
        // the other would leave nothing to fail.
        QTest::newRow("title bar") << "setTitleBarStyle(hidden,false)";
        QTest::newRow("prevent close") << "setPreventClose(true)";
    }
    void configureShell_failureAtEachStep_leavesNormalWindow() {
        QFETCH(QString, failingStep);
        auto control = std::make_shared<FakeWindowControl>();
        control->failAt = failingStep;
        OperationsCenterWindowController controller(control);
        QSignalSpy spy(&controller, &OperationsCenterWindowController::changed);
        QVERIFY(!runTask(controller.configureShell(noop(), QStringLiteral("Ops"))));
        QVERIFY(!controller.isShellConfigured());
        QCOMPARE(controller.errorMessage(),
                 std::optional<QString>(QStringLiteral("The Windows Operations Center shell could not be configured.")));
        // One failed call gives one notification, even when several steps had already been done
        // and had to be undone.
        QCOMPARE(spy.count(), 1);
        QVERIFY(!control->titleBarHidden);
        QVERIFY(!control->preventClose);
        QVERIFY(control->listeners.isEmpty());
    }

    void activate_failureAtEachStep_restoresPolicyAndReports_data() {
        QTest::addColumn<QString>("failingStep");
        QTest::newRow("maximize") << "maximize";
        QTest::newRow("resizable") << "setResizable(false)";
        QTest::newRow("maximizable") << "setMaximizable(false)";
        QTest::newRow("minimizable") << "setMinimizable(true)";
    }
    void activate_failureAtEachStep_restoresPolicyAndReports() {
        QFETCH(QString, failingStep);
        auto control = std::make_shared<FakeWindowControl>();
        OperationsCenterWindowController controller(control);
        QVERIFY(runTask(controller.configureShell(noop(), QStringLiteral("Ops"))));
        // Set after configureShell has succeeded, so the failure hits activation. In the
        // "minimizable" row the window is already maximized, not resizable and not maximizable by
        // then, and all of that has to be rolled back along with the shell.
        control->failAt = failingStep;
        QVERIFY(!runTask(controller.activateOperationsMode()));
        QVERIFY(!controller.isOperationsModeActive());
        QVERIFY(!controller.isBusy());
        QCOMPARE(controller.errorMessage(),
                 std::optional<QString>(QStringLiteral("Windows Operations Mode could not be activated.")));
        QVERIFY(control->resizable && control->maximizable && control->minimizable);
        QVERIFY(!control->titleBarHidden && !control->preventClose);
    }

    void deactivate_failure_keepsFlags() {
        auto control = std::make_shared<FakeWindowControl>();
        OperationsCenterWindowController controller(control);
        QVERIFY(runTask(controller.configureShell(noop(), QStringLiteral("Ops"))));
        QVERIFY(runTask(controller.activateOperationsMode()));
        control->failAt = QStringLiteral("setResizable(true)");
        QVERIFY(!runTask(controller.deactivateOperationsMode()));
        // Both flags stay true because the normal policy was not restored; clearing them would
        // claim a normal window that the user does not have.
        QVERIFY(controller.isOperationsModeActive() && controller.isShellConfigured());
        QCOMPARE(controller.errorMessage(),
                 std::optional<QString>(QStringLiteral("The normal Windows window policy could not be restored.")));
    }

    void minimizeAndClose_failuresHaveTheirSentences() {
        auto control = std::make_shared<FakeWindowControl>();
        OperationsCenterWindowController controller(control);
        control->failAt = QStringLiteral("minimize");
        QVERIFY(!runTask(controller.minimize()));
        QCOMPARE(controller.errorMessage(),
                 std::optional<QString>(QStringLiteral("The Operations Center window could not be minimized.")));
        control->failAt = QStringLiteral("destroy");
        QVERIFY(!runTask(controller.closeWindow()));
        QCOMPARE(controller.errorMessage(),
                 std::optional<QString>(QStringLiteral("The Operations Center window could not be closed.")));
        // failAt still says "destroy" here, so this call relies on the named failure striking
        // once. It shows that a failed close does not block a second attempt.
        QVERIFY(runTask(controller.closeWindow()));
        QVERIFY(control->destroyed);
    }

    void disposed_refusesEverythingSilently() {
        auto control = std::make_shared<FakeWindowControl>();
        OperationsCenterWindowController controller(control);
        // Attached before dispose(), so a signal from dispose() itself would be counted too. The
        // empty call list below likewise covers dispose() as well as the three refused operations.
        QSignalSpy spy(&controller, &OperationsCenterWindowController::changed);
        controller.dispose();
        QVERIFY(!runTask(controller.configureShell(noop(), QStringLiteral("Ops"))));
        QVERIFY(!runTask(controller.activateOperationsMode()));
        QVERIFY(!runTask(controller.minimize()));
        QCOMPARE(spy.count(), 0);
        QVERIFY(control->calls.isEmpty());
    }
};

QTEST_MAIN(TstOperationsCenterWindowController)
#include "tst_operations_center_window_controller.moc"
