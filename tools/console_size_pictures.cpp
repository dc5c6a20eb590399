#include "app/window_root.h"
#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "dev_backend.h"
#include "features/console/admin_dashboard_screen.h"
#include "features/console/models/admin_dashboard_page_index.h"
#include "features/console/widgets/admin_sidebar.h"
#include "features/operations_center/controllers/operations_center_layout_controller.h"
#include "features/operations_center/pages/operations_center_page.h"
#include "shared/auth/auth_scope.h"
#include "shared/auth/login_screen.h"
#include "shared/navigation/navigator.h"
#include "shared/platform/windows/window_control.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/secure_app_theme_preference_store.h"
#include "shared/widgets/drop_down_wheel_guard.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/material_icon.h"
#include "support/picture_app.h"
#include "support/test_helpers.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::findInMainWindow;
using tovran::test::pictureMainWindow;
using tovran::test::runTask;

// Pictures of the landing screen and every console page at the size of the
// screen it runs on (operations mode maximises the window, so run it under
// Xvfb with the screen size to look at, e.g. 640x400x24), the sidebar
// expanded and collapsed, with a collapsed tile's tooltip. It checks nothing:
// build it on demand (ninja console_size_pictures), set TOVRAN_PICTURES_DIR;
// TOVRAN_WALK_THEME picks "light" or "dark".
class ConsoleSizePictures : public QObject {
    Q_OBJECT

    QString dir_;
    // Starts every file name, so runs at other screen sizes or in the other theme can share a
    // folder: 640 by 400 in dark gives "640x400-dark".
    QString prefix_;

    // Grabs the screen, not the window, because a tooltip is a top-level window of its own and
    // would be missing from a grab of the main window. The wait runs the event loop first, so
    // pending repaints reach the screen.
    void shoot(const QString &name) {
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral("%1/%2-%3.png").arg(dir_, prefix_, name));
    }

    // Moves the display's real pointer and blocks until xdotool ends. The result is ignored: where
    // the tool can't be started the walk goes on, and the pointer stays where it was.
    static void pointTo(const QPoint &at) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }

private slots:
    void walk() {
        dir_ = qEnvironmentVariable("TOVRAN_PICTURES_DIR");
        if (dir_.isEmpty()) QSKIP("Set TOVRAN_PICTURES_DIR (and run on a display) to take the pictures.");
        QDir().mkpath(dir_);
        const bool dark = qEnvironmentVariable("TOVRAN_WALK_THEME") == QLatin1String("dark");
        const QSize screen = QGuiApplication::primaryScreen()->size();
        prefix_ = QStringLiteral("%1x%2-%3").arg(screen.width()).arg(screen.height()).arg(dark ? "dark" : "light");
        tovran::test::preparePictureApplication();
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        QTemporaryDir storeDir;
        tovran::test::usePictureStore(storeDir.path(), dark, backend.baseUrl());
        QVERIFY(tovran::test::startPictureApplication());
        shoot(QStringLiteral("00-landing"));
        // The rest of the landing screen, a screenful at a time.
        if (auto *area = pictureMainWindow()->findChild<QScrollArea *>()) {
            QScrollBar *bar = area->verticalScrollBar();
            // Stops at the foot of the page or after six steps, whichever comes first. A page that
            // fits the viewport has a maximum of 0 and gets no further picture.
            for (int step = 1; step <= 6 && bar->value() < bar->maximum(); ++step) {
                // Neighbouring pictures overlap by 40 pixels, and setValue clamps at the end. With
                // a viewport of 400 and a maximum of 800 the bar goes to 360, 720, then 800, which
                // makes three pictures.
                bar->setValue(bar->value() + area->viewport()->height() - 40);
                shoot(QStringLiteral("00-landing-%1").arg(step));
            }
            bar->setValue(0);
        }

        auto *login = new LoginScreen;
        findInMainWindow<Navigator>()->push(login);
        QTest::qWait(800);
        // The first line edit found in the screen is taken for the account field, so one placed
        // ahead of it would receive this text instead.
        login->findChild<QLineEdit *>()->setText(QStringLiteral("admin@tovran.demo"));
        login->passwordField()->setText(QStringLiteral("AdminDemo2025"));
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        // On a timeout this returns from the slot, so the console pointer fetched below is not
        // null.
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<AdminDashboardScreen>(), 10000);
        QTest::qWait(2500);
        auto *console = findInMainWindow<AdminDashboardScreen>();

        const QList<int> pages{AdminDashboardPage::dashboard,         AdminDashboardPage::stations,
                               AdminDashboardPage::monitoringMap,     AdminDashboardPage::rainfallAnalytics,
                               AdminDashboardPage::heatTemperatureAnalytics, AdminDashboardPage::windAnalytics,
                               AdminDashboardPage::alerts,            AdminDashboardPage::reports,
                               AdminDashboardPage::users,             AdminDashboardPage::settings,
                               AdminDashboardPage::myProfile,         AdminDashboardPage::manageApis,
                               AdminDashboardPage::monitoringWorkspace};
        // A comma-separated list of page numbers limits the walk to those pages; unset or empty
        // takes them all. Entries are compared as exact text, so "1,3" matches both pages, while a
        // space after the comma or a leading zero matches nothing.
        const QString only = qEnvironmentVariable("TOVRAN_PICTURES_PAGES");
        for (const bool collapsed : {false, true}) {
            // Toggles only when the state differs, so the pictures' names hold whichever way the
            // sidebar starts. The loop ends with it collapsed, which the first workspace pictures
            // below rely on.
            if (collapsed != console->isSidebarCollapsed()) console->toggleSidebarCollapsed();
            for (int page : pages) {
                if (!only.isEmpty() && !only.split(QLatin1Char(',')).contains(QString::number(page))) continue;
                console->selectDashboardPage(page);
                QTest::qWait(page == AdminDashboardPage::monitoringMap ? 4000 : 2500);
                // The page number is padded to two digits so that files sort in page order: 3
                // becomes "expanded-page-03".
                shoot(QStringLiteral("%1-page-%2").arg(collapsed ? "collapsed" : "expanded").arg(page, 2, 10,
                                                                                                   QLatin1Char('0')));
            }
        }

        // The workspace holding an unplaced object, its strip in view.
        console->selectDashboardPage(AdminDashboardPage::monitoringWorkspace);
        QTest::qWait(2500);
        if (auto *workspace = findInMainWindow<OperationsCenterPage>()) {
            OperationsCenterLayoutController *controller = workspace->controller();
            // When no new draft is begun, the workspace is switched to edit mode instead before
            // objects are added.
            if (!controller->beginNewDraft()) controller->setWorkspaceMode(OperationsCenterWorkspaceMode::edit);
            for (OperationsCenterWidgetType type : operationsCenterWidgetTypes()) workspace->addMonitoringObject(type);
            QTest::qWait(1500);
            const auto items = controller->draftItems();
            // One object of each type was added above, and the first in the draft is taken off its
            // place. With an empty draft nothing is unplaced, and the pictures are still taken.
            if (!items.isEmpty()) controller->unplaceWidgetInstance(items.first().id());
            QTest::qWait(1500);
            // Takes the page as it stands, then its foot under the same name with "-foot" added,
            // and scrolls back to the top so that the next call starts there.
            const auto shootScrolled = [this, console](const QString &name) {
                shoot(name);
                // The page scrolled to its foot, where the strip stands.
                if (auto *area = console->findChild<QScrollArea *>(QStringLiteral("adminDashboardPageArea"))) {
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                    shoot(name + QStringLiteral("-foot"));
                    area->verticalScrollBar()->setValue(0);
                }
            };
            shootScrolled(QStringLiteral("collapsed-workspace-unplaced"));
            if (console->isSidebarCollapsed()) console->toggleSidebarCollapsed();
            QTest::qWait(800);
            shootScrolled(QStringLiteral("expanded-workspace-unplaced"));
            // Drops the objects added for these pictures before the walk leaves the workspace
            // page.
            controller->discardDraftChanges();
        }

        // A collapsed tile's tooltip, under a real pointer.
        console->selectDashboardPage(AdminDashboardPage::dashboard);
        // The sidebar is expanded here if the workspace scene ran and still collapsed if it was
        // skipped, so the state is checked rather than toggled blindly.
        if (!console->isSidebarCollapsed()) console->toggleSidebarCollapsed();
        QTest::qWait(1500);
        for (const int index : {AdminDashboardPage::dashboard, AdminDashboardPage::stations}) {
            auto *tile = console->sidebar()->findChild<QWidget *>(QStringLiteral("admin-sidebar-tile-%1").arg(index));
            if (!tile) continue;
            // The tile's centre is mapped to screen coordinates, which is what the pointer tool
            // works in.
            pointTo(tile->mapToGlobal(tile->rect().center()));
            // Qt shows a tooltip only once the pointer has rested for a moment, so this wait must
            // outlast that delay.
            QTest::qWait(1200);
            shoot(QStringLiteral("collapsed-tile-tooltip-%1").arg(index));
            for (QWidget *top : QApplication::topLevelWidgets()) {
                // QTipLabel is private to Qt and can't be named as a type here, so it is matched
                // by class name. Its geometry is logged beside the tile's for comparison.
                if (top->inherits("QTipLabel"))
                    qInfo() << "tooltip" << top->isVisible() << top->geometry() << "tile at"
                            << tile->mapToGlobal(QPoint(0, 0)) << tile->size();
            }
            // Leaves the tile for the middle of the screen so its tooltip can go before the next
            // tile is pointed at.
            pointTo(QPoint(screen.width() / 2, screen.height() / 2));
            QTest::qWait(600);
        }
        // Closed while the backend and the temporary store still exist; both are destroyed when
        // the slot returns.
        pictureMainWindow()->close();
        QTest::qWait(300);
    }
};

QTEST_MAIN(ConsoleSizePictures)
#include "console_size_pictures.moc"
