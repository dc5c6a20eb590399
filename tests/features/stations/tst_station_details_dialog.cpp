#include "core/config/app_config.h"
#include "core/config/map_config.h"
#include "shared/map/map_view.h"
#include "core/map/raster_tile_layer.h"
#include "core/map/tile_id.h"
#include "core/platform/secure_store.h"
#include "dev_backend.h"
#include "features/stations/widgets/station_details_dialog.h"
#include "features/stations/widgets/station_details_rules.h"
#include "features/stations/widgets/station_location_map.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/state_view.h"
#include "support/backend_sign_in.h"
#include "support/memory_store.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QLabel>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QWheelEvent>

using namespace tovran;
using tovran::test::MemoryStore;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;

namespace {

// 16:42 at UTC+8 is 08:42 UTC. JSON times ending in Z are in UTC, so 08:34:00Z is eight minutes
// ago and reads 4:34 PM on screen.
const QDateTime kNow(QDate(2026, 3, 11), QTime(16, 42), QTimeZone(8 * 3600));
const QByteArray summaryPath = "/api/admin/stations/IVALMO01/summary";

Json parse(const char *text) { return Json::parse(text); }

// The name differs from the one in fullSummary(), so a title shows which of the two sources it
// came from.
StationManagementModel record(const QString &stationId = QStringLiteral("IVALMO01")) {
    StationManagementModel station;
    station.id = 1;
    station.stationId = stationId;
    station.stationName = QStringLiteral("Record Name");
    return station;
}

// A station that reported eight minutes before kNow.
QByteArray fullSummary() {
    // 12.25 and 3.35 round up and 31.04 rounds down in the one-decimal display. uv is text rather
    // than a number, and qc_status 1 is the flag that reads as Trusted.
    return QByteArray("{\"data\":{\"station\":{\"station_name\":\"City Hall\",\"station_id\":\"IVALMO01\","
                      "\"neighborhood\":\"Poblacion\",\"last_obs_time_utc\":\"2026-03-11T08:34:00Z\","
                      "\"latitude\":14.196,\"longitude\":121.143,\"realtime_frequency_minutes\":5},"
                      "\"status\":{\"minutes_since_last_update\":8},"
                      "\"current_conditions\":{\"obs_time_utc\":\"2026-03-11T08:34:00Z\",\"temp_c\":28,"
                      "\"wind_speed_kph\":12.25,\"wind_gust_kph\":20.5,\"feels_like_c\":31.04,"
                      "\"dew_point_c\":23.9,\"humidity_percent\":74,\"precip_rate_mm_hr\":0,"
                      "\"precip_total_mm\":3.35,\"pressure_hpa\":1008.2,\"uv\":\"n/a\",\"qc_status\":1},"
                      "\"latest_poll\":{\"result\":\"success\"}}}");
}

// Nothing but the ID: every value takes its missing form.
QByteArray bareSummary() { return QByteArray("{\"data\":{\"station\":{\"station_id\":\"IVALMO01\"}}}"); }

} // namespace

class TstStationDetailsDialog : public QObject {
    Q_OBJECT

    ScriptedServer server_;
    // Parent of the dialogs. It has to be sized and shown before a dialog opens, since the dialog
    // fits itself to this window and is closed by a press in it.
    QWidget owner_;

    // The dialog deletes itself on closing, so callers keep it in a QPointer and take the pointer
    // turning null as proof that it closed. open() returns at once, leaving the dialog loading
    // while the test goes on. The lambda replaces the clock with kNow, which keeps the status
    // fixed whenever the tests run.
    StationDetailsDialog *openDialog(StationManagementModel station = record()) {
        auto *dialog = new StationDetailsDialog(std::move(station), &owner_, [] { return kNow; });
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return dialog;
    }
    // Call it before openDialog(), which starts the load. The server outlives a single test, so a
    // dialog test that skips this call depends on what an earlier one scripted.
    void answer(int status, const QByteArray &body, int delayMs = 0) {
        ScriptedResponse response = ScriptedResponse::json(status, body);
        response.delayMs = delayMs;
        server_.route("GET", summaryPath, response);
    }

