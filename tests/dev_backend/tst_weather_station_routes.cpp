/*
 * Drives the station controller and the summary service against a backend running in the same
 * process, checking results, refusal texts and dashboard totals. Each test gets a fresh backend:
 * init() starts it, points AppConfig at its address and stores a staff token in the shared
 * SecureStore. Requests pick up both from there, so the tests never hand a token to a controller.
 * Coroutines are run to their end by runTask, and refusals are turned into plain strings so that
 * status and message can be compared together.
 */
#include "backend_state.h"
#include "core/config/app_config.h"
#include "core/network/api_exception.h"
#include "core/platform/encrypted_file_store.h"
#include "dev_backend.h"
#include "features/stations/controllers/station_management_controller.h"
#include "features/stations/controllers/station_status_helper.h"
#include "features/dashboard/data/admin_dashboard_api_service.h"
#include "support/backend_sign_in.h"
#include "support/test_helpers.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::runTask;
using tovran::test::signInToken;

namespace {
// Runs the task to its end and folds a refusal into one string, such as "403 This action is
// unauthorized."; an error without a status code is written as 0. An empty result means the task
// went through. Exceptions other than ApiException are not caught here.
template <typename T>
QString failureOf(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const ApiException &error) {
        return QString::number(error.statusCode().value_or(0)) + QLatin1Char(' ') + error.message();
    }
    return QString();
}

// The comparison is case-sensitive, so pass the id in the upper-case form the registry stores. The
// result points into the controller's list: use it before the next call that changes or reloads
// the stations. Null means the station is not listed.
const StationManagementModel *find(const StationManagementController &controller, const char *stationId) {
    for (const auto &station : controller.stations())
        if (station.stationId == QLatin1String(stationId)) return &station;
    return nullptr;
}
} // namespace

// The registry seen from both sides: the application's controller against
// the stand-in backend, whose dashboard follows every change.
class TstWeatherStationRoutes : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    // Replaced for every test, so stations registered or removed in one test do not change the
    // counts in the next.
    std::unique_ptr<devbackend::DevBackend> backend_;

    // Overwrites the stored token, which switches the user for later requests, including those of
    // a controller that already exists.
    void signIn(const char *email, const char *password) {
        const QString token = signInToken(backend_->baseUrl(), email, password);
        QVERIFY(!token.isEmpty());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), token));
    }
    // Sends a new request on each call, so two calls around a change show its effect on the
    // totals.
    DashboardSummaryModel dashboard() {
        AdminDashboardApiService service;
        return runTask(service.fetchDashboardSummary());
    }

