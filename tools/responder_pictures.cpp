// Takes pictures of the responder's Monitoring page, light and dark, at the
// common desktop size and at the smallest window: live, with a station's
// sheet, a station reached from the keyboard (Tab and Shift+Tab), and with the backend stopped
// and after it restarted; and of a barangay reached from the keyboard on the
// citizen's map; and of the Alerts page with the backend stopped:
// /tmp/responder_*.png, or TOVRAN_PICTURES_DIR.
// Built on demand only (ninja responder_pictures); it checks nothing.
#include "features/account/account_page_fixture.h"

#include "backend_state.h"
#include "core/auth/session_refusal.h"
#include "core/config/map_config.h"
#include "features/bdrrm/bdrrm_app.h"
#include "features/alerts/controllers/alert_center_controller.h"
#include "features/bdrrm/controllers/bdrrm_monitoring_controller.h"
#include "features/bdrrm/pages/bdrrm_alerts_page.h"
#include "features/bdrrm/pages/bdrrm_monitoring_page.h"
#include "features/citizen/controllers/citizen_home_controller.h"
#include "features/citizen/controllers/citizen_map_controller.h"
#include "features/citizen/pages/citizen_map_page.h"
#include "shared/map/map_view.h"
#include "shared/widgets/material_icon.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QWheelEvent>

using namespace tovran;
using namespace tovran::test;

// Opens real pages against a backend owned by each test window, brings them into a given state and
// saves what the window shows. The three picture slots are independent: each pass makes its own
// window, signs in and waits for data before acting. monitoring() is one long sequence on a single
// page, where stopping and restarting the backend comes last because the live, keyboard and sheet
// pictures need the answers it gave. Pictures are written by shoot(), and the qInfo lines record
// numbers a picture cannot show.
class ResponderPictures : public QObject {
    Q_OBJECT

    static QString picture(const QString &name) {
        // A name of 1366x768_dark_live gives /tmp/responder_1366x768_dark_live.png by default. The
        // folder is not created here, so one named in the variable must already exist.
        return qEnvironmentVariable("TOVRAN_PICTURES_DIR", QStringLiteral("/tmp")) + QStringLiteral("/responder_") +
               name + QStringLiteral(".png");
    }

    // The window, and the sheet over it when one is open, as one picture.
    static void shoot(AccountPageWindow &w, BdrrmMonitoringPage *page, const QString &name) {
        QTest::qWait(400);
        QImage shot = w.window->grab().toImage();
        // A dialog is a window of its own and is missing from the main window's grab, so it is
        // painted in separately. A null page means there is no sheet to look for.
        if (QDialog *sheet = page ? page->stationSheet() : nullptr; sheet && sheet->isVisible()) {
            // The painter lives only inside this block, so it has finished with the image before
            // the image is saved.
            QPainter painter(&shot);
            // The sheet's corner goes through screen coordinates into the window's own. With the
            // window at (100, 50) and the sheet at (300, 150) on screen, it is drawn at (200,
            // 100).
            painter.drawPixmap(w.window->mapFromGlobal(sheet->mapToGlobal(QPoint(0, 0))), sheet->grab());
        }
        shot.save(picture(name));
    }

private slots:
    void initTestCase() {
        // Sends standard paths to Qt's test locations, so the run stays out of the user's own
        // settings and data. It has to come before anything asks for such a path.
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
    }

