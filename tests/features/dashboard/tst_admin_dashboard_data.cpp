/*
 * Drives the real dashboard controller and API service against a scripted local server and checks
 * how four JSON reads turn into typed results or one error message. The server's handler looks up
 * its reply by path in a shared map, which is refilled before each test, so a test alters just the
 * entries it cares about and then runs a load to its end. The stored token is written afresh at
 * the same point, because the admin reads depend on it. Beyond type checks, the tests cover
 * default values, parallel reads, which failure is reported and what happens without a token.
 */
#include "core/config/app_config.h"
#include "core/json/strict_json_reader.h"
#include "core/platform/encrypted_file_store.h"
#include "features/dashboard/controllers/admin_dashboard_controller.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
// Wraps the payload in the envelope the client unpacks. The text is pasted in unquoted, so it must
// itself be valid JSON.
QByteArray dataReply(const char *data) { return QByteArray("{\"data\":") + data + "}"; }

// Leaves out the warning count on purpose: validLoad_readsDefaultsAndValues expects a missing
// count to read as 0.
const char *validSummary = "{\"totals\":{\"stations\":12,\"online\":9},\"alerts\":{\"active\":2},\"system\":{\"generated_at\":\"2026-12-14T08:00:00Z\"}}";
const char *validHealth = "{\"stations\":[{\"station_id\":\"IVALMO1\",\"minutes_since_last_update\":4}]}";
// The explicit null for the three-hour window must come out as an empty optional, not as an error.
const char *validRainfall = "{\"peak_intensity\":{\"last_1_hour\":{\"station_id\":\"IVALMO1\",\"precip_rate_mm_per_hr\":3},\"last_3_hours\":null}}";
const char *validForecast = "{\"current\":{\"temperature_c\":31},\"daily_forecast\":[{\"date\":\"2026-12-14\",\"day_name\":\"Monday\"}]}";
} // namespace

