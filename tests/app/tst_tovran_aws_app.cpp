/*
 * Runs the whole application inside a Qt Test process, against local HTTP servers, and checks
 * which screen, page, window and keyboard focus the user ends up with. Most tests follow one path:
 * point AppConfig at a server, build a TovranAwsApp in a plain QWidget, start it, wait for a root
 * screen, then act on what the navigator holds. The secure store, the base URL, the session
 * refusal flag and the window registry are shared by the process, so init() renews the first two
 * before each test and the tests that use the others clear them. Scripted replies cover the
 * release check and outages, while DevBackend gives real accounts whose tokens can be revoked.
 */
#include "app/tovran_aws_app.h"
#include "app/window_root.h"
#include "core/auth/auth_controller.h"
#include "core/auth/auth_token_storage.h"
#include "core/auth/authenticated_api_client.h"
#include "core/auth/kept_work.h"
#include "core/auth/session_refusal.h"
#include "core/config/app_config.h"
#include "core/network/api_exception.h"
#include "core/platform/encrypted_file_store.h"
#include "core/config/api_config.h"
#include "shared/platform/windows/window_control.h"
#include "shared/platform/windows/windows_multi_window_service.h"
#include "backend_state.h"
#include "dev_backend.h"
#include "features/app_update/controllers/app_update_controller.h"
#include "features/app_update/pages/update_required_page.h"
#include "features/app_update/services/windows_update_installer_service.h"
#include "features/app_update/widgets/update_available_dialog.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "features/bdrrm/bdrrm_app.h"
#include "features/bdrrm/controllers/bdrrm_monitoring_controller.h"
#include "features/bdrrm/pages/bdrrm_monitoring_page.h"
#include "features/console/admin_dashboard_screen.h"
#include "features/users/pages/users_page.h"
#include "features/reports/controllers/reports_controller.h"
#include "features/reports/pages/reports_page.h"
#include "features/reports/widgets/generated_report_list.h"
#include "features/reports/widgets/generated_reports_workspace.h"
#include "features/users/widgets/admin_user_form_dialog.h"
#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/focus_keeper.h"
#include "shared/widgets/focus_ring.h"
#include "features/citizen/citizen_mobile_app.h"
#include "features/citizen/controllers/citizen_map_controller.h"
#include "features/citizen/pages/citizen_map_page.h"
#include "features/onboarding/barangay_option_list.h"
#include "features/onboarding/registration_onboarding_screen.h"
#include "features/operations_center/controllers/operations_center_layout_controller.h"
#include "features/operations_center/controllers/operations_center_multi_window_controller.h"
#include "features/operations_center/models/operations_center_window_launch_arguments.h"
#include "features/operations_center/pages/operations_center_page.h"
#include "features/operations_center/pages/operations_center_secondary_apps.h"
#include "shared/auth/landing_components.h"
#include "shared/auth/landing_screen.h"
#include "shared/auth/login_screen.h"
#include "shared/auth/register_screen.h"
#include "shared/navigation/navigator.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/map/map_view.h"
#include "shared/widgets/state_view.h"
#include "support/fake_window_control.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
// Builds the body the release check reads, with both build numbers as parameters. The marker %1
// occurs twice, and the first arg() fills both: releaseReply(3, 1) gives version "1.0.3",
// latest_build 3 and minimum_supported_build 1. The checksum is the letter a repeated 64 times,
// which has the length of a SHA-256 in hex.
QByteArray releaseReply(int latestBuild, int minimumBuild) {
    return QStringLiteral("{\"data\":{\"platform\":\"windows\",\"latest_version\":\"1.0.%1\",\"latest_build\":%1,"
                          "\"minimum_supported_build\":%2,\"download_url\":\"https:\\/\\/updates.test\\/setup.exe\","
                          "\"sha256\":\"%3\",\"file_size_bytes\":10,\"release_notes\":\"Fixes.\","
                          "\"published_at\":\"2026-12-01T08:00:00+08:00\"}}")
        .arg(latestBuild)
        .arg(minimumBuild)
        .arg(QString(64, QLatin1Char('a')))
        .toUtf8();
}
// The role key in this reply decides which home a restored session reaches; this one leads to the
// admin console.
const QByteArray adminUser = "{\"data\":{\"user\":{\"id\":1,\"name\":\"Amelia\",\"role\":\"tovran_admin\"}}}";
// The same reply shape with the citizen role, so that a restored session reaches the citizen home
// instead.
const QByteArray citizenUser = "{\"data\":{\"user\":{\"id\":7,\"name\":\"Ana Reyes\",\"role\":\"citizen\"}}}";

// The action a page offers with its failure now: a state view's or a not-current strip's.
QPushButton *shownFailureAction(const QWidget *page) {
    // State views are looked through first, so when a page shows both kinds the state view's
    // button is the one returned. isVisible() is also false when a parent is hidden, so a failure
    // on a page in the background does not count.
    for (auto *view : page->findChildren<StateView *>())
        if (view->isVisible() && view->actionButton()->isVisible()) return view->actionButton();
    // Reached only when no visible state view offers a button.
    for (auto *strip : page->findChildren<NotCurrentStrip *>())
        if (strip->isVisible() && strip->actionButton()->isVisible()) return strip->actionButton();
    // Null means that the page offers no failure action now. Callers poll on it both ways: until a
    // button appears after an outage, and until none is left after a successful retry.
    return nullptr;
}

// A store that cannot delete: the refused token can never be forgotten.
class StuckStore : public SecureStore {
public:
    // Gives a token on each read, so the application has a session to restore, and reports the
    // other keys as unset.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (key == AuthTokenStorage::tokenKey) co_return QStringLiteral("refused");
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    // The co_return after the throw is never reached, but it makes this function a coroutine. The
    // exception is therefore kept in the task and comes out where the task is awaited, not at the
    // call itself.
    QCoro::Task<void> remove(QString) override {
        throw std::runtime_error("The secure store could not be written.");
        co_return;
    }
};

// A session kept for this run only, in a store that can no longer be written
// (a read-only or full disk).
class ReadOnlyStore : public SecureStore {
public:
    // Reads still work, so whoever ends the run finds a session marked as kept for this run only
    // and goes on to the calls that fail.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        // Answers "true" for the session-only mark; any other key, the token included, reads as
        // "x".
        if (key == AuthTokenStorage::sessionOnlyKey) co_return QStringLiteral("true");
        co_return QStringLiteral("x");
    }
    // Fails inside the task, as the remove() below does: the unreachable co_return keeps both of
    // them coroutines.
    QCoro::Task<void> write(QString, QString) override {
        throw std::runtime_error("read-only file system");
        co_return;
    }
    QCoro::Task<void> remove(QString) override {
        throw std::runtime_error("read-only file system");
        co_return;
    }
};
// What the program's own root does with a display's window: sized, placed
// and shown as its launch argument asks.
QCoro::Task<void> configureAsDisplay(QString windowId) {
    // The window id is taken by value and the controller is a local, so both live in the
    // coroutine's frame and stay valid across the awaits, even after the caller's own string is
    // gone.
    OperationsCenterMultiWindowController controller{WindowsMultiWindowService(windowId)};
    auto reading = controller.currentLaunchArguments();
    const auto arguments = co_await std::move(reading);
    // Without arguments, or with arguments that carry no payload, the coroutine ends before
    // anything is configured, and the window stays as its creator left it.
    if (!arguments || !arguments->payload()) co_return;
    // The task is held in a named local, so it lives in this frame until the await on the next
    // line is done.
    auto configuring = controller.configureDetachedWidgetWindow(*arguments->payload());
    co_await std::move(configuring);
}

} // namespace

// Holds what the tests share: one scripted server for the whole run and one temporary store folder
// per test. The helpers above the slots build application options, wait for a start and find
// pages; the slots with a _data partner run once for each row of it.
class TstTovranAwsApp : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> storeDir_;
    // Listens from initTestCase() on. Its handler is not reset between tests, so a test that
    // replaces the handler must put the old one back.
    ScriptedServer server_;
    // The build numbers are read anew for each release request, so a test can change the answer
    // while the application runs. With the minimum at 1, a latest build of 3 brings the optional
    // offer; a minimum of 3 brings the page that blocks the application.
    int releaseLatest_ = 2;
    int releaseMinimum_ = 1;

    // The splash minimum is zero unless a test asks for one, so most tests reach their screen
    // without a fixed delay. The admin home is a bare label, which keeps the console and its
    // requests out of tests that only look at the root screen.
    TovranAwsApp::Options options(int splashMs = 0) {
        TovranAwsApp::Options result;
        result.splashMinimumMs = splashMs;
        // Called when an admin home is needed, and returns the label without a parent.
        result.adminHome = [] {
            auto *home = new QLabel(QStringLiteral("console"));
            home->setObjectName(QStringLiteral("adminHome"));
            return home;
        };
        return result;
    }

    // The real console, on a window control of its own; with `labelPages`
    // every page is a label, for tests that only need to know which is shown.
    TovranAwsApp::Options consoleOptions(bool labelPages = false) {
        // Starts from options(), so the zero splash minimum is kept and only the admin home is
        // replaced.
        TovranAwsApp::Options result = options();
        // The lambda runs long after this function has returned, so it must capture labelPages by
        // value. Each call builds a new console with a window control of its own, so a second
        // sign-in shares nothing with the first.
        result.adminHome = [labelPages] {
            AdminDashboardScreen::Options console;
            console.windowControl = std::make_shared<tovran::test::FakeWindowControl>();
            if (labelPages) {
                // The label's text is the page index, and no page of the real console is built, so
                // nothing has to load.
                console.pageBuilder = [](int index, const AdminDashboardPageContext &) {
                    return new QLabel(QString::number(index));
                };
            }
            return new AdminDashboardScreen(std::move(console));
        };
        return result;
    }

    // Shows the window, active, and starts the application in it.
    static bool shownAndStarted(QWidget &window, TovranAwsApp &app) {
        // The window must be active before the application starts: QApplication::focusWidget() is
        // null while no window of the program is active, and the focus tests would then have
        // nothing to check.
        window.show();
        window.activateWindow();
        // The result is returned rather than verified here, since QVERIFY can only leave a
        // function that returns void. The calling test wraps the helper in its own QVERIFY.
        if (!QTest::qWaitForWindowActive(&window)) return false;
        app.start();
        return true;
    }

    // The same, once the application has reached its landing.
    static bool startedOnLanding(QWidget &window, TovranAwsApp &app) {
        // When the window never became active, the second half is skipped and the failure is
        // reported at once, without waiting for a landing.
        return shownAndStarted(window, app) &&
               QTest::qWaitFor([&app] { return app.rootScreen() == RootScreen::landing; });
    }

    // Page `page` of whichever home the signed-in role reached, selected.
    static QWidget *selectedPage(TovranAwsApp &app, int page) {
        // Index 0 is the bottom of the navigator, where the home sits; screens pushed over it have
        // higher indexes.
        QWidget *root = app.navigator()->widget(0);
        // The page number means something different in each home: a dashboard page index here, a
        // tab for the citizen and a BdrrmDestination for the responder.
        if (auto *console = qobject_cast<AdminDashboardScreen *>(root)) {
            console->selectDashboardPage(page);
            return console->currentPage();
        }
        if (auto *citizen = qobject_cast<CitizenMobileApp *>(root)) {
            citizen->select(page);
            return citizen->page(page);
        }
        // The number is turned back into the enumeration it came from; the data rows store it as
        // an int so that one column serves all homes.
        if (auto *bdrrm = qobject_cast<BdrrmApp *>(root)) {
            bdrrm->select(BdrrmDestination(page));
            return bdrrm->currentPage();
        }
        // Null when the root is none of the three homes, such as the landing or the label that
        // options() uses. Callers verify the result before they use it.
        return nullptr;
    }

    // Counts requests with exactly this path. init() clears the record, so the number covers the
    // current test, or the current data row, only.
    int requestsTo(const QByteArray &path) const {
        int count = 0;
        // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
        for (const auto &request : server_.requests()) count += request.path == path;
        return count;
    }

