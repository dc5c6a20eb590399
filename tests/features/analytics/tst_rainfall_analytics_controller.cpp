/*
 * Checks the rainfall analytics data on its way from JSON through the model, the API service and
 * the controller. The first tests parse documents directly, while the later ones send real
 * requests to a scripted server inside the test process. Setup stores a token and points the app's
 * base URL at that server, and both must be in place before a service sends a request. A load
 * starts as soon as it is called and returns a task; runTask then waits for it to finish. Tests of
 * overlapping loads rely on that gap between starting and waiting.
 */
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "features/analytics/controllers/rainfall_analytics_controller.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
RainfallAnalyticsModel read(const Json &data) { return RainfallAnalyticsModel::fromJson(data); }

// The windows argument is an object keyed by window name such as "6h", and each entry is built by
// window() below.
Json rollingStation(const char *name, Json windows) { return Json{{"station_name", name}, {"windows", windows}}; }
// Both arguments are Json instead of double and bool, so that a row can pass null as the amount or
// the text "true" as the flag.
Json window(Json mm, Json complete) { return Json{{"accumulation_mm", mm}, {"is_complete", complete}}; }

// A document whose one ranking row names the request it answers.
QByteArray documentFor(const QString &tag) {
    // The document sits under "data", the envelope that the service expects around its answer.
    return QByteArray::fromStdString(
        Json{{"data", {{"station_rankings", Json::array({Json{{"station_name", ss(tag)}}})}}}}.dump());
}

// Gives an empty string both when no document is loaded and when the ranking is empty, because
// value(0) returns a default row instead of reading past the end.
QString tagOf(const RainfallAnalyticsController &controller) {
    return controller.analytics() ? controller.analytics()->stationRankings.value(0).stationName : QString();
}
} // namespace

class TstRainfallAnalyticsController : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    // Shared by all tests in the class, so handler and recorded requests would carry over from one
    // to the next without init().
    ScriptedServer server_;