    // Compares the whole path, because the map asks the same server for tiles and those requests
    // must not count. A path with an ID left in lower case or with spaces would not count either.
    int summaryRequests() const {
        int count = 0;
        for (const auto &request : server_.requests()) count += request.path == summaryPath;
        return count;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(serveSignedIn(server_));
        // No tile server here: the map draws its background only.
        MapConfig::overrideRasterTileUrlTemplate(server_.baseUrl() + QStringLiteral("/tiles/{z}/{x}/{y}.png"));
        owner_.resize(1366, 768);
        owner_.show();
    }
    void cleanupTestCase() { MapConfig::resetRasterTileUrlTemplate(); }
    void init() { server_.clearRequests(); }

    // Minutes are used up to 60, whole hours from 61 to 1439 and whole days from 1440. Hours and
    // days are cut down, not rounded: 119 minutes is still over 1 hour, 1439 over 23 hours.
    // Minutes with a fraction are rounded first, so 0.5 gives 1 and not "Just now". Text counts
    // only when it holds a whole number, so "7" works and "2.5" does not, and a value too large to
    // convert gives No observation.
    void dataAge_data() {
        QTest::addColumn<QByteArray>("minutes");
        QTest::addColumn<QString>("label");
        QTest::newRow("zero") << QByteArray("0") << "Just now";
        QTest::newRow("negative") << QByteArray("-3") << "Just now";
        QTest::newRow("one") << QByteArray("1") << "1 minute ago";
        QTest::newRow("sixty") << QByteArray("60") << "60 minutes ago";
        QTest::newRow("61") << QByteArray("61") << "Over 1 hour ago";
        QTest::newRow("119") << QByteArray("119") << "Over 1 hour ago";
        QTest::newRow("120") << QByteArray("120") << "Over 2 hours ago";
        QTest::newRow("1439") << QByteArray("1439") << "Over 23 hours ago";
        QTest::newRow("1440") << QByteArray("1440") << "Over 1 day ago";
        QTest::newRow("2880") << QByteArray("2880") << "Over 2 days ago";
        QTest::newRow("real rounds") << QByteArray("2.6") << "3 minutes ago";
        QTest::newRow("half rounds up") << QByteArray("0.5") << "1 minute ago";
        QTest::newRow("text") << QByteArray("\"7\"") << "7 minutes ago";
        QTest::newRow("decimal text") << QByteArray("\"2.5\"") << "No observation";
        QTest::newRow("null") << QByteArray("null") << "No observation";
        QTest::newRow("boolean") << QByteArray("true") << "No observation";
        QTest::newRow("huge") << QByteArray("1e300") << "No observation";
    }
    void dataAge() {
        QFETCH(QByteArray, minutes);
        QFETCH(QString, label);
        QCOMPARE(station_details::dataAgeLabel(Json::parse(minutes.toStdString())), label);
    }

    // Just two flags have a meaning of their own, 1 and 0; other values read Unavailable. A
    // fraction is cut off, so 1.9 counts as 1, and text is accepted when it is a number.
    void dataQuality_data() {
        QTest::addColumn<QByteArray>("flag");
        QTest::addColumn<QString>("label");
        QTest::newRow("one") << QByteArray("1") << "Trusted";
        QTest::newRow("text one") << QByteArray("\"1\"") << "Trusted";
        QTest::newRow("real truncates") << QByteArray("1.9") << "Trusted";
        QTest::newRow("zero") << QByteArray("0") << "Needs verification";
        QTest::newRow("minus one") << QByteArray("-1") << "Unavailable";
        QTest::newRow("two") << QByteArray("2") << "Unavailable";
        QTest::newRow("null") << QByteArray("null") << "Unavailable";
        QTest::newRow("word") << QByteArray("\"ok\"") << "Unavailable";
    }
    void dataQuality() {
        QFETCH(QByteArray, flag);
        QFETCH(QString, label);
        QCOMPARE(station_details::dataQualityLabel(Json::parse(flag.toStdString())), label);
    }