    void monitoring() {
        for (const QSize size : {QSize(1366, 768), QSize(520, 340)}) {
            for (const bool dark : {false, true}) {
                const QString tag = QStringLiteral("%1x%2_%3").arg(size.width()).arg(size.height())
                                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
                AccountPageWindow w(size);
                // As the application's windows: no smaller, whatever their content asks.
                w.window->setMinimumSize(520, 340);
                // The address belongs to this pass's backend, so it is set again for every window,
                // and before the app that holds the map is created.
                MapConfig::overrideStyleBaseUrl(w.backend->baseUrl() + QStringLiteral("/styles"));
                AppTheme::apply(w.window.get(), dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
                QVERIFY(w.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
                auto *app = new BdrrmApp;
                QVERIFY(w.host(app));
                // Keyboard focus needs an active window. The result of the wait is dropped on
                // purpose, so a platform that never activates the window does not end the run.
                w.window->activateWindow();
                (void)QTest::qWaitForWindowActive(w.window.get());
                app->select(BdrrmDestination::monitoring);
                BdrrmMonitoringPage *page = app->monitoringPage();
                // Not fetching is also true before the first fetch starts, so the stations must
                // have arrived too. The later call to first() depends on this.
                QTRY_VERIFY(!page->controller()->isFetching() && !page->controller()->stations().isEmpty());
                QTest::qWait(2500);
                shoot(w, page, tag + QStringLiteral("_live"));

                // The wheel over the map, and where the page's parts lie.
                MapView *map = page->mapView();
                auto *scroll = app->findChild<QScrollArea *>(QStringLiteral("bdrrmPagesScroll"));
                // Zoom and scroll position are noted before the wheel event, so the log line can
                // show which of the two it moved.
                const double zoom = map->camera().zoom;
                const int scrolled = scroll->verticalScrollBar()->value();
                const QPointF centre(map->width() / 2.0, map->height() / 2.0);
                // An angle delta of -120 is one wheel notch towards the user. Qt passes a wheel
                // event that a widget ignores on to its parents, so if the map does not take it,
                // the scroll area around it can.
                QWheelEvent wheel(centre, map->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(map, &wheel);
                QTest::qWait(300);
                qInfo("%s: page %dx%d in a viewport %dx%d; wheel: zoom %.2f -> %.2f, scroll %d -> %d", qPrintable(tag),
                      page->width(), page->height(), scroll->viewport()->width(), scroll->viewport()->height(), zoom,
                      map->camera().zoom, scrolled, scroll->verticalScrollBar()->value());
                page->focusAssignedScope();
                QTest::qWait(800);

                // A station reached from the keyboard, and its sheet.
                w.window->activateWindow();
                (void)QTest::qWaitForWindowActive(w.window.get());
                // The reason given to setFocus() travels with the focus event, so the map can tell
                // arrival by Tab from a click. The Tab key that follows is pressed inside the map.
                map->setFocus(Qt::TabFocusReason);
                QTest::keyClick(map, Qt::Key_Tab);
                // reachedKey() is optional, and "nothing" is logged when no station is reached. A
                // focus value of 1 means the map kept the focus after Tab instead of passing it
                // on.
                qInfo("%s: reached %s, focus in the map %d", qPrintable(tag),
                      qPrintable(map->reachedKey().value_or(QStringLiteral("nothing"))), map->hasFocus());
                shoot(w, page, tag + QStringLiteral("_reached"));
                QTest::keyClick(map, Qt::Key_Return);
                QTRY_VERIFY(page->stationSheet() && page->stationSheet()->isVisible());
                shoot(w, page, tag + QStringLiteral("_sheet"));
                // The sheet must be closed before the next picture, since shoot() paints in any
                // station sheet that is still visible.
                page->stationSheet()->reject();
                // Shift+Tab into the map rings the last station in view.
                w.window->activateWindow();
                (void)QTest::qWaitForWindowActive(w.window.get());
                // No key is pressed this time: the back-tab focus reason alone stands for
                // Shift+Tab.
                map->setFocus(Qt::BacktabFocusReason);
                qInfo("%s: Shift+Tab in reached %s", qPrintable(tag),
                      qPrintable(map->reachedKey().value_or(QStringLiteral("nothing"))));
                shoot(w, page, tag + QStringLiteral("_reached_backward"));

                // The backend stops: the stations held are not current.
                const quint16 port = QUrl(w.backend->baseUrl()).port();
                // The port is read just above because the backend object is gone after this line,
                // and the restart further down needs it.
                w.backend.reset();
                auto refresh = page->controller()->refreshStations();
                // Runs the refresh to its end, so the page has already dealt with the failed
                // request when the picture is taken.
                runTask(std::move(refresh));
                shoot(w, page, tag + QStringLiteral("_down"));
                // A real wheel over the map, through the window system, where there is one.
                if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                    // Halfway across the map and 60 pixels above its lower edge: in a map 600 wide
                    // and 400 high that is (300, 340), then turned into screen coordinates for the
                    // real pointer.
                    const QPoint at = map->mapToGlobal(QPoint(map->width() / 2, map->height() - 60));
                    const double before = map->camera().zoom;
                    const int top = scroll->verticalScrollBar()->value();
                    // Button 5 is a wheel step down under X11. execute() blocks until xdotool
                    // ends, so the wait after it is what lets the window receive the event. Its
                    // result is not used, so without the tool the run simply goes on.
                    QProcess::execute(QStringLiteral("xdotool"),
                                      {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                       QStringLiteral("click"), QStringLiteral("5")});
                    QTest::qWait(500);
                    qInfo("%s, not current: page %d high in %d; the wheel: zoom %.2f -> %.2f, scroll %d -> %d",
                          qPrintable(tag), page->height(), scroll->viewport()->height(), before, map->camera().zoom,
                          top, scroll->verticalScrollBar()->value());
                    shoot(w, page, tag + QStringLiteral("_down_scrolled"));
                    // Back to the top, so the sheet picture that follows shows the same part of
                    // the page as the earlier ones.
                    scroll->verticalScrollBar()->setValue(0);
                }
                // The backend is still stopped, so the sheet is opened for a station the
                // controller already holds.
                page->showStationDetails(page->controller()->stations().first());
                QTRY_VERIFY(page->stationSheet() && page->stationSheet()->isVisible());
                shoot(w, page, tag + QStringLiteral("_down_sheet"));
                page->stationSheet()->reject();

                // It starts again, without the sessions it knew.
                w.backend = std::make_unique<devbackend::DevBackend>();
                // The same port as before, because the signed-in page still sends its requests to
                // the old address.
                QVERIFY(w.backend->listen(QHostAddress::LocalHost, port));
                auto again = page->controller()->refreshStations();
                runTask(std::move(again));
                shoot(w, page, tag + QStringLiteral("_session_expired"));
                // Called on the class rather than on an object, so the refusal does not belong to
                // this window. It is cleared here so that it does not carry over into the next
                // pass.
                SessionRefusal::clear();
            }
        }
    }

    // The Alerts page with the backend stopped: the alerts held, not current
    // since the time they arrived.
    void alertsDown() {
        for (const bool dark : {false, true}) {
            AccountPageWindow w(QSize(1366, 768));
            AppTheme::apply(w.window.get(), dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
            QVERIFY(w.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
            auto *app = new BdrrmApp;
            QVERIFY(w.host(app));
            app->select(BdrrmDestination::alerts);
            BdrrmAlertsPage *page = app->alertsPage();
            // The alerts must be in before the backend stops, or there would be none held to show.
            QTRY_VERIFY(page->controller()->hasData() && !page->controller()->isLoading());
            w.backend.reset();
            auto refresh = page->controller()->refreshAlertCenter();
            runTask(std::move(refresh));
            shoot(w, nullptr, QStringLiteral("alerts_1366x768_%1_down").arg(dark ? "dark" : "light"));
        }
    }

    void citizenMapReached() {
        for (const bool dark : {false, true}) {
            AccountPageWindow w(QSize(1366, 768));
            // The {z}, {x} and {y} parts stay in the string as they are, for the map to fill in
            // for each tile.
            MapConfig::overrideRasterTileUrlTemplate(w.backend->baseUrl() + QStringLiteral("/map/raster/{z}/{x}/{y}.png"));
            AppTheme::apply(w.window.get(), dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
            QVERIFY(w.signIn(QStringLiteral("citizen@tovran.demo"), QStringLiteral("CitizenDemo2025")));
            CitizenHomeController weather;
            auto *page = new CitizenMapPage(&weather);
            QVERIFY(w.host(page));
            w.window->activateWindow();
            (void)QTest::qWaitForWindowActive(w.window.get());
            // Both the summary and the boundaries are awaited, since the Tab presses below are
            // meant to land on a barangay.
            QTRY_VERIFY(page->controller()->summary() && !page->areBoundariesLoading());
            page->focusValmorant();
            QTest::qWait(1500);
            page->mapView()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(page->mapView(), Qt::Key_Tab);
            // A second Tab, where monitoring() presses it once. The log line names the place where
            // the two presses ended.
            QTest::keyClick(page->mapView(), Qt::Key_Tab);
            qInfo("citizen map: reached %s", qPrintable(page->mapView()->reachedKey().value_or(QStringLiteral("nothing"))));
            shoot(w, nullptr, QStringLiteral("citizen_map_1366x768_%1_reached").arg(dark ? "dark" : "light"));
        }
    }
};

// Qt Test accepts slot names as arguments, so responder_pictures alertsDown takes that set alone.
QTEST_MAIN(ResponderPictures)
#include "responder_pictures.moc"