class TstAdminDashboardData : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    ScriptedServer server_;
    // Reply per request path. Tests edit it before or between loads, and the server reads it at
    // the time of each request.
    QMap<QByteArray, ScriptedResponse> answers_;

    // Assigns the whole map, so replaced replies and delays left by an earlier test disappear with
    // it.
    void answerAll() {
        answers_ = {{"/api/admin/dashboard/summary", ScriptedResponse::json(200, dataReply(validSummary))},
                    {"/api/admin/dashboard/station-health", ScriptedResponse::json(200, dataReply(validHealth))},
                    {"/api/admin/dashboard/rainfall-overview", ScriptedResponse::json(200, dataReply(validRainfall))},
                    {"/api/public/weather/valmorant/forecast", ScriptedResponse::json(200, dataReply(validForecast))}};
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The store lives in a temporary directory, so the token written by the tests goes away
        // with this object.
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
        // Looks the path up on arrival, so a change to the map takes effect on the next request. A
        // path with no entry gets a default-constructed reply.
        server_.handler = [this](const RecordedRequest &request) { return answers_.value(request.path); };
    }
    void init() {
        // Written before each test because withoutToken_adminReadsFailAtOnce_forecastStillAsked
        // removes it from the store they share.
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        server_.clearRequests();
        answerAll();
    }

    void strictTypes_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");  // empty: the load succeeds
        QTest::newRow("count as real") << QByteArray("/api/admin/dashboard/summary")
            << QByteArray(R"({"totals":{"stations":12.5}})") << R"(The field "stations" must be an integer, not number.)";
        // A whole value written as 3.0 is still refused: the check follows how the JSON number is
        // written, not whether its value is integral.
        QTest::newRow("count 3.0") << QByteArray("/api/admin/dashboard/summary")
            << QByteArray(R"({"totals":{"stations":3.0}})") << R"(The field "stations" must be an integer, not number.)";
        QTest::newRow("count as text") << QByteArray("/api/admin/dashboard/summary")
            << QByteArray(R"({"totals":{"stations":"12"}})") << R"(The field "stations" must be an integer, not string.)";
        QTest::newRow("summary data list") << QByteArray("/api/admin/dashboard/summary")
            << QByteArray("[]") << "The dashboard summary response is invalid.";
        QTest::newRow("health data not object") << QByteArray("/api/admin/dashboard/station-health")
            << QByteArray("1") << "The station health response is invalid.";
        QTest::newRow("health stations not list") << QByteArray("/api/admin/dashboard/station-health")
            << QByteArray(R"({"stations":{}})") << "The station health list is invalid.";
        // An empty list is a valid answer, unlike the object in the row before it. The empty error
        // text tells strictTypes to expect a successful load.
        QTest::newRow("health empty list ok") << QByteArray("/api/admin/dashboard/station-health")
            << QByteArray(R"({"stations":[]})") << QString();
        QTest::newRow("rainfall data null") << QByteArray("/api/admin/dashboard/rainfall-overview")
            << QByteArray("null") << "The rainfall overview response is invalid.";
        QTest::newRow("peak not object") << QByteArray("/api/admin/dashboard/rainfall-overview")
            << QByteArray(R"({"peak_intensity":{"last_1_hour":5}})") << R"(The field "last_1_hour" must be an object, not number.)";
        QTest::newRow("forecast data text") << QByteArray("/api/public/weather/valmorant/forecast")
            << QByteArray("\"x\"") << "The Valmorant weather response is invalid.";
        QTest::newRow("forecast day text") << QByteArray("/api/public/weather/valmorant/forecast")
            << QByteArray(R"({"daily_forecast":["monday"]})") << "Every \"daily_forecast\" entry must be an object.";
        QTest::newRow("temperature as text") << QByteArray("/api/public/weather/valmorant/forecast")
            << QByteArray(R"({"current":{"temperature_c":"31"}})") << R"(The field "temperature_c" must be a number, not string.)";
        // The bad value sits two levels down, inside a station's latest reading, and must still
        // fail the whole load.
        QTest::newRow("read-only key checked") << QByteArray("/api/admin/dashboard/station-health")
            << QByteArray(R"({"stations":[{"latest_reading":{"temp_c":"hot"}}]})") << R"(The field "temp_c" must be a number, not string.)";
    }
    void strictTypes() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        // Replaces one reply and leaves the other three valid, so the reported error can come just
        // from the path under test.
        answers_[path] = ScriptedResponse::json(200, "{\"data\":" + data + "}");
        AdminDashboardController controller(new AdminDashboardApiService);
        runTask(controller.loadDashboard());
        QCOMPARE(controller.errorMessage().value_or(QString()), error);
        // The summary is expected to be absent even when another read was the bad one. With the
        // health data set to 1, for example, the summary reply is valid, yet nothing of it is
        // published on a failed first load.
        QCOMPARE(controller.summary().has_value(), error.isEmpty());
        QVERIFY(!controller.isLoading());
    }

    void validLoad_readsDefaultsAndValues() {
        AdminDashboardController controller(new AdminDashboardApiService);
        runTask(controller.loadDashboard());
        QVERIFY(!controller.errorMessage());
        QCOMPARE(controller.summary()->totalStations, 12);
        // From here on some expected values are defaults: the replies name no warning count,
        // location, weather label or station status.
        QCOMPARE(controller.summary()->warningStations, 0);
        QCOMPARE(controller.cityWeather()->locationName, QStringLiteral("Valmorant City"));
        QCOMPARE(controller.cityWeather()->weatherLabel, QStringLiteral("Unknown"));
        QCOMPARE(*controller.cityWeather()->temperatureC, 31.0);
        QCOMPARE(controller.cityWeather()->dailyForecast.size(), 1);
        // The status stays "offline" although the reply says the station was updated 4 minutes
        // ago: it is not derived from the minutes.
        QCOMPARE(controller.stationHealth().first().status, QStringLiteral("offline"));
        QVERIFY(controller.rainfallOverview()->lastHour.has_value());
        QVERIFY(!controller.rainfallOverview()->last3Hours.has_value());
        // The forecast is public: no bearer header on it.
        for (const auto &request : server_.requests()) {
            // Compares two booleans, so it checks both directions: an admin path must carry the
            // header and a public path must not.
            QCOMPARE(request.headers.contains("authorization"), !request.path.startsWith("/api/public/"));
        }
    }

    void fourReads_areInFlightTogether() {
        // Starts at -1 so that a timer that never fired cannot be mistaken for a count of
        // requests.
        int seenWhenFirstAnswered = -1;
        // With each answer held for 100 ms, the look at 90 ms falls before the first answer. Reads
        // sent one after another would show 1 request by then, parallel ones show 4.
        for (auto &answer : answers_) answer.delayMs = 100;
        connect(&server_, &ScriptedServer::requestReceived, this, [&] {
            if (server_.requests().size() == 1) {
                QTimer::singleShot(90, this, [&] { seenWhenFirstAnswered = server_.requests().size(); });
            }
        });
        AdminDashboardController controller(new AdminDashboardApiService);
        runTask(controller.loadDashboard());
        // The slot captures locals of this test by reference, so it has to be detached before they
        // go out of scope.
        disconnect(&server_, &ScriptedServer::requestReceived, this, nullptr);
        QCOMPARE(seenWhenFirstAnswered, 4);
        QVERIFY(controller.summary().has_value());
    }

    void firstFailureInTime_wins_andEarlierResultsStay() {
        AdminDashboardController controller(new AdminDashboardApiService);
        runTask(controller.loadDashboard());
        // The summary fails with 500 after 150 ms, while the rainfall read fails with 503 without
        // a delay. The 503 message must win although the summary failure also belongs to this
        // load.
        answers_["/api/admin/dashboard/summary"] = ScriptedResponse::json(500, "");
        answers_["/api/admin/dashboard/summary"].delayMs = 150;
        answers_["/api/admin/dashboard/rainfall-overview"] = ScriptedResponse::json(503, "");
        runTask(controller.loadDashboard());
        QCOMPARE(controller.errorMessage(), std::optional<QString>(QStringLiteral("The server is temporarily unavailable.")));
        // The figure 12 comes from the first, successful load; the failed second one must not wipe
        // it.
        QCOMPARE(controller.summary()->totalStations, 12);
    }

    void withoutToken_adminReadsFailAtOnce_forecastStillAsked() {
        runTask(SecureStore::shared()->remove(QStringLiteral("tovran_auth_token")));
        AdminDashboardController controller(new AdminDashboardApiService);
        runTask(controller.loadDashboard());
        QCOMPARE(controller.errorMessage(),
                 std::optional<QString>(QStringLiteral("Your session has expired. Please sign in again.")));
        // The admin reads end before anything is sent, so the server sees a single request, the
        // public forecast.
        QCOMPARE(server_.requests().size(), 1);
        QCOMPARE(server_.requests().first().path, QByteArray("/api/public/weather/valmorant/forecast"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here as well.
QTEST_MAIN(TstAdminDashboardData)
#include "tst_admin_dashboard_data.moc"