    // Whole values lose their decimals, so 5.0 reads 5, and others keep one: 2.25 is an exact tie
    // and becomes 2.3. The frequency has to be positive and finite, which is why the text "inf" is
    // turned down even though it can be parsed as a number.
    void expectedUpdate_data() {
        QTest::addColumn<QByteArray>("frequency");
        QTest::addColumn<QString>("label");
        QTest::newRow("five") << QByteArray("5") << "Every 5 min";
        QTest::newRow("five real") << QByteArray("5.0") << "Every 5 min";
        QTest::newRow("two and a half") << QByteArray("2.5") << "Every 2.5 min";
        QTest::newRow("one decimal") << QByteArray("2.25") << "Every 2.3 min";
        QTest::newRow("text") << QByteArray("\"10\"") << "Every 10 min";
        QTest::newRow("zero") << QByteArray("0") << "Not reported";
        QTest::newRow("negative") << QByteArray("-5") << "Not reported";
        QTest::newRow("null") << QByteArray("null") << "Not reported";
        QTest::newRow("word") << QByteArray("\"often\"") << "Not reported";
        QTest::newRow("infinite text") << QByteArray("\"inf\"") << "Not reported";
    }
    void expectedUpdate() {
        QFETCH(QByteArray, frequency);
        QFETCH(QString, label);
        QCOMPARE(station_details::expectedUpdateLabel(Json::parse(frequency.toStdString())), label);
    }

    // Minutes before kNow of the last observation, or none for a missing time.
    void status_data() {
        // Age is counted in whole minutes: 08:26:30 is 15.5 minutes before kNow, counts as 15 and
        // is still online. Up to 15 is online, 16 to 60 is a warning and 61 or more is offline. A
        // time that is missing or cannot be read counts as offline too, rather than raising an
        // error.
        QTest::addColumn<QByteArray>("observed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("ten minutes") << QByteArray("\"2026-03-11T08:32:00Z\"") << "online" << "Online";
        QTest::newRow("fifteen") << QByteArray("\"2026-03-11T08:27:00Z\"") << "online" << "Online";
        QTest::newRow("fifteen and a half") << QByteArray("\"2026-03-11T08:26:30Z\"") << "online" << "Online";
        QTest::newRow("sixteen") << QByteArray("\"2026-03-11T08:26:00Z\"") << "warning" << "Delayed";
        QTest::newRow("forty") << QByteArray("\"2026-03-11T08:02:00Z\"") << "warning" << "Delayed";
        // Without a Z the time is taken as UTC+8, so 15:42 is an hour before kNow. Taken as UTC it
        // would lie in the future.
        QTest::newRow("sixty") << QByteArray("\"2026-03-11 15:42:00\"") << "warning" << "Delayed";
        QTest::newRow("sixty-one") << QByteArray("\"2026-03-11T07:41:00Z\"") << "offline" << "Offline";
        QTest::newRow("two hours") << QByteArray("\"2026-03-11T06:42:00Z\"") << "offline" << "Offline";
        QTest::newRow("missing") << QByteArray("null") << "offline" << "Offline";
        QTest::newRow("unreadable") << QByteArray("\"yesterday\"") << "offline" << "Offline";
    }
    void status() {
        QFETCH(QByteArray, observed);
        QFETCH(QString, key);
        QFETCH(QString, label);
        Json station = Json::object();
        station["last_obs_time_utc"] = Json::parse(observed.toStdString());
        const auto status = station_details::resolveStatus(station, kNow);
        QCOMPARE(status.key, key);
        QCOMPARE(status.label, label);
    }

    // A missing value gives bare dashes without the unit, but text that is not a number is passed
    // through with the unit added. Numbers get one decimal, and -0.04 comes out as 0.0 without a
    // minus sign.
    void numbers() {
        using station_details::formatNumber;
        QCOMPARE(formatNumber(Json(), QStringLiteral(" °C")), QStringLiteral("--"));
        QCOMPARE(formatNumber(parse("28"), QStringLiteral(" °C")), QStringLiteral("28.0 °C"));
        QCOMPARE(formatNumber(parse("0.25")), QStringLiteral("0.3"));
        QCOMPARE(formatNumber(parse("-0.04")), QStringLiteral("0.0"));
        QCOMPARE(formatNumber(parse("\"calm\""), QStringLiteral(" kph")), QStringLiteral("calm kph"));
    }

