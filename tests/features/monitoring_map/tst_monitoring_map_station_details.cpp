/*
 * Drives the live map page against a scripted local server and checks that tapping a station, in
 * the stations panel or through the live card, opens the details dialog for that station. The
 * server is signed in and given its routes once, before the tests, and both page tests share it.
 * The station list fills the page's controller first, then the dialog fetches the summary of the
 * tapped station, so the page tests wait for two stations before they tap. A further test needs no
 * page: it converts a map station into a registry record and compares the fields.
 */
#include "core/config/map_config.h"
#include "features/monitoring_map/pages/monitoring_map_page.h"
#include "features/monitoring_map/pages/monitoring_map_station_details.h"
#include "features/monitoring_map/widgets/monitoring_map_live_card.h"
#include "features/monitoring_map/widgets/weather_stations_panel.h"
#include "features/monitoring_map/widgets/floating_map_buttons.h"
#include "features/stations/widgets/station_details_dialog.h"
#include "support/scripted_server.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

#include <algorithm>

using namespace tovran;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;

namespace {

// Fixed so that the age of a reading doesn't depend on the day the tests run: 16:42 at UTC+8 is
// 08:42 UTC, two minutes after the first station's obs_time_utc of 08:40.
const QDateTime kNow(QDate(2026, 3, 11), QTime(16, 42), QTimeZone(8 * 3600));

// The second entry has neither an id nor an obs_time_utc, so the page has to accept a station
// without them; it is also the one the panel test taps.
QByteArray twoStations() {
    return QByteArray("{\"data\":[") +
           "{\"id\":1,\"station_id\":\"IVALMO01\",\"station_name\":\"City Hall\",\"neighborhood\":\"Poblacion\","
           "\"latitude\":14.196,\"longitude\":121.143,\"status\":\"online\","
           "\"obs_time_utc\":\"2026-03-11T08:40:00Z\"},"
           "{\"station_id\":\"IVALMO07\",\"station_name\":\"Riverside\",\"neighborhood\":\"Bagong Ilog\","
           "\"latitude\":14.21,\"longitude\":121.16,\"status\":\"OFFLINE\"}]}";
}

// The name differs from both names in the list, so a dialog titled "From Summary" shows that the
// summary's answer was applied and not just the tapped station's data.
QByteArray summaryOf(const char *stationId) {
    return QByteArray("{\"data\":{\"station\":{\"station_id\":\"") + stationId +
           "\",\"station_name\":\"From Summary\",\"latitude\":14.21,\"longitude\":121.16}}}";
}

} // namespace

// The live map's way to a station's details: a tapped station opens the
// registry's details dialog for it.
class TstMonitoringMapStationDetails : public QObject {
    Q_OBJECT

