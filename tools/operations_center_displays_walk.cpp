/*
 * Drives the whole application window against an in-process backend as one long QtTest slot, and
 * leaves most of the judging to whoever reads the pictures and log lines. Each stage builds on the
 * page, draft, session and detached windows left by the stage before, so the stages can't be
 * reordered or run alone. The waits that can fail mostly guard that the next step has something to
 * act on. Helpers look windows up afresh among the top-level widgets, because windows open and
 * close during the run.
 */
#include "app/window_root.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "backend_state.h"
#include "dev_backend.h"
#include "features/console/admin_dashboard_screen.h"
#include "features/console/models/admin_dashboard_page_index.h"
#include "features/operations_center/controllers/operations_center_layout_controller.h"
#include "features/operations_center/controllers/operations_center_live_data_controller.h"
#include "features/operations_center/controllers/operations_center_trend_controller.h"
#include "features/operations_center/pages/operations_center_page.h"
#include "features/operations_center/pages/operations_center_secondary_apps.h"
#include "features/operations_center/widgets/operations_center_display_selector_dialog.h"
#include "features/operations_center/widgets/operations_center_static_workspace.h"
#include "shared/auth/login_screen.h"
#include "shared/navigation/navigator.h"
#include "shared/platform/windows/window_control.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/secure_app_theme_preference_store.h"
#include "shared/widgets/material_icon.h"
#include "support/picture_app.h"
#include "support/test_helpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::findInMainWindow;
using tovran::test::pictureMainWindow;
using tovran::test::runTask;

// Sends a live station tile and a trend tile of the operations center to the
// second display of a real two-screen desktop (run under Xvfb with two
// screens and a window manager), then leaves the page and comes back, saving
// a picture of the whole desktop at each step. It checks little and is no
// test: build it on demand (ninja operations_center_displays_walk) and set
// TOVRAN_WALK_DIR to run it. Two screens under Xvfb: one wide screen split
// into two monitors, e.g.
//   Xvfb :57 -screen 0 3200x1080x24 & openbox &
//   xrandr --setmonitor LEFT 1920/508x1080/286+0+0 screen
//   xrandr --setmonitor RIGHT 1280/339x1024/271+1920+0 none
//   xrandr --output screen --primary
class TstOperationsCenterDisplaysWalk : public QObject {
    Q_OBJECT

    QString dir_;
    // Number of the last picture taken. It is raised before use, so the first file starts with 01
    // and the files sort in the order of the walk.
    int step_ = 0;