    void loading_thenTheSummary() {
        // The delay keeps the dialog in its loading state long enough to be checked. The
        // blank-padded, lower-case ID must still reach the scripted path, so it has to be trimmed
        // and put in upper case before the request.
        answer(200, fullSummary(), 300);
        QPointer<StationDetailsDialog> dialog = openDialog(record(QStringLiteral("  ivalmo01 ")));
        QCOMPARE(dialog->state(), StationDetailsDialog::State::loading);
        // The close button comes into being with the loaded content; while loading the getter
        // gives null.
        QVERIFY(!dialog->closeButton());
        QTRY_COMPARE(dialog->state(), StationDetailsDialog::State::loaded);
        // One summary request, whatever tiles the mini map asked for once painted.
        QCOMPARE(summaryRequests(), 1);

        QCOMPARE(dialog->titleText(), QStringLiteral("City Hall"));
        QCOMPARE(dialog->subtitleText(), QStringLiteral("IVALMO01 • Poblacion"));
        QCOMPARE(dialog->statusText(), QStringLiteral("Online"));
        QCOMPARE(dialog->temperatureText(), QStringLiteral("28.0 °C"));
        QCOMPARE(dialog->metricText(QStringLiteral("Wind & Gust")), QStringLiteral("12.3 / 20.5 kph"));
        QCOMPARE(dialog->metricText(QStringLiteral("Feels Like")), QStringLiteral("31.0 °C"));
        QCOMPARE(dialog->metricText(QStringLiteral("Humidity")), QStringLiteral("74.0 %"));
        QCOMPARE(dialog->metricText(QStringLiteral("Rain Rate")), QStringLiteral("0.0 mm/hr"));
        QCOMPARE(dialog->metricText(QStringLiteral("Rain Total")), QStringLiteral("3.4 mm"));
        QCOMPARE(dialog->metricText(QStringLiteral("Pressure")), QStringLiteral("1008.2 hPa"));
        QCOMPARE(dialog->metricText(QStringLiteral("UV")), QStringLiteral("n/a"));
        QCOMPARE(dialog->factText(QStringLiteral("Last Observation")), QStringLiteral("Mar 11, 2026 • 4:34 PM"));
        QCOMPARE(dialog->factText(QStringLiteral("Data Age")), QStringLiteral("8 minutes ago"));
        QCOMPARE(dialog->factText(QStringLiteral("Data Quality")), QStringLiteral("Trusted"));
        QCOMPARE(dialog->factText(QStringLiteral("Expected Update")), QStringLiteral("Every 5 min"));
        QCOMPARE(dialog->latitudeText(), QStringLiteral("Lat: 14.196"));
        QCOMPARE(dialog->longitudeText(), QStringLiteral("Lng: 121.143"));
        QVERIFY(dialog->locationMap()->mapView());
        // 13 is the zoom the map opens with; the gesture test below counts up from it.
        QCOMPARE(dialog->locationMap()->mapView()->camera().zoom, 13.0);
        QCOMPARE(dialog->locationMap()->mapView()->camera().center.latitude, 14.196);

        // The dialog fits the window: 980 wide within 40 of its sides.
        QCOMPARE(dialog->width(), 980 + 2 * dialog->shadowMargin());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // Deletion is deferred to the event loop, hence the wait rather than an immediate check.
        QTRY_VERIFY(!dialog);
    }

