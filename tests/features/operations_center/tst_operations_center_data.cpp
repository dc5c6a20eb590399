/*
 * Exercises the data side of the operations center without a window: reply readers, the layout
 * service, and the station, alert and trend controllers that keep the last good data. Reader tests
 * hand JSON documents straight to static read functions and compare the exception text. The other
 * tests go over HTTP to one scripted server whose handler looks up its answers in fields of the
 * test object, so a test fills those fields first, then runs a service or controller task, then
 * checks state, message and the recorded requests. init() empties the station, alert and trend
 * scripts before each test function and data row, while the server itself lives for the whole run.
 */
#include "core/auth/session_refusal.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "features/alerts/data/alert_center_api_service.h"
#include "features/operations_center/controllers/operations_center_alert_data_controller.h"
#include "features/operations_center/controllers/operations_center_live_data_controller.h"
#include "features/operations_center/controllers/operations_center_trend_controller.h"
#include "features/operations_center/data/operations_center_configuration_catalog_api_service.h"
#include "features/operations_center/data/operations_center_layout_api_service.h"
#include "features/operations_center/data/operations_center_live_data_api_service.h"
#include "features/operations_center/data/operations_center_trend_data_api_service.h"
#include "features/operations_center/models/operations_center_snapshot_json.h"
#include "features/operations_center/widgets/operations_center_trend_tile_rules.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <cmath>
#include <limits>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::runTask;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using State = OperationsCenterWidgetState;
using Window = OperationsCenterTrendWindow;

namespace {

// JSON written with single quotes, which read more easily in C++ strings.
QString str(const Json &value) { return QString::fromStdString(value.dump()); }

// Replaces each apostrophe in the text, not only those around strings, so no value passed here may
// contain one. Text that is not valid JSON after the replacement makes the parse throw, which ends
// the test rather than yielding an empty document.
Json doc(const QString &text) { return Json::parse(ss(QString(text).replace(QLatin1Char('\''), QLatin1Char('"')))); }
QByteArray bytes(const Json &json) { return QByteArray::fromStdString(json.dump()); }

// The failure's sentence and cause, joined by " / ", or "" when it succeeded.
QString apiFailureOf(const std::function<void()> &call) {
    // Only ApiException is turned into text. An exception of another type leaves this helper and
    // fails the test, so a reader that lets a raw JSON error escape does not pass as a refusal.
    try {
        call();
    } catch (const ApiException &failure) {
        // The separator appears only when there is a cause, so an expected text without " / " also
        // asserts that the failure carried no cause.
        return failure.cause().isEmpty() ? failure.message()
                                         : failure.message() + QStringLiteral(" / ") + failure.cause();
    }
    return QString();
}

// A catalog the reader accepts, so that each refusal row fails because of its own single change.
// Its oddities are deliberate: padded IDs and names, a blank station name, a barangay ID once as
// text and once as a number, and second entries that lack optional fields.
// catalog_readsOptionsAndLabels relies on them by position.
Json catalogDocument() {
    return doc("{'stations': [{'station_id': ' ST-1 ', 'station_name': ' Hall ', 'neighborhood': 'Poblacion',"
               " 'is_active': 'Yes'}, {'station_id': 'ST-2', 'station_name': '   '}],"
               " 'barangays': [{'id': ' 12 ', 'code': 'VLM-012', 'name': 'Mabini'}, {'id': 3, 'name': 'Rizal'}],"
               " 'map_layers': [{'value': 'rainfall', 'label': 'Rainfall'}],"
               " 'alert_types': [{'value': 'wind', 'label': 'Wind'}],"
               " 'trend_windows': [{'value': '6h', 'label': 'Last 6 hours'}]}");
}

// A trend that passes every rule: two observations of one station.
Json trendDocument(const QString &stationId = QStringLiteral("IVALMO01"), const QString &window = QStringLiteral("6h"),
                   const QString &status = QStringLiteral("online")) {
    Json units = Json::object();
    // Asks the model for its list of required units instead of repeating it, so a newly required
    // unit does not break the tests that need a valid trend.
    for (const QString &key : OperationsCenterStationTrend::requiredUnitKeys()) units[ss(key)] = "u";
    // The empty strings and the empty units object are filled in below. The epoch of the first
    // observation is the same moment as its timestamp: 20523 days of 86400 seconds plus 30900
    // seconds for 08:35 gives 1773218100. The window spans six hours whichever window value is
    // passed in; the tests also have it read as 24h and 1h.
    Json trend =
        doc("{'station': {'station_id': '', 'station_name': 'City Hall', 'neighborhood': 'Poblacion',"
            " 'is_active': true, 'status': '', 'status_label': 'Online', 'minutes_since_last_update': 3,"
            " 'last_obs_time_utc': '2026-03-11T08:40:00Z'},"
            " 'window': {'value': '', 'start_utc': '2026-03-11T02:42:30Z', 'end_utc': '2026-03-11T08:42:30Z'},"
            " 'point_limit': 500, 'point_count': 2, 'truncated': false, 'units_system': 'metric',"
            " 'source_units_code': 'm', 'units': {},"
            " 'semantics': {'precip_rate': 'instantaneous_rate', 'precip_total': 'station_accumulation_counter'},"
            " 'observations': [{'station_id': '', 'obs_time_utc': '2026-03-11T08:35:00Z', 'epoch': 1773218100,"
            " 'qc_status': 1, 'temp': 30.1}, {'station_id': '', 'obs_time_utc': '2026-03-11T08:40:00Z',"
            " 'qc_status': 1, 'temp': 30.4, 'precip_rate': '0.5'}]}");
    trend["station"]["station_id"] = ss(stationId);
    trend["station"]["status"] = ss(status);
    trend["window"]["value"] = ss(window);
    trend["units"] = units;
    // Observations have to name the same station as the document, or the reader refuses the whole
    // trend before the rule under test is reached.
    for (auto &observation : trend["observations"]) observation["station_id"] = ss(stationId);
    return trend;
}

// The trend in the "data" envelope, as the server sends it. Passing a station or window that
// differs from the request is how a test builds an answer that belongs to another query.
QByteArray trendReply(const QString &stationId, const QString &window,
                      const QString &status = QStringLiteral("online")) {
    return bytes(Json{{"data", trendDocument(stationId, window, status)}});
}

// Takes the rows as a single-quoted JSON list and parses them before writing them out again, so a
// typing slip in a test throws here instead of reaching the controller as a bad reply.
QByteArray stationsReply(const QString &rows) { return bytes(Json{{"data", doc(rows)}}); }

} // namespace

// QtTest runs initTestCase() once, then init() before each private slot and each data row, and
// feeds a slot from the function of the same name ending in "_data". The handler set up in
// initTestCase() reads the fields below when a request arrives, so they are the only channel
// between a test and the server's answers.
class TstOperationsCenterData : public QObject {
    Q_OBJECT

    ScriptedServer server_;
    // Answers of "/api/stations/map" and "/api/alert-center", one per request; the last one stays.
    QList<ScriptedResponse> stationReplies_;
    QList<ScriptedResponse> alertReplies_;
    // Trend answers by "<station>|<window>"; an unknown one is a fresh trend of that query.
    QMap<QString, ScriptedResponse> trendReplies_;
    // Replaces the delay of a trend answer, including one set on a scripted response. At 0 the
    // count of open requests is not kept, so openAtArrival_ says something about overlap only in
    // tests that set a delay.
    int trendDelayMs_ = 0;
    // Trend requests open at the server, and how many were open as each one came in.
    int openTrendRequests_ = 0;
    QList<int> openAtArrival_;
    // One "<station>|<window>" key per request in order of arrival, repeats included. Tests cut it
    // with mid() to tell one refresh pass from the next.
    QStringList trendRequests_;
    // Not emptied by init(): a test that calls the layout service sets it before its first
    // request.
    QByteArray layoutReply_;

    // Hands out scripted answers in order and keeps repeating the last. With {200, 401} the first
    // request gets the 200 and removes it, and the second and later ones get the 401. A test that
    // scripts nothing gets a 404.
    static ScriptedResponse next(QList<ScriptedResponse> &replies) {
        if (replies.size() > 1) return replies.takeFirst();
        // The last entry is copied, not taken, so a test can still reach it through first() and
        // change its delay for the requests to come.
        return replies.isEmpty() ? ScriptedResponse::json(404, "{}") : replies.first();
    }