    ScriptedServer server_;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(serveSignedIn(server_));
        // Both overrides build their URLs from the server's address, so the map asks this server
        // for styles and tiles rather than a host on the network.
        MapConfig::overrideStyleBaseUrl(server_.baseUrl() + QStringLiteral("/styles"));
        MapConfig::overrideRasterTileUrlTemplate(server_.baseUrl() + QStringLiteral("/tiles/{z}/{x}/{y}.png"));
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, twoStations()));
        server_.route("GET", "/api/admin/stations/IVALMO07/summary", ScriptedResponse::json(200, summaryOf("IVALMO07")));
        server_.route("GET", "/api/admin/stations/IVALMO01/summary", ScriptedResponse::json(200, summaryOf("IVALMO01")));
    }

    void recordFromMapStation() {
        MapStationModel station;
        station.stationId = QStringLiteral("IVALMO07");
        station.stationName = QStringLiteral("Riverside");
        station.neighborhood = QStringLiteral("Bagong Ilog");
        station.latitude = 14.21;
        station.longitude = 121.16;
        station.status = QStringLiteral("OFFLINE");
        station.obsTimeUtc = QStringLiteral("2026-03-11T08:40:00Z");
        const StationManagementModel record = stationRecordFromMap(station);
        // A map station without an id gives 0, not an empty optional. Once the id is set to 9
        // further down, it passes through unchanged.
        QCOMPARE(record.id, std::optional<qint64>(0));
        QCOMPARE(record.stationId, station.stationId);
        QCOMPARE(record.stationName, station.stationName);
        QCOMPARE(record.neighborhood, station.neighborhood);
        QCOMPARE(record.countryCode, QStringLiteral("PH"));
        QCOMPARE(record.latitude, std::optional<double>(14.21));
        QCOMPARE(record.lastObsTimeUtc, station.obsTimeUtc);
        // "OFFLINE" makes the record inactive, while "Delayed" below makes it active: a late
        // station still counts as active.
        QVERIFY(!record.isActive);
        // These stay unset, so that a reader of the record can tell "unknown" from a real zero.
        QVERIFY(!record.barangayId && !record.realtimeFrequencyMinutes && !record.lastEpoch);
        station.id = 9;
        station.status = QStringLiteral("Delayed");
        QCOMPARE(stationRecordFromMap(station).id, std::optional<qint64>(9));
        QVERIFY(stationRecordFromMap(station).isActive);
    }

    void stationsPanelTap_opensTheDetails_andAPressOnTheMapClosesThem() {
        MonitoringMapPage::Options options;
        options.clock = [] { return kNow; };
        // A minute is well above the five seconds a QTRY check waits by default, so a periodic
        // refresh should not fall in the middle of a step.
        options.liveRefreshMs = 60000;
        MonitoringMapPage page(options);
        page.resize(1366, 768);
        page.show();
        // The list arrives asynchronously, and the row tapped below has no place in the view until
        // both stations are there.
        QTRY_COMPARE(page.controller()->stations().size(), 2);

        QTest::mouseClick(page.stationsButton(), Qt::LeftButton);
        QListView *list = page.stationsPanel()->listView();
        // visualRect() answers in viewport coordinates, which is why the click goes to the
        // viewport and not to the list view itself.
        const QRect second = list->visualRect(list->model()->index(1, 0));
        // Drops what the page asked for while loading, so that a summary request found later must
        // come from the tap.
        server_.clearRequests();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        // The dialog has to exist as soon as the click returns, since nothing waits here. QPointer
        // turns null when the dialog is destroyed, which the end of the test relies on; a plain
        // pointer would dangle.
        QPointer<StationDetailsDialog> dialog = page.findChild<StationDetailsDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->station().stationId, QStringLiteral("IVALMO07"));
        QTRY_COMPARE(dialog->state(), StationDetailsDialog::State::loaded);
        // The mini map may ask for tiles too once it painted.
        QVERIFY(std::any_of(server_.requests().cbegin(), server_.requests().cend(), [](const auto &request) {
            return request.path == QByteArray("/api/admin/stations/IVALMO07/summary");
        }));
        QCOMPARE(dialog->titleText(), QStringLiteral("From Summary"));

        // The map below is blocked: a press on it closes the dialog and taps nothing.
        QTest::mouseClick(page.liveCard(), Qt::LeftButton, {}, QPoint(200, 400));
        // The dialog may be destroyed a turn of the event loop later, hence the wait. The search
        // after it shows that the press opened no other dialog.
        QTRY_VERIFY(!dialog);
        QVERIFY(!page.findChild<StationDetailsDialog *>());
    }

    // Opened from a page beside a sidebar, the details sit centred on the
    // window, loaded or not; their Close button is a plain one.
    void liveCardTap_opensTheDetails_centredOnTheWindow() {
        MonitoringMapPage::Options options;
        options.clock = [] { return kNow; };
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        auto *sidebar = new QWidget;
        // The sidebar puts the page's centre about 130 pixels to the right of the window's centre,
        // so a dialog centred on the page would fail the check below.
        sidebar->setFixedWidth(260);
        row->addWidget(sidebar);
        auto *page = new MonitoringMapPage(options);
        row->addWidget(page, 1);
        window.setGeometry(30, 20, 1280, 760);
        window.show();
        QTRY_COMPARE(page->controller()->stations().size(), 2);
        // Calling the callback directly spares the test from finding a marker's pixel position on
        // the map; it must be set before it can be called.
        QVERIFY(page->liveCard()->onStationTap);
        page->liveCard()->onStationTap(page->controller()->stations().first());
        QPointer<StationDetailsDialog> dialog = page->findChild<StationDetailsDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->station().stationId, QStringLiteral("IVALMO01"));
        // One pixel of slack covers the rounding of QRect::center() for even and odd sizes. The
        // comparison holds for a dialog that is a window of its own: the geometry of a child
        // widget would be relative to its parent.
        const auto centredOnTheWindow = [&] {
            const QPoint offset = dialog->geometry().center() - window.geometry().center();
            return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
        };
        QTRY_VERIFY(centredOnTheWindow());
        QTRY_COMPARE(dialog->state(), StationDetailsDialog::State::loaded);
        // Loaded content can change the dialog's size, so the position is checked once more after
        // the summary has arrived.
        QTRY_VERIFY(centredOnTheWindow());
        QVERIFY(dialog->closeButton()->icon().isNull());
        QVERIFY(dialog->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog);
    }
};

QTEST_MAIN(TstMonitoringMapStationDetails)
#include "tst_monitoring_map_station_details.moc"