    void missingValues_takeTheirMissingForms() {
        answer(200, bareSummary());
        QPointer<StationDetailsDialog> dialog = openDialog();
        QTRY_COMPARE(dialog->state(), StationDetailsDialog::State::loaded);
        QCOMPARE(dialog->titleText(), QStringLiteral("Record Name"));
        QCOMPARE(dialog->subtitleText(), QStringLiteral("IVALMO01 • --"));
        QCOMPARE(dialog->statusText(), QStringLiteral("Offline"));
        QCOMPARE(dialog->temperatureText(), QStringLiteral("--"));
        // The unit stays beside the dashes here, whereas the temperature above drops it.
        QCOMPARE(dialog->metricText(QStringLiteral("Feels Like")), QStringLiteral("-- °C"));
        QCOMPARE(dialog->metricText(QStringLiteral("Wind & Gust")), QStringLiteral("-- / -- kph"));
        QCOMPARE(dialog->metricText(QStringLiteral("UV")), QStringLiteral("--"));
        QCOMPARE(dialog->factText(QStringLiteral("Last Observation")), QStringLiteral("--"));
        QCOMPARE(dialog->factText(QStringLiteral("Data Age")), QStringLiteral("No observation"));
        QCOMPARE(dialog->factText(QStringLiteral("Data Quality")), QStringLiteral("Unavailable"));
        QCOMPARE(dialog->factText(QStringLiteral("Expected Update")), QStringLiteral("Not reported"));
        QCOMPARE(dialog->latitudeText(), QStringLiteral("Lat: --"));
        QCOMPARE(dialog->longitudeText(), QStringLiteral("Lng: --"));
        // Without coordinates no map view is made at all, so code using mapView() has to allow for
        // null.
        QVERIFY(!dialog->locationMap()->mapView());
        QVERIFY(dialog->locationMap()->placeholder()->isVisible());
        QCOMPARE(dialog->locationMap()->placeholder()->text(), QStringLiteral("No map coordinates available."));
        dialog->reject();
        QTRY_VERIFY(!dialog);
    }

    // A blank name falls back to the record's name, then to the ID; markup stays text.
    void title_fallbacks() {
        StationSummaryModel summary;
        summary.station = parse("{\"station_name\":null,\"station_id\":\"IVALMO09\"}");
        StationManagementModel station = record();
        QCOMPARE(station_details::title(summary, station), QStringLiteral("Record Name"));
        station.stationName.clear();
        // The record's own ID is IVALMO01, so this result shows the summary's ID being used.
        QCOMPARE(station_details::title(summary, station), QStringLiteral("IVALMO09"));
        summary.station = parse("{\"station_name\":\"<b>Big</b>\"}");
        QCOMPARE(station_details::title(summary, station), QStringLiteral("<b>Big</b>"));
        // The current conditions' time wins over the station's.
        summary.currentConditions = parse("{\"obs_time_utc\":\"2026-03-11T08:00:00Z\"}");
        summary.station = parse("{\"last_obs_time_utc\":\"2026-03-10T08:00:00Z\"}");
        QCOMPARE(station_details::lastObservationText(summary), QStringLiteral("Mar 11, 2026 • 4:00 PM"));
        // An empty time counts as missing. The two times lie a day apart, so the text shows which
        // one was used.
        summary.currentConditions = parse("{\"obs_time_utc\":\"\"}");
        QCOMPARE(station_details::lastObservationText(summary), QStringLiteral("Mar 10, 2026 • 4:00 PM"));
    }