private slots:
    // Runs once before the first test. The order matters: the shared store is set before the token
    // is written to it, and the server listens before its address is taken.
    void initTestCase() {
        // Sends standard paths to test locations, away from the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        // The request test later expects this value as "Bearer t" in the authorization header.
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
    }
    // Runs before each test and each table row. Clearing the requests lets a test count from zero,
    // and resetting the handler removes the one installed by the overlapping-load test.
    void init() {
        server_.handler = nullptr;
        server_.clearRequests();
    }

    // The same JSON value is read through an integer field and through a real field, because the
    // two differ on fractions.
    void integerAndRealRules_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<double>("real");
        QTest::newRow("number") << QByteArray("12") << qint64(12) << 12.0;
        QTest::newRow("text") << QByteArray("\"12\"") << qint64(12) << 12.0;
        // Text with a fraction is not an integer and gives 0, whereas the plain number 12.9 in the
        // next row is truncated to 12.
        QTest::newRow("real text") << QByteArray("\"12.5\"") << qint64(0) << 12.5;
        QTest::newRow("real truncated") << QByteArray("12.9") << qint64(12) << 12.9;
        // Truncation goes toward zero, so -3.7 becomes -3 and not -4.
        QTest::newRow("negative truncated") << QByteArray("-3.7") << qint64(-3) << -3.7;
        QTest::newRow("unreadable") << QByteArray("\"abc\"") << qint64(0) << 0.0;
        // A boolean is not taken as 1 by either reader.
        QTest::newRow("boolean") << QByteArray("true") << qint64(0) << 0.0;
        QTest::newRow("null") << QByteArray("null") << qint64(0) << 0.0;
    }
    void integerAndRealRules() {
        QFETCH(QByteArray, value);
        QFETCH(qint64, integer);
        QFETCH(double, real);
        const Json v = Json::parse(value.toStdString());
        QCOMPARE(read(Json{{"summary", {{"active_station_count", v}}}}).summary.activeStationCount, integer);
        // The real rule is checked through coverage_percent, which falls back to 0. The bucket's
        // primary value follows a different rule, tested next.
        const auto bucket = read(Json{{"timeline", {{"buckets", {Json{{"coverage_percent", v}}}}}}});
        QCOMPARE(bucket.timeline.buckets.first().coveragePercent, real);
    }

    void gapRule_data() {
        // A bucket without a readable amount must stay unset, so that a gap in the data is not
        // mistaken for a dry period. A sent 0, as number or text, is a real reading.
        QTest::addColumn<QByteArray>("bucket");
        QTest::addColumn<std::optional<double>>("value");
        QTest::newRow("absent") << QByteArray("{}") << std::optional<double>();
        QTest::newRow("null") << QByteArray("{\"primary_value\":null}") << std::optional<double>();
        QTest::newRow("empty text") << QByteArray("{\"primary_value\":\"  \"}") << std::optional<double>();
        QTest::newRow("unreadable") << QByteArray("{\"primary_value\":\"abc\"}") << std::optional<double>();
        QTest::newRow("zero text") << QByteArray("{\"primary_value\":\"0\"}") << std::optional<double>(0);
        QTest::newRow("zero") << QByteArray("{\"primary_value\":0}") << std::optional<double>(0);
        // An entry that is not an object still yields one bucket, so the timeline keeps its
        // length.
        QTest::newRow("not an object") << QByteArray("5") << std::optional<double>();
    }
    void gapRule() {
        QFETCH(QByteArray, bucket);
        QFETCH(std::optional<double>, value);
        const auto doc = read(Json{{"timeline", {{"buckets", Json::array({Json::parse(bucket.toStdString())})}}}});
        // A failed QCOMPARE leaves the test function, so first() below is not reached with an
        // empty list.
        QCOMPARE(doc.timeline.buckets.size(), 1);
        QCOMPARE(doc.timeline.buckets.first().primaryValue, value);
    }

    void fallbackKeysAndDefaults() {
        // Each entry leaves out or nulls a preferred key to force its fallback. The third ranking
        // row gives both rain amounts, to show which one wins.
        const auto doc = read(Json{
            {"summary", {{"reporting_station_count", 5}, {"latest_observation_time", 20261214}}},
            {"station_rankings",
             {Json{{"station_id", "IV1"}, {"rain_accumulation_mm", nullptr}, {"total_24h_mm", 7.5}},
              Json{{"station_name", nullptr}, {"neighborhood", nullptr}},
              Json{{"rain_accumulation_mm", "2"}, {"total_24h_mm", 9}}}},
            {"rolling_accumulations", {{"stations", {Json{{"station_id", "IV9"}, {"windows", Json::array()}}}}}}});
        // The preferred count is absent here, so the reporting count of 5 is used.
        QCOMPARE(doc.summary.freshTrustedStationCount, 5);
        // A time sent as a number is kept as its digits in text form.
        QCOMPARE(doc.summary.latestObservationTime, std::optional<QString>("20261214"));
        QCOMPARE(doc.stationRankings[0].stationName, QStringLiteral("IV1"));
        // A null under the preferred key counts as missing, so the 24 hour total of 7.5 is taken.
        QCOMPARE(doc.stationRankings[0].rainAccumulationMm, 7.5);
        QCOMPARE(doc.stationRankings[1].stationName, QStringLiteral("--"));
        QCOMPARE(doc.stationRankings[1].neighborhood, QStringLiteral("--"));
        QCOMPARE(doc.stationRankings[1].rainAccumulationMm, 0.0);
        QCOMPARE(doc.stationRankings[1].severity, QStringLiteral("none"));
        // The preferred "2" beats the 24 hour total of 9, even though it is sent as text.
        QCOMPARE(doc.stationRankings[2].rainAccumulationMm, 2.0);
        QCOMPARE(doc.rollingAccumulations.stations[0].stationName, QStringLiteral("IV9"));
        // The windows were sent as a list instead of an object, which reads as no windows.
        QVERIFY(doc.rollingAccumulations.stations[0].windows.isEmpty());
        // The preferred key wins even when it holds 0.
        QCOMPARE(read(Json{{"summary", {{"fresh_trusted_station_count", 0}, {"reporting_station_count", 5}}}})
                     .summary.freshTrustedStationCount,
                 0);

        const auto empty = read(Json::object());
        QCOMPARE(empty.summary.freshTrustedStationCount, 0);
        // Unlike the station counts, the citywide rate has no zero default: no reading must not
        // look like no rain.
        QVERIFY(!empty.summary.citywideCurrentRainRateMmHr);
        QVERIFY(!empty.summary.latestObservationTime);
        QVERIFY(empty.timeline.buckets.isEmpty());
        QVERIFY(empty.stationRankings.isEmpty());
        const auto bucket = RainfallTimelineBucketModel::fromJson(Json::object());
        QCOMPARE(bucket.label, QStringLiteral("--"));
        QCOMPARE(bucket.quality, QStringLiteral("missing"));
        // Parts of the wrong kind read as defaults rather than failing.
        const auto wrong = read(Json{{"summary", Json::array()}, {"timeline", {{"buckets", "x"}}}});
        QCOMPARE(wrong.summary.activeStationCount, 0);
        QVERIFY(wrong.timeline.buckets.isEmpty());
    }

    void highestCompleteStation_data() {
        QTest::addColumn<QByteArray>("stations");
        QTest::addColumn<QString>("expected");  // empty: none
        const auto list = [](std::initializer_list<Json> items) {
            return QByteArray::fromStdString(Json(items).dump());
        };
        // B and C both hold 6.5, so a later station has to be strictly higher to replace the
        // current best.
        QTest::newRow("tie keeps the earlier")
            << list({rollingStation("A", {{"6h", window(4.0, true)}}), rollingStation("B", {{"6h", window(6.5, true)}}),
                     rollingStation("C", {{"6h", window(6.5, true)}})})
            << "B";
        // B's 90 is ignored because its window is incomplete. C's 50 is ignored because the text
        // "true" is not the boolean true, so the 1.0 of A wins.
        QTest::newRow("incomplete never counts")
            << list({rollingStation("A", {{"6h", window(1.0, true)}}),
                     rollingStation("B", {{"6h", window(90.0, false)}}),
                     rollingStation("C", {{"6h", window(50.0, "true")}})})
            << "A";
        // A has a complete window but no amount, and B has no "6h" window, so no station
        // qualifies.
        QTest::newRow("complete without amount")
            << list({rollingStation("A", {{"6h", window(nullptr, true)}}), rollingStation("B", {{"1h", window(2.0, true)}})})
            << "";
        // A complete window with 0 mm is a valid reading and can be the highest.
        QTest::newRow("zero counts") << list({rollingStation("A", {{"6h", window(0, true)}})}) << "A";
        QTest::newRow("no stations") << list({}) << "";
    }
    void highestCompleteStation() {
        QFETCH(QByteArray, stations);
        QFETCH(QString, expected);
        const auto doc = read(Json{{"rolling_accumulations", {{"stations", Json::parse(stations.toStdString())}}}});
        const auto best = doc.rollingAccumulations.highestCompleteStation(QStringLiteral("6h"));
        // No result is turned into an empty string, to match the table's way of writing none.
        QCOMPARE(best ? best->stationName : QString(), expected);
    }

    void request_data() {
        // The whole query string is compared, so the order of the parameters is checked along with
        // their values.
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("range");
        QTest::addColumn<std::optional<QString>>("station");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("query");
        QTest::newRow("citywide with date") << "citywide" << "24h" << std::optional<QString>() << "2026-03-07"
                                            << "view_by=citywide&range=24h&ranking_date=2026-03-07";
        // The station id and the date are both trimmed before they are sent.
        QTest::newRow("station trimmed") << "station" << "1h" << std::optional<QString>(" IVALMO02 ") << " 2026-12-01 "
                                         << "view_by=station&range=1h&station_id=IVALMO02&ranking_date=2026-12-01";
        // Values made of blanks are left out entirely, not sent as empty parameters.
        QTest::newRow("station of blanks, date of blanks")
            << "station" << "7d" << std::optional<QString>("  ") << "   " << "view_by=station&range=7d";
        // A station passed with the citywide view must not reach the server.
        QTest::newRow("citywide drops the station") << "citywide" << "1y" << std::optional<QString>("IVALMO02") << ""
                                                    << "view_by=citywide&range=1y";
    }
    void request() {
        QFETCH(QString, view);
        QFETCH(QString, range);
        QFETCH(std::optional<QString>, station);
        QFETCH(QString, date);
        QFETCH(QString, query);
        server_.route("GET", "/api/admin/rainfall-analytics", ScriptedResponse::json(200, "{\"data\":{}}"));
        RainfallAnalyticsApiService service;
        // The arguments go in the order range, date, station, view, which is not the order of the
        // query. Several are strings, so a swap would still compile.
        runTask(service.fetchRainfallAnalytics(range, date, station, view));
        QCOMPARE(server_.requests().size(), 1);
        QCOMPARE(QString::fromUtf8(server_.requests().first().query), query);
        QCOMPARE(server_.requests().first().headers.value("authorization"), QByteArray("Bearer t"));
    }

    void failures_keepTheDocument_data() {
        // Each row is the answer to a second load, made after a first one has succeeded.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // The "data" part must be an object: a list and a missing key give the same message,
        // despite status 200.
        QTest::newRow("data list") << 200 << QByteArray("{\"data\":[]}") << "The rainfall analytics response is invalid.";
        QTest::newRow("data absent") << 200 << QByteArray("{}") << "The rainfall analytics response is invalid.";
        // For an error status, the message from the server's body is shown as it was sent.
        QTest::newRow("server message") << 422 << QByteArray("{\"message\":\"The range is invalid.\"}")
                                        << "The range is invalid.";
    }
    void failures_keepTheDocument() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        RainfallAnalyticsController controller(new RainfallAnalyticsApiService);
        // Loads a good document first, so that there is something for the failed load to keep.
        server_.route("GET", "/api/admin/rainfall-analytics", ScriptedResponse::json(200, documentFor("first")));
        runTask(controller.loadAnalytics("24h", "", std::nullopt, "citywide"));
        QVERIFY(!controller.errorMessage());
        server_.route("GET", "/api/admin/rainfall-analytics", ScriptedResponse::json(status, body));
        // Attached after the first load, so it counts the signals of the failing load alone.
        QSignalSpy spy(&controller, &RainfallAnalyticsController::changed);
        runTask(controller.loadAnalytics("24h", "", std::nullopt, "citywide"));
        QCOMPARE(spy.count(), 2);  // loading, then done
        QCOMPARE(controller.errorMessage(), std::optional<QString>(error));
        // The failed load sets the error but leaves the earlier document in place.
        QCOMPARE(tagOf(controller), QStringLiteral("first"));
        QVERIFY(!controller.isLoading());
        // The next load starts without the old error.
        server_.route("GET", "/api/admin/rainfall-analytics", ScriptedResponse::json(200, documentFor("second")));
        // The task is not waited for yet. The loading flag must be set and the old error cleared
        // by the call itself, before an answer arrives.
        auto task = controller.loadAnalytics("24h", "", std::nullopt, "citywide");
        QVERIFY(controller.isLoading());
        QVERIFY(!controller.errorMessage());
        runTask(std::move(task));
        QCOMPARE(tagOf(controller), QStringLiteral("second"));
    }

    void newestLoadWins_evenWhenAnOlderAnswersLast() {
        // The first request answers slowly, the second at once.
        server_.handler = [](const RecordedRequest &request) {
            const QUrlQuery query(QString::fromUtf8(request.query));
            const QString range = query.queryItemValue(QStringLiteral("range"));
            ScriptedResponse response = ScriptedResponse::json(200, documentFor(range));
            // Holds back the 24h answer by 250 ms, so that it comes in after the answer for 7d.
            if (range == QLatin1String("24h")) response.delayMs = 250;
            return response;
        };
        RainfallAnalyticsController controller(new RainfallAnalyticsApiService);
        // Both loads are started before either is waited for, so they overlap.
        auto older = controller.loadAnalytics("24h", "", std::nullopt, "citywide");
        auto newer = controller.loadAnalytics("7d", "", std::nullopt, "citywide");
        runTask(std::move(newer));
        QCOMPARE(tagOf(controller), QStringLiteral("7d"));
        // Loading ends with the newest load, although the older one is still waiting for its
        // answer.
        QVERIFY(!controller.isLoading());
        QSignalSpy spy(&controller, &RainfallAnalyticsController::changed);
        runTask(std::move(older));
        // Both requests reached the server, so the older answer was dropped on arrival and its
        // request was not skipped.
        QCOMPARE(server_.requests().size(), 2);
        QCOMPARE(tagOf(controller), QStringLiteral("7d"));
        // A stale answer changes nothing and sends no signal, so listeners are not told to redraw.
        QCOMPARE(spy.count(), 0);

        // A superseded load keeps the controller loading until the newest one ends.
        auto first = controller.loadAnalytics("1h", "", std::nullopt, "citywide");
        // The 24h request is now the newer one, and its delay keeps it in flight when the first
        // load ends.
        auto second = controller.loadAnalytics("24h", "", std::nullopt, "citywide");
        runTask(std::move(first));
        QVERIFY(controller.isLoading());
        runTask(std::move(second));
        QVERIFY(!controller.isLoading());
        QCOMPARE(tagOf(controller), QStringLiteral("24h"));
    }

    void dispose_silencesALoadInFlight() {
        // Holds the reply back, so the load is still waiting when the controller is deleted.
        ScriptedResponse silent;
        silent.silent = true;
        server_.route("GET", "/api/admin/rainfall-analytics", silent);
        // Created on the heap so that the test can delete it in the middle of a load.
        auto *controller = new RainfallAnalyticsController(new RainfallAnalyticsApiService);
        QSignalSpy spy(controller, &RainfallAnalyticsController::changed);
        auto task = controller->loadAnalytics("24h", "", std::nullopt, "citywide");
        // The one signal so far announces that loading has started.
        QCOMPARE(spy.count(), 1);
        delete controller;
        // The task outlives its controller and must still run to its end without touching the
        // deleted object.
        runTask(std::move(task));
        // The spy keeps its own record of signals, so the count can be read after the sender is
        // gone. It is unchanged, so the ended load told no one.
        QCOMPARE(spy.count(), 1);
    }
};

// Needs an event loop for the network but no GUI, so the guiless main is enough.
QTEST_GUILESS_MAIN(TstRainfallAnalyticsController)
#include "tst_rainfall_analytics_controller.moc"
