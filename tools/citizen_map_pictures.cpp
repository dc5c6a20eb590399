// Takes pictures of the citizen map page for each layer, light and dark,
// narrow and at the common desktop sizes, with its panels and its failure card:
// /tmp/citizen_map_*.png, or TOVRAN_PICTURES_DIR. Built on demand only
// (ninja citizen_map_pictures); it checks nothing.
#include "features/account/account_page_fixture.h"
#include "shared/auth/auth_screen_fixture.h"

#include "core/config/app_config.h"
#include "core/config/map_config.h"
#include "features/citizen/citizen_mobile_app.h"
#include "features/citizen/controllers/citizen_home_controller.h"
#include "features/citizen/controllers/citizen_map_controller.h"
#include "features/citizen/models/citizen_map_choropleth.h"
#include "features/citizen/pages/citizen_map_page.h"
#include "features/citizen/widgets/citizen_bottom_navigation_bar.h"
#include "features/citizen/widgets/citizen_map_control_button.h"
#include "features/citizen/widgets/citizen_map_top_info_card.h"
#include "shared/map/map_view.h"
#include "shared/widgets/focus_keeper.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/material_icon.h"
#include "support/scripted_server.h"

#include <QApplication>
#include <QPushButton>
#include <QElapsedTimer>
#include <QWheelEvent>
#include <QStandardPaths>

using namespace tovran;
using namespace tovran::test;

// The only slots are initTestCase() and screenshots(); the static functions above them are not
// slots, so QTest does not run them by itself and screenshots() calls them in turn. Each builds
// its own window and backend. The checks only make sure that a state was reached before it is
// pictured, and what is measured or observed goes to the log through qInfo.
class CitizenMapPictures : public QObject {
    Q_OBJECT