    // Builds the lookup key from the request itself, records it, and picks the scripted answer or
    // a matching fresh trend. The fallback carries the requested station and window, which lets it
    // pass the controller's check that an answer belongs to its query.
    ScriptedResponse answerTrend(const RecordedRequest &request) {
        // The leading slash makes section 0 empty, so in "/a/b/ST-1/readings/trend" section 3 is
        // "ST-1". The recorded path is still percent-encoded, as the layout test shows, so station
        // IDs in trend tests should need no encoding.
        const QString station = QString::fromUtf8(request.path).section(QLatin1Char('/'), 3, 3);
        const QString window = QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QStringLiteral("window"));
        const QString key = station + QLatin1Char('|') + window;
        trendRequests_ << key;
        // Noted before this request is counted, so the value is the number of others still open:
        // four requests that overlap record 0, 1, 2, 3.
        openAtArrival_ << openTrendRequests_;
        ScriptedResponse response = trendReplies_.value(key, ScriptedResponse::json(200, trendReply(station, window)));
        response.delayMs = trendDelayMs_;
        if (trendDelayMs_ > 0) {
            // Counted as closed just before the server writes the answer.
            ++openTrendRequests_;
            // With the test object as context, the timer is dropped if that object goes away.
            // Taking the count down here, not when the next request arrives, is what lets the
            // first request of a following batch record 0.
            QTimer::singleShot(trendDelayMs_, this, [this] { --openTrendRequests_; });
        }
        return response;
    }