    // An empty body gives a message chosen from the status, while the 404 row shows that the
    // server's own message is used when there is one. A 200 can fail too: a list for data itself
    // and a list for one of its parts give two different messages. 401 and 403 count as refused;
    // the rest are plain failures.
    void failure_replacesTheContent_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("server error") << 500 << QByteArray("{}")
                                      << "Failed to load station summary: The server encountered an internal error."
                                      << false;
        QTest::newRow("not found") << 404 << QByteArray("{\"message\":\"Weather station not found.\"}")
                                   << "Failed to load station summary: Weather station not found." << false;
        QTest::newRow("refused") << 403 << QByteArray("{}")
                                 << "Failed to load station summary: You do not have permission to perform this "
                                    "action."
                                 << true;
        QTest::newRow("signed out") << 401 << QByteArray("{}")
                                    << "Failed to load station summary: Your session has expired. Please sign in "
                                       "again."
                                    << true;
        QTest::newRow("bad shape") << 200 << QByteArray("{\"data\":[]}")
                                   << "Failed to load station summary: The station summary response has an invalid "
                                      "format."
                                   << false;
        QTest::newRow("bad part") << 200 << QByteArray("{\"data\":{\"latest_poll\":[]}}")
                                  << "Failed to load station summary: The station summary could not be interpreted."
                                  << false;
    }
    void failure_replacesTheContent() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(bool, refused);
        answer(status, body);
        QPointer<StationDetailsDialog> dialog = openDialog();
        QTRY_COMPARE(dialog->state(), StationDetailsDialog::State::failed);
        QCOMPARE(dialog->stateView()->title(), text);
        QCOMPARE(dialog->stateView()->kind(), refused ? StateView::Kind::refused : StateView::Kind::failed);
        QVERIFY(!dialog->stateView()->actionButton()->isVisible());
        // Both close buttons are absent along with the content, so their getters give null and
        // callers must check.
        QVERIFY(!dialog->closeButton());
        QVERIFY(!dialog->closeIconButton());
        // Only Escape or a press outside closes it now.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog);
    }

    // The owner window is blocked while the dialog shows: a press there closes
    // the dialog and reaches nothing else.
    void pressOutside_closes() {
        answer(200, fullSummary());
        auto *button = new QPushButton(QStringLiteral("Behind"), &owner_);
        button->show();
        int pressed = 0;
        connect(button, &QPushButton::clicked, this, [&pressed] { ++pressed; });
        QPointer<StationDetailsDialog> dialog = openDialog();
        QTRY_COMPARE(dialog->state(), StationDetailsDialog::State::loaded);
        // The press is aimed at the button itself, the hardest case: it has to close the dialog
        // without also clicking what lies beneath.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QCOMPARE(pressed, 0);
        // The same press now counts, which shows that the zero above came from the dialog and not
        // from a dead button.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(pressed, 1);
        delete button;
    }

    void keyboard_focusAndEscape() {
        answer(200, fullSummary());
        QPointer<StationDetailsDialog> dialog = openDialog();
        QTRY_COMPARE(dialog->state(), StationDetailsDialog::State::loaded);
        // The close button starts with the focus, and as the default button it also answers Enter.
        // The cast gives QCOMPARE two operands of the same type.
        QCOMPARE(dialog->focusWidget(), static_cast<QWidget *>(dialog->closeButton()));
        QVERIFY(dialog->closeButton()->isDefault());
        // Tab goes between the two ways out and the map, whose arrows pan it.
        MapView *map = dialog->locationMap()->mapView();
        QSet<QWidget *> stops;
        // Three Tab presses must visit three different widgets and come back to the first. The set
        // leaves their order open and would hold fewer than three if one were visited twice.
        for (int i = 0; i < 3; ++i) {
            stops << dialog->focusWidget();
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(dialog->focusWidget(), static_cast<QWidget *>(dialog->closeButton()));
        QCOMPARE(stops, (QSet<QWidget *>{dialog->closeButton(), dialog->closeIconButton(), map}));
        map->setFocus(Qt::TabFocusReason);
        const LatLng before = map->camera().center;
        QTest::keyClick(map, Qt::Key_Right);
        QVERIFY(map->camera().center.longitude > before.longitude);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog);
    }

    // Drag, pinch and double click move the map; the wheel, a glide after the
    // drag and rotation do not.
    void miniMap_takesOnlyDragPinchAndDoubleClick() {
        answer(200, fullSummary());
        QPointer<StationDetailsDialog> dialog = openDialog();
        QTRY_COMPARE(dialog->state(), StationDetailsDialog::State::loaded);
        MapView *map = dialog->locationMap()->mapView();
        // The gestures are aimed at the map's centre, which is meaningless until the layout has
        // given it a real size.
        QTRY_VERIFY(map->isVisible() && map->width() > 100);
        const QPointF centre(map->width() / 2.0, map->height() / 2.0);

        // An angle delta of 480 is four notches of a usual mouse wheel. Left unaccepted, the event
        // can pass on to the widgets around the map.
        QWheelEvent wheel(centre, map->mapToGlobal(centre), QPoint(), QPoint(0, 480), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(map, &wheel);
        QVERIFY(!wheel.isAccepted());
        QCOMPARE(map->camera().zoom, 13.0);

        QTest::mouseDClick(map, Qt::LeftButton, {}, centre.toPoint());
        // The wait matters for what follows: the pinch must start from 14 to end at 15.
        QTRY_COMPARE(map->camera().zoom, 14.0);

        const auto *device = QPointingDevice::primaryPointingDevice();
        const QPointF global = map->mapToGlobal(centre);
        // The value is a change in scale: 1.0 adds the full size again, doubling it, which is one
        // zoom level.
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, device, 2, centre, centre, global, 1.0, QPointF());
        QCoreApplication::sendEvent(map, &pinch);
        QCOMPARE(map->camera().zoom, 15.0);
        QNativeGestureEvent rotate(Qt::RotateNativeGesture, device, 2, centre, centre, global, 30.0, QPointF());
        QCoreApplication::sendEvent(map, &rotate);
        QCOMPARE(map->camera().bearing, 0.0);

        // A quick drag moves the map and stops with the pointer.
        const auto before = map->camera().center;
        QTest::mousePress(map, Qt::LeftButton, {}, centre.toPoint());
        // Four moves of 30 pixels, 8 ms apart, leave the pointer moving fast when the button is
        // released, which is when a glide would begin.
        for (int step = 1; step <= 4; ++step) {
            QTest::qWait(8);
            QTest::mouseMove(map, (centre + QPointF(30 * step, 0)).toPoint());
        }
        QTest::mouseRelease(map, Qt::LeftButton, {}, (centre + QPointF(120, 0)).toPoint());
        QVERIFY(map->camera().center.longitude < before.longitude);
        QVERIFY(!map->isInteracting());
        const auto released = map->camera();
        QTest::qWait(100);
        QCOMPARE(map->camera(), released);
        dialog->reject();
        QTRY_VERIFY(!dialog);
    }

    // Against the stand-in backend: the summary of a reporting station and the
    // city's raster tiles under the pin.
    void standInBackend_summaryAndTiles() {
        // This test replaces process-wide settings: the backend address, the tile template and the
        // shared store. The backend must listen before its address is used for them and for the
        // sign-in, and the dialog must be gone before the backend goes out of scope.
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        AppConfig::overrideCurrent(backend.baseUrl());
        MapConfig::overrideRasterTileUrlTemplate(backend.baseUrl() + QStringLiteral("/map/raster/{z}/{x}/{y}.png"));
        const auto previous = SecureStore::shared();
        auto store = std::make_shared<MemoryStore>();
        store->values[QStringLiteral("tovran_auth_token")] =
            test::signInToken(backend.baseUrl(), "staff@tovran.demo", "StaffDemo2025");
        SecureStore::setShared(store);

        // No clock is passed, unlike in openDialog(), so the dialog uses its default one. The
        // checks below on age and temperature look at the form of the text, not at exact values.
        auto *dialog = new StationDetailsDialog(record(QStringLiteral("IVALMO02")), &owner_);
        QPointer<StationDetailsDialog> guard(dialog);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), StationDetailsDialog::State::loaded, 10000);
        QCOMPARE(dialog->statusText(), QStringLiteral("Online"));
        QCOMPARE(dialog->factText(QStringLiteral("Data Quality")), QStringLiteral("Trusted"));
        QCOMPARE(dialog->factText(QStringLiteral("Expected Update")), QStringLiteral("Every 5 min"));
        QVERIFY(dialog->factText(QStringLiteral("Data Age")).endsWith(QStringLiteral(" ago")) ||
                dialog->factText(QStringLiteral("Data Age")) == QStringLiteral("Just now"));
        QVERIFY(dialog->temperatureText().endsWith(QStringLiteral(" °C")));
        QVERIFY(dialog->temperatureText() != QStringLiteral("--"));
        MapView *map = dialog->locationMap()->mapView();
        QVERIFY(map);
        const TileId tile = tilesCovering(map->viewport(), 13).first();
        // Each grab() renders the map, so it keeps painting and can ask for tiles and pick up
        // those that have arrived, even if the window system sends no paint events of its own.
        QVERIFY(QTest::qWaitFor([&] {
            map->grab();
            return dialog->locationMap()->tileLayer()->hasTile(tile);
        }, 10000));
        dialog->reject();
        QTRY_VERIFY(!guard);

        // Puts the settings of initTestCase() back, so that a test run after this one works with
        // the scripted server again.
        SecureStore::setShared(previous);
        AppConfig::overrideCurrent(server_.baseUrl());
        MapConfig::overrideRasterTileUrlTemplate(server_.baseUrl() + QStringLiteral("/tiles/{z}/{x}/{y}.png"));
    }
};

QTEST_MAIN(TstStationDetailsDialog)
#include "tst_station_details_dialog.moc"