    // Pastes a grab of each screen into one image at that screen's place on the virtual desktop.
    // The wait keeps the event loop turning, so pending layouts and repaints can finish first.
    // With screens of 1920x1080 at 0,0 and 1280x1024 at 1920,0 the image is 3200x1080, and the 56
    // rows below the shorter screen stay black.
    void shoot(const QString &name) {
        QTest::qWait(600);
        QRect desktop;
        for (QScreen *screen : QGuiApplication::screens()) desktop |= screen->geometry();
        QImage picture(desktop.size(), QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        for (QScreen *screen : QGuiApplication::screens()) {
            const QRect area = screen->geometry();
            // Screen positions are desktop coordinates and can be negative, while the image starts
            // at 0,0. A left screen at x -1280 makes the desktop start at -1280, so it is drawn at
            // 0 and its neighbour at x 0 is drawn at 1280.
            painter.drawPixmap(area.topLeft() - desktop.topLeft(), screen->grabWindow(0));
        }
        painter.end();
        // The counter is padded to two digits: the first pictures are 01-workspace.png,
        // 02-chooser.png, 03-sent.png, 04-chooser.png.
        picture.save(QStringLiteral("%1/%2-%3.png").arg(dir_).arg(++step_, 2, 10, QLatin1Char('0')).arg(name));
    }

    // Counts at most one app per top-level window. Hidden windows are left out, so one that was
    // closed but not yet deleted doesn't count as open.
    static QList<OperationsCenterDetachedWidgetApp *> detachedApps() {
        QList<OperationsCenterDetachedWidgetApp *> apps;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *app = top->findChild<OperationsCenterDetachedWidgetApp *>(); app && top->isVisible()) apps << app;
        }
        return apps;
    }

    // Logs one line per open detached window, and nothing when there is none. Missing controllers,
    // readings or trends become placeholders rather than failures, so the walk can go on after the
    // session is refused.
    static void report(const QString &when, const QString &stationId) {
        for (auto *app : detachedApps()) {
            auto *live = app->liveDataController();
            // Without a live controller the station is an empty optional, and the tests on it
            // further down short-circuit before reading any value.
            const auto station = live ? live->stationById(stationId) : std::nullopt;
            QString trend = QStringLiteral("-");
            if (auto *trends = app->trendController()) {
                // This is the same six-hour window the walk waits for on the main page before it
                // sends the tiles, so both sides are asked about the same trend.
                const auto snapshot = trends->snapshotFor(stationId, OperationsCenterTrendWindow::sixHours);
                trend = QStringLiteral("%1 points%2")
                            .arg(snapshot.trend ? snapshot.trend->observations.size() : 0)
                            .arg(snapshot.error ? QStringLiteral(", error: ") + snapshot.error->message() : QString());
            }
            // The frame geometry is in desktop coordinates, so it tells which monitor holds the
            // window: with the layout given above the class, an x of 1920 or more is the right
            // one.
            qInfo().noquote() << when << app->headerText() << "window" << app->window()->frameGeometry()
                              << (app->window()->isMaximized() ? "maximised" : "normal") << "| temp"
                              << (station && station->temperature ? QString::number(*station->temperature) : QStringLiteral("-"))
                              << "observed" << (station && station->observedAt ? station->observedAt->toString(Qt::ISODate) : QString())
                              << "| live error:" << (live && live->error() ? live->error()->message() : QStringLiteral("none"))
                              << "| trend:" << trend;
        }
    }

    // A failing QVERIFY returns from this helper before the click, but not from the caller. The
    // walk then stops at its own wait for the chooser.
    static void sendToSecondDisplay(OperationsCenterPage *page, const QString &id) {
        auto *send = page->canvas()->findChild<QAbstractButton *>(QStringLiteral("operations-center-send-to-display-%1").arg(id));
        QVERIFY(send);
        send->click();
    }

    // Null while no chooser is visible, which lets the walk poll it until the dialog appears.
    static OperationsCenterDisplaySelectorDialog *openChooser() {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<OperationsCenterDisplaySelectorDialog *>(top); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

private slots:
    void walk() {
        dir_ = qEnvironmentVariable("TOVRAN_WALK_DIR");
        // Skipping comes before the backend, the store or a window exists, so a run without the
        // variable leaves nothing behind.
        if (dir_.isEmpty()) QSKIP("Set TOVRAN_WALK_DIR (and run on a two-screen display) to walk.");
        QDir().mkpath(dir_);
        // Moves the QStandardPaths locations to separate test directories. It has to come before
        // code that asks for those paths, or the walk would work on the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        qInfo() << "screens" << QGuiApplication::screens().size();
        for (QScreen *screen : QGuiApplication::screens()) qInfo() << screen->name() << screen->geometry() << screen->availableGeometry();

        // Lives on the stack for the whole walk, because later steps reach into its state to move
        // the clock and revoke tokens. Its address goes into the configuration before the window
        // starts.
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        AppConfig::overrideCurrent(backend.baseUrl());
        QTemporaryDir storeDir;
        auto store = std::make_shared<EncryptedFileStore>(storeDir.path());
        SecureStore::setShared(store);
        const QString theme = qEnvironmentVariable("TOVRAN_WALK_THEME", QStringLiteral("light"));
        // Written before the window starts, so the preference is already in the store when the
        // application comes up.
        runTask(store->write(SecureAppThemePreferenceStore::themeModeKey, theme));

        TovranAwsApp::Options options;
        options.splashMinimumMs = 0;
        WindowRoot::installFurtherWindowFactory(options);
        WindowRoot::start(QStringLiteral("0"), options);
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<Navigator>() && pictureMainWindow()->isVisible(), 10000);
        QTest::qWait(1000);
        auto *login = new LoginScreen;
        findInMainWindow<Navigator>()->push(login);
        QTest::qWait(800);
        // Takes the first line edit found under the screen, so the e-mail field has to come before
        // the password field in the child tree.
        login->findChild<QLineEdit *>()->setText(QStringLiteral("admin@tovran.demo"));
        login->passwordField()->setText(QStringLiteral("AdminDemo2025"));
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<AdminDashboardScreen>(), 10000);
        auto *console = findInMainWindow<AdminDashboardScreen>();

        console->selectDashboardPage(AdminDashboardPage::monitoringWorkspace);
        // The page is looked up anew at each poll, and its existence is tested first, so the
        // controller isn't touched while the page is still missing.
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<OperationsCenterPage>() && !findInMainWindow<OperationsCenterPage>()->controller()->isLoading(), 10000);
        auto *page = findInMainWindow<OperationsCenterPage>();
        QTRY_VERIFY_WITH_TIMEOUT(page->liveDataController()->hasLoaded(), 10000);
        // Taking the first station needs a non-empty list: the load must have finished and the
        // backend must supply at least one station.
        const QString stationId = page->liveDataController()->stations().first().stationId;

        // A live station tile and a trend tile on that station, saved.
        page->addMonitoringObject(OperationsCenterWidgetType::stationStatus);
        page->addMonitoringObject(OperationsCenterWidgetType::temperature);
        const auto items = page->controller()->draftItems();
        // Two items also means that the draft was empty before, so the steps below handle just
        // these tiles.
        QCOMPARE(items.size(), 2);
        // Both tiles get the same station, so one id serves for every report. The loop runs over
        // its own copy of the list, which the configuration updates can't disturb.
        for (const auto &item : items) page->controller()->updateWidgetConfiguration(item.id(), OperationsCenterWidgetConfig(stationId));
        runTask(page->controller()->saveDraft());
        QTRY_VERIFY_WITH_TIMEOUT(page->trendController()->snapshotFor(stationId, OperationsCenterTrendWindow::sixHours).trend, 10000);
        shoot(QStringLiteral("workspace"));

        for (const auto &item : page->controller()->draftItems()) {
            sendToSecondDisplay(page, item.id());
            QTRY_VERIFY_WITH_TIMEOUT(openChooser() && !openChooser()->choices().isEmpty(), 5000);
            auto *chooser = openChooser();
            shoot(QStringLiteral("chooser"));
            // Counted before the click so that each pass expects exactly one more window: 0 to 1
            // for the first tile, 1 to 2 for the second.
            const int before = detachedApps().size();
            // Picks the last entry, so the chooser has to list the second display last.
            QTest::mouseClick(chooser->choices().last(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(detachedApps().size() == before + 1, 5000);
            QTest::qWait(2500);
            shoot(QStringLiteral("sent"));
        }
        QTest::qWait(6000);
        report(QStringLiteral("sent:"), stationId);

        // The main pollers update with later readings: the detached tiles follow.
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3 * 3600);
        // The lambda holds a copy of one fixed time, so the backend clock stands still from here
        // on: set at 10:00, it answers 13:00 at every call.
        backend.state().clock = [later] { return later; };
        // Just the main page's controllers are told to refresh. New values in the next report
        // therefore show what reached the detached windows without asking them directly.
        runTask(page->liveDataController()->refresh());
        runTask(page->trendController()->refreshActiveQueries());
        QTest::qWait(6000);
        report(QStringLiteral("after main refresh:"), stationId);
        shoot(QStringLiteral("after-main-refresh"));

        // Leaving the page: the detached windows stay fed by the main window.
        console->selectDashboardPage(AdminDashboardPage::dashboard);
        QTest::qWait(6000);
        report(QStringLiteral("page left:"), stationId);
        shoot(QStringLiteral("page-left"));

        // Back again.
        console->selectDashboardPage(AdminDashboardPage::monitoringWorkspace);
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<OperationsCenterPage>() && findInMainWindow<OperationsCenterPage>()->liveDataController()->hasLoaded(), 10000);
        QTest::qWait(3000);
        report(QStringLiteral("page back:"), stationId);
        shoot(QStringLiteral("page-back"));

        // Duplicating the station tile from its menu: the copy has the focus and the selection.
        page = findInMainWindow<OperationsCenterPage>();
        page->controller()->setWorkspaceMode(OperationsCenterWorkspaceMode::edit);
        const QString first = page->controller()->draftItems().first().id();
        page->controller()->selectWidgetInstance(first);
        // Gives edit mode and the selection time to reach the canvas before its children are
        // looked up by names that contain the tile's id.
        QTest::qWait(300);
        page->canvas()->findChild<QAbstractButton *>(QStringLiteral("operations-center-lifecycle-menu-%1").arg(first))->setFocus(Qt::TabFocusReason);
        page->canvas()->findChild<QAction *>(QStringLiteral("operations-center-duplicate-%1").arg(first))->trigger();
        QTest::qWait(300);
        shoot(QStringLiteral("duplicated"));

        // The backend forgets the session: the save is refused, the banner
        // offers signing in again and the displays say why.
        backend.state().revokeTokensOf(backend.state().accountByEmail(QStringLiteral("admin@tovran.demo"))->id);
        runTask(page->controller()->saveDraft());
        QTest::qWait(4000);
        report(QStringLiteral("session refused:"), stationId);
        shoot(QStringLiteral("session-refused"));

        // Signing in again as the same user: the displays closed with the
        // session, the draft comes back and saves.
        page->findChild<QPushButton *>(QStringLiteral("operationsCenterBannerSignIn"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen *>(findInMainWindow<Navigator>()->top()), 10000);
        QTest::qWait(800);
        shoot(QStringLiteral("sign-in-again"));
        qInfo() << "detached windows open while signed out:" << detachedApps().size();
        login = qobject_cast<LoginScreen *>(findInMainWindow<Navigator>()->top());
        login->findChild<QLineEdit *>()->setText(QStringLiteral("admin@tovran.demo"));
        login->passwordField()->setText(QStringLiteral("AdminDemo2025"));
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<OperationsCenterPage>() && !findInMainWindow<OperationsCenterPage>()->controller()->isLoading(), 10000);
        QTest::qWait(1500);
        page = findInMainWindow<OperationsCenterPage>();
        // The draft held the two sent tiles and the copy, so three items are the count to look
        // for.
        qInfo() << "draft back:" << page->controller()->hasUnsavedChanges() << page->controller()->draftItems().size();
        qInfo() << "detached windows back after signing in again:" << detachedApps().size();
        shoot(QStringLiteral("draft-back"));
        runTask(page->controller()->saveDraft());
        QTest::qWait(800);
        qInfo() << "saved:" << page->headerVersion() << page->errorText();
        shoot(QStringLiteral("draft-saved"));

        // Signing out with an unsaved change: one question that names it.
        page->controller()->setWorkspaceMode(OperationsCenterWorkspaceMode::edit);
        page->addMonitoringObject(OperationsCenterWidgetType::humidity);
        QTest::qWait(300);
        // The steps below rely on this call returning while its dialog is still open, since they
        // find the dialog and press its button themselves.
        findInMainWindow<AdminDashboardScreen>()->confirmLogout();
        QTest::qWait(800);
        shoot(QStringLiteral("sign-out-unsaved"));
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() != QLatin1String("signOutDialog") || !top->isVisible()) continue;
            for (auto *button : top->findChildren<QPushButton *>()) {
                // Cancelling keeps both the session and the unsaved tile, which the question about
                // leaving the page needs next. The button is found by its English label.
                if (button->text() == QLatin1String("Cancel")) button->click();
            }
        }
        QTest::qWait(500);
        // Leaving for another page asks the page's own question, mid-window.
        findInMainWindow<AdminDashboardScreen>()->selectDashboardPage(AdminDashboardPage::dashboard);
        QTest::qWait(800);
        shoot(QStringLiteral("leave-unsaved"));
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() != QLatin1String("operationsCenterLeaveDialog") || !top->isVisible()) continue;
            for (auto *button : top->findChildren<QPushButton *>()) {
                // Cancelling keeps the page in place, so the page pointer can still be used to
                // discard the draft.
                if (button->text() == QLatin1String("Cancel")) button->click();
            }
        }
        QTest::qWait(500);
        // Drops the added tile so that no unsaved change is left when the main window closes.
        page->controller()->discardDraftChanges();

        // Closing the main window (confirmed in its close dialog) closes the detached ones with it.
        pictureMainWindow()->close();
        QTest::qWait(800);
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() != QLatin1String("operationsCenterCloseDialog") || !top->isVisible()) continue;
            for (auto *button : top->findChildren<QPushButton *>()) {
                // Matches the start of the label, so a longer text beginning with Close is pressed
                // too.
                if (button->text().startsWith(QLatin1String("Close"))) button->click();
            }
        }
        QTest::qWait(1500);
        // The window may be gone altogether by now, hence the null test. A clean end of the walk
        // logs false here and 0 detached windows below.
        qInfo() << "main window open:" << (pictureMainWindow() && pictureMainWindow()->isVisible());
        qInfo() << "detached windows left open:" << detachedApps().size();
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here as
// well; without it the meta-object that QtTest uses to find the slot would be missing at link
// time.
QTEST_MAIN(TstOperationsCenterDisplaysWalk)
#include "operations_center_displays_walk.moc"