    static QString picture(const QString &name) {
        // The variable is read on each call and the name is appended as it stands, so callers pass
        // the extension too: "error.png" becomes /tmp/citizen_map_error.png by default.
        return qEnvironmentVariable("TOVRAN_PICTURES_DIR", QStringLiteral("/tmp")) + QStringLiteral("/citizen_map_") + name;
    }
    // Used with both themes, so a loop over these sizes makes eight rounds.
    static QList<QSize> sizes() { return {QSize(420, 860), QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)}; }

    // How long a frame takes while the map pans at city zoom with every barangay coloured,
    // and how many frames the map paints at rest.
    static void measurePanning(CitizenMapPage *page, const QString &tag) {
        MapView *map = page->mapView();
        // Counts the paint events on their way to the map. Returning false lets each event go on
        // to the widget, so counting does not stop the map from painting.
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *event) override {
                if (event->type() == QEvent::Paint) ++paints;
                return false;
            }
        } counter;
        map->installEventFilter(&counter);
        // Paints still due from earlier steps are let through first; the count then starts from
        // zero and covers one second in which nothing here touches the map.
        QTest::qWait(300);
        counter.paints = 0;
        QTest::qWait(1000);
        const int atRest = counter.paints;
        const MapCamera start = map->camera();
        QElapsedTimer clock;
        qint64 worst = 0;
        qint64 total = 0;
        constexpr int frames = 60;
        for (int i = 0; i < frames; ++i) {
            MapCamera camera = start;
            // Each frame is placed from the starting camera and not from the previous frame, so
            // the steps do not add up: frame 10 lies 0.004 degrees east of the start, and the
            // last, frame 59, 0.0236.
            camera.center.longitude += 0.0004 * i;
            clock.start();
            map->setCamera(camera);
            // repaint() paints before it returns, so the clock covers the camera change and the
            // drawing. With update() the paint would only be queued and fall outside the
            // measurement.
            map->repaint();
            const qint64 ns = clock.nsecsElapsed();
            worst = qMax(worst, ns);
            total += ns;
        }
        map->removeEventFilter(&counter);
        // The times are in nanoseconds, so 1e6 turns them into milliseconds: a total of
        // 300,000,000 over 60 frames is a mean of 5 ms.
        qInfo("%s: pan frame mean %.2f ms, worst %.2f ms; %d paints in 1 s at rest", qPrintable(tag),
              total / 1e6 / frames, worst / 1e6, atRest);
        // Panning has moved the view east; the picture the caller takes next should show the place
        // it started from.
        map->setCamera(start);
    }

    // The Map tab inside the citizen app, under its navigation bar.
    static void inTheApp() {
        for (const QSize size : sizes()) {
            for (const bool dark : {false, true}) {
                // Each round has its own backend, and the tile address is built from that
                // backend's base URL, so it has to be set again every time, before the app and its
                // map are created.
                devbackend::DevBackend backend;
                QVERIFY(backend.listen());
                MapConfig::overrideRasterTileUrlTemplate(backend.baseUrl() + QStringLiteral("/map/raster/{z}/{x}/{y}.png"));
                AuthScreenWindow w(backend.baseUrl(), size);
                AppTheme::apply(w.window.get(), dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
                QVERIFY(runTask(w.auth->login(QStringLiteral("citizen@tovran.demo"), QStringLiteral("CitizenDemo2025"))));
                auto *app = new CitizenMobileApp;
                w.navigator->push(app);
                QVERIFY(w.show());
                QTest::mouseClick(app->navigationBar()->button(CitizenMobileApp::mapTab), Qt::LeftButton);
                auto *page = qobject_cast<CitizenMapPage *>(app->page(CitizenMobileApp::mapTab));
                // The summary and the boundaries are waited for separately, since having one does
                // not mean that the other has arrived.
                QTRY_VERIFY(page->controller()->summary() && !page->areBoundariesLoading());
                // The condition above says nothing about the raster tiles, which this function
                // takes from the backend, so they get a fixed time to load and be drawn.
                QTest::qWait(1500);
                w.window->grab().save(picture(QStringLiteral("app_%1x%2_%3.png")
                                          .arg(size.width()).arg(size.height())
                                          .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            }
        }
    }

    // The failed Map tab's Retry, pressed from the keyboard after the
    // backend came back without the session: "Sign in again" in its place,
    // with the focus, as the application shows it.
    static void retryTurnedSignInAgain() {
        FocusRing::install();
        FocusKeeper::install();
        for (const bool dark : {false, true}) {
            // Held by pointer because the backend is taken down and replaced halfway through,
            // while the window and its app live on.
            auto backend = std::make_unique<devbackend::DevBackend>();
            QVERIFY(backend->listen());
            // Kept for the second backend: the window was given an address with this port and is
            // not told of another.
            const quint16 port = backend->port();
            MapConfig::overrideRasterTileUrlTemplate(backend->baseUrl() + QStringLiteral("/map/raster/{z}/{x}/{y}.png"));
            AuthScreenWindow w(backend->baseUrl(), QSize(1366, 768));
            AppTheme::apply(w.window.get(), dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
            QVERIFY(runTask(w.auth->login(QStringLiteral("citizen@tovran.demo"), QStringLiteral("CitizenDemo2025"))));
            // The backend goes away after the sign-in but before the app exists, so the app starts
            // out signed in and the map's first load fails.
            backend.reset();
            auto *app = new CitizenMobileApp;
            w.navigator->push(app);
            QVERIFY(w.show());
            w.window->activateWindow();
            QTest::mouseClick(app->navigationBar()->button(CitizenMobileApp::mapTab), Qt::LeftButton);
            auto *page = qobject_cast<CitizenMapPage *>(app->page(CitizenMobileApp::mapTab));
            QTRY_VERIFY(page->controller()->errorMessage());
            backend = std::make_unique<devbackend::DevBackend>();
            // Listening on the old port makes the new backend answer at the address the app
            // already uses. It is a fresh instance, and the sign-in was made with the one before
            // it.
            QVERIFY(backend->listen(QHostAddress::LocalHost, port));
            QPushButton *retry = nullptr;
            // The page may hold several state views; only one that is shown and offers a visible
            // button can be the failure's. If more than one qualifies, the last one found is
            // taken.
            for (auto *view : page->findChildren<StateView *>())
                if (view->isVisible() && view->actionButton()->isVisible()) retry = view->actionButton();
            QVERIFY(retry);
            // Focus is given as if by the Tab key and the button pressed with Space, so the path
            // is that of a keyboard user and involves no mouse.
            retry->setFocus(Qt::TabFocusReason);
            QTest::keyClick(retry, Qt::Key_Space);
            // The same button is watched for its new text, which is why the pointer found before
            // the press is still used here and below.
            QTRY_COMPARE(retry->text(), QStringLiteral("Sign in again"));
            QTest::qWait(1500);
            qInfo() << "citizen map:" << retry->text() << "focused:" << (QApplication::focusWidget() == retry);
            w.window->grab().save(picture(QStringLiteral("sign_in_again_1366x768_%1.png")
                                              .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        }
    }

    // The Map tab opened while every request fails: its failure card beside
    // the map's controls at the desktop's sizes; at 1366x768 its Retry,
    // pressed from the keyboard once the backend answers again, and the
    // focus it leaves in the page.
    static void failureCardAndRetry() {
        FocusRing::install();
        FocusKeeper::install();
        for (const QSize size : {QSize(1366, 768), QSize(1280, 800), QSize(1920, 1080)}) {
            for (const bool dark : {false, true}) {
                devbackend::DevBackend backend;
                QVERIFY(backend.listen());
                MapConfig::overrideRasterTileUrlTemplate(backend.baseUrl() + QStringLiteral("/map/raster/{z}/{x}/{y}.png"));
                AuthScreenWindow w(backend.baseUrl(), size);
                AppTheme::apply(w.window.get(), dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
                QVERIFY(runTask(w.auth->login(QStringLiteral("citizen@tovran.demo"), QStringLiteral("CitizenDemo2025"))));
                // Set up after the sign-in, which needs the real backend. From the override below
                // on, requests go to this server, which answers each with a 503.
                ScriptedServer failing;
                QVERIFY(failing.listen());
                failing.handler = [](const RecordedRequest &) {
                    return ScriptedResponse::json(503, "{\"message\":\"Service Unavailable\"}");
                };
                AppConfig::overrideCurrent(failing.baseUrl());
                auto *app = new CitizenMobileApp;
                w.navigator->push(app);
                QVERIFY(w.show());
                w.window->activateWindow();
                QTest::mouseClick(app->navigationBar()->button(CitizenMobileApp::mapTab), Qt::LeftButton);
                auto *page = qobject_cast<CitizenMapPage *>(app->page(CitizenMobileApp::mapTab));
                // Both conditions are needed: the controller can know of the failure before the
                // page has brought up its card.
                QTRY_VERIFY(page->controller()->errorMessage() && !page->errorCard()->isHidden());
                QTest::qWait(1500);
                const QString tag = QStringLiteral("%1x%2_%3").arg(size.width()).arg(size.height())
                                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
                // The card and the buttons may have different parents, so both are mapped to the
                // page's coordinates before they are compared.
                const QRect card(page->errorCard()->mapTo(page, QPoint()), page->errorCard()->size());
                // The card's own buttons naturally lie within it and are left out. An overlap is
                // only logged, by the button's tooltip, and does not stop the run.
                for (auto *button : page->findChildren<QAbstractButton *>())
                    if (button->isVisible() && !page->errorCard()->isAncestorOf(button) &&
                        card.intersects(QRect(button->mapTo(page, QPoint()), button->size())))
                        qInfo() << tag << "the failure card covers" << button->toolTip();
                w.window->grab().save(picture(QStringLiteral("failure_card_%1.png").arg(tag)));
                // The retry is played through at one size only, in both themes; the other sizes
                // end with the picture of the card.
                if (size != QSize(1366, 768)) continue;
                // The real backend has been running all along and still knows the sign-in, so
                // pointing the app back at it is enough for Retry to succeed.
                AppConfig::overrideCurrent(backend.baseUrl());
                QPushButton *retry = page->errorView()->actionButton();
                retry->setFocus(Qt::TabFocusReason);
                QTest::keyClick(retry, Qt::Key_Space);
                QTRY_VERIFY(page->controller()->summary() && page->errorCard()->isHidden());
                QTest::qWait(1500);
                // Null when nothing has the focus, for example if the button that held it was
                // hidden with the card; the log line below allows for that.
                QWidget *focused = QApplication::focusWidget();
                qInfo() << tag << "after a retry that succeeded, focus on:" << focused
                        << "in the page:" << (focused && page->isAncestorOf(focused));
                w.window->grab().save(picture(QStringLiteral("retry_succeeded_%1.png").arg(tag)));
            }
        }
    }

    // Which controls Tab reaches, and whether the wheel zooms.
    static void keyboardAndWheel() {
        AccountPageWindow w(QSize(1366, 768));
        // The tiles are pointed at a local address other than the backend's, as this check looks
        // at focus and zoom and not at the picture.
        MapConfig::overrideRasterTileUrlTemplate(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"));
        QVERIFY(w.signIn(QStringLiteral("citizen@tovran.demo"), QStringLiteral("CitizenDemo2025")));
        CitizenHomeController weather;
        auto *page = new CitizenMapPage(&weather);
        QVERIFY(w.host(page));
        QTRY_VERIFY(page->controller()->summary() && !page->areBoundariesLoading());
        // Key presses and focus are only meaningful in the active window. The result of the wait
        // is dropped on purpose, so the check goes on even where activation is not reported.
        w.window->activateWindow();
        (void)QTest::qWaitForWindowActive(w.window.get());
        // Pressed first so that the Tab order is walked with the weather panel's controls in
        // place.
        page->controlButton(QStringLiteral("Weather"))->click();
        QWidget *focus = page->topCard()->findChild<QWidget *>(QStringLiteral("citizenMapRefresh"));
        focus->setFocus(Qt::TabFocusReason);
        QStringList chain;
        // The focused widget is noted before Tab is pressed, so the first entry is the refresh
        // button itself and the twelve entries cover eleven moves; where the last Tab leads is not
        // recorded.
        for (int i = 0; i < 12; ++i) {
            QWidget *now = QApplication::focusWidget();
            chain << (now ? (now->accessibleName().isEmpty() ? QString::fromLatin1(now->metaObject()->className())
                                                             : now->accessibleName())
                          : QStringLiteral("(none)"));
            // With nothing focused the key goes to the window, so the walk can carry on after a
            // "(none)" entry.
            QTest::keyClick(now ? now : w.window.get(), Qt::Key_Tab);
        }
        qInfo("Tab order: %s", qPrintable(chain.join(QStringLiteral(" > "))));
        const double before = page->mapView()->camera().zoom;
        const QPointF centre(page->mapView()->width() / 2.0, page->mapView()->height() / 2.0);
        // An angle delta of 120 is one notch of an ordinary wheel, turned away from the user. The
        // pixel delta stays empty, as it does for a mouse without fine scrolling.
        QWheelEvent wheel(centre, page->mapView()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent straight to the map, so the result does not depend on where the real pointer is.
        QApplication::sendEvent(page->mapView(), &wheel);
        // The zoom is read only after a pause, so that a change made gradually has time to finish.
        QTest::qWait(400);
        qInfo("wheel: zoom %.2f -> %.2f", before, page->mapView()->camera().zoom);
    }

private slots:
    void initTestCase() {
        // Keeps what is stored under the standard paths during a run apart from the user's own
        // files.
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
    }

    void screenshots() {
        // CITIZEN_MAP_PICTURES=failure takes only the failure card's pictures.
        if (qEnvironmentVariable("CITIZEN_MAP_PICTURES") == QLatin1String("failure")) {
            failureCardAndRetry();
            return;
        }
        // Being set is what counts, not the value: even an empty CITIZEN_MAP_TILES turns the tiles
        // on. Without it the address points away from the backend, and the waits below can be
        // shorter since there are no tiles to wait for.
        const bool withTiles = qEnvironmentVariableIsSet("CITIZEN_MAP_TILES");
        for (const QSize size : sizes()) {
            for (const bool dark : {false, true}) {
                AccountPageWindow w(size);
                MapConfig::overrideRasterTileUrlTemplate(
                    withTiles ? w.backend->baseUrl() + QStringLiteral("/map/raster/{z}/{x}/{y}.png")
                              : QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"));
                AppTheme::apply(w.window.get(), dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
                QVERIFY(w.signIn(QStringLiteral("citizen@tovran.demo"), QStringLiteral("CitizenDemo2025")));
                CitizenHomeController weather;
                auto *page = new CitizenMapPage(&weather);
                QVERIFY(w.host(page));
                // The forecast comes from a controller of its own, apart from the page's summary
                // and boundaries, and is waited for as well because the weather panel is pictured
                // further down.
                QTRY_VERIFY(page->controller()->summary() && !page->areBoundariesLoading() && weather.forecast());
                QTest::qWait(withTiles ? 1500 : 200);
                const QString tag = QStringLiteral("%1x%2_%3").arg(size.width()).arg(size.height())
                                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
                for (const CitizenMapLayerType layer : CitizenMapLayerTypeX::all()) {
                    // Layers are switched by calling the page, so no layer menu is open in these
                    // pictures. Spaces are taken out of the layer's name to keep them out of the
                    // file name.
                    page->chooseLayer(layer);
                    QTest::qWait(120);
                    w.window->grab().save(picture(QStringLiteral("%1_%2.png")
                                              .arg(tag, CitizenMapLayerTypeX::name(layer).remove(QLatin1Char(' ')))));
                }
                QTest::mouseClick(page->controlButton(QStringLiteral("Weather")), Qt::LeftButton);
                QTest::qWait(80);
                w.window->grab().save(picture(QStringLiteral("%1_weatherpanel.png").arg(tag)));
                QTest::mouseClick(page->controlButton(QStringLiteral("Info")), Qt::LeftButton);
                QTest::qWait(80);
                w.window->grab().save(picture(QStringLiteral("%1_guide.png").arg(tag)));
                QTest::mouseClick(page->controlButton(QStringLiteral("City")), Qt::LeftButton);
                QTest::qWait(withTiles ? 800 : 80);
                w.window->grab().save(picture(QStringLiteral("%1_city.png").arg(tag)));
                // Barangay centres lie closest together on screen at city zoom and below.
                for (const double zoom : {CitizenMapChoropleth::cityZoom, 11.5}) {
                    // The camera is set outright, so these pictures do not depend on where the
                    // City button left the map. The zoom goes into the file name as well, 11.5
                    // giving city_z11.5.
                    page->mapView()->setCamera(
                        {{MapConfig::cityCenterLatitude(), MapConfig::cityCenterLongitude()}, zoom, 0});
                    for (const CitizenMapLayerType layer : CitizenMapLayerTypeX::all()) {
                        page->chooseLayer(layer);
                        QTest::qWait(withTiles ? 300 : 60);
                        w.window->grab().save(picture(QStringLiteral("%1_city_z%2_%3.png")
                                                  .arg(tag, QString::number(zoom),
                                                       CitizenMapLayerTypeX::name(layer).remove(QLatin1Char(' ')))));
                    }
                }
                // The loop above leaves the map at zoom 11.5; the pan is measured from the view
                // that this call sets.
                page->focusValmorant();
                measurePanning(page, tag);
                // Comes after the measurement, which is meant to run with the layer's colours on
                // the map.
                QTest::mouseClick(page->controlButton(QStringLiteral("Layer")), Qt::LeftButton);
                QTest::qWait(80);
                w.window->grab().save(picture(QStringLiteral("%1_hidden.png").arg(tag)));
            }
        }
        // A check that fails inside one of these returns from that function only, so the ones
        // after it still run and take their pictures.
        keyboardAndWheel();
        inTheApp();
        retryTurnedSignInAgain();
        failureCardAndRetry();
        // The failed first read.
        AccountPageWindow w(QSize(420, 860));
        CitizenHomeController weather;
        auto *page = new CitizenMapPage(&weather);
        QVERIFY(w.host(page));
        // No sign-in comes before this page, unlike the ones above, so here the error is the state
        // to wait for.
        QTRY_VERIFY(page->controller()->errorMessage());
        QTest::qWait(100);
        w.window->grab().save(picture(QStringLiteral("error.png")));
    }
};

// The moc file is included after this because a class with Q_OBJECT that is defined in a .cpp file
// needs its generated code in the same unit.
QTEST_MAIN(CitizenMapPictures)
#include "citizen_map_pictures.moc"