private slots:
    void initTestCase() {
        QVERIFY(tovran::test::serveSignedIn(server_));
        // Runs at request time and captures only the test object, so replies changed while a
        // controller is polling take effect with its next request.
        server_.handler = [this](const RecordedRequest &request) {
            if (request.path == "/api/stations/map") return next(stationReplies_);
            if (request.path == "/api/alert-center") return next(alertReplies_);
            if (request.path.endsWith("/readings/trend")) return answerTrend(request);
            // Creating and updating share one reply, whatever the method or ID. A test that needs
            // to know which call was made looks at the recorded requests.
            if (request.path.startsWith("/api/admin/operations-center/layouts")) {
                return ScriptedResponse::json(200, layoutReply_);
            }
            // Other paths succeed with an empty object, so an unexpected request does not fail by
            // itself. It shows only where a test counts or inspects the requests.
            return ScriptedResponse::json(200, "{\"data\":{}}");
        };
    }
    // Counts such as "one request so far" start from zero only because the server's record is
    // cleared here, after requests made by earlier tests.
    void init() {
        server_.clearRequests();
        stationReplies_.clear();
        alertReplies_.clear();
        trendReplies_.clear();
        trendDelayMs_ = 0;
        openTrendRequests_ = 0;
        openAtArrival_.clear();
        trendRequests_.clear();
    }

    // ---- The configuration catalog ----

    void catalog_refusesBadDocuments_data() {
        // Each row names one place in the catalog by JSON pointer and the single-quoted JSON to
        // put there, or "<remove>" to delete the member. The last column is the complete text that
        // apiFailureOf() gives.
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("failure");
        const QString wrap = QStringLiteral("The Operations Center configuration options could not be interpreted. / ");
        // A missing list and a value of another type give the same sentence, so absence is not
        // read as an empty list.
        QTest::newRow("no trend windows")
            << "/trend_windows"
            << "<remove>" << wrap + "Operations Center configuration \"trend_windows\" must be a list.";
        QTest::newRow("stations an object")
            << "/stations"
            << "{}" << wrap + "Operations Center configuration \"stations\" must be a list.";
        // One bad entry refuses the whole catalog; the reader does not skip it and go on.
        QTest::newRow("entry a text")
            << "/alert_types/0"
            << "'wind'" << wrap + "Operations Center configuration \"alert_types\" contains an invalid entry.";
        // Zero is out of range for an ID, although it is an integer. The untouched document has 3
        // in this place, which is accepted.
        QTest::newRow("barangay id 0") << "/barangays/1/id"
                                       << "0" << wrap + "Operations Center barangay ID is invalid.";
        // A number written with a decimal point is refused even when its value is whole, so 2.0
        // does not pass as 2.
        QTest::newRow("barangay id 2.0") << "/barangays/1/id"
                                         << "2.0" << wrap + "Operations Center barangay ID is invalid.";
        QTest::newRow("barangay id text") << "/barangays/1/id"
                                          << "'x'" << wrap + "Operations Center barangay ID is invalid.";
        // Blanks are trimmed before the check, so a name of spaces counts as missing. A station
        // name is treated differently: it may be blank, and the ID is shown instead.
        QTest::newRow("barangay nameless") << "/barangays/1/name"
                                           << "'  '" << wrap + "Operations Center barangay name is required.";
        QTest::newRow("station without id") << "/stations/1/station_id"
                                            << "null" << wrap + "Operations Center station ID is required.";
        QTest::newRow("label blank") << "/map_layers/0/label"
                                     << "' '" << wrap + "Operations Center configuration value and label are required.";
    }
    // Applies the row's single change to a valid catalog and expects exactly that failure. Since
    // the rest of the document is good, a row also fails if the reader starts to complain about
    // something else first.
    void catalog_refusesBadDocuments() {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(QString, failure);
        Json catalog = catalogDocument();
        const Json::json_pointer at(ss(pointer));
        // Removal goes through the parent, because a JSON pointer leads to a value and not to the
        // member that holds it. For "/trend_windows" the parent is the whole catalog. Erasing by
        // key works on objects only, so a "<remove>" row cannot point at a list entry.
        if (value == QLatin1String("<remove>"))
            catalog.at(at.parent_pointer()).erase(at.back());
        else
            catalog[at] = doc(value);
        QCOMPARE(apiFailureOf([&] {
                     OperationsCenterConfigurationCatalogApiService::readReply(Json{{"data", catalog}});
                 }),
                 failure);
    }

    void catalog_readsOptionsAndLabels() {
        // A list in place of the data object fails at the envelope, with its own sentence and no
        // cause.
        QCOMPARE(apiFailureOf([] { OperationsCenterConfigurationCatalogApiService::readReply(doc("{'data': []}")); }),
                 QStringLiteral("The Operations Center configuration options response is invalid."));
        const auto catalog =
            OperationsCenterConfigurationCatalogApiService::readReply(Json{{"data", catalogDocument()}});
        // Padding around both the ID and the name is gone before the two are joined.
        QCOMPARE(catalog.stations().at(0).displayLabel(), QStringLiteral("ST-1 \u2014 Hall"));
        QCOMPARE(catalog.stations().at(0).detailLabel(), QStringLiteral("Poblacion"));
        // The text 'Yes' counts as true here. The trend reader is stricter and refuses 'yes' for
        // the same field.
        QVERIFY(catalog.stations().at(0).isActive);
        // No "is_active": inactive. A name of blanks: the ID alone.
        QCOMPARE(catalog.stations().at(1).displayLabel(), QStringLiteral("ST-2"));
        // This station has neither a neighborhood nor an active flag, and the detail line tells
        // the user about the inactive state.
        QCOMPARE(catalog.stations().at(1).detailLabel(), QStringLiteral("Inactive station"));
        // The ID arrives as the text ' 12 ', so a padded numeric text is as good as a number.
        QCOMPARE(catalog.barangays().at(0).id, qint64(12));
        QCOMPARE(catalog.barangays().at(0).displayLabel(), QStringLiteral("Mabini (VLM-012)"));
        QCOMPARE(catalog.barangays().at(1).displayLabel(), QStringLiteral("Rizal"));
        QVERIFY(catalog.offersTrendWindow(QStringLiteral("6h")));
        // An offered window is matched exactly, capitals included, unlike the trend reader, which
        // takes " 24H " for 24h.
        QVERIFY(!catalog.offersTrendWindow(QStringLiteral("6H")));
    }

    // ---- The trend document ----

    void trend_refusesBadDocuments_data() {
        // The same scheme as the catalog rows, except that the last column holds only the cause.
        // The sentence in front of it is the same for each row and is added by the test.
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cause");
        QTest::newRow("station a list") << "/station"
                                        << "[]"
                                        << "Operations Center trend station payload is invalid.";
        QTest::newRow("no window") << "/window"
                                   << "<remove>"
                                   << "Operations Center trend window payload is invalid.";
        QTest::newRow("window 48h") << "/window/value"
                                    << "'48h'"
                                    << "Unsupported Operations Center trend window: 48h";
        QTest::newRow("window blank") << "/window/value"
                                      << "' '"
                                      << "Operations Center trend window value is required.";
        // 16:42:30 at +08:00 is 08:42:30 UTC, exactly the window's end. The row shows that moments
        // are compared, not their texts, and that a window of zero length is refused.
        QTest::newRow("start at the end") << "/window/start_utc"
                                          << "'2026-03-11T16:42:30+08:00'"
                                          << "Operations Center trend window is not chronological.";
        QTest::newRow("end unreadable") << "/window/end_utc"
                                        << "'soon'"
                                        << "Operations Center trend window end_utc must be a timestamp.";
        QTest::newRow("limit 0") << "/point_limit"
                                 << "0"
                                 << "Operations Center trend point bounds are invalid.";
        // The document has two points, so a limit of 1 breaks the bounds although the limit itself
        // is positive.
        QTest::newRow("count over limit") << "/point_limit"
                                          << "1"
                                          << "Operations Center trend point bounds are invalid.";
        QTest::newRow("limit 2.5") << "/point_limit"
                                   << "2.5"
                                   << "Operations Center trend point_limit must be an integer.";
        QTest::newRow("count null") << "/point_count"
                                    << "null"
                                    << "Operations Center trend point_count must be an integer.";
        // Three is within the limit of 500, so the bounds pass and the comparison with the two
        // observations present is what fails.
        QTest::newRow("count exceeds observations")
            << "/point_count"
            << "3"
            << "Operations Center trend point_count does not match observations.";
        QTest::newRow("imperial") << "/units_system"
                                  << "'imperial'"
                                  << "Operations Center trend payload is not metric.";
        // units_system still says metric in this row. Both fields have to agree, and either one
        // alone is enough to refuse the trend.
        QTest::newRow("units code e") << "/source_units_code"
                                      << "'e'"
                                      << "Operations Center trend payload is not metric.";
        QTest::newRow("units a text") << "/units"
                                      << "'SI'"
                                      << "Operations Center trend units must be an object.";
        QTest::newRow("unit blank") << "/units/temp"
                                    << "' '"
                                    << "Operations Center trend units contains an invalid value.";
        QTest::newRow("no uv unit") << "/units/uv"
                                    << "<remove>"
                                    << "Operations Center trend unit \"uv\" is missing.";
        // The rain total has to be declared as a station's running counter. A daily total would be
        // a different quantity under the same field name, so the declaration is checked and not
        // assumed.
        QTest::newRow("rain total daily") << "/semantics/precip_total"
                                          << "'daily_total'"
                                          << "Operations Center rainfall trend semantics are invalid.";
        QTest::newRow("observations an object") << "/observations"
                                                << "{}"
                                                << "Operations Center trend observations payload is invalid.";
        QTest::newRow("observation a number") << "/observations/1"
                                              << "4"
                                              << "An Operations Center trend observation is invalid.";
        // 08:30 comes before the first observation's 08:35. Two observations at the same moment
        // are allowed, as trend_acceptsWhatTheRulesAllow shows.
        QTest::newRow("out of order") << "/observations/1/obs_time_utc"
                                      << "'2026-03-11T08:30:00Z'"
                                      << "Operations Center trend observations are not chronological.";
        QTest::newRow("time missing") << "/observations/0/obs_time_utc"
                                      << "null"
                                      << "Operations Center trend observation obs_time_utc is required.";
        // An integer may arrive as text, but the text has to hold a whole number. A missing
        // qc_status is no failure; it reads as -1.
        QTest::newRow("qc a fraction") << "/observations/0/qc_status"
                                       << "'1.5'"
                                       << "Operations Center trend observation qc_status must be an integer.";
        QTest::newRow("another station") << "/observations/1/station_id"
                                         << "'IVALMO02'"
                                         << "Operations Center trend observation station does not match.";
        QTest::newRow("status missing") << "/station/status"
                                        << "<remove>"
                                        << "Operations Center trend station status is required.";
        // A real JSON boolean is required here, although the catalog takes the text 'Yes'.
        QTest::newRow("is_active yes") << "/station/is_active"
                                       << "'yes'"
                                       << "Operations Center trend station is_active must be a boolean.";
        // Fractions of a minute are refused in a trend, while the live station reader keeps 3.9 as
        // it is.
        QTest::newRow("minutes 2.5") << "/station/minutes_since_last_update"
                                     << "2.5"
                                     << "Operations Center trend station minutes_since_last_update must be an integer.";
        QTest::newRow("truncated missing") << "/truncated"
                                           << "<remove>"
                                           << "Operations Center trend truncated must be a boolean.";
    }
    // Changes one place in a valid trend and checks that the cause names precisely the broken
    // rule. The order of the reader's checks matters for rows that could offend two rules at once.
    void trend_refusesBadDocuments() {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(QString, cause);
        Json trend = trendDocument();
        const Json::json_pointer at(ss(pointer));
        if (value == QLatin1String("<remove>"))
            trend.at(at.parent_pointer()).erase(at.back());
        else
            trend[at] = doc(value);
        QCOMPARE(apiFailureOf([&] {
                     OperationsCenterTrendDataApiService::readReply(Json{{"data", trend}});
                 }),
                 QStringLiteral("The Operations Center trend response could not be interpreted. / ") + cause);
    }

    // The counterpart of the refusals: variations in case, padding, number format and optional
    // fields that must not cost the user a trend. The changes are made together in one document,
    // then each result is checked alone.
    void trend_acceptsWhatTheRulesAllow() {
        QCOMPARE(apiFailureOf([] { OperationsCenterTrendDataApiService::readReply(doc("{'data': []}")); }),
                 QStringLiteral("The Operations Center trend response is invalid."));
        Json trend = trendDocument();
        // Trimmed and lowercased before it is matched, so this reads as the 24h window. The
        // document's span is still six hours, and the reader does not compare the two.
        trend["window"]["value"] = " 24H ";
        // The match with the document's station ignores case and padding, so this observation
        // still belongs to IVALMO01.
        trend["observations"][0]["station_id"] = " ivalmo01 ";
        trend["observations"][0]["epoch"] = "1773218100";
        trend["observations"][1].erase("qc_status");
        trend["observations"][1]["obs_time_utc"] = "2026-03-11T16:35:00+08:00"; // the same moment as the first
        trend["station"]["status"] = " Online ";
        trend["station"].erase("station_name");
        trend["units"]["extra"] = "kept";
        const auto read = OperationsCenterTrendDataApiService::readReply(Json{{"data", trend}});
        QCOMPARE(read.window, Window::twentyFourHours);
        QCOMPARE(read.observations.at(0).epoch, std::optional<qint64>(1773218100));
        // A missing quality status becomes -1 and not 0, so it stays distinct from a status the
        // server did send.
        QCOMPARE(read.observations.at(1).qcStatus, -1);
        QCOMPARE(read.observations.at(1).precipRate, std::optional<double>(0.5));
        QCOMPARE(read.station.status, QStringLiteral("online"));
        // With the name removed, the station's ID takes its place, so there is still something to
        // show.
        QCOMPARE(read.station.stationName, QStringLiteral("IVALMO01"));
        // Units beyond the required ones are carried along and not refused, so a server may add a
        // measurement without breaking this reader.
        QCOMPARE(read.units.value(QStringLiteral("extra")), QStringLiteral("kept"));
        QCOMPARE(read.windowStart, QDateTime(QDate(2026, 3, 11), QTime(2, 42, 30), Qt::UTC));
    }

    // A measurement that is no finite number, as a number or as a text, is
    // left out alone: the rest of the trend is drawn, and the tile says so.
    // A number too small for a double is a finite number: it reads as the
    // nearest double, written bare or as a text alike.
    void trend_leavesOutOnlyValuesThatAreNoFiniteNumbers_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<std::optional<double>>("kept");
        // Left without a value on purpose: an empty optional in the "kept" column means the
        // measurement must be dropped.
        const std::optional<double> leftOut;
        // Raw JSON tokens, quotes included where the value is a text. The list covers overflow in
        // both directions, several spellings of infinity and not-a-number, texts that are no
        // number or have a letter after one, and values of another JSON type.
        for (const char *token : {"1e999", "-1E+999", "NaN", "Infinity", "-Infinity", "\"NaN\"", "\" Infinity \"",
                                  "\"-infinity\"", "\"1e999\"", "\"inf\"", "\"-nan\"", "\"\"", "\"N/A\"",
                                  "\"warm\"", "\"1e-999x\"", "true", "[]", "{}"})
            QTest::newRow(token) << QByteArray(token) << leftOut;
        // 400 zeros after the point and then a 1 is 1e-401, far below the smallest double of about
        // 4.9e-324. It has to become 0.0 and not be mistaken for an unreadable number.
        const QByteArray underflow = "0." + QByteArray(400, '0') + "1";
        const double tiny = std::numeric_limits<double>::denorm_min();
        // Negative underflow is expected as -0.0. The sign is checked separately in the test,
        // because 0.0 and -0.0 compare as equal.
        const QList<std::pair<QByteArray, double>> kept{{"1e-999", 0.0},
                                                         {"\"1e-999\"", 0.0},
                                                         {"-1e-99999999999", -0.0},
                                                         {"\" -1E-99999999999 \"", -0.0},
                                                         {underflow, 0.0},
                                                         {'"' + underflow + '"', 0.0},
                                                         {"4.9e-324", tiny},
                                                         {"\"4.9e-324\"", tiny},
                                                         {"\" +31.5 \"", 31.5}};
        // The long token has over 400 characters, so row names are cut to 24. The bare and the
        // quoted form still differ, since one starts with a quotation mark.
        for (const auto &[token, value] : kept)
            QTest::newRow(token.left(24).constData()) << token << std::optional<double>(value);
    }
    void trend_leavesOutOnlyValuesThatAreNoFiniteNumbers() {
        QFETCH(QByteArray, token);
        QFETCH(std::optional<double>, kept);
        Json trend = trendDocument();
        // A placeholder, because tokens such as NaN or 1e999 cannot be stored in a JSON value and
        // written out again. The text is put into the serialized body afterwards, quotes and all,
        // so the reader meets the token exactly as a server would send it.
        trend["observations"][0]["temp"] = "@";
        trend["observations"][1]["humidity"] = 81;
        const QByteArray body = bytes(Json{{"data", trend}}).replace("\"@\"", token);

        // Reads bytes instead of a parsed document, since the handling of these tokens happens
        // while the body is being parsed.
        const auto read = OperationsCenterTrendDataApiService::readReplyBody(body, "application/json");
        QCOMPARE(read.observations.size(), 2);
        QCOMPARE(read.observations.at(0).temp, kept);
        if (kept) QCOMPARE(std::signbit(*read.observations.at(0).temp), std::signbit(*kept));
        // The dropped field is recorded by name in its own observation, which is how a tile later
        // knows that it has something to report.
        QCOMPARE(read.observations.at(0).leftOut, kept ? QStringList() : QStringList{QStringLiteral("temp")});
        QCOMPARE(read.observations.at(0).epoch, std::optional<qint64>(1773218100));
        // The neighbouring observation keeps its value and its leftOut list is empty, so one bad
        // number does not spread.
        QCOMPARE(read.observations.at(1).temp, std::optional<double>(30.4));
        QVERIFY(read.observations.at(1).leftOut.isEmpty());

        // The series survives on the second observation's 30.4 even when the first has no
        // temperature. The sentence about points left out is added after the notice passed in, not
        // put in its place.
        const auto temperature = operationsCenterTrendHistory(OperationsCenterWidgetType::temperature, &read, false,
                                                              false, QStringLiteral("Not current."));
        QCOMPARE(temperature.series.size(), 1);
        QCOMPARE(temperature.message,
                 kept ? QStringLiteral("Not current.")
                      : QStringLiteral("Not current. Some points were left out: they were not valid numbers."));
        // Only the second observation has a humidity and none was dropped. The tile must stay
        // silent even though the same trend lost a temperature, because the notice goes by the
        // tile's own measurement.
        const auto humidity =
            operationsCenterTrendHistory(OperationsCenterWidgetType::humidity, &read, false, false, std::nullopt);
        QCOMPARE(humidity.series.size(), 1);
        QCOMPARE(humidity.message, QString());
        // A display that is sent the trend says the same.
        QCOMPARE(OperationsCenterStationTrend::fromJson(operationsCenterStationTrendJson(read)).observations,
                 read.observations);
    }

    // ---- The station map as the operations center reads it ----

    void liveStations_refuseBadReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("failure");
        const QString some = QStringLiteral("Some Operations Center live station data could not be interpreted. / ");
        // Data that is no list fails before entries are looked at, so no cause is attached.
        QTest::newRow("data an object") << "{'data': {}}"
                                        << "The Operations Center live station response is invalid.";
        // The first entry is good, yet the whole reply is refused. Dropping only the bad entry
        // would make a station vanish from the display without a word.
        QTest::newRow("entry a text") << "{'data': [{'station_id': 'A'}, 'B']}"
                                      << some + "An Operations Center live station entry is invalid.";
        QTest::newRow("entry without id") << "{'data': [{'station_id': 'A'}, {'station_id': '  '}]}"
                                          << some + "Operations Center live station is missing station_id.";
    }
    void liveStations_refuseBadReplies() {
        QFETCH(QString, reply);
        QFETCH(QString, failure);
        QCOMPARE(apiFailureOf([&] { OperationsCenterLiveDataApiService::readReply(doc(reply)); }), failure);
    }

    // Structure is strict in this reader but values are not: inside a station entry, an unusable
    // optional value is left empty and the station is still listed.
    void liveStations_readLeniently() {
        const auto stations = OperationsCenterLiveDataApiService::readReply(
            doc("{'data': [{'station_id': ' ivalmo01 ', 'latitude': ' 14.19 ', 'longitude': 'east', 'status': '  ',"
                " 'minutes_since_last_reading': 3.9, 'barangay': {'id': '4', 'name': ' Mabini '},"
                " 'last_obs_time_utc': '2026-03-11T08:40:00Z',"
                " 'latest_reading': {'obs_time_utc': null, 'temp': '30.5', 'wind_direction': null, 'wind_dir': 80,"
                " 'qc_status': '1.5'}},"
                " {'station_id': 'B', 'station_name': ' b ', 'latest_reading': 'none'},"
                " {'station_id': 'C', 'station_name': 'Hill', 'status': 'ONLINE'}]}"));
        // Refers into the list above, which must stay unchanged while it is used.
        const auto &first = stations.at(0);
        QCOMPARE(first.displayName(), QStringLiteral("IVALMO01"));
        QCOMPARE(first.latitude, std::optional<double>(14.19));
        QVERIFY(!first.longitude);
        // A blank status reads as offline, so a station that reports nothing is not shown as
        // current.
        QCOMPARE(first.status, QStringLiteral("offline"));
        QCOMPARE(first.minutesSinceLastReading, std::optional<double>(3.9));
        QCOMPARE(first.barangayId, std::optional<qint64>(4));
        QCOMPARE(first.barangayName, std::optional<QString>(QStringLiteral("Mabini")));
        // The reading's own time is null, so the station's last_obs_time_utc is used instead.
        QCOMPARE(first.observedAt, std::optional<QDateTime>(QDateTime(QDate(2026, 3, 11), QTime(8, 40), Qt::UTC)));
        QCOMPARE(first.temperature, std::optional<double>(30.5));
        // wind_direction is null and the value comes from wind_dir, the second field name the
        // reader tries.
        QCOMPARE(first.windDirection, std::optional<double>(80));
        // The text '1.5' is no whole number, so the quality status is simply absent. The trend
        // reader refuses its document over the same text.
        QVERIFY(!first.qcStatus);
        QCOMPARE(stations.at(1).displayName(), QStringLiteral("B"));
        QCOMPARE(stations.at(2).displayName(), QStringLiteral("Hill \u2014 C"));
        QCOMPARE(stations.at(2).status, QStringLiteral("online"));
    }

    // ---- Layouts on the wire ----

    void layouts_areSentInTheirSaveForm() {
        // The ID has to be the one given to updateLayout() below, or that call would be refused.
        // It contains a space and a slash to test how the path is built.
        layoutReply_ = "{\"data\":{\"id\":\"a b/12\",\"name\":\"Wall\",\"version\":4,\"items\":[]}}";
        OperationsCenterLayoutApiService service;
        // The first item has a blank ID, as an item not yet saved would; the second has a padded
        // one. Between them they cover both save forms: no "id" member at all, and a trimmed one.
        const QList<OperationsCenterLayoutItem> items{
            OperationsCenterLayoutItem(QStringLiteral("  "), OperationsCenterWidgetType::temperature, 0, 0, 3, 3),
            OperationsCenterLayoutItem(QStringLiteral(" t-1 "), OperationsCenterWidgetType::wind, 3, 0, 4, 3, true,
                                       false, OperationsCenterWidgetConfig(QStringLiteral("ST-1")))};
        // The padded name is sent trimmed, and a description of blanks is sent as null and not as
        // an empty text.
        runTask(service.createLayout(QStringLiteral(" Wall "), QStringLiteral("   "), items));
        const auto updated = runTask(service.updateLayout(QStringLiteral("a b/12"), QStringLiteral("Wall"),
                                                          QStringLiteral(" Night shift "), items, 3));

        // The version sent was 3 and the answer says 4. The caller has to get the server's number,
        // because the next save sends the version along.
        QCOMPARE(updated.version(), 4);
        const auto &requests = server_.requests();
        QCOMPARE(requests.at(0).method, QByteArray("POST"));
        QCOMPARE(requests.at(0).path, QByteArray("/api/admin/operations-center/layouts"));
        const Json created = Json::parse(requests.at(0).body.toStdString());
        // Both sides are compared as dumped text, which covers the complete body: a surplus
        // member, such as an "id" on the new item, fails the test as well as a missing one.
        QCOMPARE(QString::fromStdString(created.dump()),
                 QString::fromStdString(
                     doc("{'name': 'Wall', 'description': null, 'items': ["
                         "{'widget_type': 'temperature', 'x': 0, 'y': 0, 'width': 3, 'height': 3, 'is_pinned': false,"
                         " 'is_locked': false, 'config': {'station_id': null, 'options': {}}},"
                         "{'widget_type': 'wind', 'x': 3, 'y': 0, 'width': 4, 'height': 3, 'is_pinned': true,"
                         " 'is_locked': false, 'config': {'station_id': 'ST-1', 'options': {}}, 'id': 't-1'}]}")
                         .dump()));
        QCOMPARE(requests.at(1).method, QByteArray("PUT"));
        // The ID has to remain a single path segment, so the space becomes %20 and the slash %2F.
        // An unescaped slash would address a different path.
        QCOMPARE(requests.at(1).path, QByteArray("/api/admin/operations-center/layouts/a%20b%2F12"));
        const Json body = Json::parse(requests.at(1).body.toStdString());
        QCOMPARE(str(body["description"]), str(Json("Night shift")));
        // Stepping back from end() gives the last member of the body, which must be the version.
        QCOMPARE(QString::fromStdString((--body.end()).key()), QStringLiteral("version"));
        QCOMPARE(str(body["version"]), str(Json(3)));
    }

    // Kept under another ID, the next save of the draft would go to that layout.
    void layouts_updateAnsweredForAnotherLayoutIsRefused() {
        // The reply is well formed and would be readable by itself. It is refused only because its
        // ID is 13 while the update was for 12.
        layoutReply_ = "{\"data\":{\"id\":13,\"name\":\"Wall\",\"version\":4,\"items\":[]}}";
        OperationsCenterLayoutApiService service;
        QCOMPARE(apiFailureOf([&] { runTask(service.updateLayout(QStringLiteral("12"), QStringLiteral("Wall"),
                                                                 std::nullopt, {}, 3)); }),
                 QStringLiteral("The updated Operations Center layout response is invalid."));
    }

    // One layout that cannot be read is set aside and named; the others are
    // listed. Only a list that is no list fails whole.
    void layouts_listTheReadableAndNameTheRest_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("notice"); // "-" for none
        const QString good = QStringLiteral(
            "{'id': 1, 'name': 'Depot', 'version': 2, 'items': [{'id': 'a', 'widget_type': 'wind', 'x': 0, 'y': 0,"
            " 'width': 4, 'height': 3}]}");
        // With no unreadable layout there is no notice at all, which the "-" stands for.
        QTest::newRow("all read") << "{'data': [" + good + "]}" << QStringList{"Depot"} << "-";
        // 16777216 is a whole number, yet it is refused with the same sentence as a value that is
        // no integer, so the field's range is part of that check. The notice shows the layout's
        // name trimmed.
        QTest::newRow("a row past the canvas")
            << "{'data': [{'id': 7, 'name': ' Night shift ', 'version': 1, 'items': [{'id': 'a', 'widget_type':"
               " 'wind', 'x': 0, 'y': 16777216, 'width': 4, 'height': 3}]}, " + good + "]}"
            << QStringList{"Depot"}
            << "The saved workspace \"Night shift\" could not be read and is not listed: Operations Center layout "
               "item field \"y\" must be an integer.";
        // The second layout has two defects: no name, and item IDs that are equal once trimmed.
        // The missing name is the one reported, and the notice falls back to the layout's ID.
        QTest::newRow("two items one id, named by ID")
            << "{'data': [" + good + ", {'id': 2, 'version': 1, 'items': [{'id': 'a', 'widget_type': 'wind', 'x': 0,"
               " 'y': 0, 'width': 4, 'height': 3}, {'id': ' a', 'widget_type': 'wind', 'x': 4, 'y': 0, 'width': 4,"
               " 'height': 3}]}]}"
            << QStringList{"Depot"}
            << "The saved workspace ID 2 could not be read and is not listed: Operations Center layout field "
               "\"name\" is required.";
        // ' 1 ' trims to the ID that "Depot" already has, so the later layout is set aside and the
        // earlier one stays. The layout with ID 3 is listed although it is also called "Wall": IDs
        // must be unique, names need not be.
        QTest::newRow("a second layout under a listed ID")
            << "{'data': [" + good + ", {'id': ' 1 ', 'name': 'Wall', 'version': 5, 'items': []}, {'id': 3, 'name':"
               " 'Wall', 'version': 1, 'items': []}]}"
            << QStringList{"Depot", "Wall"}
            << "The saved workspace \"Wall\" could not be read and is not listed: It has the same ID as \"Depot\".";
        // Five entries fail, so the notice names three and counts the rest. The bare 4 has neither
        // name nor ID and goes by its position, counted from 1; the next goes by its ID and the
        // third by its name. C and D make up the "2 more".
        QTest::newRow("a number, then four more")
            << "{'data': [4, {'id': 'x'}, {'name': 'B'}, {'name': 'C', 'id': 3}, {'name': 'D'}, " + good + "]}"
            << QStringList{"Depot"}
            << "5 saved workspaces could not be read and are not listed: number 1, ID x, \"B\" and 2 more.";
    }
    void layouts_listTheReadableAndNameTheRest() {
        QFETCH(QString, reply);
        QFETCH(QStringList, listed);
        QFETCH(QString, notice);
        const auto list = OperationsCenterLayoutApiService::readLayoutList(doc(reply));
        QStringList names;
        // Collects the names in list order, so the comparison also proves that the readable
        // layouts keep the server's order.
        for (const auto &layout : list.layouts) names << layout.name();
        QCOMPARE(names, listed);
        QCOMPARE(operationsCenterUnreadableLayoutsNotice(list.unreadable).value_or(QStringLiteral("-")), notice);
    }

    void layouts_listThatIsNoListFailsWhole() {
        QCOMPARE(apiFailureOf([&] { OperationsCenterLayoutApiService::readLayoutList(doc("{'data': {}}")); }),
                 QStringLiteral("The Operations Center layout list response is invalid."));
        // An empty list is a valid answer, different from a list that failed.
        const auto empty = OperationsCenterLayoutApiService::readLayoutList(doc("{'data': []}"));
        QVERIFY(empty.layouts.isEmpty() && empty.unreadable.isEmpty());
    }

    // ---- The live poller ----

    void livePoller_statesAndMessages_data() {
        // Each row scripts one reply per refresh, in order, and gives the state and message a tile
        // for the station must end with.
        QTest::addColumn<QList<ScriptedResponse>>("replies");
        QTest::addColumn<QString>("station");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("message"); // "-" for none
        const auto rows = [](const char *status) {
            return ScriptedResponse::json(
                200,
                stationsReply(QStringLiteral("[{'station_id': 'ST-1', 'status': '%1'}]").arg(QLatin1String(status))));
        };
        // Padding and capitals in the status are ignored, so this counts as online.
        const ScriptedResponse online = rows(" ONLINE ");
        const auto refused = [](int status) { return ScriptedResponse::json(status, "{}"); };
        // A blank station ID is answered from the tile's configuration alone. The poll itself
        // succeeds, and the tile asks for a station.
        QTest::newRow("no station configured")
            << QList{online} << "  " << State::empty << "Configure a registered weather station to display live data.";
        QTest::newRow("online") << QList{online} << " st-1 " << State::ready << "-";
        QTest::newRow("warning") << QList{rows("warning")} << "ST-1" << State::delayed
                                 << "The server currently classifies this station as Delayed.";
        QTest::newRow("delayed") << QList{rows("delayed")} << "ST-1" << State::delayed
                                 << "The server currently classifies this station as Delayed.";
        QTest::newRow("no status") << QList{rows("")} << "ST-1" << State::offline
                                   << "The server currently classifies this station as Offline.";
        QTest::newRow("stale") << QList{rows("Stale")} << "ST-1" << State::stale
                               << "The backend currently marks this station data as stale.";
        // A status the client does not know is treated as stale and not as ready, so a new server
        // word cannot pass for current data.
        QTest::newRow("unknown word") << QList{rows("maintenance")} << "ST-1" << State::stale
                                      << "The backend returned an unrecognized station status. The data is not being "
                                         "treated as current.";
        // The message repeats the configured ID trimmed but in its own case, so users recognize
        // what they entered.
        QTest::newRow("not in the data") << QList{online} << " st-9 " << State::empty
                                         << "No live telemetry is currently available for st-9. The saved station "
                                            "configuration remains valid.";
        QTest::newRow("401 first") << QList{refused(401)} << "ST-1" << State::unauthorized
                                   << "Your session has expired. Please sign in again.";
        QTest::newRow("403 first") << QList{ScriptedResponse::json(403,
                                                                   "{\"message\":\"This action is unauthorized.\"}")}
                                   << "ST-1" << State::unauthorized << "This action is unauthorized.";
        QTest::newRow("429 first") << QList{refused(429)} << "ST-1" << State::rateLimited
                                   << "Too many requests were sent. Please try again shortly.";
        QTest::newRow("503 first") << QList{refused(503)} << "ST-1" << State::serverError
                                   << "The server is temporarily unavailable.";
        // Status 200 alone is no success: a page with another content type counts as a server
        // error.
        ScriptedResponse page = ScriptedResponse::json(200, "<html>maintenance</html>");
        page.headers = {{"Content-Type", "text/html"}};
        QTest::newRow("not JSON first") << QList{page} << "ST-1" << State::serverError
                                        << "The server returned an invalid response.";
        // Only the failure's sentence reaches the tile. The cause naming the bad entry is not part
        // of the message.
        QTest::newRow("bad element first")
            << QList{ScriptedResponse::json(200, stationsReply("[{'station_id': 'ST-1'}, {'name': 'x'}]"))} << "ST-1"
            << State::serverError << "Some Operations Center live station data could not be interpreted.";
        // After a success, failures leave the tiles on the last good data.
        QTest::newRow("401 after a success") << QList{online, refused(401)} << "ST-1" << State::ready << "-";
        // The tile still says offline because that is what the last good reply said, not because
        // the refresh failed.
        QTest::newRow("bad element after a success")
            << QList{rows("offline"), ScriptedResponse::json(200, stationsReply("[{'station_id': null}]"))} << "ST-1"
            << State::offline << "The server currently classifies this station as Offline.";
    }
    void livePoller_statesAndMessages() {
        QFETCH(QList<ScriptedResponse>, replies);
        QFETCH(QString, station);
        QFETCH(State, state);
        QFETCH(QString, message);
        stationReplies_ = replies;
        OperationsCenterLiveDataController poller(new OperationsCenterLiveDataApiService);
        // One refresh for each scripted reply, each finished before the next, so the checks below
        // see the effect of the last one.
        for (qsizetype i = 0; i < replies.size(); ++i) runTask(poller.refresh());
        QCOMPARE(poller.stateForStation(station), state);
        QCOMPARE(poller.messageForStation(station).value_or(QStringLiteral("-")), message);
        // Something has loaded if the first reply was a 200 that could be read. A 200 that could
        // not be read shows as serverError, hence the second condition. Rows that fail only later
        // still count as loaded, since the earlier success is kept.
        QCOMPARE(poller.hasLoaded(), replies.first().status == 200 && state != State::serverError);
        QVERIFY(!poller.isRefreshing());
    }

    void livePoller_keepsOneRequestAndOnePlacePerStation() {
        ScriptedResponse slow = ScriptedResponse::json(
            200,
            stationsReply("[{'station_id': 'st-1', 'status': 'offline'}, {'station_id': 'ST-2', 'status': 'online'},"
                          " {'station_id': ' ST-1 ', 'status': 'online'}]"));
        // Longer than the 40 ms interval, so the first request stays open for more than a whole
        // polling period.
        slow.delayMs = 60;
        stationReplies_ = {slow};
        OperationsCenterLiveDataController poller(new OperationsCenterLiveDataApiService,
                                                  std::chrono::milliseconds(40));
        QSignalSpy changes(&poller, &OperationsCenterLiveDataController::changed);
        // The task is held and not awaited. The checks that follow rely on start() having done its
        // first steps already, up to the point where it waits for the answer.
        auto started = poller.start();
        // While the first answer is awaited the tile is loading, and a retry adds nothing.
        QCOMPARE(poller.stateForStation(QStringLiteral("ST-1")), State::loading);
        QCOMPARE(poller.messageForStation(QStringLiteral("ST-1")),
                 std::optional<QString>(QStringLiteral("Loading live operational station data.")));
        // Both calls come while the first request is open. They must complete without sending
        // another, which the count of one request below confirms.
        runTask(poller.refresh());
        runTask(poller.start());
        runTask(std::move(started));
        QCOMPARE(server_.requests().size(), 1);
        QCOMPARE(changes.size(), 2); // when the refresh started and when it ended
        QVERIFY(poller.isTimerRunning());
        // The second record of ST-1 wins, in the first one's place.
        QCOMPARE(poller.stations().size(), 2);
        QCOMPARE(poller.stations().at(0).stationId, QStringLiteral("ST-1"));
        // The first record of this station said offline and the later one online, so "ready"
        // proves that the later record's content was taken.
        QCOMPARE(poller.stateForStation(QStringLiteral("st-1")), State::ready);
        // The timer keeps polling, one request at a time.
        QTRY_VERIFY(server_.requests().size() >= 3);

        // Disposed while a request runs: nothing is kept and nobody hears of it.
        stationReplies_ = {ScriptedResponse::json(200, stationsReply("[]"))};
        stationReplies_.first().delayMs = 200;
        // Waits until a request is under way, so that dispose() really interrupts one. The spy is
        // cleared afterwards to leave out the signal of that request's start.
        QTRY_VERIFY(poller.isRefreshing());
        changes.clear();
        poller.dispose();
        QVERIFY(server_.settle());  // the request's answer comes, to no one
        QCOMPARE(changes.size(), 0);
        // An applied empty list would leave no stations, so a count of two shows that the data was
        // not touched after dispose().
        QCOMPARE(poller.stations().size(), 2);
        QVERIFY(!poller.isTimerRunning());
    }

    // The timer goes on while the session is refused, but its ticks send nothing. Otherwise each
    // display would repeat a request that can only be refused again.
    void livePoller_pausesWhileTheSessionIsRefused() {
        stationReplies_ = {ScriptedResponse::json(401, "{}")};
        OperationsCenterLiveDataController poller(new OperationsCenterLiveDataApiService, std::chrono::milliseconds(20));
        runTask(poller.start());
        QVERIFY(SessionRefusal::isRefused());
        // 150 ms covers seven of the 20 ms intervals, enough for further requests to show up if
        // the ticks still sent them.
        QTest::qWait(150);
        QCOMPARE(server_.requests().size(), 1);

        // Signed in again: the ticks load once more.
        stationReplies_ = {ScriptedResponse::json(200, stationsReply("[{'station_id': 'ST-1', 'status': 'online'}]"))};
        // The refusal is held outside the poller and reached through static calls. The test does
        // not call refresh() again: the next tick has to notice the change by itself. Clearing it
        // also keeps the refusal from reaching later tests.
        SessionRefusal::clear();
        QTRY_COMPARE(poller.stations().size(), 1);
        poller.dispose();
    }

    void livePoller_slowAnswer_isAServerError() {
        // A default-constructed set of deadlines holds the usual values. They fill the two
        // multipart fields below and restore the client afterwards.
        const ApiClientDeadlines usual;
        ApiClient::setDefaultDeadlines({std::chrono::milliseconds(150), usual.multipartHeaders, usual.multipartBody});
        ScriptedResponse silent;
        // The server takes the request and gives no answer, so only the client's own deadline of
        // 150 ms can end the wait.
        silent.silent = true;
        stationReplies_ = {silent};
        OperationsCenterLiveDataController poller(new OperationsCenterLiveDataApiService);
        runTask(poller.refresh());
        // Restored before the first check, because a failing QCOMPARE returns from the test at
        // once and would leave the short deadline in force for the tests after it.
        ApiClient::setDefaultDeadlines(usual);
        QCOMPARE(poller.stateForStation(QStringLiteral("ST-1")), State::serverError);
        QCOMPARE(poller.messageForStation(QStringLiteral("ST-1")), std::optional<QString>(ApiClient::timeoutSentence));
        // The error is set but has no status, since no HTTP answer came. This is what separates a
        // timeout from a 5xx reply with the same tile state.
        QVERIFY(!poller.error()->statusCode());
    }

    // The shown data's age advances with the clock, and data older than two
    // refresh intervals, or kept through a failed refresh, is not current
    // until a refresh succeeds again.
    void livePoller_ageAdvancesAndDataTurnsNotCurrent() {
        const QByteArray stations = stationsReply("[{'station_id': 'ST-1', 'status': 'online', "
                                                  "'minutes_since_last_reading': 4}]");
        // The one reply is repeated for as long as it is the only entry, and it is replaced below
        // once the failure is due.
        stationReplies_ = {ScriptedResponse::json(200, stations)};
        OperationsCenterLiveDataController poller(new OperationsCenterLiveDataApiService,
                                                  std::chrono::milliseconds(30000));
        QDateTime now(QDate(2026, 3, 4), QTime(6, 0), Qt::UTC);
        // The clock reads the local variable by reference, so assigning to it moves the poller's
        // time without waiting. The poller is never started here: the refreshes are explicit and
        // only the age tick, each 5 ms of real time, runs by itself.
        poller.setClock([&now] { return now; });
        poller.setAgeTickInterval(std::chrono::milliseconds(5));
        const auto notice = [&] { return operationsCenterNotCurrentNotice(QStringLiteral("station"), poller.dataAge()); };
        runTask(poller.refresh());
        QCOMPARE(poller.dataAge().updatedAt, std::optional<QDateTime>(now));
        QCOMPARE(poller.stationById(QStringLiteral("ST-1"))->minutesSinceLastReading, std::optional<double>(4));
        QVERIFY(!notice());

        // Time passes without a refresh: the age follows, and the tiles hear of it.
        QSignalSpy changes(&poller, &OperationsCenterLiveDataController::changed);
        // With an interval of 30 s, data turns not current after 60 s. 150 s is past that, and it
        // adds 2.5 minutes to the reported 4, hence the 6.5 below. The notice rounds 2.5 minutes
        // down to "2 min ago".
        now = now.addSecs(150);
        QVERIFY(changes.wait(1000));
        QCOMPARE(poller.stationById(QStringLiteral("ST-1"))->minutesSinceLastReading, std::optional<double>(6.5));
        QCOMPARE(notice(), std::optional<QString>(QStringLiteral(
                               "Showing last known station data. No newer data has arrived. Last updated 2 min ago.")));

        // A refresh that fails says why; the next success clears it.
        now = now.addSecs(-120);
        QVERIFY(!notice());
        stationReplies_ = {ScriptedResponse::json(500, "{}"), ScriptedResponse::json(200, stations)};
        runTask(poller.refresh());
        // The data is just 30 s old and would count as current by age alone. The failure makes it
        // not current and supplies the reason in the text.
        QCOMPARE(notice(), std::optional<QString>(QStringLiteral("Showing last known station data. The server encountered an "
                                                                 "internal error. Last updated <1 min ago.")));
        QCOMPARE(poller.stations().size(), 1);
        // The second scripted reply succeeds, which removes the error and sets the update time to
        // the present clock, 30 s later than at first.
        runTask(poller.refresh());
        QVERIFY(!notice());
        QCOMPARE(poller.dataAge().updatedAt, std::optional<QDateTime>(now));
    }

    // ---- The alert poller ----

    void alertPoller_keepsTheLastGoodAlerts() {
        const QByteArray alerts = "{\"data\":{\"operational_alerts\":[{\"id\":\"A1\",\"severity\":\"warning\"}]}}";
        stationReplies_.clear();
        // Four answers for the four refreshes below, in this order: refused, good, failed, and
        // good but without an alert list.
        alertReplies_ = {ScriptedResponse::json(429, "{}"), ScriptedResponse::json(200, alerts),
                         ScriptedResponse::json(500, "{}"), ScriptedResponse::json(200, "{\"data\":{}}")};
        OperationsCenterAlertDataController poller(new AlertCenterApiService);
        runTask(poller.refresh());
        QCOMPARE(poller.error()->statusCode(), std::optional<int>(429));
        QVERIFY(!poller.hasLoaded());
        // Before anything loaded, a new attempt shows as loading, not as the old failure.
        alertReplies_.first().delayMs = 50;
        auto second = poller.refresh();
        QVERIFY(poller.isRefreshing());
        QVERIFY(!poller.error());
        runTask(std::move(second));
        QCOMPARE(poller.operationalAlerts().size(), 1);

        // After a success a failure keeps the data, and stays visible while the next attempt runs.
        runTask(poller.refresh());
        QCOMPARE(poller.error()->message(), QStringLiteral("The server encountered an internal error."));
        // The failed third refresh must not empty the list, or an outage would look like the end
        // of all alerts.
        QCOMPARE(poller.operationalAlerts().size(), 1);
        alertReplies_.first().delayMs = 50;
        auto fourth = poller.refresh();
        // Unlike the attempt before anything had loaded, a new attempt now leaves the old error in
        // place. It tells the user that the alerts on screen may be out of date until the attempt
        // succeeds.
        QVERIFY(poller.error());
        runTask(std::move(fourth));
        QVERIFY(!poller.error());
        // A reply without the list means that there are no alerts, and a success replaces the kept
        // ones. This is the case where the list may become empty.
        QVERIFY(poller.operationalAlerts().isEmpty());
        QVERIFY(poller.hasLoaded());
    }

    // ---- The trend cache ----

    void trendCache_sharesHeldQueriesByReferenceCount() {
        OperationsCenterTrendController trends(new OperationsCenterTrendDataApiService);
        // Station IDs are trimmed and put in capitals before they form the cache key, so two tiles
        // with different spellings share one entry and one request.
        const auto first = trends.activateQuery(QStringLiteral(" ivalmo01 "), Window::sixHours);
        const auto second = trends.activateQuery(QStringLiteral("IVALMO01"), Window::sixHours);
        QCOMPARE(first, second);
        QCOMPARE(first.cacheKey(), QStringLiteral("IVALMO01|6h"));
        QCOMPARE(trends.activeUsersOf(first), 2);
        runTask(trends.start());
        QCOMPARE(trendRequests_, QStringList{"IVALMO01|6h"});

        // Released by one tile, still held by the other.
        trends.deactivateQuery(first);
        // One holder is left, so the query is still part of the pass and a second request goes
        // out.
        runTask(trends.refreshActiveQueries());
        QCOMPARE(trendRequests_.size(), 2);
        // Released by both: no longer refreshed, but the trend stays for snapshots.
        trends.deactivateQuery(second);
        // One release more than there were holds. The count has to stop at 0: were it to go
        // negative, the next tile's hold would not bring the query back into the passes.
        trends.deactivateQuery(second);
        QCOMPARE(trends.activeUsersOf(first), 0);
        runTask(trends.refreshActiveQueries());
        QCOMPARE(trendRequests_.size(), 2);
        // Releasing a query ends its refreshes but does not drop its trend, and it can still be
        // read by key.
        QVERIFY(trends.snapshotForKey(first).trend);
        QCOMPARE(trends.stateFor(QStringLiteral("IVALMO01"), Window::sixHours), State::ready);
        QCOMPARE(trends.messageFor(QStringLiteral("IVALMO01"), Window::sixHours), std::nullopt);

        // Holding a query that has a trend asks for nothing until the next pass.
        trends.activateQuery(QStringLiteral("IVALMO01"), Window::sixHours);
        // Runs the event loop long enough for a fetch to start if holding the query had scheduled
        // one.
        QTest::qWait(20);
        QCOMPARE(trendRequests_.size(), 2);
        // A new query is fetched soon after it is held, together with others held meanwhile.
        trends.activateQuery(QStringLiteral("IVALMO02"), Window::oneHour);
        trends.activateQuery(QStringLiteral("IVALMO03"), Window::oneHour);
        QTRY_COMPARE(trendRequests_.size(), 5);
        // The first two requests belong to the earlier passes. The remaining three include
        // IVALMO01, because a new query starts a pass over the held queries and not a fetch of its
        // own. They are sorted, since requests sent together may arrive in any order.
        QStringList pass = trendRequests_.mid(2);
        pass.sort();
        QCOMPARE(pass, (QStringList{"IVALMO01|6h", "IVALMO02|1h", "IVALMO03|1h"}));
        QTRY_VERIFY(!trends.isPassRunning());
    }

    void trendCache_asksFourAtATimeInBatches() {
        // Answers have to be slow for requests to overlap at all; with immediate answers the
        // counts of open requests would all be 0.
        trendDelayMs_ = 40;
        OperationsCenterTrendController trends(new OperationsCenterTrendDataApiService);
        for (int n = 1; n <= 12; ++n) trends.activateQuery(QStringLiteral("ST-%1").arg(n), Window::threeHours);
        runTask(trends.start());
        QCOMPARE(trendRequests_.size(), 12);
        // Each batch of four starts only once the one before has been answered.
        QCOMPARE(openAtArrival_, (QList<int>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
        // In the order the queries were first held, a batch at a time.
        QStringList firstBatch = trendRequests_.mid(0, 4);
        firstBatch.sort();
        QCOMPARE(firstBatch, (QStringList{"ST-1|3h", "ST-2|3h", "ST-3|3h", "ST-4|3h"}));
    }

    void trendCache_rerunAskedDuringAPass_isNotLost() {
        trendDelayMs_ = 40;
        // The hour-long interval keeps the timer out of the test, so each request comes from a
        // call made here.
        OperationsCenterTrendController trends(new OperationsCenterTrendDataApiService, std::chrono::hours(1));
        trends.activateQuery(QStringLiteral("ST-1"), Window::oneHour);
        trends.activateQuery(QStringLiteral("ST-2"), Window::oneHour);
        auto started = trends.start();
        QVERIFY(trends.isPassRunning());
        // Asked twice while the pass runs: one more full pass over every held query.
        trends.activateQuery(QStringLiteral("ST-3"), Window::oneHour);
        // Holding ST-3 and this call both ask for a pass while one is running. They are merged
        // into a single rerun: three more requests, not six.
        auto asked = trends.refreshActiveQueries();
        runTask(std::move(started));
        runTask(std::move(asked));
        QStringList firstPass = trendRequests_.mid(0, 2);
        QStringList rerun = trendRequests_.mid(2);
        firstPass.sort();
        rerun.sort();
        // ST-3 is missing here because the running pass works on the queries held when it began.
        // Without the rerun it would have to wait for the next timer pass.
        QCOMPARE(firstPass, (QStringList{"ST-1|1h", "ST-2|1h"}));
        QCOMPARE(rerun, (QStringList{"ST-1|1h", "ST-2|1h", "ST-3|1h"}));
        QVERIFY(!trends.isPassRunning());
        // The rerun's first request found no other open, so it began only after the first pass had
        // been answered.
        QCOMPARE(openAtArrival_.mid(2), (QList<int>{0, 1, 2}));
    }

    void trendCache_failuresByStatus_data() {
        // Each row is the answer to a second refresh, after a first one has loaded a good trend.
        // "keepsTrend" tells whether that trend survives.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("keepsTrend");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("message");
        const QString failed =
            QStringLiteral("The latest trend refresh failed. Showing the last successfully loaded observations.");
        // The refused session is told by the notice over the kept trend.
        QTest::newRow("401") << 401 << true << State::delayed << failed;
        // A 403 and a 404 drop the trend: the user may not see it, or it no longer exists. The
        // other failures say nothing about the data, so the trend is kept and marked as delayed.
        QTest::newRow("403") << 403 << false << State::unauthorized
                             << "You do not have permission to perform this action.";
        QTest::newRow("404") << 404 << false << State::empty << "The requested information was not found.";
        QTest::newRow("429") << 429 << true << State::delayed
                             << "Trend refresh was rate limited. Showing the last successfully loaded observations.";
        QTest::newRow("500") << 500 << true << State::delayed << failed;
        // A reply with status 200 whose body cannot be read as a trend is treated like a failed
        // request.
        QTest::newRow("unreadable") << 200 << true << State::delayed << failed;
    }
    void trendCache_failuresByStatus() {
        QFETCH(int, status);
        QFETCH(bool, keepsTrend);
        QFETCH(State, state);
        QFETCH(QString, message);
        // The first trend reports its station as delayed, which also shows that the state of a
        // loaded trend follows the station's status and not merely the fact that it loaded.
        trendReplies_.insert(QStringLiteral("ST-1|6h"),
                             ScriptedResponse::json(200, trendReply(QStringLiteral("ST-1"), QStringLiteral("6h"),
                                                                    QStringLiteral("delayed"))));
        OperationsCenterTrendController trends(new OperationsCenterTrendDataApiService);
        runTask(trends.refreshQuery(QStringLiteral("ST-1"), Window::sixHours));
        QCOMPARE(trends.stateFor(QStringLiteral("ST-1"), Window::sixHours), State::delayed);

        // Replaces the answer under the same key, so the refresh below meets the failure while the
        // first trend is in the cache.
        trendReplies_.insert(QStringLiteral("ST-1|6h"),
                             ScriptedResponse::json(status, status == 200 ? "{\"data\":[]}" : "{}"));
        runTask(trends.refreshQuery(QStringLiteral("ST-1"), Window::sixHours));
        const auto snapshot = trends.snapshotFor(QStringLiteral("st-1"), Window::sixHours);
        QCOMPARE(bool(snapshot.trend), keepsTrend);
        // The error is set even when the trend is kept, which is how the tile can explain why its
        // data is not fresh.
        QVERIFY(snapshot.error);
        QCOMPARE(trends.stateFor(QStringLiteral("ST-1"), Window::sixHours), state);
        QCOMPARE(trends.messageFor(QStringLiteral("ST-1"), Window::sixHours), std::optional<QString>(message));
    }

    void trendCache_neverTakesAnotherQuerysAnswer() {
        // Both scripted answers are valid trends, filed under a query they do not belong to: one
        // names another station, the other another window. The reader accepts them, so the refusal
        // has to come from comparing them with the query.
        trendReplies_.insert(QStringLiteral("ST-1|6h"),
                             ScriptedResponse::json(200, trendReply(QStringLiteral("ST-2"), QStringLiteral("6h"))));
        trendReplies_.insert(QStringLiteral("ST-1|1h"),
                             ScriptedResponse::json(200, trendReply(QStringLiteral("ST-1"), QStringLiteral("3h"))));
        // Leaves the request open long enough for the loading state and its message to be seen.
        trendDelayMs_ = 30;
        OperationsCenterTrendController trends(new OperationsCenterTrendDataApiService);
        auto loading = trends.refreshQuery(QStringLiteral("ST-1"), Window::sixHours);
        QCOMPARE(trends.stateFor(QStringLiteral("ST-1"), Window::sixHours), State::loading);
        QCOMPARE(trends.messageFor(QStringLiteral("ST-1"), Window::sixHours),
                 std::optional<QString>(QStringLiteral("Loading station history...")));
        QVERIFY(trends.snapshotFor(QStringLiteral("ST-1"), Window::sixHours).isLoading);
        runTask(std::move(loading));
        runTask(trends.refreshQuery(QStringLiteral("ST-1"), Window::oneHour));
        QCOMPARE(trends.messageFor(QStringLiteral("ST-1"), Window::sixHours),
                 std::optional<QString>(QStringLiteral("The trend response belongs to a different station.")));
        // With no earlier trend to fall back on, a mismatched answer shows as a server error, not
        // as an empty period.
        QCOMPARE(trends.stateFor(QStringLiteral("ST-1"), Window::sixHours), State::serverError);
        QCOMPARE(trends.messageFor(QStringLiteral("ST-1"), Window::oneHour),
                 std::optional<QString>(QStringLiteral("The trend response belongs to a different time window.")));
        // Nothing was asked for this station. An unknown query reads as empty, with no error and
        // no loading state.
        QCOMPARE(trends.stateFor(QStringLiteral("ST-9"), Window::oneHour), State::empty);
        QCOMPARE(trends.messageFor(QStringLiteral("ST-9"), Window::oneHour),
                 std::optional<QString>(QStringLiteral("No observations are available for this period.")));
    }

    void trendCache_disposedDuringRequests_keepsQuiet() {
        trendDelayMs_ = 100;
        // Created on the heap because it has to be destroyed while its request is still open.
        auto *trends = new OperationsCenterTrendController(new OperationsCenterTrendDataApiService);
        trends->activateQuery(QStringLiteral("ST-1"), Window::oneHour);
        QSignalSpy changes(trends, &OperationsCenterTrendController::changed);
        auto started = trends->start();
        // The one signal comes from the start of the pass, sent before start() returned. The spy
        // was attached after activateQuery(), so it counts from there.
        QCOMPARE(changes.size(), 1);
        delete trends;
        // The task outlives its controller and has to finish all the same. Code that resumes after
        // the answer must not touch the deleted object, which is what this line puts to the test.
        runTask(std::move(started));
        QCOMPARE(changes.size(), 1);
    }
};

// Provides an application object with an event loop but no GUI, which the network calls and timers
// need. The .moc file is included below because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TstOperationsCenterData)
#include "tst_operations_center_data.moc"
