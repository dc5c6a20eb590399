#include "features/monitoring_map/pages/monitoring_map_page.h"
#include "features/monitoring_map/pages/monitoring_map_page_rules.h"
#include "features/monitoring_map/widgets/animated_floating.h"
#include "features/monitoring_map/widgets/barangay_floating_selector_panel.h"
#include "features/monitoring_map/widgets/facebook_post_dialog.h"
#include "features/monitoring_map/widgets/floating_map_buttons.h"
#include "features/monitoring_map/widgets/map_alerts_panel.h"
#include "features/monitoring_map/widgets/map_floating_controls.h"
#include "features/monitoring_map/widgets/map_timeline_control.h"
#include "features/monitoring_map/widgets/monitoring_map_live_card.h"
#include "shared/map/open_free_map_basemap_layer.h"
#include "features/monitoring_map/widgets/weather_layer_legend_card.h"
#include "features/monitoring_map/widgets/weather_stations_panel.h"
#include "shared/widgets/side_scroll_row.h"

#include "core/config/map_config.h"
#include "shared/map/map_view.h"
#include "core/map/marker_layer.h"
#include "core/map/polygon_layer.h"
#include "core/map/vector/vector_tile_layer.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/theme/readable_color.h"
#include "core/auth/session_refusal.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/load_state.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/state_view.h"

#include "support/scripted_server.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QThreadPool>
#include <QTimeZone>
#include <QToolButton>

#include <map>

using namespace tovran;
using namespace tovran::test;

namespace {

const QDateTime kNow(QDate(2026, 3, 11), QTime(16, 42), QTimeZone(8 * 3600));

QByteArray twoStations() {
    return QByteArray("{\"data\":[") +
           "{\"id\":1,\"station_id\":\"IVALMO01\",\"station_name\":\"City Hall\",\"neighborhood\":\"Poblacion\","
           "\"latitude\":14.196,\"longitude\":121.143,\"status\":\"online\",\"latest_reading\":{\"temp\":31.2,"
           "\"heat_index\":36.4,\"precip_rate\":3.1,\"uv\":6,\"qc_status\":1}},"
           "{\"id\":2,\"station_id\":\"IVALMO07\",\"station_name\":\"\",\"neighborhood\":\"\","
           "\"latitude\":14.21,\"longitude\":121.16,\"status\":\"WARNING\"}]}";
}
} // namespace

class TestMonitoringMapPage : public QObject {
    Q_OBJECT

    ScriptedServer server_;