private slots:
    // The store is shared by all tests of the run and keeps its token between them; init()
    // overwrites it. Its files live in the temporary folder, apart from any real settings.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
    }
    void init() {
        // The address is read only after listen() has succeeded, and the override must be in place
        // before a test creates a controller or service.
        backend_ = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend_->listen());
        AppConfig::overrideCurrent(backend_->baseUrl());
        signIn("staff@tovran.demo", "StaffDemo2025");
    }
    void cleanup() { backend_.reset(); }

    // Covers two kinds of refusal: loadStations() keeps a rejected token as an error message on
    // the controller, while verifyStation() throws for a signed-in user without the right to it.
    void onlyOfficeUsers() {
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("nope")));
        StationManagementController controller;
        runTask(controller.loadStations());
        QCOMPARE(controller.loadErrorMessage(),
                 std::optional<QString>(QStringLiteral("Your session has expired. Please sign in again.")));
        signIn("bdrrm@tovran.demo", "BdrrmDemo2025");
        QCOMPARE(failureOf(controller.verifyStation(QStringLiteral("IVALMO21"))),
                 QStringLiteral("403 This action is unauthorized."));
    }

    void verifyRegisterEditDisableDelete() {
        StationManagementController controller;
        runTask(controller.loadStations());
        QCOMPARE(controller.stations().size(), 20);
        QCOMPARE(dashboard().totalStations, 20);

        // The provider refuses what it does not know; the registry what it already has.
        QVERIFY(failureOf(controller.verifyStation(QStringLiteral("IZZZ99"))).startsWith(QLatin1String("422 Weather Underground")));
        // The lower-case spelling still collides with the registered IVALMO01, so the duplicate
        // check ignores case.
        QCOMPARE(failureOf(controller.verifyStation(QStringLiteral("ivalmo01"))),
                 QStringLiteral("422 The station id has already been registered."));
        QCOMPARE(failureOf(controller.verifyStation(QStringLiteral("  "))),
                 QStringLiteral("422 The station id field is required."));

        // Blanks around the id are dropped and letters raised, so " ivalmo21 " comes back as
        // IVALMO21. Verifying registers nothing; that happens further down.
        const Json verified = runTask(controller.verifyStation(QStringLiteral(" ivalmo21 ")));
        QCOMPARE(verified["data"]["station_id"].get<std::string>(), std::string("IVALMO21"));
        QVERIFY(verified["data"]["last_obs_time_utc"].is_string());

        const auto free = runTask(controller.fetchAvailableBarangays());
        QCOMPARE(free.size(), 10);
        const qint64 barangay = free.first().id;
        // Barangay 1 is already taken, so even a verified id is refused there.
        QCOMPARE(failureOf(controller.registerStation(1, QStringLiteral("IVALMO21"), std::nullopt)),
                 QStringLiteral("422 The selected barangay already has a weather station."));
        runTask(controller.registerStation(barangay, QStringLiteral("IVALMO21"), QStringLiteral(" Junction WS ")));
        const StationManagementModel *added = find(controller, "IVALMO21");
        QVERIFY(added);
        QCOMPARE(added->stationName, QStringLiteral("Junction WS"));
        QCOMPARE(added->barangayId, std::optional<qint64>(barangay));
        QCOMPARE(StationStatusHelper::telemetryStatus(*added), QStringLiteral("online"));
        QCOMPARE(dashboard().totalStations, 21);
        // Taken while the new station is registered and online, so it counts among the active ones
        // and disabling it must lower the figure by exactly one.
        const qint64 activeBefore = dashboard().activeStations;

        // Its own barangay is offered to it, and to nobody else.
        const qint64 id = *added->id;
        // Ten were free before the registration took one, which leaves nine.
        QCOMPARE(runTask(controller.fetchAvailableBarangays()).size(), 9);
        const auto own = runTask(controller.fetchAvailableBarangays(id));
        QVERIFY(std::any_of(own.begin(), own.end(), [&](const auto &o) { return o.id == barangay; }));

        // One edit moves the station to another barangay, disables it and renames it; the disabled
        // flag then outweighs its recent readings, giving "inactive" instead of "online".
        runTask(controller.editStation(free.last().id, id, false, QStringLiteral("Ridge")));
        const StationManagementModel *edited = find(controller, "IVALMO21");
        QCOMPARE(edited->stationName, QStringLiteral("Ridge"));
        QCOMPARE(edited->barangayId, std::optional<qint64>(free.last().id));
        QCOMPARE(StationStatusHelper::telemetryStatus(*edited), QStringLiteral("inactive"));
        QCOMPARE(dashboard().activeStations, activeBefore - 1);

        // Brings the total from 21 back to 20. Removing the same id again must be refused, not
        // pass silently.
        runTask(controller.removeStation(id));
        QVERIFY(!find(controller, "IVALMO21"));
        QCOMPARE(dashboard().totalStations, 20);
        QCOMPARE(failureOf(controller.removeStation(id)), QStringLiteral("404 Weather station not found."));
    }

    void summary_readsLatestObservation() {
        StationManagementApiService service;
        // The lower-case id finds the station, and the answer carries the stored upper-case form.
        const StationSummaryModel summary = runTask(service.fetchStationSummary(QStringLiteral("ivalmo02")));
        QCOMPARE(summary.station["station_id"].get<std::string>(), std::string("IVALMO02"));
        QCOMPARE(summary.status["status"].get<std::string>(), std::string("online"));
        QVERIFY(summary.currentConditions["temp_c"].is_number());
        QVERIFY(summary.currentConditions["wind_direction_deg"].is_number());
        QVERIFY(summary.latestPoll["polled_at"].is_string());
        // Every value the details dialog shows is there for a reporting station.
        for (const char *key : {"station_name", "station_id", "neighborhood", "last_obs_time_utc", "latitude",
                                "longitude", "realtime_frequency_minutes"})
            QVERIFY2(!jsonMember(summary.station, key).is_null(), key);
        QVERIFY(summary.status["minutes_since_last_update"].is_number());
        for (const char *key : {"obs_time_utc", "temp_c", "wind_speed_kph", "wind_gust_kph", "feels_like_c",
                                "dew_point_c", "humidity_percent", "precip_rate_mm_hr", "precip_total_mm",
                                "pressure_hpa", "uv", "qc_status"})
            QVERIFY2(!jsonMember(summary.currentConditions, key).is_null(), key);
        QVERIFY(summary.currentConditions["qc_status"].is_number_integer());
        QCOMPARE(failureOf(service.fetchStationSummary(QStringLiteral("NOPE"))),
                 QStringLiteral("404 Weather station not found."));
    }
};

// No widgets are used, so an application without a GUI is enough to run the event loop the
// requests need.
QTEST_GUILESS_MAIN(TstWeatherStationRoutes)
#include "tst_weather_station_routes.moc"