private slots:
    // Runs once, before the first test. The server has to listen here because init() asks it for
    // its base URL before each test.
    void initTestCase() {
        // Sends Qt's standard locations to test folders, so a run does not touch the files of an
        // installed application.
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        Motion::setDurationScale(0);
        // As the application runs.
        FocusRing::install();
        FocusKeeper::install();
        QVERIFY(server_.listen());
        // The default script: a release built from the two members, an admin for whoever presents
        // a session, and 404 for the rest. The lambda captures this, so it sees the members'
        // values at the time of the request.
        server_.handler = [this](const RecordedRequest &request) {
            if (request.path == "/api/public/app-release/windows") {
                return ScriptedResponse::json(200, releaseReply(releaseLatest_, releaseMinimum_));
            }
            if (request.path == "/api/auth/me") return ScriptedResponse::json(200, adminUser);
            return ScriptedResponse::json(404, "{}");
        };
    }

    // Runs before each test and before each data row, and undoes what the previous one changed in
    // process-wide state.
    void init() {
        // Assigning the new folder deletes the previous one with its contents, so no token saved
        // by an earlier test can be restored here.
        storeDir_ = std::make_unique<QTemporaryDir>();
        // Also replaces the failing stores that some tests install for themselves.
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_->path()));
        // A test may have pointed the application at a local backend that ended with the test, so
        // the base URL goes back to the shared server.
        AppConfig::overrideCurrent(server_.baseUrl());
        server_.clearRequests();
        // Tests raise these numbers and do not lower them again; without the reset, an update page
        // could stand in the way of the next test.
        releaseLatest_ = 2;
        releaseMinimum_ = 1;
    }

    // Each row sets the inputs of the decision and the screen expected, so the rows together show
    // which input wins over which. The statuses travel as ints and are cast back in the test.
    void rootRules_data() {
        QTest::addColumn<bool>("initialized");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hasRelease");
        QTest::addColumn<bool>("authInitializing");
        QTest::addColumn<QString>("role");  // empty: nobody signed in
        QTest::addColumn<RootScreen>("screen");
        const int checking = int(AppUpdateStatus::checking);
        const int required = int(AppUpdateStatus::updateRequired);
        const int available = int(AppUpdateStatus::updateAvailable);
        const int current = int(AppUpdateStatus::current);
        // Nothing else counts before the start is finished: even a signed-in admin with a current
        // build sees the splash.
        QTest::newRow("starting") << false << current << false << false << "tovran_admin" << RootScreen::splash;
        // A running check hides the home again although the application is initialised and the
        // admin is signed in.
        QTest::newRow("re-checking") << true << checking << true << false << "tovran_admin" << RootScreen::splash;
        // The blocking page does not wait for the session: it is chosen while authentication is
        // still initialising.
        QTest::newRow("required before restore") << true << required << true << true << "" << RootScreen::updateRequired;
        // The same row without release details does not reach the update page; with authentication
        // still initialising, it falls to the splash.
        QTest::newRow("required without release") << true << required << false << true << "" << RootScreen::splash;
        QTest::newRow("restoring") << true << current << false << true << "citizen" << RootScreen::splash;
        // An available but optional update does not hold anyone back, so a user without a session
        // sees the landing.
        QTest::newRow("signed out") << true << available << true << false << "" << RootScreen::landing;
        QTest::newRow("admin") << true << current << false << false << "tovran_admin" << RootScreen::adminConsole;
        // Staff and admins share the console; the root makes no difference between them.
        QTest::newRow("staff") << true << current << false << false << "tovran_staff" << RootScreen::adminConsole;
        QTest::newRow("responder") << true << current << false << false << "bdrrm" << RootScreen::bdrrmApp;
        QTest::newRow("citizen") << true << current << false << false << "citizen" << RootScreen::citizenApp;
        // A session whose role is not known has no home to go to and ends on the landing, as if
        // nobody were signed in.
        QTest::newRow("unknown role") << true << current << false << false << "observer" << RootScreen::landing;
    }
    // Calls the decision function directly, without a window, a server or an event loop.
    void rootRules() {
        QFETCH(bool, initialized);
        QFETCH(int, status);
        QFETCH(bool, hasRelease);
        QFETCH(bool, authInitializing);
        QFETCH(QString, role);
        RootScreenInputs inputs;
        inputs.initialized = initialized;
        inputs.updateStatus = AppUpdateStatus(status);
        inputs.hasRelease = hasRelease;
        inputs.authInitializing = authInitializing;
        // An empty role column stands for no session, so the session flag is derived from it
        // rather than kept in a column of its own.
        inputs.hasSession = !role.isEmpty();
        // The three role flags come from the real key parsing and the real policy, so a row also
        // checks that chain: "bdrrm" must become a role for which isBdrrm() is true before the
        // responder's home can be chosen.
        const RbacPolicy policy(appRoleFromBackendKey(role));
        inputs.isTovranUser = policy.isTovranUser();
        inputs.isBdrrm = policy.isBdrrm();
        inputs.isCitizen = policy.isCitizen();
        // Compares the result with the "screen" column of the current row.
        QTEST(chooseRootScreen(inputs), "screen");
    }

    // Checks both ends of the splash: it is there right after start(), and it does not go before
    // its minimum although the local server answers quickly.
    void splash_staysForItsMinimum_thenLanding() {
        QWidget window;
        TovranAwsApp app(&window, options(400));
        QElapsedTimer clock;
        // Started before the application, so the measured time can only be longer than the splash
        // itself and never cuts it short.
        clock.start();
        window.show();
        app.start();
        // No event has been processed since start(), so this sees the state that start() itself
        // left.
        QCOMPARE(app.rootScreen(), RootScreen::splash);
        QTRY_COMPARE_WITH_TIMEOUT(app.rootScreen(), RootScreen::landing, 3000);
        // Asks for 390 of the 400 milliseconds, which leaves room for a timer that fires slightly
        // early.
        QVERIFY(clock.elapsed() >= 390);
        // The enumeration and the widget are checked separately, since the first could change
        // without the second being shown.
        QVERIFY(qobject_cast<LandingScreen *>(app.navigator()->top()));
    }

    // The quit path ends whatever the store does; a throw used to leave it waiting for ever.
    void endRun_finishesWhateverTheStoreDoes_data() {
        QTest::addColumn<bool>("dataFileIsFolder");
        QTest::newRow("store cannot be written") << false;
        QTest::newRow("data file replaced by a folder") << true;
    }
    // Nothing is checked after endRun(), because coming back from it is the result: a call that
    // waits for ever, or lets the store's exception out, fails the test.
    void endRun_finishesWhateverTheStoreDoes() {
        QFETCH(bool, dataFileIsFolder);
        if (dataFileIsFolder) {
            // The store is written to first, so that its file exists and the session is marked as
            // kept for this run only, which gives endRun() something to forget.
            auto store = std::make_shared<EncryptedFileStore>(storeDir_->path());
            SecureStore::setShared(store);
            runTask(store->write(AuthTokenStorage::tokenKey, QStringLiteral("token")));
            runTask(store->write(AuthTokenStorage::sessionOnlyKey, QStringLiteral("true")));
            // Removal must succeed, which also proves that the two writes reached this path. A
            // folder then takes the file's name, so the store can neither read nor replace it as a
            // file.
            QVERIFY(QFile::remove(store->dataFilePath()));
            QVERIFY(QDir().mkpath(store->dataFilePath()));
        } else {
            // Here reading works and only the changes throw, unlike the row above, where the path
            // itself is unusable.
            SecureStore::setShared(std::make_shared<ReadOnlyStore>());
        }
        TovranAwsApp::endRun();
    }

    void start_removesUpdateFoldersOfEarlierRuns() {
        // Declared before the application and captured by reference in the factory, so it has to
        // outlive the application; locals are destroyed in reverse order, which sees to that.
        QTemporaryDir temporary;
        QVERIFY(QDir(temporary.path()).mkpath(QStringLiteral("tovran_aws_update_Old123")));
        auto opts = options();
        // The installer service gets a temporary root of its own, so the clean-up works on this
        // folder and not on the system's.
        opts.installerService = [&temporary] {
            auto *service = new WindowsUpdateInstallerService;
            service->setTemporaryRoot(temporary.path());
            return service;
        };
        QWidget window;
        TovranAwsApp app(&window, opts);
        app.start();
        // There is no wait after start(), so the folder has to be gone by the time start()
        // returns. Moving the clean-up to a later event would fail here.
        QVERIFY(!QDir(temporary.path()).exists(QStringLiteral("tovran_aws_update_Old123")));
    }

    // Follows one application through three checks: the update is required, still required, and
    // then no longer required. The requests to /api/auth/me show when a session is restored.
    void mandatoryUpdate_neverRestores_untilCheckAgainClearsIt() {
        // With a token saved, a restore is possible, so the count of zero below shows that it was
        // held back and not that there was nothing to restore.
        runTask(SecureStore::shared()->write(AuthTokenStorage::tokenKey, QStringLiteral("saved")));
        releaseLatest_ = 3;
        releaseMinimum_ = 3;
        QWidget window;
        TovranAwsApp app(&window, options());
        window.show();
        app.start();
        QTRY_COMPARE(app.rootScreen(), RootScreen::updateRequired);
        // A request on its way would be missed by an immediate count, so the server is left to
        // settle first.
        QVERIFY(server_.settle());
        QCOMPARE(requestsTo("/api/auth/me"), 0);
        QVERIFY(qobject_cast<UpdateRequiredPage *>(app.navigator()->top()));

        // Still required: the page stays and no session is restored.
        runTask(app.retryUpdateCheck());
        QCOMPARE(app.rootScreen(), RootScreen::updateRequired);
        QCOMPARE(requestsTo("/api/auth/me"), 0);

        // Now latest is 3 and minimum 1: the update is optional, the block is lifted, and the
        // saved token is restored for the first time.
        releaseMinimum_ = 1;
        runTask(app.retryUpdateCheck());
        QTRY_COMPARE(app.rootScreen(), RootScreen::adminConsole);
        QCOMPARE(requestsTo("/api/auth/me"), 1);
        // A further check while the user is signed in must not restore again, so the count stays
        // at 1.
        runTask(app.retryUpdateCheck());
        QCOMPARE(requestsTo("/api/auth/me"), 1);
    }

    // Only the latest build is raised, to 3, while the minimum stays at 1. That makes the update
    // optional, so the landing and the dialog over it are both expected.
    void optionalUpdate_dialogOncePerRun() {
        releaseLatest_ = 3;
        QWidget window;
        TovranAwsApp app(&window, options());
        window.show();
        app.start();
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
        QTRY_VERIFY(app.optionalUpdateDialog() != nullptr);
        // Declining is what ends the offer for this run; the rest of the test tries to bring it
        // back.
        QTest::mouseClick(app.optionalUpdateDialog()->laterButton(), Qt::LeftButton);
        QTRY_VERIFY(app.optionalUpdateDialog() == nullptr);
        // Another session change renders the root again: no second offer.
        runTask(app.authController()->logout());
        // That something does not appear cannot be polled for, so the event loop runs for a short
        // while before the check.
        QTest::qWait(30);
        QVERIFY(app.optionalUpdateDialog() == nullptr);
    }

    // Pairs a store that returns a token and cannot remove it with a server that answers it with
    // 401. The failure to forget the token must not keep the start from finishing.
    void refusedTokenThatCannotBeForgotten_stillReachesLanding() {
        SecureStore::setShared(std::make_shared<StuckStore>());
        // A server of its own, because the shared handler accepts any session. init() points the
        // base URL back for the next test.
        ScriptedServer refusing;
        QVERIFY(refusing.listen());
        refusing.route("GET", "/api/auth/me", ScriptedResponse::json(401, "{}"));
        AppConfig::overrideCurrent(refusing.baseUrl());
        QWidget window;
        TovranAwsApp app(&window, options());
        window.show();
        app.start();
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
    }

    // Goes through sign-in and sign-out with the mouse and keyboard, from the landing to the
    // responder's home and back.
    void signIn_reachesRoleHome_andSignOutReturnsToLanding() {
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        // Set before the application is built, so that its first requests already go to this
        // backend.
        AppConfig::overrideCurrent(backend.baseUrl());
        QWidget window;
        window.resize(1280, 800);
        TovranAwsApp app(&window, options());
        window.show();
        app.start();
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
        auto *landing = qobject_cast<LandingScreen *>(app.navigator()->top());
        // The sign-in screen is read from the navigator straight after the click, so it has to be
        // pushed within the click's handling.
        QTest::mouseClick(landing->personnelCard()->button(), Qt::LeftButton);
        auto *login = qobject_cast<LoginScreen *>(app.navigator()->top());
        QVERIFY(login);
        QTest::keyClicks(login->emailField(), QStringLiteral("bdrrm@tovran.demo"));
        QTest::keyClicks(login->passwordField(), QStringLiteral("BdrrmDemo2025"));
        QTest::mouseClick(login->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(app.rootScreen(), RootScreen::bdrrmApp);
        // A depth of 1 shows that the home took the place of the landing and the sign-in screen,
        // so there is nothing under it to go back to.
        QCOMPARE(app.navigator()->depth(), 1);
        auto *home = qobject_cast<BdrrmApp *>(app.navigator()->top());
        QVERIFY(home);
        // The label may be filled after the home is shown, so its text is polled and compared with
        // the barangay of the session.
        QTRY_COMPARE(home->findChild<QLabel *>(QStringLiteral("bdrrmBarangay"))->text(),
                     *app.authController()->session()->barangayName());
        home->select(BdrrmDestination::myAccount);
        QTest::mouseClick(home->findChild<QPushButton *>(QStringLiteral("bdrrmSignOut")), Qt::LeftButton);
        AccountConfirmDialog *ask = nullptr;
        // The assignment inside the macro is evaluated on each try, so ask holds the dialog as
        // soon as one exists. The inner parentheses mark the assignment as intended.
        QTRY_VERIFY((ask = home->findChild<AccountConfirmDialog *>()));
        QTRY_VERIFY(ask->isVisible());
        // Signing out happens only after this confirmation; the click on the sign-out button
        // merely opens the question.
        QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
    }

    // Operations mode retitles the window; the landing after signing out does not keep that title.
    void signOutFromTheConsole_givesTheLandingTheApplicationsTitle() {
        // The admin home is a label here, so the title that operations mode would give is set by
        // hand further down.
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        AppConfig::overrideCurrent(backend.baseUrl());
        QWidget window;
        window.resize(1280, 800);
        TovranAwsApp app(&window, options());
        window.show();
        app.start();
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
        QCOMPARE(window.windowTitle(), TovranAwsApp::applicationTitle());
        QVERIFY(runTask(app.authController()->login(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025"))));
        QTRY_COMPARE(app.rootScreen(), RootScreen::adminConsole);
        // Any title other than the application's will do: what counts is that the landing does not
        // keep it.
        window.setWindowTitle(QStringLiteral("TOVRAN - Zavadav Oderovaviz Evevod"));
        runTask(app.authController()->logout());
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
        QCOMPARE(window.windowTitle(), TovranAwsApp::applicationTitle());
    }

    // The backend forgot the session: the failed view's "Sign in again" signs
    // out here and opens sign-in over the landing.
    void refusedSession_signInAgain_opensSignIn() {
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        AppConfig::overrideCurrent(backend.baseUrl());
        QWidget window;
        window.resize(1280, 800);
        TovranAwsApp app(&window, options());
        window.show();
        app.start();
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
        QVERIFY(runTask(app.authController()->login(QStringLiteral("admin@tovran.demo"),
                                                     QStringLiteral("AdminDemo2025"))));
        QTRY_COMPARE(app.rootScreen(), RootScreen::adminConsole);
        // The backend drops the token while the application still holds it, so the next request
        // made with it is refused.
        backend.state().revokeTokensOf(backend.state().accountByEmail(QStringLiteral("admin@tovran.demo"))->id);

        AuthenticatedApiClient client;
        // The lambda is a coroutine that captures the client by reference. The capture lives in
        // the lambda object and not in the coroutine's frame, so the lambda is kept in a named
        // variable until the task is finished.
        const auto load = [&client]() -> QCoro::Task<bool> {
            try {
                auto read = client.getJson(ApiConfig::apiUri(QStringLiteral("/admin/dashboard/summary")));
                co_await std::move(read);
            } catch (const ApiException &) {
                // Only the backend's refusal becomes false; any other exception still leaves the
                // task and fails the test.
                co_return false;
            }
            co_return true;
        };
        QVERIFY(!runTask(load()));
        // The refused request alone sets this process-wide flag, which the failure views then
        // read.
        QVERIFY(SessionRefusal::isRefused());
        QVERIFY(app.authController()->session());  // still signed in until asked

        // The admin home is a label with no failure view, so one is placed over it. It is given
        // "Retry" as its action, and the check below shows that the refused session changes the
        // button's text.
        auto *failed = new StateView(app.navigator()->top());
        failed->setState(StateView::Kind::failed, QStringLiteral("Unable to load"), QStringLiteral("Unauthenticated."),
                         QStringLiteral("Retry"));
        QCOMPARE(failed->actionButton()->text(), QStringLiteral("Sign in again"));
        failed->actionButton()->click();
        QTRY_VERIFY(qobject_cast<LoginScreen *>(app.navigator()->top()));
        QCOMPARE(app.rootScreen(), RootScreen::landing);
        // Two screens deep: the landing at the bottom with sign-in over it, unlike a home, which
        // stands alone.
        QCOMPARE(app.navigator()->depth(), 2);
        // The screen says why the user is there and needs only the password.
        auto *login = qobject_cast<LoginScreen *>(app.navigator()->top());
        QCOMPARE(login->emailField()->text(), QStringLiteral("admin@tovran.demo"));
        QCOMPARE(login->noticeText(), QStringLiteral("Your session has expired. Please sign in again."));
        QVERIFY(login->findChild<QWidget *>(QStringLiteral("sessionExpiredNotice"))->isVisible());
        // Asks the window and not the application for its focus widget, so the check holds even
        // when the window is not the active one.
        QTRY_COMPARE(window.focusWidget(), login->passwordField());
        QVERIFY(!app.authController()->session());
        // The refusal ends together with the session; left set, it would turn failures of the next
        // session into offers to sign in again.
        QVERIFY(!SessionRefusal::isRefused());
        // A new storage object reads the shared store, so this shows that the token is gone from
        // the store and not just from memory.
        AuthTokenStorage storage;
        QVERIFY(!runTask(storage.readToken()));
    }

    // Signing in again after the backend forgot the session brings the same
    // user back to the page they were on, in each of the three homes.
    void signInAgain_returnsToThePageItWasOn_data() {
        // One row for each home, with the page number in that home's own numbering. None of the
        // pages is the first one, so a home that simply starts afresh fails the comparison.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<RootScreen>("home");
        QTest::addColumn<int>("page");
        QTest::newRow("console") << "admin@tovran.demo" << "AdminDemo2025" << RootScreen::adminConsole
                                 << AdminDashboardPage::alerts;
        QTest::newRow("responder, a station's sheet open")
            << "bdrrm@tovran.demo" << "BdrrmDemo2025" << RootScreen::bdrrmApp << int(BdrrmDestination::monitoring);
        QTest::newRow("citizen") << "citizen@tovran.demo" << "CitizenDemo2025" << RootScreen::citizenApp
                                 << int(CitizenMobileApp::profileTab);
    }
    void signInAgain_returnsToThePageItWasOn() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(RootScreen, home);
        QFETCH(int, page);
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        AppConfig::overrideCurrent(backend.baseUrl());
        QWidget window;
        window.resize(1280, 800);
        // The console's pages are labels, since only the selected index is compared there; the
        // other two homes are the real ones.
        TovranAwsApp app(&window, consoleOptions(true));
        QVERIFY(startedOnLanding(window, app));
        // Reads the home from the navigator at each call, because signing in again builds a new
        // one. It returns -1 when no home is shown, which matches no page.
        const auto shownPage = [&app]() -> int {
            QWidget *root = app.navigator()->widget(0);
            if (auto *console = qobject_cast<AdminDashboardScreen *>(root)) return console->selectedIndex();
            if (auto *bdrrm = qobject_cast<BdrrmApp *>(root)) return int(bdrrm->current());
            if (auto *citizen = qobject_cast<CitizenMobileApp *>(root)) return citizen->selectedTab();
            return -1;
        };
        QVERIFY(runTask(app.authController()->login(email, password)));
        QTRY_COMPARE(app.rootScreen(), home);
        QWidget *root = app.navigator()->widget(0);
        // The root is one type of home, so just one of the three casts succeeds and selects the
        // page.
        if (auto *console = qobject_cast<AdminDashboardScreen *>(root)) console->selectDashboardPage(page);
        if (auto *bdrrm = qobject_cast<BdrrmApp *>(root)) bdrrm->select(BdrrmDestination(page));
        if (auto *citizen = qobject_cast<CitizenMobileApp *>(root)) citizen->select(page);
        QCOMPARE(shownPage(), page);
        // The responder had a station's sheet open on Monitoring: it opens again.
        QString station;
        if (auto *bdrrm = qobject_cast<BdrrmApp *>(root)) {
            BdrrmMonitoringPage *monitoring = bdrrm->monitoringPage();
            // The stations arrive from the backend after the page is shown, and one is needed to
            // open its sheet.
            QTRY_VERIFY(!monitoring->controller()->isFetching() && !monitoring->controller()->stations().isEmpty());
            station = monitoring->controller()->stations().last().stationId;
            monitoring->showStationDetails(monitoring->controller()->stations().last());
            QCOMPARE(bdrrm->openStationId(), station);
        }

        // Revoked at the backend and noted here by hand, which gives the state that a refused
        // request leaves without having to make one.
        backend.state().revokeTokensOf(backend.state().accountByEmail(email)->id);
        SessionRefusal::noteRefused();
        // Signing out replaces the home, so root and the pages taken from it must not be used from
        // here on. The checks below ask the navigator for the new home.
        SignInAgain::run(root);
        QTRY_VERIFY(qobject_cast<LoginScreen *>(app.navigator()->top()));
        QVERIFY(runTask(app.authController()->login(email, password)));
        QTRY_COMPARE(app.rootScreen(), home);
        // Compared without waiting: the page must be restored by the time the home is the root
        // screen.
        QCOMPARE(shownPage(), page);
        if (auto *bdrrm = qobject_cast<BdrrmApp *>(app.navigator()->widget(0))) {
            // The sheet needs the stations, which the new page loads again, so its return is
            // waited for, unlike the page's.
            QTRY_COMPARE(bdrrm->openStationId(), station);
            QTRY_VERIFY(bdrrm->monitoringPage()->stationSheet()->isVisible());
            bdrrm->monitoringPage()->stationSheet()->close();
            // Back from the sheet, the focus is on the page, not on the
            // sidebar where Enter would leave it.
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QTRY_VERIFY2(QApplication::focusWidget() && bdrrm->currentPage()->isAncestorOf(QApplication::focusWidget()),
                         qPrintable(QApplication::focusWidget()
                                        ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className()) +
                                              QLatin1Char(' ') + QApplication::focusWidget()->accessibleName()
                                        : QStringLiteral("none")));
        }

        // Signed out and in again by choice: the home starts on its first page.
        runTask(app.authController()->logout());
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
        QVERIFY(runTask(app.authController()->login(email, password)));
        QTRY_COMPARE(app.rootScreen(), home);
        // The number 0 is the first page in each of the three numberings. An ordinary sign-out
        // therefore drops the remembered page, although it is the same user who returns.
        QCOMPARE(shownPage(), 0);
    }

    // An unsaved workspace whose save the backend refused with the session
    // survives signing in again as the same user, and saves then; it never
    // reaches another user, and it stays in memory only.
    void signInAgain_keepsTheUnsavedWorkspaceForTheSameUserOnly() {
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        AppConfig::overrideCurrent(backend.baseUrl());
        QWidget window;
        window.resize(1366, 768);
        TovranAwsApp app(&window, consoleOptions());
        window.show();
        app.start();
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
        const QString admin = QStringLiteral("admin@tovran.demo");
        const QString password = QStringLiteral("AdminDemo2025");
        // Finds the workspace anew at each call, since the console and its pages are rebuilt with
        // each sign-in. It is null while another screen or another page is shown, so callers can
        // wait on it.
        const auto workspace = [&app]() -> OperationsCenterPage * {
            auto *console = qobject_cast<AdminDashboardScreen *>(app.navigator()->widget(0));
            return console ? qobject_cast<OperationsCenterPage *>(console->currentPage()) : nullptr;
        };
        // Waits for the console first, because its pages can only be selected once it is the root.
        const auto openWorkspace = [&] {
            QTRY_COMPARE(app.rootScreen(), RootScreen::adminConsole);
            qobject_cast<AdminDashboardScreen *>(app.navigator()->widget(0))
                ->selectDashboardPage(AdminDashboardPage::monitoringWorkspace);
        };
        const auto refuseThenSignInAgain = [&](const QString &email, const QString &secret) {
            // It is the admin's token that is revoked even when email names somebody else: the
            // admin is the one signed in whenever this is called.
            backend.state().revokeTokensOf(backend.state().accountByEmail(admin)->id);
            // The save has to fail before the sign-out, as it is this failure that brings up the
            // banner with its button.
            QVERIFY(!runTask(workspace()->controller()->saveDraft()));
            QCOMPARE(workspace()->errorText(), QStringLiteral("Your session has expired. Please sign in again."));
            QVERIFY(workspace()->bannerOffersSignInAgain());
            workspace()->findChild<QPushButton *>(QStringLiteral("operationsCenterBannerSignIn"))->click();
            QTRY_VERIFY(qobject_cast<LoginScreen *>(app.navigator()->top()));
            QVERIFY(runTask(app.authController()->login(email, secret)));
        };

        QVERIFY(runTask(app.authController()->login(admin, password)));
        openWorkspace();
        QTRY_VERIFY(workspace() && !workspace()->controller()->isLoading());
        workspace()->addMonitoringObject(OperationsCenterWidgetType::temperature);
        workspace()->addMonitoringObject(OperationsCenterWidgetType::wind);
        // Copied before the session is refused, because the controller that holds the draft goes
        // away with the console.
        const QList<OperationsCenterLayoutItem> draft = workspace()->controller()->draftItems();
        QCOMPARE(draft.size(), 2);

        refuseThenSignInAgain(admin, password);
        QTRY_VERIFY(workspace() && !workspace()->controller()->isLoading());
        // The new controller must hold the same two items, and still count them as unsaved.
        QCOMPARE(workspace()->controller()->draftItems(), draft);
        QVERIFY(workspace()->controller()->hasUnsavedChanges());
        // The same save that was refused now goes through with the new token, and becomes version
        // 1 of the layout.
        QVERIFY(runTask(workspace()->controller()->saveDraft()));
        QCOMPARE(workspace()->headerVersion(), QStringLiteral("Version 1"));

        // Another user signs in after the refusal: the draft is dropped, not kept for later.
        QVERIFY(workspace()->controller()->setWorkspaceMode(OperationsCenterWorkspaceMode::edit));
        // The draft now has three items while the saved layout has two, so the two can be told
        // apart at the end of the test.
        workspace()->addMonitoringObject(OperationsCenterWidgetType::humidity);
        refuseThenSignInAgain(QStringLiteral("staff@tovran.demo"), QStringLiteral("StaffDemo2025"));
        QTRY_COMPARE(app.rootScreen(), RootScreen::adminConsole);
        // Looks at the kept work itself, since the staff user's console is not on the workspace
        // page where the draft would show.
        QVERIFY(!KeptWork::holds(QStringLiteral("operations_center.draft")));
        runTask(app.authController()->logout());
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
        QVERIFY(runTask(app.authController()->login(admin, password)));
        openWorkspace();
        QTRY_VERIFY(workspace() && !workspace()->controller()->isLoading());
        QVERIFY(!workspace()->controller()->hasUnsavedChanges());
        // Two items are what was saved; three would mean that the dropped draft had come back to
        // the first user.
        QCOMPARE(workspace()->controller()->draftItems().size(), 2);
    }

    // The wall's displays close with the refused session and open again, as
    // they were, once the same user has signed in again; another account gets
    // none of them, and neither does the user who signed out by choice.
    void signInAgain_bringsTheDisplaysBackForTheSameUserOnly() {
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        AppConfig::overrideCurrent(backend.baseUrl());
        // One registry serves the whole process, so the test resets it at its end.
        auto &registry = MultiWindowRegistry::instance();
        QStringList opened;
        // Stands in for the real display windows: it attaches a plain widget to the id, notes the
        // argument it was opened with, and shows it. The widget deletes itself on closing, and
        // opened keeps the order of all openings.
        registry.setWindowFactory([&registry, &opened](const QString &windowId) {
            auto *display = new QWidget;
            display->setAttribute(Qt::WA_DeleteOnClose);
            registry.attachWidget(windowId, display);
            opened << registry.argument(windowId);
            display->show();
        });
        // Encodes the launch argument of one temperature display. The x value also goes into the
        // screen's id, so display("t1", 1920) is bound for "wall-1920" and the two arguments
        // differ.
        const auto display = [](const QString &id, int x) {
            return OperationsCenterWindowLaunchArguments::detachedWidget(
                       OperationsCenterDetachedWidgetRequest(
                           OperationsCenterLayoutItem(id, OperationsCenterWidgetType::temperature, 0, 0, 4, 4),
                           WindowsDisplayInfo(QStringLiteral("wall-%1").arg(x), QStringLiteral("Wall"), 1920, 1080, x,
                                              0, 1920, 1040, std::nullopt, false)),
                       QStringLiteral("0"))
                .encode();
        };
        const QStringList wall{display(QStringLiteral("t1"), 1920), display(QStringLiteral("t2"), 3840)};
        QWidget window;
        window.resize(1280, 800);
        TovranAwsApp app(&window, consoleOptions(true));
        window.show();
        app.start();
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
        const QString admin = QStringLiteral("admin@tovran.demo");
        const QString password = QStringLiteral("AdminDemo2025");
        const auto refuseThenSignInAgain = [&](const QString &email, const QString &secret) {
            backend.state().revokeTokensOf(backend.state().accountByEmail(admin)->id);
            // The refusal is noted directly, and sign-in again is started from the home as a
            // failure view's button would do it.
            SessionRefusal::noteRefused();
            SignInAgain::run(app.navigator()->widget(0));
            QTRY_VERIFY(qobject_cast<LoginScreen *>(app.navigator()->top()));
            // The displays must be closed while sign-in is shown, before anybody has signed in.
            QTRY_COMPARE(registry.openFurtherWindowArguments(), QStringList());
            QVERIFY(runTask(app.authController()->login(email, secret)));
            QTRY_COMPARE(app.rootScreen(), RootScreen::adminConsole);
        };

        QVERIFY(runTask(app.authController()->login(admin, password)));
        QTRY_COMPARE(app.rootScreen(), RootScreen::adminConsole);
        for (const QString &argument : wall) registry.createWindow(argument);
        // The registry lists the open windows in the order they were created, which the comparison
        // relies on.
        QCOMPARE(registry.openFurtherWindowArguments(), wall);

        refuseThenSignInAgain(admin, password);
        QTRY_COMPARE(registry.openFurtherWindowArguments(), wall);
        // Two openings by the test and two by the application, in the same order and with the same
        // arguments.
        QCOMPARE(opened, wall + wall);

        // Another account signs in after the refusal: the wall stays dark, and
        // nothing is left for the first user either.
        refuseThenSignInAgain(QStringLiteral("staff@tovran.demo"), QStringLiteral("StaffDemo2025"));
        // Gives displays that should not appear the time to do so, since their absence cannot be
        // waited for.
        QTest::qWait(20);
        QCOMPARE(registry.openFurtherWindowArguments(), QStringList());
        // The first user returns by an ordinary sign-in; the remembered displays went when the
        // other account signed in, so there are none to bring back.
        runTask(app.authController()->logout());
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
        QVERIFY(runTask(app.authController()->login(admin, password)));
        QTRY_COMPARE(app.rootScreen(), RootScreen::adminConsole);
        QTest::qWait(20);
        QCOMPARE(registry.openFurtherWindowArguments(), QStringList());

        // Signed out by choice: the displays close for good.
        for (const QString &argument : wall) registry.createWindow(argument);
        runTask(app.authController()->logout());
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
        QTRY_COMPARE(registry.openFurtherWindowArguments(), QStringList());
        QVERIFY(runTask(app.authController()->login(admin, password)));
        QTRY_COMPARE(app.rootScreen(), RootScreen::adminConsole);
        QTest::qWait(20);
        QCOMPARE(registry.openFurtherWindowArguments(), QStringList());
        // Two opened at first, two brought back and two opened again just above, which makes six.
        // A larger number would show displays that opened and closed unnoticed between the checks.
        QCOMPARE(opened.size(), 6);
        // Done before the test returns, because the factory refers to the local list of opened
        // arguments.
        registry.reset();
    }

    // A display opens maximised on its screen; its user may move it, resize
    // it or leave it maximised there. Brought back after "Sign in again", it
    // stands where it was left, maximised only if it was, and a minimised one
    // comes back shown where it stood.
    void signInAgain_bringsEachDisplayBackWhereItsUserLeftIt_data() {
        // Each rectangle fits into the 800 by 560 area given for the screen: the widest reach is
        // 70 + 620 = 690 and the lowest 90 + 380 = 470. Nothing has to be moved or cut to fit, so
        // the placement can be compared exactly.
        QTest::addColumn<QRect>("placed");
        QTest::addColumn<QString>("state");
        QTest::newRow("moved and resized") << QRect(40, 30, 600, 400) << "normal";
        QTest::newRow("maximised by its user") << QRect(120, 90, 560, 380) << "maximized";
        QTest::newRow("minimised") << QRect(70, 50, 620, 420) << "minimized";
    }
    void signInAgain_bringsEachDisplayBackWhereItsUserLeftIt() {
        QFETCH(QRect, placed);
        QFETCH(QString, state);
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        AppConfig::overrideCurrent(backend.baseUrl());
        auto &registry = MultiWindowRegistry::instance();
        // A QPointer turns null when its widget is deleted, which lets the test see that the first
        // display is really gone.
        QList<QPointer<QWidget>> displays;
        // The widget is not shown here; the configuring coroutine sizes and shows it from the
        // launch argument, as the program's own root does.
        registry.setWindowFactory([&registry, &displays](const QString &windowId) {
            auto *display = new QWidget;
            display->setAttribute(Qt::WA_DeleteOnClose);
            registry.attachWidget(windowId, display);
            displays << display;
            // Nobody awaits this task. The test waits for the window to become visible instead.
            auto configuring = configureAsDisplay(windowId);
        });
        const QString argument =
            OperationsCenterWindowLaunchArguments::detachedWidget(
                OperationsCenterDetachedWidgetRequest(
                    OperationsCenterLayoutItem(QStringLiteral("t1"), OperationsCenterWidgetType::temperature, 0, 0, 4, 4),
                    WindowsDisplayInfo(QStringLiteral("screen-0"), QStringLiteral("Screen"), 800, 600, 0, 0, 800, 560,
                                       std::nullopt, true)),
                QStringLiteral("0"))
                .encode();
        QWidget window;
        window.resize(1280, 800);
        TovranAwsApp app(&window, consoleOptions(true));
        window.show();
        app.start();
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
        const QString admin = QStringLiteral("admin@tovran.demo");
        QVERIFY(runTask(app.authController()->login(admin, QStringLiteral("AdminDemo2025"))));
        QTRY_COMPARE(app.rootScreen(), RootScreen::adminConsole);

        registry.createWindow(argument);
        QTRY_VERIFY(displays.size() == 1 && displays.first() && displays.first()->isVisible());
        QWidget *first = displays.first();
        // The starting point: the display fills its screen until its user changes it.
        QVERIFY(first->isMaximized());
        // Kept for the comparison at the end, when the window it was read from no longer exists.
        QScreen *screen = first->screen();
        // Brought out of the maximised state first, so that the rectangle is set on a normal
        // window and becomes its normal geometry.
        first->showNormal();
        first->setGeometry(placed);
        // The state is applied after the rectangle, so the rectangle remains the one the window
        // returns to.
        if (state == QLatin1String("maximized")) first->showMaximized();
        if (state == QLatin1String("minimized")) first->showMinimized();
        // Checks the test's own set-up: if the platform had not kept the rectangle, the comparison
        // after signing in would mean nothing.
        QCOMPARE(first->normalGeometry(), placed);

        backend.state().revokeTokensOf(backend.state().accountByEmail(admin)->id);
        SessionRefusal::noteRefused();
        SignInAgain::run(app.navigator()->widget(0));
        QTRY_VERIFY(qobject_cast<LoginScreen *>(app.navigator()->top()));
        // The first display is closed and deleted before the new sign-in, so the one found later
        // cannot be the old one left open.
        QTRY_VERIFY(!displays.first());
        QVERIFY(runTask(app.authController()->login(admin, QStringLiteral("AdminDemo2025"))));
        QTRY_COMPARE(app.rootScreen(), RootScreen::adminConsole);

        QTRY_VERIFY(displays.size() == 2 && displays.last() && displays.last()->isVisible());
        QWidget *back = displays.last();
        // The display comes back under the argument it was first opened with; its new place is not
        // written into it.
        QCOMPARE(registry.openFurtherWindowArguments(), QStringList{argument});
        QCOMPARE(back->isMaximized(), state == QLatin1String("maximized"));
        QVERIFY(!back->isMinimized());
        // Holds in all three rows, the maximised one too: there it is the rectangle the window
        // would return to.
        QCOMPARE(back->normalGeometry(), placed);
        // A maximised window's own geometry is that of its screen, so the direct comparison is
        // left out for that row.
        if (state != QLatin1String("maximized")) QCOMPARE(back->geometry(), placed);
        QCOMPARE(back->screen(), screen);
        // The windows are closed before the registry is reset, and the reset lets go of the
        // factory that refers to the local list.
        registry.closeFurtherWindows();
        registry.reset();
    }

    // A form brought back through "Sign in again" and saved there: the page
    // it was opened on was built anew meanwhile, and the focus goes into the
    // page, never to the window's own Minimize where Space would hide the window.
    void signInAgain_savedForm_leavesTheFocusInThePage() {
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        AppConfig::overrideCurrent(backend.baseUrl());
        QWidget window;
        window.resize(1366, 768);
        TovranAwsApp app(&window, consoleOptions());
        QVERIFY(startedOnLanding(window, app));
        const QString admin = QStringLiteral("admin@tovran.demo");
        const QString password = QStringLiteral("AdminDemo2025");
        // Looks the console up at each call, because signing in again replaces it; usersPage below
        // depends on this too.
        const auto console = [&app] { return qobject_cast<AdminDashboardScreen *>(app.navigator()->widget(0)); };
        const auto usersPage = [&]() -> UsersPage * {
            return console() ? qobject_cast<UsersPage *>(console()->currentPage()) : nullptr;
        };
        // The form is a window of its own, so it is searched among the top-level widgets. Only a
        // visible one counts, which lets the test wait for both opening and closing.
        const auto createForm = []() -> AdminUserFormDialog * {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<AdminUserFormDialog *>(widget); dialog && dialog->isVisible()) return dialog;
            return nullptr;
        };
        QVERIFY(runTask(app.authController()->login(admin, password)));
        QTRY_VERIFY(console() && console()->titleBar());
        console()->selectDashboardPage(AdminDashboardPage::users);
        QTRY_VERIFY(usersPage() && usersPage()->isVisible() && !usersPage()->controller()->isLoadingUsers());

        QPushButton *create = nullptr;
        // Only a visible button with this text is taken, so one on a hidden part of the page
        // cannot be pressed by mistake.
        for (auto *candidate : usersPage()->findChildren<QPushButton *>())
            if (candidate->text() == QStringLiteral("Create User") && candidate->isVisible()) create = candidate;
        QVERIFY(create);
        // Focus by Tab and a press by Space make this a keyboard user's path, for whom it matters
        // where the focus goes after the form.
        create->setFocus(Qt::TabFocusReason);
        QTest::keyClick(create, Qt::Key_Space);
        QTRY_VERIFY(createForm());
        AdminUserFormDialog *form = createForm();
        form->findChild<QLineEdit *>(QStringLiteral("nameField"))->setText(QStringLiteral("Jose Rizal"));
        form->findChild<QLineEdit *>(QStringLiteral("emailField"))->setText(QStringLiteral("jose@x.ph"));
        auto *role = form->findChild<QComboBox *>(QStringLiteral("roleField"));
        role->setCurrentIndex(role->findText(QStringLiteral("TOVRAN Staff")));
        // setCurrentIndex() does not emit activated(), which comes only from the user's choice, so
        // it is sent by hand for whatever listens to it.
        emit role->activated(role->currentIndex());
        form->findChild<QLineEdit *>(QStringLiteral("passwordField"))->setText(QStringLiteral("Secure1234x"));
        form->findChild<QLineEdit *>(QStringLiteral("confirmationField"))->setText(QStringLiteral("Secure1234x"));

        // The token is revoked with the form already filled in, so the refusal meets unsaved
        // input.
        backend.state().revokeTokensOf(backend.state().accountByEmail(admin)->id);
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("submitButton")), Qt::LeftButton);
        QTRY_VERIFY(form->findChild<FormFailureNote *>()->offersSignInAgain());
        QTest::mouseClick(form->findChild<FormFailureNote *>()->signInAgainButton(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LoginScreen *>(app.navigator()->top()));
        auto *login = qobject_cast<LoginScreen *>(app.navigator()->top());
        QTRY_VERIFY(login->passwordField()->isVisible());
        // Only the password is typed, because the email is already filled in after a refused
        // session.
        QTest::keyClicks(login->passwordField(), password);
        QTest::keyClick(login->passwordField(), Qt::Key_Return);

        QTRY_VERIFY(createForm());
        // This is a new dialog. The old pointer is replaced at once, as the first form belonged to
        // the home that is gone.
        form = createForm();
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("nameField"))->text(), QStringLiteral("Jose Rizal"));
        QTRY_VERIFY(console()->titleBar());
        // The same submit now succeeds, which closes the form over a page that did not open it.
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("submitButton")), Qt::LeftButton);
        QTRY_VERIFY(!createForm());
        // The window comes back to the front, as a desktop brings it back after a dialog.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(QApplication::focusWidget());
        // The focus may still move once after it first appears, so it is given a moment to come to
        // rest before it is judged.
        QTest::qWait(50);
        QWidget *focused = QApplication::focusWidget();
        OperationsCenterTitleBar *bar = console()->titleBar();
        QVERIFY2(focused != bar->minimizeButton() && focused != bar->closeButton(),
                 qPrintable(focused->objectName()));
        // Being off the two window buttons is not enough: the focus must be somewhere inside the
        // users page.
        QVERIFY2(usersPage()->isAncestorOf(focused), qPrintable(QString::fromLatin1(focused->metaObject()->className()) +
                                                               QLatin1Char(' ') + focused->objectName()));
    }

    // "Generate Official Report" hands over to the generated reports: the
    // button the user pressed is gone with the builder, and the focus goes
    // to the new report, never to the window's own Minimize nor to a tab
    // where Space would leave it.
    void generatedReport_focusesTheNewReport() {
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        AppConfig::overrideCurrent(backend.baseUrl());
        QWidget window;
        window.resize(1366, 768);
        TovranAwsApp app(&window, consoleOptions());
        QVERIFY(startedOnLanding(window, app));
        QVERIFY(runTask(app.authController()->login(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025"))));
        const auto console = [&app] { return qobject_cast<AdminDashboardScreen *>(app.navigator()->widget(0)); };
        QTRY_VERIFY(console() && console()->titleBar());
        console()->selectDashboardPage(AdminDashboardPage::reports);
        QTRY_VERIFY(console()->currentPage() && console()->currentPage()->isVisible());
        QWidget *page = console()->currentPage();
        // Searches by object name at each call, so a null result shows that a button no longer
        // exists. The test uses that to see the builder go.
        const auto find = [page](const char *name) { return page->findChild<QPushButton *>(QString::fromLatin1(name)); };
        QTRY_VERIFY(find("reports-tab-builder") && find("reports-tab-builder")->isEnabled());
        auto *reports = qobject_cast<ReportsPage *>(page);
        // The lists must be complete first; reports that arrived later would look like new ones.
        QTRY_VERIFY(!reports->controller()->isLoading() && !reports->controller()->isLoadingTemplateLifecycle() &&
                    reports->controller()->summary().has_value());
        // Remembers the reports that existed before, so that the new one can be recognised by an
        // id that is not in the set.
        QSet<qint64> earlier;
        for (const GeneratedReportModel &report : reports->controller()->recentReports()) earlier.insert(report.id);
        find("reports-tab-builder")->click();
        QTRY_VERIFY(find("report-builder-preview-generate") && find("report-builder-preview-generate")->isEnabled());
        QPushButton *generate = find("report-builder-preview-generate");
        generate->setFocus(Qt::TabFocusReason);
        QTest::keyClick(generate, Qt::Key_Space);
        // Filled in by the wait that follows, once the modal dialog and its button exist.
        QPushButton *confirm = nullptr;
        QTRY_VERIFY(QApplication::activeModalWidget() &&
                    (confirm = QApplication::activeModalWidget()->findChild<QPushButton *>(
                         QStringLiteral("report-builder-confirm-generation"))));
        // The confirmation must hold the focus itself, as the next key press goes to it.
        QTRY_COMPARE(QApplication::focusWidget(), confirm);
        QTest::keyClick(confirm, Qt::Key_Space);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Generating takes longer than the usual wait allows, so it gets 30 seconds. The builder's
        // button disappearing marks the change to the generated reports.
        QTRY_VERIFY_WITH_TIMEOUT(!find("report-builder-preview-generate"), 30000);
        GeneratedReportList *list = reports->generatedReportsWorkspace()->list();
        QTRY_VERIFY2(QApplication::focusWidget() == list,
                     qPrintable(QApplication::focusWidget()
                                    ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className()) +
                                          QLatin1Char(' ') + QApplication::focusWidget()->objectName()
                                    : QStringLiteral("none")));
        // Translates the list's current row into a report; it must exist and must not be one of
        // the earlier ones.
        const GeneratedReportModel *current = list->reportModel()->reportAt(list->currentIndex().row());
        QVERIFY(current && !earlier.contains(current->id));
        // The focus is on the row as a whole, not on one of the parts within it, and it is drawn
        // so that the user can see it.
        QCOMPARE(list->focusedPart(), GeneratedReportList::Part::row);
        QVERIFY(list->showsFocus());
    }

    // The backend failed, then came back without the session: the retry the
    // user pressed gives way to "Sign in again", and the focus goes to it,
    // not to nothing (where the first Tab reaches the window's Minimize) nor
    // to a neighbour (where Space would leave the page).
    void refusedRetry_focusGoesToSignInAgain_data() {
        // The user column holds the whole reply to the session request, so it also decides which
        // home the page number belongs to.
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<int>("page");
        QTest::newRow("rainfall analytics") << adminUser << AdminDashboardPage::rainfallAnalytics;
        QTest::newRow("heat analytics") << adminUser << AdminDashboardPage::heatTemperatureAnalytics;
        QTest::newRow("wind analytics") << adminUser << AdminDashboardPage::windAnalytics;
        QTest::newRow("monitoring workspace") << adminUser << AdminDashboardPage::monitoringWorkspace;
        QTest::newRow("citizen map") << citizenUser << int(CitizenMobileApp::mapTab);
    }
    void refusedRetry_focusGoesToSignInAgain() {
        QFETCH(QByteArray, user);
        QFETCH(int, page);
        // A copy of the shared script: the replacement passes release requests on to it, and the
        // guard puts it back.
        const auto handler = server_.handler;
        // Runs however the test ends, also when a failed check returns early. The refusal flag is
        // cleared with it because it is shared by the process and init() does not touch it.
        const auto restore = qScopeGuard([this, handler] {
            server_.handler = handler;
            SessionRefusal::clear();
        });
        bool refused = false;
        // Serves two phases. At first the session is known and everything but the release check
        // gives 503; once refused is true, each request gets 401. The lambda reads the flag by
        // reference, so the change takes effect at once.
        server_.handler = [&](const RecordedRequest &request) {
            if (refused) return ScriptedResponse::json(401, "{\"message\":\"Unauthenticated.\"}");
            if (request.path == "/api/auth/me") return ScriptedResponse::json(200, user);
            if (request.path.startsWith("/api/public/app-release")) return handler(request);
            return ScriptedResponse::json(503, "{\"message\":\"Service Unavailable\"}");
        };
        // A saved token lets the application restore the session itself, so the test reaches the
        // home without the sign-in form.
        runTask(SecureStore::shared()->write(AuthTokenStorage::tokenKey, QStringLiteral("token")));
        QWidget window;
        window.resize(1366, 768);
        TovranAwsApp app(&window, consoleOptions());
        QVERIFY(shownAndStarted(window, app));
        QTRY_VERIFY(app.rootScreen() == RootScreen::adminConsole || app.rootScreen() == RootScreen::citizenApp);
        QWidget *shown = selectedPage(app, page);
        QVERIFY(shown);
        QPushButton *retry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((retry = shownFailureAction(shown)), 10000);
        // An outage is not a refusal, so the first action must be an ordinary retry. Otherwise the
        // change to "Sign in again" would prove nothing.
        QVERIFY(retry->text() != QStringLiteral("Sign in again"));

        // Set before the key press, so the request that the retry makes is already refused.
        refused = true;
        retry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(retry, Qt::Key_Space);
        QPushButton *signIn = nullptr;
        // The wait also checks the text, as the old retry button may still be visible for a moment
        // after the press.
        QTRY_VERIFY_WITH_TIMEOUT((signIn = shownFailureAction(shown)) && signIn->text() == QStringLiteral("Sign in again"),
                                 10000);
        QTRY_VERIFY2(QApplication::focusWidget() == signIn,
                     qPrintable(QApplication::focusWidget()
                                    ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className()) +
                                          QLatin1Char(' ') + QApplication::focusWidget()->objectName()
                                    : QStringLiteral("none")));
        // Having the focus is not enough: the ring must be drawn around the button too, since the
        // user came by keyboard.
        QCOMPARE(FocusRing::ringedWidget(), signIn);
        // Space then does what now helps.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(qobject_cast<LoginScreen *>(app.navigator()->top()));
    }

    // The backend failed, then came back: the retry the user pressed hides
    // while the page loads again, leaving nothing in it to hold the focus,
    // and the page then shows its content. The focus goes into the page, not
    // to the window, where the first Tab reaches the title bar's Minimize.
    void succeededRetry_focusGoesIntoThePage_data() {
        // Covers pages of all three homes. The account's role, looked up from the email, leads to
        // the right one.
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("page");
        const QString admin = QStringLiteral("admin@tovran.demo");
        QTest::newRow("rainfall analytics") << admin << AdminDashboardPage::rainfallAnalytics;
        QTest::newRow("heat analytics") << admin << AdminDashboardPage::heatTemperatureAnalytics;
        QTest::newRow("wind analytics") << admin << AdminDashboardPage::windAnalytics;
        QTest::newRow("dashboard") << admin << AdminDashboardPage::dashboard;
        QTest::newRow("reports") << admin << AdminDashboardPage::reports;
        QTest::newRow("citizen map") << "citizen@tovran.demo" << int(CitizenMobileApp::mapTab);
        QTest::newRow("citizen dashboard") << "citizen@tovran.demo" << int(CitizenMobileApp::dashboardTab);
        QTest::newRow("responder alerts") << "bdrrm@tovran.demo" << int(BdrrmDestination::alerts);
    }
    void succeededRetry_focusGoesIntoThePage() {
        QFETCH(QString, email);
        QFETCH(int, page);
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        // Taken from the backend's own accounts, so that the scripted session and the later real
        // one describe the same user.
        devbackend::Account *account = backend.state().accountByEmail(email);
        QVERIFY(account);
        // Puts together the session reply for this account in the same shape as the constants at
        // the top.
        const QByteArray user = QByteArray("{\"data\":{\"user\":{\"id\":") + QByteArray::number(account->id) +
                                ",\"name\":\"" + account->name.toUtf8() + "\",\"role\":\"" + account->role.toUtf8() +
                                "\"}}}";
        // Down at first: only who the session is answers.
        const auto handler = server_.handler;
        // Puts the shared script back even when a check fails. No refusal is involved here, so the
        // flag needs no clearing.
        const auto restore = qScopeGuard([this, handler] { server_.handler = handler; });
        server_.handler = [&](const RecordedRequest &request) {
            if (request.path == "/api/auth/me") return ScriptedResponse::json(200, user);
            if (request.path.startsWith("/api/public/app-release")) return handler(request);
            return ScriptedResponse::json(503, "{\"message\":\"Service Unavailable\"}");
        };
        // The token is issued by the backend that takes over later. It serves for the scripted
        // session now and is still valid after the change, so nobody has to sign in again.
        runTask(SecureStore::shared()->write(AuthTokenStorage::tokenKey,
                                             backend.state().issueToken(account->id, QStringLiteral("test"))));
        QWidget window;
        window.resize(1366, 768);
        TovranAwsApp app(&window, consoleOptions());
        QVERIFY(shownAndStarted(window, app));
        QTRY_VERIFY(app.rootScreen() == RootScreen::adminConsole || app.rootScreen() == RootScreen::citizenApp ||
                    app.rootScreen() == RootScreen::bdrrmApp);
        QWidget *shown = selectedPage(app, page);
        QVERIFY(shown);
        QPushButton *retry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((retry = shownFailureAction(shown)), 10000);

        // Back up; the retry is pressed from the keyboard.
        AppConfig::overrideCurrent(backend.baseUrl());
        retry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(retry, Qt::Key_Space);
        // Waits until the page offers no failure action at all, which covers both the state view
        // and the strip.
        QTRY_VERIFY_WITH_TIMEOUT(!shownFailureAction(shown), 10000);
        // Only builds the text for a failed check; it names the focused widget's class, object
        // name and accessible name.
        const auto describe = [] {
            QWidget *focused = QApplication::focusWidget();
            return focused ? QString::fromLatin1(focused->metaObject()->className()) + QLatin1Char(' ') +
                                 focused->objectName() + QLatin1Char(' ') + focused->accessibleName()
                           : QStringLiteral("none");
        };
        // On a control of the page, shown as focus from the keyboard is.
        QTRY_VERIFY2(QApplication::focusWidget() && shown->isAncestorOf(QApplication::focusWidget()) &&
                         (QApplication::focusWidget()->focusPolicy() & Qt::TabFocus),
                     qPrintable(describe()));
        // Either the shared ring is around the widget, or the widget declares through this
        // property that it draws its own.
        QVERIFY(FocusRing::ringedWidget() == QApplication::focusWidget() ||
                QApplication::focusWidget()->property("ownFocusIndicator").toBool());
        // The next Tab goes on through the page, not to the window's own buttons.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        QVERIFY2(next && next != &window, qPrintable(describe()));
        QVERIFY2(next->objectName() != QStringLiteral("operationsCenterMinimizeButton"), qPrintable(describe()));
        // Walks from the focused widget up to the window. A button in the title bar need not carry
        // the property itself, as it is enough that one of its parents does.
        for (QWidget *up = next; up && up != &window; up = up->parentWidget())
            QVERIFY2(!up->property("windowChrome").toBool(), qPrintable(describe()));
    }

    // On every map that rings places from the keyboard, in the window whose
    // Escape goes back a screen: Escape lets the ringed place go, and Enter
    // then opens nothing.
    void ringedPlace_escapeLetsItGo_data() {
        // One row for each role whose home has a map with places to reach.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("responder's stations") << "bdrrm@tovran.demo" << "BdrrmDemo2025";
        QTest::newRow("citizen's barangays") << "citizen@tovran.demo" << "CitizenDemo2025";
    }
    void ringedPlace_escapeLetsItGo() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        AppConfig::overrideCurrent(backend.baseUrl());
        QWidget window;
        window.resize(1366, 768);
        TovranAwsApp app(&window, options());
        QVERIFY(startedOnLanding(window, app));
        QVERIFY(runTask(app.authController()->login(email, password)));
        QTRY_VERIFY(app.rootScreen() == RootScreen::bdrrmApp || app.rootScreen() == RootScreen::citizenApp);
        QWidget *root = app.navigator()->widget(0);
        MapView *map = nullptr;
        // The two maps open different things: a sheet for a station and a selection for a
        // barangay. A std::function lets the common part below ask the same question of either.
        std::function<bool()> opened;
        if (auto *bdrrm = qobject_cast<BdrrmApp *>(root)) {
            bdrrm->select(BdrrmDestination::monitoring);
            BdrrmMonitoringPage *page = bdrrm->monitoringPage();
            // The places come from the backend; before they arrive there is nothing on the map
            // that Tab could reach.
            QTRY_VERIFY(!page->controller()->isFetching() && !page->controller()->stations().isEmpty());
            map = page->mapView();
            opened = [page] { return page->stationSheet() != nullptr; };
        } else if (auto *citizen = qobject_cast<CitizenMobileApp *>(root)) {
            citizen->select(CitizenMobileApp::mapTab);
            auto *page = qobject_cast<CitizenMapPage *>(citizen->page(CitizenMobileApp::mapTab));
            QVERIFY(page);
            // Both the summary and the boundaries are needed, since the barangays are drawn from
            // their boundaries.
            QTRY_VERIFY(page->controller()->summary() && !page->areBoundariesLoading());
            map = page->mapView();
            opened = [page] { return page->selectedBarangayId().has_value(); };
        }
        QVERIFY(map && map->isVisible());
        QTRY_VERIFY(!map->isInteracting());
        map->setFocus(Qt::TabFocusReason);
        // With the focus on the map, Tab goes to a place within it and not to the next widget.
        // Reaching a place does not open it yet.
        QTest::keyClick(map, Qt::Key_Tab);
        QVERIFY(map->reachedKey().has_value());
        QVERIFY(!opened());

        QTest::keyClick(map, Qt::Key_Escape);
        QCOMPARE(map->reachedKey(), std::nullopt);
        // The map keeps the focus, so the first Escape was used up by the place and did not go on
        // to leave the screen.
        QVERIFY(map->hasFocus());
        // Enter would open the ringed place, so nothing opening confirms that the place was let go
        // and not merely drawn without its ring.
        QTest::keyClick(map, Qt::Key_Return);
        QVERIFY(!opened());
    }

    // Walks the whole registration as a citizen would, and checks at each step that what was
    // chosen earlier is carried over.
    void citizen_registersFromTheLanding_andReachesTheCitizenApp() {
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        AppConfig::overrideCurrent(backend.baseUrl());
        QWidget window;
        window.resize(1280, 800);
        TovranAwsApp app(&window, options());
        window.show();
        app.start();
        QTRY_COMPARE(app.rootScreen(), RootScreen::landing);
        auto *landing = qobject_cast<LandingScreen *>(app.navigator()->top());
        QVERIFY(landing);

        QTest::mouseClick(landing->citizenCard()->button(), Qt::LeftButton);
        auto *onboarding = qobject_cast<RegistrationOnboardingScreen *>(app.navigator()->top());
        QVERIFY(onboarding);
        QTRY_COMPARE(onboarding->barangayArea(), RegistrationOnboardingScreen::BarangayArea::list);
        // The three letters leave a single row, so the click below can take the first one without
        // depending on the order of the list.
        QTest::keyClicks(onboarding->searchField(), QStringLiteral("buc"));
        QCOMPARE(onboarding->optionList()->rows().size(), 1);
        QTest::mouseClick(onboarding->optionList()->rows().first(), Qt::LeftButton);
        QTest::mouseClick(onboarding->residencyBox(), Qt::LeftButton);
        QTest::mouseClick(onboarding->continueButton(), Qt::LeftButton);

        QTRY_VERIFY(qobject_cast<RegisterScreen *>(app.navigator()->top()));
        auto *form = qobject_cast<RegisterScreen *>(app.navigator()->top());
        // The landing, the barangay choice and the form lie on top of one another, so the user can
        // go back step by step.
        QCOMPARE(app.navigator()->depth(), 3);
        QTRY_COMPARE(form->barangayField(), RegisterScreen::BarangayField::dropDown);
        // The barangay and the residency tick from the previous screen arrive in the form; the
        // test does not enter them again.
        QCOMPARE(form->barangayDropDown()->currentText(), QStringLiteral("Bucal"));
        QVERIFY(form->residencyBox()->isChecked());
        QTest::keyClicks(form->nameField(), QStringLiteral("Ana Reyes"));
        QTest::keyClicks(form->emailField(), QStringLiteral("ana.reyes@valmorant.ph"));
        QTest::keyClicks(form->mobileField(), QStringLiteral("09175550101"));
        QTest::keyClicks(form->passwordField(), QStringLiteral("Valmorant2025"));
        QTest::keyClicks(form->confirmationField(), QStringLiteral("Valmorant2025"));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);

        QTRY_COMPARE(app.rootScreen(), RootScreen::citizenApp);
        // A successful registration signs the user in, and the home replaces all three screens
        // below it.
        QCOMPARE(app.navigator()->depth(), 1);
        auto *citizenApp = qobject_cast<CitizenMobileApp *>(app.navigator()->top());
        QVERIFY(citizenApp);
        QCOMPARE(citizenApp->selectedTab(), int(CitizenMobileApp::dashboardTab));
        AuthController *auth = app.authController();
        QVERIFY(auth->isCitizen());
        QCOMPARE(auth->session()->email(), QStringLiteral("ana.reyes@valmorant.ph"));
        const devbackend::Account *account = backend.state().accountByEmail(QStringLiteral("ana.reyes@valmorant.ph"));
        QVERIFY(account);
        // The choice made by name on the first screen must reach the backend as the id of that
        // barangay, which is 20 for "Bucal".
        QCOMPARE(account->barangayId, std::optional<qint64>(20));
    }

    void launchArguments_chooseTheWindowsRoot_data() {
        // Each row is a raw launch argument and the kind of root it must lead to. Arguments that
        // cannot be read or name an unknown kind start the main application, while a detached
        // widget whose payload is missing or unusable gets an error window.
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("kind");
        QTest::newRow("unreadable") << "{not json" << int(WindowRoot::Kind::mainApplication);
        QTest::newRow("unknown kind") << "{\"kind\":\"other\"}" << int(WindowRoot::Kind::mainApplication);
        QTest::newRow("smoke") << "{\"kind\":\"operations_center_smoke\"}" << int(WindowRoot::Kind::smokeTest);
        QTest::newRow("detached without payload")
            << "{\"kind\":\"operations_center_detached_widget\"}" << int(WindowRoot::Kind::detachedWidgetLaunchError);
        QTest::newRow("detached with unreadable payload")
            << "{\"kind\":\"operations_center_detached_widget\",\"payload\":{\"item\":{},\"target_display\":{}}}"
            << int(WindowRoot::Kind::detachedWidgetLaunchError);
    }
    void launchArguments_chooseTheWindowsRoot() {
        QFETCH(QString, argument);
        QFETCH(int, kind);
        // Takes the part of the program's first window, so that the test can see whether a further
        // one displaces it.
        QWidget mainWindow;
        WindowControl::setMainWindow(&mainWindow);
        // Registering gives the window its id, and start() then finds the argument through that
        // id, so this has to come first.
        const QString id = MultiWindowRegistry::instance().registerWindow(argument);
        QCOMPARE(int(runTask(WindowRoot::start(id, options()))), kind);
        QWidget *window = MultiWindowRegistry::instance().widget(id);
        QVERIFY(window);
        // Whatever a further window runs, the first window stays the main one.
        QCOMPARE(WindowControl::mainWindow(), &mainWindow);
        QTRY_VERIFY(window->isVisible());
        // The minimum size is the same for all kinds of root, the error window included.
        QCOMPARE(window->minimumSize(), QSize(520, 340));
        if (kind == int(WindowRoot::Kind::smokeTest)) {
            // Shows that the id given at registration reaches the content of the window.
            QCOMPARE(window->findChild<QLabel *>(QStringLiteral("smokeWindowId"))->text(), id);
            QCOMPARE(window->windowTitle(), QStringLiteral("TOVRAN AWS - Detached Monitor Smoke Test"));
            QCOMPARE(window->findChild<QLabel *>(QStringLiteral("smokeHeading"))->text(),
                     OperationsCenterSecondarySmokeApp::heading);
            QCOMPARE(window->findChild<QLabel *>(QStringLiteral("smokePurpose"))->text(),
                     QStringLiteral("Native multi-window foundation test"));
            QCOMPARE(window->findChild<QLabel *>(QStringLiteral("smokeOperationalData"))->text(),
                     QStringLiteral("Not connected in this phase"));
            QCOMPARE(window->findChild<QLabel *>(QStringLiteral("smokeInstructions"))->text(),
                     OperationsCenterSecondarySmokeApp::instructions);
            QCOMPARE(window->findChild<QLabel *>(QStringLiteral("smokeClosingNote"))->text(),
                     OperationsCenterSecondarySmokeApp::closingNote);
            QVERIFY(window->findChild<QWidget *>(QStringLiteral("smokeCard"))->maximumWidth() <= 680);
        }
        // A display that cannot be built still shows a window with a message, so the failure is
        // visible on the screen where the display was expected.
        if (kind == int(WindowRoot::Kind::detachedWidgetLaunchError)) {
            QVERIFY(window->isVisible());
            QCOMPARE(window->findChild<QLabel *>(QStringLiteral("launchErrorMessage"))->text(),
                     OperationsCenterDetachedWidgetLaunchErrorApp::message);
        }
        window->close();
    }
};

// Provides main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstTovranAwsApp)
#include "tst_tovran_aws_app.moc"