    // At kNow unless a clock is given.
    std::unique_ptr<MonitoringMapPage> openPage(int refreshMs = 60000, MonitoringMapController::Clock clock = {}) {
        MonitoringMapPage::Options options;
        options.clock = clock ? std::move(clock) : [] { return kNow; };
        options.liveRefreshMs = refreshMs;
        auto page = std::make_unique<MonitoringMapPage>(options);
        page->resize(1366, 768);
        page->show();
        return page;
    }

private slots:
    void initTestCase() {
        Motion::setDurationScale(0);
        QVERIFY(serveSignedIn(server_));
        // No basemap server: the map draws its placeholder.
        MapConfig::overrideStyleBaseUrl(server_.baseUrl() + QStringLiteral("/styles"));
    }
    void init() {
        SessionRefusal::clear();
        server_.handler = nullptr;
        server_.clearRequests();
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, twoStations()));
    }

    void firstShow_loadsTheLiveNetwork() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        QVERIFY(page->liveCard()->isVisible());
        QVERIFY(!page->errorCard()->isVisible());
        QCOMPARE(page->timeline()->liveButton()->text(), QStringLiteral("LIVE"));
        QVERIFY(page->timeline()->isVisible());
        QVERIFY(!page->updateFailedChip()->isVisible());
        QTRY_VERIFY(!page->liveCard()->isLoadingBoundaries());
        QVERIFY(!page->liveCard()->barangayBoundaries().isEmpty());
        QCOMPARE(page->liveCard()->stationLayer()->markers().size(), 2);
        QVERIFY(page->controller()->isLiveRefreshRunning());
    }

    // The first frame shows a spinner and the buttons at the side; the
    // parts hidden while the network loads are built in later turns of the
    // event loop, unasked, and show as the network comes in. The network is
    // asked for once they are built: in sooner, it had them built at once.
    void opening_buildsTheHiddenPartsAfterTheFirstFrame() {
        QObject scope;
        const MonitoringMapPage *opened = nullptr;
        int builtWhenAsked = -1;
        connect(&server_, &ScriptedServer::requestReceived, &scope, [&](const RecordedRequest &request) {
            if (request.path == "/api/stations/map" && opened) builtWhenAsked = opened->findChild<MapAlertsPanel *>() != nullptr;
        });
        auto page = openPage();
        opened = page.get();
        QVERIFY(page->stationsButton()->isVisible());
        QVERIFY(!page->findChild<MapFloatingControls *>());
        QVERIFY(!page->findChild<MapTimelineControl *>());
        QVERIFY(!page->findChild<MapAlertsPanel *>());
        QVERIFY(!page->findChild<WeatherStationsPanel *>());
        QTRY_VERIFY(page->findChild<MapAlertsPanel *>());
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        QCOMPARE(builtWhenAsked, 1);
        QTRY_VERIFY(page->findChild<MapFloatingControls *>()->isVisible());
        QVERIFY(page->findChild<MapTimelineControl *>()->isVisible());
        QVERIFY(page->findChild<MapFloatingControls *>()->geometry().intersects(page->rect()));
        QVERIFY(!page->findChild<MapAlertsPanel *>()->isVisible());
        QVERIFY(!page->findChild<WeatherStationsPanel *>()->isVisible());
        QVERIFY(!page->findChild<MapChip *>(QStringLiteral("updatingChip"))->isVisible());
        // Tab still runs from the control bar to the buttons at the side.
        const auto chainIndex = [&](const QWidget *widget) {
            int index = 0;
            for (QWidget *at = page->nextInFocusChain(); at != page.get(); at = at->nextInFocusChain(), ++index)
                if (at == widget) return index;
            return -1;
        };
        QVERIFY(chainIndex(page->basemapChoice()) >= 0);
        QVERIFY(chainIndex(page->basemapChoice()) < chainIndex(page->stationsButton()));
        QVERIFY(chainIndex(page->stationsButton()) < chainIndex(page->alertsButton()));
    }

    // A refresh that fails over a shown map says so beside the live pill until
    // the next one succeeds.
    void failedRefresh_showsTheStaleChip_untilTheNextSuccess() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(500, "{}"));
        auto refresh = page->controller()->loadStations({false, std::nullopt, true});
        QVERIFY(page->updatingChip()->isVisible());
        QTRY_VERIFY(page->updateFailedChip()->isVisible());
        QCOMPARE(page->updateFailedChip()->text(), QStringLiteral("Update failed · last updated 4:42 PM"));
        // The next refresh may mend it: nothing to act on.
        QVERIFY(page->notCurrentStrip()->isHidden());
        // The green LIVE pill is lit only while updates succeed.
        const auto lit = [&] { return page->timeline()->liveButton()->styleSheet().contains(QStringLiteral("#15803D")); };
        QVERIFY(!lit());
        QCOMPARE(page->timeline()->liveButton()->text(), QStringLiteral("LIVE"));
        QVERIFY(!page->updatingChip()->isVisible());
        QVERIFY(page->liveCard()->isVisible());
        QVERIFY(!page->errorCard()->isVisible());
        QCOMPARE(page->liveCard()->stationLayer()->markers().size(), 2);

        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, twoStations()));
        auto again = page->controller()->loadStations({false, std::nullopt, true});
        QTRY_VERIFY(!page->updateFailedChip()->isVisible());
        QVERIFY(lit());
    }

    // The chip's cause is one hover or one Tab away; only the chip itself
    // keeps the pointer from the map, and the "Updating" chip never does.
    // Live, the timeline tells the time of the network on screen to the
    // minute: opened at 6:00 and refreshed at 6:39 it reads 6:39, and still
    // 6:39 once the refresh at 6:54 failed.
    void liveTimeline_showsTheTimeOfTheNetworkShown() {
        QDateTime now(kNow.date(), QTime(6, 0), kNow.timeZone());
        auto page = openPage(60000, [&now] { return now; });
        page->resize(1146, 619);
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        const auto shown = [&] {
            const MapTimelineControl *timeline = page->timeline();
            return timeline->hourChoice()->currentText() + QLatin1Char(':') + timeline->minuteChoice()->currentText() +
                   QLatin1Char(' ') + timeline->periodLabel()->text();
        };
        QCOMPARE(shown(), QStringLiteral("6:00 AM"));
        now = now.addSecs(39 * 60);
        auto refresh = page->controller()->loadStations({false, std::nullopt, true});
        QTRY_VERIFY(!page->controller()->isLoading());
        QCOMPARE(shown(), QStringLiteral("6:39 AM"));
        QCOMPARE(page->timeline()->liveButton()->text(), QStringLiteral("LIVE"));

        now = now.addSecs(15 * 60);
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(500, "{}"));
        auto failing = page->controller()->loadStations({false, std::nullopt, true});
        QTRY_VERIFY(page->updateFailedChip()->isVisible());
        QCOMPARE(shown(), QStringLiteral("6:39 AM"));
    }

    // The map keeps most of the page, and after a failed update the page's
    // floating parts stay whole, on the page and clear of each other, at the
    // sizes the console gives the page: at 1366 by 768 and 1280 by 800, with
    // a taskbar, in a 640 by 400 window and in the smallest window.
    void failedRefresh_partsStayWholeAndApart_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1146, 619);
        QTest::newRow("1280x800") << QSize(1060, 651);
        QTest::newRow("1366x768 with a taskbar") << QSize(1146, 579);
        QTest::newRow("640x400") << QSize(420, 251);
        QTest::newRow("smallest window") << QSize(300, 191);
    }
    void failedRefresh_partsStayWholeAndApart() {
        QFETCH(QSize, size);
        auto page = openPage();
        page->resize(size);
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        // Live, the floating parts leave the map most of the page.
        qint64 covered = 0;
        for (const QRect &rect : page->liveCard()->mapView()->coveredRegion()) covered += qint64(rect.width()) * rect.height();
        QVERIFY2(covered * 2 < qint64(size.width()) * size.height(), qPrintable(QString::number(covered)));
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(500, "{}"));
        auto refresh = page->controller()->loadStations({false, std::nullopt, true});
        QTRY_VERIFY(page->updateFailedChip()->isVisible());
        // Its layout settles as a person would see it.
        QTest::qWait(50);
        MapTimelineControl *timeline = page->timeline();
        for (QWidget *control : std::initializer_list<QWidget *>{timeline, timeline->dateButton(), timeline->liveButton(),
                                                                 page->updateFailedChip()})
            QVERIFY2(control->width() >= control->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 of %3").arg(control->objectName()).arg(control->width())
                                    .arg(control->sizeHint().width())));
        QWidget *statusRow = timeline->parentWidget();
        QList<QWidget *> parts{statusRow, page->alertsButton(), page->stationsButton(), page->layersButton(),
                               page->optionsButton(), page->controlsRow()};
        parts.removeIf([](const QWidget *part) { return !part->isVisible(); });
        const auto box = [&](const QWidget *part) { return QRect(part->mapTo(page.get(), QPoint()), part->size()); };
        for (const QWidget *part : parts) {
            QVERIFY2(page->rect().contains(box(part)), qPrintable(part->objectName()));
            for (const QWidget *other : parts)
                if (other != part && !other->isAncestorOf(part) && !part->isAncestorOf(other))
                    QVERIFY2(!box(part).intersects(box(other)),
                             qPrintable(part->objectName() + QStringLiteral(" over ") + other->objectName()));
        }
    }

    // A folded page keeps the control bar and the layer switches behind
    // buttons in its top row, opened one at a time; open, each fits the page
    // and every control in it is reached with Tab, scrolled into view.
    void foldedPage_opensTheBarAndTheLayersOneAtATime() {
        auto page = openPage();
        page->resize(300, 191);
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        FloatingMapActionButton *options = page->optionsButton();
        FloatingMapActionButton *layers = page->layersButton();
        QVERIFY(options->isVisible() && layers->isVisible());
        QVERIFY(!page->controlsRow()->isVisible());
        QVERIFY(!page->layerButtons()->isVisible());
        const auto onPage = [&](const QWidget *part) {
            return page->rect().contains(QRect(part->mapTo(page.get(), QPoint()), part->size()));
        };

        QTest::mouseClick(options, Qt::LeftButton);
        QVERIFY(page->controlsRow()->isVisible());
        QVERIFY(onPage(page->controlsRow()));
        options->setFocus(Qt::TabFocusReason);
        QTest::keyClick(options, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->basemapChoice());

        QTest::mouseClick(layers, Qt::LeftButton);
        QVERIFY(!options->isChecked());
        QVERIFY(!page->controlsRow()->isVisible());
        QVERIFY(page->layerButtons()->isVisible());
        const auto *column = page->findChild<QScrollArea *>(QStringLiteral("layerColumnScroll"));
        QVERIFY(onPage(column));
        layers->setFocus(Qt::TabFocusReason);
        const QList<FloatingWeatherLayerButton *> switches =
            page->layerButtons()->findChildren<FloatingWeatherLayerButton *>();
        QCOMPARE(switches.size(), 10);
        for (int step = 0; step < 12 && QApplication::focusWidget() != switches.last(); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), switches.last());
        const QRect last(switches.last()->mapTo(column->viewport(), QPoint()), switches.last()->size());
        QVERIFY(column->viewport()->rect().contains(last));

        // Room enough again: the bar and the layers show as they always did.
        page->resize(1146, 619);
        QVERIFY(!options->isVisible() && !layers->isVisible());
        QVERIFY(page->controlsRow()->isVisible() && page->layerButtons()->isVisible());
    }

    // A panel closed with its X hands focus back to the button that opened
    // it, rather than to whatever follows in the window.
    void panelClosedWithItsX_givesFocusBackToItsButton_data() {
        QTest::addColumn<bool>("alerts");
        QTest::newRow("alerts") << true;
        QTest::newRow("stations") << false;
    }
    void panelClosedWithItsX_givesFocusBackToItsButton() {
        QFETCH(bool, alerts);
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        QAbstractButton *opener = alerts ? static_cast<QAbstractButton *>(page->alertsButton()) : page->stationsButton();
        opener->setFocus(Qt::TabFocusReason);
        QTest::keyClick(opener, Qt::Key_Space);
        QWidget *panel = alerts ? static_cast<QWidget *>(page->alertsPanel()) : page->stationsPanel();
        QVERIFY(panel->isVisible());
        QToolButton *close = alerts ? page->alertsPanel()->closeButton() : page->stationsPanel()->closeButton();
        close->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), opener);
    }

    void failedChip_causeIsReachableByPointerAndKeyboard() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        MapChip *chip = page->updateFailedChip();
        const auto under = [&](const QWidget *widget) {
            return page->childAt(widget->mapTo(page.get(), widget->rect().center()));
        };
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(503, "{}"));
        ScriptedResponse slow = ScriptedResponse::json(503, "{}");
        slow.delayMs = 300;
        auto refresh = page->controller()->loadStations({false, std::nullopt, true});
        QTRY_VERIFY(chip->isVisible());
        QCOMPARE(under(chip), chip);
        QCOMPARE(chip->toolTip(), QStringLiteral("The server is temporarily unavailable."));
        QCOMPARE(chip->accessibleName(), QStringLiteral("Update failed · last updated 4:42 PM"));
        QCOMPARE(chip->accessibleDescription(), QStringLiteral("The server is temporarily unavailable."));

        server_.route("GET", "/api/stations/map", slow);
        auto again = page->controller()->loadStations({false, std::nullopt, true});
        QVERIFY(page->updatingChip()->isVisible());
        QVERIFY(under(page->updatingChip()) != page->updatingChip());

        // Tab from the timeline's last control reaches the chip, which shows its cause.
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        page->timeline()->liveButton()->setFocus(Qt::TabFocusReason);
        QWidget *next = page->timeline()->liveButton();
        for (int step = 0; step < 12 && next != chip; ++step) {
            // The release reaches the widget the press gave focus to, as a
            // keyboard's does; every tooltip closes on it.
            QTest::keyPress(QApplication::focusWidget(), Qt::Key_Tab);
            next = QApplication::focusWidget();
            QTest::keyRelease(next, Qt::Key_Tab);
        }
        QCOMPARE(next, chip);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("The server is temporarily unavailable."));
        QTRY_VERIFY(!page->controller()->isLoading());
    }

    // History fails as visibly as live: the chip names the moment the map
    // still shows, and a playback that gave up says so.
    void failedHistoryLoad_showsTheChipWithTheShownMoment() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, twoStations()));
        page->controller()->switchToHistorical(kNow.addSecs(-3600));
        QTRY_VERIFY(!page->controller()->isLoading());
        QVERIFY(!page->updateFailedChip()->isVisible());

        server_.route("GET", "/api/stations/map", ScriptedResponse::json(503, "{}"));
        page->controller()->changeTimelineMinute(10);
        QTRY_VERIFY(page->updateFailedChip()->isVisible());
        QCOMPARE(page->updateFailedChip()->text(), QStringLiteral("Update failed · showing Mar 11, 3:42 PM"));
        QCOMPARE(page->updateFailedChip()->toolTip(), QStringLiteral("The server is temporarily unavailable."));
        QCOMPARE(page->liveCard()->stationLayer()->markers().size(), 2);

        page->controller()->setPlaybackInterval(10);
        page->controller()->toggleTimelinePlaying();
        QTRY_VERIFY(page->controller()->isPlaybackStoppedByFailure());
        QCOMPARE(page->updateFailedChip()->text(), QStringLiteral("Playback stopped · history could not be loaded"));
    }

    // The backend forgot the session: the map stays, the chip keeps its time,
    // and the strip above it says why and offers "Sign in again", also while
    // the next refresh (which the refusal fails again) is on its way.
    void refusedRefresh_keepsTheMap_andOffersSignInAgain() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        QVERIFY(page->notCurrentStrip()->isHidden());
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(401, "{\"message\":\"Unauthenticated.\"}"));
        auto refresh = page->controller()->loadStations({false, std::nullopt, true});
        QTRY_VERIFY(page->notCurrentStrip()->isVisible());
        QCOMPARE(page->notCurrentStrip()->message(),
                 QStringLiteral("Not current: Your session has expired. Please sign in again."));
        QCOMPARE(page->notCurrentStrip()->actionButton()->text(), QStringLiteral("Sign in again"));
        QCOMPARE(page->updateFailedChip()->text(), QStringLiteral("Update failed · last updated 4:42 PM"));
        QCOMPARE(page->liveCard()->stationLayer()->markers().size(), 2);
        QVERIFY(!page->errorCard()->isVisible());

        ScriptedResponse slow = ScriptedResponse::json(401, "{}");
        slow.delayMs = 200;
        server_.route("GET", "/api/stations/map", slow);
        auto again = page->controller()->loadStations({false, std::nullopt, true});
        QVERIFY(page->controller()->isLoading());
        QVERIFY(page->notCurrentStrip()->isVisible());
        QCOMPARE(page->updateFailedChip()->toolTip(), QStringLiteral("Your session has expired. Please sign in again."));
        QTRY_VERIFY(!page->controller()->isLoading());

        QWidget *signInFrom = nullptr;
        SignInAgain::setHandler([&signInFrom](QWidget *from) { signInFrom = from; });
        QTest::mouseClick(page->notCurrentStrip()->actionButton(), Qt::LeftButton);
        SignInAgain::setHandler({});
        QCOMPARE(signInFrom, page->notCurrentStrip());

        SessionRefusal::clear();
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, twoStations()));
        auto back = page->controller()->loadStations({false, std::nullopt, true});
        QTRY_VERIFY(!page->updateFailedChip()->isVisible());
        QVERIFY(page->notCurrentStrip()->isHidden());
    }

    // Without any map yet the refusal takes the error card, whose action
    // signs in again rather than retrying a load that cannot succeed.
    void refusedFirstLoad_offersSignInAgain() {
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(401, "{}"));
        auto page = openPage();
        QTRY_VERIFY(page->errorCard()->isVisible());
        QCOMPARE(page->errorView()->title(), QStringLiteral("Your session has expired. Please sign in again."));
        QCOMPARE(page->errorView()->actionButton()->text(), QStringLiteral("Sign in again"));
        QVERIFY(page->notCurrentStrip()->isHidden());
        QWidget *signInFrom = nullptr;
        SignInAgain::setHandler([&signInFrom](QWidget *from) { signInFrom = from; });
        QTest::mouseClick(page->errorView()->actionButton(), Qt::LeftButton);
        SignInAgain::setHandler({});
        QCOMPARE(signInFrom, page->errorView());
        QVERIFY(!page->controller()->isLoading());
    }

    void firstLoadFailure_showsTheErrorCard_andRetryLoads() {
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(503, "{}"));
        auto page = openPage();
        QTRY_VERIFY(page->errorCard()->isVisible());
        QCOMPARE(page->errorView()->title(), QStringLiteral("The server is temporarily unavailable."));
        QCOMPARE(page->errorView()->actionButton()->text(), QStringLiteral("Retry"));
        QVERIFY(!page->liveCard()->isVisible());
        QVERIFY(!page->updateFailedChip()->isVisible());
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, twoStations()));
        QTest::mouseClick(page->errorView()->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(page->liveCard()->isVisible());
        QVERIFY(!page->errorCard()->isVisible());
    }

    void layerButtons_switchOneLayer_andItsLegend() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        QTRY_VERIFY(!page->liveCard()->isLoadingBoundaries());
        auto *rain = page->layerButtons()->button(QStringLiteral("rainfall"));
        auto *uv = page->layerButtons()->button(QStringLiteral("uv"));
        QCOMPARE(rain->shownText(), QStringLiteral("Rainfall"));
        QVERIFY(!page->liveCard()->legendButton()->isVisible());

        QTest::mouseClick(rain, Qt::LeftButton);
        QCOMPARE(rain->shownText(), QStringLiteral("Hide Rainfall"));
        QVERIFY(page->liveCard()->legendButton()->isVisible());
        QCOMPARE(page->liveCard()->legendButton()->toolTip(), QStringLiteral("Show layer information"));
        QTest::mouseClick(page->liveCard()->legendButton(), Qt::LeftButton);
        QVERIFY(page->liveCard()->legendPanel()->isVisible());
        auto *coverage = page->liveCard()->legendPanel()->findChild<RainfallCoverageCard *>();
        QVERIFY(coverage);
        QCOMPARE(coverage->coverage().total, page->liveCard()->barangayBoundaries().size());

        QTest::mouseClick(uv, Qt::LeftButton);
        QVERIFY(!rain->isActive());
        QCOMPARE(uv->shownText(), QStringLiteral("UV Index On"));
        auto *legend = qobject_cast<WeatherLayerLegendCard *>(page->liveCard()->legendPanel());
        QVERIFY(legend);
        QCOMPARE(legend->content().countText, QStringLiteral("1 station(s) with UV data"));
        // Value markers show from tier 1; the second station has no UV reading.
        QCOMPARE(page->liveCard()->valueMarkerLayer()->markers().size(), 1);
        // A refresh under the closed legend: it opens with the new network's counts.
        QTest::mouseClick(page->liveCard()->legendButton(), Qt::LeftButton);
        QVERIFY(!page->liveCard()->isLegendOpen());
        server_.route("GET", "/api/stations/map",
                      ScriptedResponse::json(200, twoStations().replace("\"status\":\"WARNING\"}",
                                                                        "\"status\":\"WARNING\",\"latest_reading\":{\"uv\":3}}")));
        auto refresh = page->controller()->loadStations({false, std::nullopt, true});
        QTRY_VERIFY(!page->controller()->isLoading());
        QTRY_COMPARE(page->liveCard()->valueMarkerLayer()->markers().size(), 2);
        QTest::mouseClick(page->liveCard()->legendButton(), Qt::LeftButton);
        legend = qobject_cast<WeatherLayerLegendCard *>(page->liveCard()->legendPanel());
        QVERIFY(legend && legend->isVisible());
        QCOMPARE(legend->content().countText, QStringLiteral("2 station(s) with UV data"));
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, twoStations()));

        QTest::mouseClick(uv, Qt::LeftButton);
        QVERIFY(!page->controller()->enabledLayer());
        QVERIFY(!page->liveCard()->legendButton()->isVisible());
    }

    // Zoomed out, names that would print over each other are left out, the
    // selected one last of all; zoomed in, every name has room again.
    void labels_crowdedAreLeftOut_theSelectedKept() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        QTRY_VERIFY(!page->liveCard()->isLoadingBoundaries());
        const int all = int(page->liveCard()->barangayBoundaries().size());
        page->controller()->selectBarangay(QStringLiteral("Poblacion Sur"));
        page->controller()->setShowBarangayLabels(true);
        page->controller()->toggleWeatherLayer(QStringLiteral("heat_index"));
        MapView *map = page->liveCard()->mapView();
        const auto names = [&] {
            QStringList keys;
            for (const MapMarker &marker : page->liveCard()->barangayLabelLayer()->markers()) keys << marker.key;
            return keys;
        };
        QCoreApplication::processEvents();  // the selection's own camera move, queued
        map->setCamera({{14.196, 121.143}, 11.2, 0});
        QVERIFY(names().contains(QStringLiteral("Poblacion Sur")));
        QVERIFY2(names().size() < all, qPrintable(QString::number(names().size())));
        map->setCamera({{14.196, 121.143}, 16, 0});
        QCOMPARE(names().size(), all);
    }

    // The map draws no marker where a floating control lies, so none shows
    // over or through one; between the buttons the map stays whole.
    void markers_keepOutOfTheFloatingControls() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        MapView *map = page->liveCard()->mapView();
        // The controls float beside the map, not in it: through the screen.
        const auto inMap = [&](const QWidget *w, QPoint at) { return map->mapFromGlobal(w->mapToGlobal(at)); };
        const auto centreOf = [&](const QWidget *w) { return inMap(w, w->rect().center()); };
        auto *rain = page->layerButtons()->button(QStringLiteral("rainfall"));
        auto *heat = page->layerButtons()->button(QStringLiteral("heat_index"));  // the next one down
        QTRY_VERIFY(map->coveredRegion().contains(centreOf(rain)));
        QVERIFY(map->coveredRegion().contains(centreOf(page->timeline())));
        QVERIFY(map->coveredRegion().contains(centreOf(page->stationsButton())));
        QVERIFY(!map->coveredRegion().contains(map->rect().center()));
        const QPoint top = inMap(rain, QPoint(rain->width() / 2, rain->height()));
        const QPoint bottom = inMap(heat, QPoint(heat->width() / 2, 0));
        if (bottom.y() > top.y() + 1) QVERIFY(!map->coveredRegion().contains(QPoint(top.x(), (top.y() + bottom.y()) / 2)));

        page->controller()->toggleStationsPanel();
        QTRY_VERIFY(map->coveredRegion().contains(centreOf(page->stationsPanel())));

        // The layer's legend and its button float over the map as well, so
        // the basemap's failure banner, which keeps clear of the map's
        // occupied region, keeps clear of them wherever they lie.
        MonitoringMapLiveCard *card = page->liveCard();
        const auto inMapRect = [&](const QWidget *w) { return QRect(inMap(w, QPoint()), w->size()); };
        page->controller()->toggleWeatherLayer(QStringLiteral("rainfall"));
        QTRY_VERIFY(card->legendButton()->isVisible());
        QVERIFY(map->occupiedRegion().contains(inMapRect(card->legendButton())));
        card->setLegendOpen(true);
        QVERIFY(card->legendPanel()->isVisible());
        QVERIFY(map->occupiedRegion().contains(inMapRect(card->legendPanel())));
        card->setLegendOpen(false);
        QVERIFY(!map->coveredRegion().contains(centreOf(card->legendPanel())));
        page->controller()->toggleWeatherLayer(QStringLiteral("rainfall"));
        QTRY_VERIFY(!card->legendButton()->isVisible());
        QVERIFY(!map->coveredRegion().contains(centreOf(card->legendButton())));
    }

    void zoomTiers_decideMarkersAndCards() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        QTRY_VERIFY(!page->liveCard()->isLoadingBoundaries());
        page->controller()->toggleWeatherLayer(QStringLiteral("wind_direction"));
        page->controller()->setShowBarangayLabels(true);
        MapView *map = page->liveCard()->mapView();
        map->setCamera({map->camera().center, 11.19, 0});
        QCOMPARE(page->liveCard()->zoomTier(), 0);
        QVERIFY(page->liveCard()->barangayLabelLayer()->markers().isEmpty());
        QCOMPARE(page->liveCard()->stationLayer()->markers().first().size, QSizeF(44, 44));
        map->setCamera({map->camera().center, 11.2, 0});
        QCOMPARE(page->liveCard()->zoomTier(), 1);
        QVERIFY(!page->liveCard()->barangayLabelLayer()->markers().isEmpty());
        map->setCamera({map->camera().center, 11.75, 0});
        // Labels on keep the station markers as dots, without name cards.
        QCOMPARE(page->liveCard()->stationLayer()->markers().first().size, QSizeF(44, 44));
        QVERIFY(page->liveCard()->stationCardLayer()->markers().isEmpty());
        page->controller()->setShowBarangayLabels(false);
        QCOMPARE(page->liveCard()->stationLayer()->markers().first().size, QSizeF(44, 44));
        QCOMPARE(page->liveCard()->stationCardLayer()->markers().size(), 2);
    }

    void stationsPanel_listsStations_andOpensDetails() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        QSignalSpy details(page.get(), &MonitoringMapPage::stationDetailsRequested);
        QTest::mouseClick(page->stationsButton(), Qt::LeftButton);
        QVERIFY(page->stationsPanel()->isVisible());
        QVERIFY(!page->stationsButton()->isVisible());
        QCOMPARE(page->stationsPanel()->totalText(), QStringLiteral("2 Total"));
        QListView *list = page->stationsPanel()->listView();
        const QRect second = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(details.size(), 1);
        QCOMPARE(details.first().first().value<MapStationModel>().stationId, QStringLiteral("IVALMO07"));
    }

    // The fixture has a delayed station, a 36.4 heat index and 3.1 mm/hr of rain:
    // three items, none critical, so the button is amber.
    void alertsButton_countsItems_andOpensThePanel() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        QCOMPARE(page->alertsButton()->label(), QStringLiteral("Alerts (3)"));
        QVERIFY(!page->alertsPanel()->isVisible());
        QTest::mouseClick(page->alertsButton(), Qt::LeftButton);
        QVERIFY(page->alertsPanel()->isVisible());
        QVERIFY(!page->alertsButton()->isVisible());
        QCOMPARE(page->alertsPanel()->tileCount(), 3);
        // The tiles count in the panel's height as it opens, not only the header.
        QVERIFY(page->alertsPanel()->height() > 200);
        QCOMPARE(page->alertsPanel()->subtitleText(), QStringLiteral("3 active item(s) require monitoring"));
        QCOMPARE(page->alertsPanel()->geometry().bottom(), 768 - 16 - 1);
        QCOMPARE(page->alertsPanel()->width(), 420);
        // New alerts over the open panel: it takes their full height at once.
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, "{\"data\":[]}"));
        auto again = page->controller()->loadStations({false, std::nullopt, true});
        QTRY_VERIFY(!page->controller()->isLoading());
        QCOMPARE(page->alertsPanel()->tileCount(), 1);
        QVERIFY(page->alertsPanel()->height() > 150);
        QCOMPARE(page->alertsPanel()->height(), page->alertsPanel()->heightAt(420));
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, twoStations()));
        auto *close = page->alertsPanel()->findChild<QToolButton *>(QStringLiteral("mapAlertsClose"));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!page->alertsPanel()->isVisible());
        QVERIFY(page->alertsButton()->isVisible());

        // Coming back to the page closes it again.
        QTest::mouseClick(page->alertsButton(), Qt::LeftButton);
        page->setActive(false);
        page->setActive(true);
        QVERIFY(!page->controller()->isAlertsPanelOpen());
    }

    void alertsPanel_quietNetwork() {
        MapAlertsPanel panel;
        MapStationModel calm;
        calm.stationId = QStringLiteral("A");
        calm.status = QStringLiteral("online");
        panel.setAlerts(MonitoringMapAlertPolicy::build(true, std::nullopt, kNow, {calm}, kNow));
        QCOMPARE(panel.subtitleText(), QStringLiteral("No active trigger above alert threshold"));
        QCOMPARE(panel.tileCount(), 1);
        QCOMPARE(countActiveMapAlerts(MonitoringMapAlertPolicy::build(true, std::nullopt, kNow, {}, kNow)), 1);
    }

    // The advisory follows the one enabled layer, or the general one with none on.
    void advisory_usesTheEnabledLayer() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        page->controller()->toggleWeatherLayer(QStringLiteral("rainfall"));
        QPointer<FacebookPostDialog> rain = page->openFacebookPostDialog();
        QVERIFY(rain->caption().startsWith(QStringLiteral("VALMORANT CITY RAINFALL MONITORING UPDATE")));
        QVERIFY(rain->caption().contains(QStringLiteral("As of March 11, 2026 at 4:42 PM")));
        QVERIFY(rain->caption().contains(QStringLiteral("Location/Station: City Hall, Poblacion")));
        rain->reject();
        QTRY_VERIFY(!rain);

        page->controller()->toggleWeatherLayer(QStringLiteral("rainfall"));
        QTest::mouseClick(page->advisoryButton(), Qt::LeftButton);
        auto *general = page->findChild<FacebookPostDialog *>();
        QVERIFY(general && general->isVisible());
        QVERIFY(general->caption().startsWith(QStringLiteral("VALMORANT CITY WEATHER MONITORING UPDATE")));
    }

    void timelineRules() {
        QStringList hours;
        for (int h = 0; h < 24; ++h) hours << timelineHourLabel(h);
        QCOMPARE(hours.join(QLatin1Char(' ')),
                 QStringLiteral("12 1 2 3 4 5 6 7 8 9 10 11 12 1 2 3 4 5 6 7 8 9 10 11"));
        QCOMPARE(timelineDateLabel(QDate(2026, 3, 5)), QStringLiteral("Mar 5, 2026"));
        QCOMPARE(clampTimelineOffset({-900, -500}), QPoint(-260, -120));
        QCOMPARE(clampTimelineOffset({900, 500}), QPoint(260, 40));
        QCOMPARE(clampTimelineOffset({-30, 12}), QPoint(-30, 12));
    }

    void timeline_showsTheTime_andChoosingLoadsHistory_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("period");
        QTest::newRow("midnight") << QTime(0, 0) << "12" << "00" << "AM";
        QTest::newRow("noon") << QTime(12, 0) << "12" << "00" << "PM";
        QTest::newRow("13:05") << QTime(13, 5) << "1" << "05" << "PM";
        QTest::newRow("10:37, a live moment") << QTime(10, 37) << "10" << "37" << "AM";
        QTest::newRow("14:05") << QTime(14, 5) << "2" << "05" << "PM";
        QTest::newRow("14:35") << QTime(14, 35) << "2" << "35" << "PM";
    }
    void timeline_showsTheTime_andChoosingLoadsHistory() {
        QFETCH(QTime, time);
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(QString, period);
        MapTimelineControl timeline([] { return kNow; });
        timeline.setState(true, false, QDateTime(kNow.date().addDays(-1), QTime(14, 0), kNow.timeZone()));
        timeline.setState(true, false, QDateTime(kNow.date(), time, kNow.timeZone()));
        QCOMPARE(timeline.hourChoice()->currentText(), hour);
        QCOMPARE(timeline.minuteChoice()->currentText(), minute);
        QCOMPARE(timeline.periodLabel()->text(), period);
    }

    void timeline_drivesThePage() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        MapTimelineControl *timeline = page->timeline();
        emit timeline->minuteChoice()->activated(30);
        QVERIFY(!page->controller()->isLive());
        QCOMPARE(page->controller()->timelineTime().time(), QTime(16, 30));
        QCOMPARE(timeline->liveButton()->text(), QStringLiteral("HIST"));
        QTRY_VERIFY(!page->controller()->isLoading());
        QTest::mouseClick(timeline->liveButton(), Qt::LeftButton);
        QVERIFY(page->controller()->isLive());
        QCOMPARE(timeline->liveButton()->text(), QStringLiteral("LIVE"));

        // Dragged far up-left, the bar stops at its limits; a double click centres it.
        const QPoint rest = page->timeline()->mapTo(page.get(), QPoint());
        QWidget *handle = timeline->dragHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), handle->mapToGlobal(QPointF(-2000, -2000)), Qt::LeftButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &move);
        QCOMPARE(page->timelineOffset(), QPoint(-260, -120));
        QCOMPARE(page->timeline()->mapTo(page.get(), QPoint()), rest + QPoint(-260, -120));
        QTest::mouseDClick(handle, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(page->timelineOffset(), QPoint());
    }

    void basemapChoice_makesANewBasemapLayer() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        QPointer<OpenFreeMapBasemapLayer> before = page->liveCard()->basemapLayer();
        QCOMPARE(page->basemapChoice()->currentText(), QStringLiteral("Light"));
        page->basemapChoice()->setCurrentIndex(page->basemapChoice()->findText(QStringLiteral("Dark")));
        emit page->basemapChoice()->activated(page->basemapChoice()->currentIndex());
        QCOMPARE(page->controller()->basemap(), QStringLiteral("Dark"));
        QVERIFY(!before);  // the old layer went with its style
        QCOMPARE(page->liveCard()->basemapLayer()->basemap(), QStringLiteral("Dark"));
    }

    // The switches report to the page, which hands the new state back; the
    // barangay button opens the picker under it, a choice focuses the map and
    // its clear symbol (or the picker's "Clear selection") lets go again.
    void controls_switchesAndBarangayFocus() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        QTRY_VERIFY(!page->liveCard()->isLoadingBoundaries());
        MapFloatingControls *controls = page->floatingControls();
        QCOMPARE(controls->stationCountText(), QStringLiteral("2 Stations"));

        MapSwitchChip *focus = controls->cityFocusChip();
        QCOMPARE(focus->toolTip(), QStringLiteral("Focus the map on Valmorant City"));
        QVERIFY(page->liveCard()->maskLayer()->polygons().isEmpty());
        QTest::mouseClick(focus, Qt::LeftButton);
        QVERIFY(page->controller()->cityFocus());
        QVERIFY(focus->isChecked());
        QCOMPARE(focus->toolTip(), QStringLiteral("Show surrounding areas outside Valmorant City"));
        QCOMPARE(page->liveCard()->maskLayer()->polygons().size(), 1);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Space);
        QVERIFY(!page->controller()->cityFocus());
        QVERIFY(page->liveCard()->maskLayer()->polygons().isEmpty());

        QTest::mouseClick(controls->labelsChip(), Qt::LeftButton);
        QVERIFY(page->controller()->showBarangayLabels());
        QVERIFY(page->liveCard()->inputs().showBarangayLabels);
        QVERIFY(controls->labelsChip()->isChecked());

        BarangaySelectorControlButton *button = controls->barangayButton();
        QCOMPARE(button->label(), QStringLiteral("Select Barangay"));
        QVERIFY(!button->clearButton()->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QPointer<BarangayFloatingSelectorPanel> picker = page->barangayPicker();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->pos(), button->mapTo(page.get(), QPoint(0, button->height() + 8)));
        QTRY_VERIFY(!picker->isLoading());
        QCOMPARE(picker->shownNames().size(), 30);
        QVERIFY(!picker->searchClearButton()->isVisible());
        QTest::keyClicks(picker->searchField(), QStringLiteral("  POBLACION   "));
        QVERIFY(picker->searchClearButton()->isVisible());
        QCOMPARE(picker->shownNames(), (QStringList{QStringLiteral("Poblacion Norte"), QStringLiteral("Poblacion Sur")}));
        QListView *list = picker->listView();
        // Enter with two matches moves on to the list and chooses nothing.
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        QVERIFY(list->hasFocus());
        QVERIFY(!page->controller()->selectedBarangay());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(page->controller()->selectedBarangay(), std::optional<QString>(QStringLiteral("Poblacion Sur")));
        QTRY_VERIFY(!picker);
        QVERIFY(!page->barangayPicker());
        QCOMPARE(button->label(), QStringLiteral("Barangay: Poblacion Sur"));
        QVERIFY(button->clearButton()->isVisible());

        // On a narrower page the bar wraps rather than run under the layer
        // buttons, and is no wider than its widest row.
        page->resize(1000, 700);
        QVERIFY(controls->height() > 2 * 36);
        const QRect bar = controls->geometry();
        QVERIFY(bar.right() < page->layerButtons()->mapTo(page.get(), QPoint()).x());
        int widestRight = 0;
        for (QWidget *item : controls->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            QVERIFY(controls->rect().contains(item->geometry()));
            widestRight = std::max(widestRight, item->geometry().right());
        }
        QCOMPARE(controls->width(), widestRight + 1 + 6);
        page->resize(1366, 768);
        QCOMPARE(page->liveCard()->selectedBarangayBoundary()->name, QStringLiteral("Poblacion Sur"));
        const auto polygons = page->liveCard()->boundaryLayer()->polygons();
        QCOMPARE(std::count_if(polygons.begin(), polygons.end(), [](const MapPolygon &p) { return p.borderWidth == 4; }),
                 1);

        // Reopened, the picker starts with an empty search and marks the choice.
        QTest::mouseClick(button, Qt::LeftButton);
        picker = page->barangayPicker();
        QTRY_VERIFY(!picker->isLoading());
        QVERIFY(picker->searchField()->text().isEmpty());
        QCOMPARE(picker->markedNames(), QStringList{QStringLiteral("Poblacion Sur")});
        QTest::keyClicks(picker->searchField(), QStringLiteral("zzz"));
        QCOMPARE(picker->listMessage(), QStringLiteral("No barangay found."));
        QTest::mouseClick(picker->searchClearButton(), Qt::LeftButton);
        QCOMPARE(picker->shownNames().size(), 30);
        QTest::mouseClick(picker->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!picker);
        QCOMPARE(page->controller()->selectedBarangay(), std::optional<QString>(QStringLiteral("Poblacion Sur")));

        // Enter on the only match chooses it.
        QTest::mouseClick(button, Qt::LeftButton);
        picker = page->barangayPicker();
        QTRY_VERIFY(!picker->isLoading());
        QTest::keyClicks(picker->searchField(), QStringLiteral("poblacion norte"));
        QCOMPARE(picker->shownNames(), QStringList{QStringLiteral("Poblacion Norte")});
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        QCOMPARE(page->controller()->selectedBarangay(), std::optional<QString>(QStringLiteral("Poblacion Norte")));
        QTRY_VERIFY(!picker);

        QTest::mouseClick(button->clearButton(), Qt::LeftButton);
        QVERIFY(!page->controller()->selectedBarangay());
        QVERIFY(!page->controller()->isBarangaySelectorOpen());
        QCOMPARE(button->label(), QStringLiteral("Select Barangay"));
        QVERIFY(!page->liveCard()->selectedBarangayBoundary());

        // "Clear selection" in the picker also lets go and closes it.
        page->controller()->selectBarangay(QStringLiteral("Tibag"));
        QTest::mouseClick(button, Qt::LeftButton);
        picker = page->barangayPicker();
        QTest::mouseClick(picker->clearSelectionButton(), Qt::LeftButton);
        QVERIFY(!page->controller()->selectedBarangay());
        QTRY_VERIFY(!picker);
    }

    void picker_failedLoad_keepsSearchAndClearWorking() {
        BarangayFloatingSelectorPanel picker(QStringLiteral("Tibag"), []() -> QCoro::Task<QList<BarangayMapPolygon>> {
            throw GeoJsonFormatError("broken");
            co_return {};
        });
        int cleared = 0;
        picker.onClear = [&cleared] { ++cleared; };
        picker.show();
        QTRY_VERIFY(!picker.isLoading());
        QCOMPARE(picker.listMessage(), QStringLiteral("Unable to load barangays."));
        QTest::keyClicks(picker.searchField(), QStringLiteral("x"));
        QVERIFY(picker.searchClearButton()->isVisible());
        QTest::mouseClick(picker.clearSelectionButton(), Qt::LeftButton);
        QCOMPARE(cleared, 1);
    }

    // The ring around the focused list lies outside it: the entries look the
    // same with it, the current one's own mark aside, in either theme. Only
    // the ring's rounded corners cut the list's corners, as around any control.
    void picker_listRing_leavesTheEntriesClear() {
        FocusRing::install();
        for (const bool dark : {false, true}) {
            QWidget window;
            AppTheme::apply(&window, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
            auto *picker = new BarangayFloatingSelectorPanel(QStringLiteral("Tibag"), {}, &window);
            window.resize(picker->size());
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QTRY_VERIFY(!picker->isLoading());
            QListView *list = picker->listView();
            QVERIFY(list->isVisible());
            const QImage plain = picker->grab().toImage();
            list->setFocus(Qt::TabFocusReason);
            QCOMPARE(FocusRing::ringedWidget(), list);
            const QImage ringed = picker->grab().toImage();
            const QRect entries(list->mapTo(picker, QPoint()), list->size());
            const QRect current(list->viewport()->mapTo(picker, list->visualRect(list->currentIndex()).topLeft()),
                                list->visualRect(list->currentIndex()).size());
            QVERIFY(current.isValid());
            constexpr int corner = 6;
            const QRect across = entries.adjusted(corner, 0, -corner, 0);
            const QRect down = entries.adjusted(0, corner, 0, -corner);
            int changed = 0;
            for (int y = entries.top(); y <= entries.bottom(); ++y) {
                for (int x = entries.left(); x <= entries.right(); ++x) {
                    if (current.contains(x, y) || !(across.contains(x, y) || down.contains(x, y))) continue;
                    changed += plain.pixel(x, y) != ringed.pixel(x, y);
                }
            }
            QCOMPARE(changed, 0);
        }
    }

    // A blank choice is no choice: the button says so and offers no clear.
    void barangayButton_blankChoice() {
        BarangaySelectorControlButton button;
        button.setChosen(QStringLiteral("   "));
        button.show();
        QCOMPARE(button.label(), QStringLiteral("Select Barangay"));
        QVERIFY(!button.clearButton()->isVisible());
        button.setChosen(QStringLiteral("  A very long barangay name that cannot fit into the button at all  "));
        QVERIFY(button.width() <= 12 + 18 + 6 + 170 + 4 + 22 + 10);
        QVERIFY(button.clearButton()->isVisible());
    }

    // The hour and minute lists offer nothing after now on today's date.
    void timeline_offersNoFutureTime() {
        QDateTime now = kNow;
        MapTimelineControl timeline([&now] { return now; });  // 16:42
        const auto enabled = [](QComboBox *box, int row) {
            return qobject_cast<QStandardItemModel *>(box->model())->item(row)->isEnabled();
        };
        timeline.setState(true, false, kNow);
        QVERIFY(enabled(timeline.hourChoice(), 16));
        QVERIFY(!enabled(timeline.hourChoice(), 17));
        QVERIFY(!enabled(timeline.hourChoice(), 23));
        QVERIFY(enabled(timeline.minuteChoice(), 40));
        QVERIFY(!enabled(timeline.minuteChoice(), 45));
        timeline.setState(false, false, kNow.addSecs(-5 * 3600));  // 11:42: the whole hour has passed
        QVERIFY(enabled(timeline.minuteChoice(), 55));
        QVERIFY(!enabled(timeline.hourChoice(), 17));
        timeline.setState(false, false, kNow.addDays(-1));
        QVERIFY(enabled(timeline.hourChoice(), 23));
        QVERIFY(enabled(timeline.minuteChoice(), 55));
        // Time passes while the page hands over the same state: the next hour opens.
        timeline.setState(true, false, kNow);
        now = kNow.addSecs(23 * 60);  // 17:05
        timeline.setState(true, false, kNow);
        QVERIFY(enabled(timeline.hourChoice(), 17));
        QVERIFY(enabled(timeline.minuteChoice(), 55));
    }

    // The updating chip's spinner turns over the map: on an opaque chip it
    // paints the chip's fill itself, so a turn repaints neither the chip nor
    // the map beneath, and it looks as it did drawn over the chip.
    void updatingChip_spinnerPaintsTheChipsFill_data() {
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<bool>("opaque");
        QTest::newRow("opaque chip") << QColor(0xF8, 0xFA, 0xFC) << true;
        QTest::newRow("translucent chip") << QColor(0xF8, 0xFA, 0xFC, 200) << false;
    }
    void updatingChip_spinnerPaintsTheChipsFill() {
        QFETCH(QColor, fill);
        QFETCH(bool, opaque);
        MapChip chip(QString(), true);
        chip.setText(QStringLiteral("Updating"));
        chip.setColors(fill, QColor(0xCB, 0xD5, 0xE1), QColor(0x0F, 0x17, 0x2A));
        auto *spinner = chip.findChild<BusySpinner *>();
        QVERIFY(spinner);
        QCOMPARE(spinner->testAttribute(Qt::WA_OpaquePaintEvent), opaque);
        if (!opaque) return;
        const QImage whole = chip.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage own = spinner->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(own.pixelColor(0, 0), fill);
        QCOMPARE(own, whole.copy(QRect(spinner->pos() * whole.devicePixelRatio(), own.size())));
    }

    // On a plain colour the spinner keeps each turn's picture: it looks as if
    // drawn straight over that colour, in each colour it is given, and turns.
    void spinner_keptTurnsLookAsDrawnOverTheirColour() {
        const QColor fill(0xF8, 0xFA, 0xFC);
        QWidget plain;
        plain.setAutoFillBackground(true);
        QPalette palette = plain.palette();
        palette.setColor(QPalette::Window, fill);
        plain.setPalette(palette);
        plain.resize(40, 20);
        auto *drawn = new BusySpinner(14, &plain);
        auto *kept = new BusySpinner(14, &plain);
        kept->move(20, 0);
        kept->setBackground(fill);
        for (const QColor &color : {QColor(0x0F, 0x17, 0x2A), QColor(0xDC, 0x26, 0x26)}) {
            drawn->setColor(color);
            kept->setColor(color);
            const QImage frame = plain.grab().toImage();
            QCOMPARE(frame.copy(20, 0, 14, 14), frame.copy(0, 0, 14, 14));
        }
        const QImage still = kept->grab().toImage();
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QTRY_VERIFY_WITH_TIMEOUT(kept->grab().toImage() != still, 1000);
    }

    // A chip is as wide as its text, measured once for each new text.
    void chip_widthFollowsItsText() {
        MapChip chip(QStringLiteral("sync_problem"), false);
        chip.setText(QStringLiteral("Update failed"));
        const int narrow = chip.sizeHint().width();
        chip.setText(QStringLiteral("Update failed, showing the network of 4:42 PM"));
        QVERIFY(chip.sizeHint().width() > narrow + 40);
        QCOMPARE(chip.width(), chip.sizeHint().width());
        chip.setText(QStringLiteral("Update failed"));
        QCOMPARE(chip.sizeHint().width(), narrow);
        QCOMPARE(chip.width(), narrow);
        QCOMPARE(chip.toolTip(), QStringLiteral("Update failed"));
    }

    // The alerts are built again only when what they read changed: the
    // clock's minute, the chosen barangay and the network all show.
    void alerts_followTheClockTheBarangayAndTheNetwork() {
        QDateTime now = kNow;
        auto page = openPage(60000, [&now] { return now; });
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        page->controller()->toggleAlertsPanel();
        const auto shows = [&page](const QString &text) {
            for (const QLabel *label : page->alertsPanel()->findChildren<QLabel *>())
                if (label->isVisibleTo(page->alertsPanel()) && label->text().contains(text)) return true;
            return false;
        };
        QTRY_VERIFY(shows(QStringLiteral("Live • 4:42 PM")));
        now = kNow.addSecs(5 * 60);
        page->controller()->toggleStationsPanel();
        QTRY_VERIFY(shows(QStringLiteral("Live • 4:47 PM")));
        QVERIFY(!shows(QStringLiteral("Selected barangay focus")));
        page->controller()->selectBarangay(QStringLiteral("Poblacion"));
        QTRY_VERIFY(shows(QStringLiteral("Selected barangay focus: Poblacion.")));
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, "{\"data\":[]}"));
        auto again = page->controller()->loadStations({false, std::nullopt, true});
        QTRY_VERIFY(!page->controller()->isLoading());
        QTRY_VERIFY(shows(QStringLiteral("No station data available")));
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, twoStations()));
    }

    // Closing slides the panel down and out over 260 ms; on its way out it
    // already lets clicks through to the map.
    void alertsPanel_slidesOut_andLetsClicksThrough() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        Motion::setDurationScale(1);
        QTest::mouseClick(page->alertsButton(), Qt::LeftButton);
        AnimatedFloating *slide = page->alertsPanelSlide();
        QVERIFY(slide->isAnimating());
        QVERIFY(page->alertsPanel()->isVisible());
        QTRY_VERIFY(!slide->isAnimating());
        QCOMPARE(page->alertsPanel()->geometry(), slide->restGeometry());
        QVERIFY(!page->alertsPanel()->testAttribute(Qt::WA_TransparentForMouseEvents));

        page->controller()->toggleAlertsPanel();
        QVERIFY(page->alertsPanel()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Followed frame by frame: a slow machine may be anywhere in the slide at a fixed moment.
        int furthest = page->alertsPanel()->y();
        QElapsedTimer sliding;
        sliding.start();
        while (page->alertsPanel()->isVisible() && sliding.elapsed() < 5000) {
            QTest::qWait(5);
            furthest = std::max(furthest, page->alertsPanel()->y());
        }
        QVERIFY(furthest > slide->restGeometry().y());
        QVERIFY(!page->alertsPanel()->isVisible());
        QVERIFY(page->alertsButton()->isVisible());
        Motion::setDurationScale(0);
    }

    // The alerts panel follows the theme, every text readable on its box.
    void alertsPanel_followsTheTheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void alertsPanel_followsTheTheme() {
        QFETCH(bool, dark);
        QWidget window;
        AppTheme::apply(&window, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        auto *panel = new MapAlertsPanel(&window);
        MapStationModel hot;
        hot.stationId = QStringLiteral("A");
        hot.status = QStringLiteral("offline");
        hot.heatIndex = 45;
        hot.precipRate = 20;
        panel->setAlerts(MonitoringMapAlertPolicy::build(true, QStringLiteral("Tibag"), kNow, {hot}, kNow));
        window.resize(460, 700);
        panel->setGeometry(0, 0, 420, 680);
        window.show();
        const QImage picture = panel->grab().toImage();
        const AppUiTheme ui = AppUiTheme::of(panel);
        QCOMPARE(ui.isDark, dark);
        // The panel's own fill is the raised panel colour, not a fixed white.
        QVERIFY(contrastRatio(picture.pixelColor(40, 8), ui.panelRaised) < 1.2);
        for (auto *label : panel->findChildren<QLabel *>()) {
            if (label->text().isEmpty() || !label->isVisible()) continue;
            const QRect box(label->mapTo(panel, QPoint(0, 0)), label->size());
            if (!picture.rect().contains(box)) continue;  // scrolled out of view
            // The background is the colour most of the label's pixels have.
            std::map<QRgb, int> counts;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) ++counts[picture.pixel(x, y)];
            const auto behind = std::max_element(counts.begin(), counts.end(),
                                                  [](const auto &a, const auto &b) { return a.second < b.second; });
            const QColor text = label->palette().color(QPalette::WindowText);
            QVERIFY2(contrastRatio(text, QColor::fromRgb(behind->first)) >= 4.5, qPrintable(label->text()));
        }
    }

    // A press on the page beside the advisory dialog closes it; a press inside
    // it does not.
    void advisoryDialog_closesOnAPressOutside() {
        auto page = openPage();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        QPointer<FacebookPostDialog> dialog = page->openFacebookPostDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
        QVERIFY(dialog && dialog->isVisible());
        // Input to the page is swallowed while the dialog is up.
        const int before = page->controller()->isStationsPanelOpen();
        QTest::mouseClick(page->stationsButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QCOMPARE(int(page->controller()->isStationsPanelOpen()), before);
    }

    void layout_breakpoints_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<int>("alertsWidth");
        QTest::newRow("899 compact") << 899 << QRect(16, 140, 867, 700 - 140 - 180) << 867;
        QTest::newRow("900 medium") << 900 << QRect(900 - 16 - 320, 16, 320, 700 - 32) << 420;
        QTest::newRow("1280 wide") << 1280 << QRect(1280 - 16 - 360, 16, 360, 700 - 32) << 420;
    }
    void layout_breakpoints() {
        QFETCH(int, width);
        QFETCH(QRect, panel);
        QFETCH(int, alertsWidth);
        const auto layout = monitoringMapPageLayout(QSize(width, 700));
        QCOMPARE(layout.stationsPanel, panel);
        QCOMPARE(layout.alertsPanel.width(), alertsWidth);
    }

    // A small console window folds the page: below 600 wide or 480 high.
    void layout_foldsBelow600By480_data() {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<bool>("folded");
        QTest::newRow("599 wide") << QSize(599, 700) << true;
        QTest::newRow("600 wide") << QSize(600, 700) << false;
        QTest::newRow("479 high") << QSize(1100, 479) << true;
        QTest::newRow("480 high") << QSize(1100, 480) << false;
    }
    void layout_foldsBelow600By480() {
        QFETCH(QSize, page);
        QFETCH(bool, folded);
        const auto layout = monitoringMapPageLayout(page);
        QCOMPARE(layout.folded, folded);
        // Folded, the panels take the page but for its margins.
        if (folded) QCOMPARE(layout.stationsPanel, QRect(16, 16, page.width() - 32, page.height() - 32));
    }

    // A large network is coloured and marked on a worker: the newest inputs
    // land, an older build that ends later is dropped, and a card closed
    // while its worker runs receives nothing.
    void liveCard_largeNetwork_buildsOnAWorker() {
        const auto network = [](const QString &prefix) {
            QList<MapStationModel> list;
            for (qsizetype i = 0; i < MonitoringMapLiveCard::workerBuildThreshold; ++i) {
                MapStationModel station;
                station.stationId = prefix + QString::number(i);
                station.latitude = 14.1 + double(i) * 1e-4;
                station.longitude = 121.1;
                station.status = QStringLiteral("online");
                list << station;
            }
            return list;
        };
        MonitoringMapLiveCard card;
        card.resize(1366, 768);
        card.show();
        QTRY_VERIFY(!card.isLoadingBoundaries());
        MonitoringMapLiveCardInputs inputs;
        inputs.stations = network(QStringLiteral("A"));
        card.setInputs(inputs);
        QVERIFY(card.isBuildingLayers());
        inputs.stations = network(QStringLiteral("B"));
        card.setInputs(inputs);
        QTRY_VERIFY(!card.isBuildingLayers());
        QCOMPARE(card.stationLayer()->markers().size(), MonitoringMapLiveCard::workerBuildThreshold);
        QCOMPARE(card.stationLayer()->markers().first().key, QStringLiteral("B0"));
        // Every old build ends, and its answer is delivered: none comes back over the newest.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(card.stationLayer()->markers().first().key, QStringLiteral("B0"));

        // A small network is built at once.
        inputs.stations = network(QStringLiteral("C")).mid(0, 3);
        card.setInputs(inputs);
        QVERIFY(!card.isBuildingLayers());
        // Its name cards, never painted before, may hold it for their pictures.
        QTRY_COMPARE(card.stationLayer()->markers().size(), 3);

        auto closing = std::make_unique<MonitoringMapLiveCard>();
        QTRY_VERIFY(!closing->isLoadingBoundaries());
        inputs.stations = network(QStringLiteral("D"));
        closing->setInputs(inputs);
        QVERIFY(closing->isBuildingLayers());
        QPointer<MapLayer> closedLayer = closing->stationLayer();
        closing.reset();
        QVERIFY(!closedLayer);
        // Its build still ends on the worker; the answer, delivered now, finds
        // no card (a sanitizer build sees any touch) and changes no other.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(card.stationLayer()->markers().size(), 3);
    }
};

QTEST_MAIN(TestMonitoringMapPage)
#include "tst_monitoring_map_page.moc"
