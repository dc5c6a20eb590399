/*
 * Checks how Operations Center data travels from a main window to detached windows in one process.
 * A test loads pollers over fake services, registers them through a bridge as the channel's
 * provider, then reads the channel from the detached side, either through a second bridge or
 * through a whole detached widget app. The order of those steps decides the answer: a main window
 * that serves before it has loaded replies that it is still loading, and one that never serves
 * leaves the channel without a handler. The provider registration and the session refusal are
 * shared by the whole process, so they have to be undone before the next test runs.
 */
#include "core/auth/session_refusal.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "features/alerts/data/alert_center_api_service.h"
#include "features/operations_center/controllers/operations_center_alert_data_controller.h"
#include "features/operations_center/controllers/operations_center_bridge_services.h"
#include "features/operations_center/controllers/operations_center_cross_window_data_bridge.h"
#include "features/operations_center/controllers/operations_center_live_data_controller.h"
#include "features/operations_center/controllers/operations_center_trend_controller.h"
#include "features/operations_center/data/operations_center_live_data_api_service.h"
#include "features/operations_center/data/operations_center_trend_data_api_service.h"
#include "features/operations_center/models/operations_center_widget_registry.h"
#include "features/operations_center/pages/operations_center_secondary_apps.h"
#include "features/operations_center/widgets/operations_center_live_trend_station_widget.h"
#include "shared/platform/windows/windows_multi_window_service.h"
#include "shared/widgets/tone_widgets.h"
#include "support/test_helpers.h"

#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using namespace tovran;
using tovran::test::runTask;
using Window = OperationsCenterTrendWindow;
using Type = OperationsCenterWidgetType;

namespace {

// JSON written with single quotes, which read more easily in C++ strings.
Json doc(const QString &text) { return Json::parse(ss(QString(text).replace(QLatin1Char('\''), QLatin1Char('"')))); }

const QString liveMethod = OperationsCenterCrossWindowDataBridge::liveSnapshotMethod;
const QString trendMethod = OperationsCenterCrossWindowDataBridge::trendSnapshotMethod;
const QString alertMethod = OperationsCenterCrossWindowDataBridge::alertSnapshotMethod;

// The main window's services, answering from what the test sets. Answers
// are copied first: QCoro's task moves whatever it returns.
class FakeLiveService : public OperationsCenterLiveDataApiService {
public:
    FakeLiveService() : OperationsCenterLiveDataApiService(WithoutBackend{}, nullptr) {}
    QList<OperationsCenterLiveStation> stations;
    std::optional<ApiException> failure;
    QCoro::Task<QList<OperationsCenterLiveStation>> fetchStations() override {
        // The co_return below makes this function a coroutine, so the throw does not leave at the
        // call. It is kept in the task and comes out where the task is awaited, as a real
        // request's failure would.
        if (failure) throw *failure;
        QList<OperationsCenterLiveStation> answer = stations;
        co_return answer;
    }
};

class FakeTrendService : public OperationsCenterTrendDataApiService {
public:
    FakeTrendService() : OperationsCenterTrendDataApiService(WithoutBackend{}, nullptr) {}
    // With neither a trend nor a failure set, a fetch fails with "No trend." and carries no
    // status, so a test has to fill this in before it caches a trend.
    std::optional<OperationsCenterStationTrend> trend;
    std::optional<ApiException> failure;
    QCoro::Task<OperationsCenterStationTrend> fetchTrend(QString, OperationsCenterTrendWindow) override {
        // A set failure wins over a set trend. That lets a test load a good trend, switch the
        // failure on for one refresh and reset it later without touching the trend.
        if (failure || !trend) throw failure.value_or(ApiException(QStringLiteral("No trend.")));
        OperationsCenterStationTrend answer = *trend;
        co_return answer;
    }
};

class FakeAlertService : public AlertCenterApiService {
public:
    FakeAlertService() : AlertCenterApiService(WithoutBackend{}, nullptr) {}
    AlertCenterDataModel data;
    std::optional<ApiException> failure;
    QCoro::Task<AlertCenterDataModel> fetchAlertCenter() override {
        if (failure) throw *failure;
        AlertCenterDataModel answer = data;
        co_return answer;
    }
};

OperationsCenterLiveStation station(const QString &id, double temperature) {
    // A full station record with one null, the gust, so the reader meets both present and absent
    // values. The empty id and the zero temperature are only slots, filled in below before the
    // record is parsed. The 4 minutes since the last reading is what the ageing check later counts
    // from.
    auto object = doc("{'station_id': '', 'station_name': 'City Hall', 'neighborhood': 'Poblacion',"
                      " 'barangay': {'id': 12, 'name': 'Mabini'}, 'latitude': 10.5, 'longitude': 122.25,"
                      " 'status': 'online', 'minutes_since_last_reading': 4,"
                      " 'latest_reading': {'obs_time_utc': '2026-03-11T08:40:12.250Z', 'temp': 0, 'heat_index': 33.5,"
                      " 'humidity': 71, 'wind_speed': 4.2, 'wind_gust': null, 'wind_direction': 90,"
                      " 'pressure': 1008.4, 'precip_rate': 0, 'precip_total': 12.5, 'qc_status': 1}}");
    object["station_id"] = ss(id);
    object["latest_reading"]["temp"] = temperature;
    return OperationsCenterLiveStation::fromJson(object);
}

OperationsCenterStationTrend trend(const QString &stationId) {
    Json units = Json::object();
    // The unit map is built from the reader's own list of required keys, so a key added to that
    // list does not break this fixture.
    for (const QString &key : OperationsCenterStationTrend::requiredUnitKeys()) units[ss(key)] = "u";
    // The numbers agree with one another: point_count is 2 for two observations, and epoch
    // 1773218100 is the same instant as 2026-03-11T08:35:00Z. The two observations carry different
    // optional fields, and the window start has a fraction of a second, so a round trip also
    // covers absent values and sub-second times.
    Json object =
        doc("{'station': {'station_id': '', 'station_name': 'City Hall', 'neighborhood': 'Poblacion',"
            " 'is_active': true, 'status': 'delayed', 'status_label': 'Delayed', 'minutes_since_last_update': 3,"
            " 'last_obs_time_utc': null},"
            " 'window': {'value': '6h', 'start_utc': '2026-03-11T02:42:30.5Z', 'end_utc': '2026-03-11T08:42:30Z'},"
            " 'point_limit': 500, 'point_count': 2, 'truncated': true, 'units_system': 'metric',"
            " 'source_units_code': 'm', 'units': {},"
            " 'semantics': {'precip_rate': 'instantaneous_rate', 'precip_total': 'station_accumulation_counter',"
            " 'uv': 'index'},"
            " 'observations': [{'station_id': '', 'obs_time_utc': '2026-03-11T08:35:00Z', 'epoch': 1773218100,"
            " 'qc_status': 0, 'temp': 30.1, 'wind_dir': 180}, {'station_id': '', 'obs_time_utc': '2026-03-11T08:40:00Z',"
            " 'temp': 30.4, 'precip_rate': 0.5}]}");
    object["station"]["station_id"] = ss(stationId);
    object["units"] = units;
    // The id is stamped on the station and on both observations, so that one trend never mixes
    // stations.
    for (auto &observation : object["observations"]) observation["station_id"] = ss(stationId);
    return OperationsCenterStationTrend::fromJson(object);
}

OperationalAlertModel alert(const QString &id, const QString &severity, const QString &status, const QString &type,
                            const QString &barangay) {
    // The barangay starts with an id only; its name is added below from the argument exactly as
    // given, including blanks around it, which the counting test relies on.
    Json object = doc("{'title': 'Heavy rain', 'description': 'Rate above threshold', 'source': 'tovran',"
                      " 'barangay': {'id': 7}, 'location': 'Riverside', 'value_label': '32 mm/h',"
                      " 'source_station': {'station_name': 'City Hall'}, 'created_at': '2026-03-11T08:00:00.125Z',"
                      " 'recommended_action': 'Prepare evacuation', 'assigned_to': 'Desk 2',"
                      " 'evidence': ['gauge', 'report']}");
    object["id"] = ss(id);
    object["severity"] = ss(severity);
    object["status"] = ss(status);
    object["type"] = ss(type);
    object["barangay"]["name"] = ss(barangay);
    return OperationalAlertModel::fromJson(object);
}

// The main window's three pollers over fake services; its bridge answers
// the channel from them once registered.
struct MainWindow {
    // Members are initialised in the order they are declared, so the services have to stay above
    // the controllers that receive them. The raw pointers stay here so that a test can change an
    // answer after the controllers are built.
    FakeLiveService *liveService = new FakeLiveService;
    FakeTrendService *trendService = new FakeTrendService;
    FakeAlertService *alertService = new FakeAlertService;
    // An hour between ticks keeps the timers out of the tests, so these pollers change only when a
    // load function is called. The interval also counts as data: a copy's age is judged against
    // it, so shortening it would change when the not-current notice appears.
    std::unique_ptr<OperationsCenterLiveDataController> live{
        new OperationsCenterLiveDataController(liveService, std::chrono::hours(1))};
    std::unique_ptr<OperationsCenterTrendController> trends{
        new OperationsCenterTrendController(trendService, std::chrono::hours(1))};
    std::unique_ptr<OperationsCenterAlertDataController> alerts{
        new OperationsCenterAlertDataController(alertService, std::chrono::hours(1))};
    // Declared last, so it is destroyed first, while the pollers it answers from still exist.
    OperationsCenterCrossWindowDataBridge bridge;

    // Called after the loads in most tests, so that the first request already finds data or a
    // failure. Calling it earlier is how a test gets the "still loading" replies.
    void serve() { bridge.registerMainProvider(alerts.get(), live.get(), trends.get()); }
    // A failing service does not make this throw: the controller keeps the failure in its error(),
    // where the test can look at it.
    void loadLive() { runTask(live->refresh()); }
    void loadAlerts() { runTask(alerts->refresh()); }
    void cacheTrend(const QString &stationId, Window window) { runTask(trends->refreshQuery(stationId, window)); }
};

// What a detached window's call ends in: the ApiException's sentence and
// status, or "channel: <what>" for any other failure.
template <typename T>
QString failureOf(QCoro::Task<T> task, std::optional<int> *status = nullptr) {
    // An empty result means the task succeeded. The status is written only for an ApiException, so
    // after a channel failure the caller's optional keeps the value it had.
    try {
        runTask(std::move(task));
    } catch (const ApiException &failure) {
        if (status) *status = failure.statusCode();
        return failure.message();
    } catch (const std::exception &failure) {
        return QStringLiteral("channel: ") + QString::fromUtf8(failure.what());
    }
    return QString();
}

// Every tile is set to station IVALMO01, so tests with a detached app have to load that same id in
// the main window for the tile to find its data.
OperationsCenterLayoutItem tile(Type type) {
    return OperationsCenterLayoutItem(QStringLiteral("t1"), type, 0, 0, 4, 3, false, false,
                                      OperationsCenterWidgetConfig(QStringLiteral("IVALMO01")));
}

OperationsCenterDetachedWidgetRequest requestFor(Type type) {
    // The display name "Wall" is what the detached header is later expected to show after the
    // tile's title.
    return OperationsCenterDetachedWidgetRequest(
        tile(type), WindowsDisplayInfo(QStringLiteral("HDMI-2"), QStringLiteral("Wall"), 1280, 1024, 1920, 0, 1280,
                                       1024, 1.0, false));
}

OperationsCenterDetachedWidgetApp::Options fastPollers() {
    // At 15 ms a detached poller ticks many times within the waiting time of a QTRY check, so a
    // test can change the main window and simply wait for the display to follow.
    OperationsCenterDetachedWidgetApp::Options options;
    options.liveInterval = std::chrono::milliseconds(15);
    options.trendInterval = std::chrono::milliseconds(15);
    options.alertInterval = std::chrono::milliseconds(15);
    // Id "1" marks the detached end of the channel; the tests that build a detached bridge by hand
    // use the same id.
    options.service = WindowsMultiWindowService(QStringLiteral("1"));
    return options;
}

} // namespace

class TstOperationsCenterCrossWindow : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        // QtTest calls cleanup() after each test function and after each data row. Without the
        // reset, a provider registered by one test could still be there to answer the next one.
        MultiWindowRegistry::instance().reset();
        // Calls a closed display left waiting end here, with no window to answer them,
        // rather than stay suspended past the test.
        QTest::qWait(20);
    }

    // Each method's snapshot reads back, on the detached side, into what the
    // main window's poller holds.
    void liveSnapshot_roundTrip_andStaysReadyThroughLaterFailures() {
        MainWindow main;
        // The second station has no barangay, latitude, observation time or quality status, so the
        // round trip also shows that absent values come back absent and not as zero or empty text.
        auto bare = station(QStringLiteral("IVALMO02"), 28);
        bare.barangayId.reset();
        bare.barangayName.reset();
        bare.latitude.reset();
        bare.observedAt.reset();
        bare.qcStatus.reset();
        main.liveService->stations = {station(QStringLiteral("IVALMO01"), 30.5), bare};
        main.loadLive();
        main.serve();

        OperationsCenterCrossWindowDataBridge detached(WindowsMultiWindowService(QStringLiteral("1")));
        // Compared with what the main poller holds rather than with the fake's list, because the
        // poller's copy is what the channel hands out.
        QCOMPARE(runTask(detached.fetchLiveStations()), main.live->stations());

        // A failed refresh in the main window is not passed on.
        main.liveService->failure = ApiException(QStringLiteral("Server down."), 500);
        main.loadLive();
        // First makes sure the refresh really failed; otherwise the comparison after it would pass
        // without testing anything.
        QVERIFY(main.live->error());
        QCOMPARE(runTask(detached.fetchLiveStations()), main.live->stations());
    }

    // A detached window's data is as current as the main window's copy: the
    // main window's failure and its copy's age travel with each snapshot, the
    // age keeps advancing, and recovery clears the notice.
    void detachedPollers_tellHowCurrentTheMainWindowsCopyIs() {
        MainWindow main;
        QDateTime now(QDate(2026, 3, 4), QTime(6, 0), Qt::UTC);
        // The lambda holds a reference to now, so moving that one variable forward moves the time
        // for all four pollers at once, and ages come out the same on each run.
        const auto clock = [&now] { return now; };
        main.live->setClock(clock);
        main.alerts->setClock(clock);
        main.liveService->stations = {station(QStringLiteral("IVALMO01"), 30.5)};
        main.loadLive();
        main.loadAlerts();
        main.serve();
        // One bridge serves both detached pollers, so it is shared between their two services.
        auto bridge = std::make_shared<OperationsCenterCrossWindowDataBridge>(WindowsMultiWindowService(QStringLiteral("1")));
        // The detached beat is 30 seconds while the main window's is an hour. The gap is
        // deliberate: the last steps tell from it which of the two beats a copy's age is measured
        // against.
        OperationsCenterLiveDataController live(new OperationsCenterBridgeLiveDataApiService(bridge),
                                                std::chrono::seconds(30));
        OperationsCenterAlertDataController alerts(new OperationsCenterBridgeAlertDataApiService(bridge),
                                                   std::chrono::seconds(30));
        live.setClock(clock);
        alerts.setClock(clock);
        const auto refreshBoth = [&] {
            runTask(live.refresh());
            runTask(alerts.refresh());
        };
        const auto liveNotice = [&] { return operationsCenterNotCurrentNotice(QStringLiteral("station"), live.dataAge()); };
        const auto alertNotice = [&] { return operationsCenterNotCurrentNotice(QStringLiteral("alert"), alerts.dataAge()); };

        now = now.addSecs(20);
        refreshBoth();
        // The main window loaded at 06:00:00 and the relay runs at 06:00:20. The detached side has
        // to report 06:00:00, the age of the data, and not the moment it received it.
        QCOMPARE(live.dataAge().updatedAt, std::optional<QDateTime>(now.addSecs(-20)));
        QVERIFY(!liveNotice() && !alertNotice());

        // The main window's refreshes fail: its detached windows say so, over the kept data.
        main.liveService->failure = ApiException(QStringLiteral("Server down."), 500);
        main.alertService->failure = main.liveService->failure;
        // The clock is now at 06:02:00, 120 seconds after the last good load, which gives the "2
        // min ago" in both notices.
        now = now.addSecs(100);
        main.loadLive();
        main.loadAlerts();
        // The main window has to refresh before the detached pollers ask, since they can only
        // relay the failure it already holds.
        refreshBoth();
        QCOMPARE(liveNotice(), std::optional<QString>(QStringLiteral("Showing last known station data. Server down. Last "
                                                                     "updated 2 min ago.")));
        QCOMPARE(alertNotice(), std::optional<QString>(QStringLiteral("Showing last known alert data. Server down. Last "
                                                                      "updated 2 min ago.")));
        // The reading was 4 minutes old when it was loaded and the kept copy has aged 2 minutes
        // since, so the display shows 6 rather than a frozen 4.
        QCOMPARE(live.stationById(QStringLiteral("IVALMO01"))->minutesSinceLastReading, std::optional<double>(6));

        main.liveService->failure.reset();
        main.alertService->failure.reset();
        // This good load happens at 06:02:00, and the ages in the remaining steps count from
        // there.
        main.loadLive();
        main.loadAlerts();
        refreshBoth();
        QVERIFY(!liveNotice() && !alertNotice());

        // The main window's copy is judged by the main window's beat (an
        // hour here), not by the detached window's own.
        now = now.addSecs(90);
        refreshBoth();
        QVERIFY(!liveNotice());
        // The main window stops getting answers without a failure yet: its
        // copy is older than two of its refresh intervals when it is relayed.
        now = now.addSecs(2 * 3600);
        refreshBoth();
        QCOMPARE(liveNotice(), std::optional<QString>(QStringLiteral("Showing last known station data. No newer data has "
                                                                     "arrived. Last updated 2 h 1 min ago.")));
    }

    void trendSnapshot_roundTrip() {
        MainWindow main;
        main.trendService->trend = trend(QStringLiteral("IVALMO01"));
        // The main window can relay only a trend it has already cached, so the same station and
        // window are loaded here as are asked for below.
        main.cacheTrend(QStringLiteral("IVALMO01"), Window::sixHours);
        main.serve();

        OperationsCenterCrossWindowDataBridge detached(WindowsMultiWindowService(QStringLiteral("1")));
        // The strict reader accepts it again and every checked property survives.
        QCOMPARE(runTask(detached.fetchTrend(QStringLiteral(" ivalmo01 "), Window::sixHours)),
                 *main.trendService->trend);
    }

    // A detached trend tile says what the main tile says: a failed refresh
    // in the main window reaches it with the last good trend, and clears.
    void trendSnapshot_carriesTheMainWindowsRefreshFailure() {
        MainWindow main;
        main.trendService->trend = trend(QStringLiteral("IVALMO01"));
        main.cacheTrend(QStringLiteral("IVALMO01"), Window::sixHours);
        main.serve();
        auto bridge = std::make_shared<OperationsCenterCrossWindowDataBridge>(WindowsMultiWindowService(QStringLiteral("1")));
        OperationsCenterTrendController detached(new OperationsCenterBridgeTrendDataApiService(bridge),
                                                 std::chrono::hours(1));
        // The main window goes first in each round; the other way about, the detached poller would
        // be one refresh behind and the messages would differ.
        const auto both = [&] {
            main.cacheTrend(QStringLiteral("IVALMO01"), Window::sixHours);
            runTask(detached.refreshQuery(QStringLiteral("IVALMO01"), Window::sixHours));
        };
        const auto message = [](const OperationsCenterTrendController &trends) {
            return trends.messageFor(QStringLiteral("IVALMO01"), Window::sixHours);
        };
        both();
        // The healthy message is compared with the main tile's own rather than with a fixed text,
        // because the rule is that the two agree, whatever the wording.
        QCOMPARE(message(detached), message(*main.trends));

        main.trendService->failure = ApiException(QStringLiteral("Server down."), 500);
        both();
        const auto failed = std::optional<QString>(
            QStringLiteral("The latest trend refresh failed. Showing the last successfully loaded observations."));
        QCOMPARE(message(*main.trends), failed);
        QCOMPARE(message(detached), failed);
        // The error arrives next to the trend and does not replace it, so the tile can keep
        // drawing the last good observations.
        QVERIFY(detached.snapshotFor(QStringLiteral("IVALMO01"), Window::sixHours).trend != nullptr);
        QCOMPARE(detached.stateFor(QStringLiteral("IVALMO01"), Window::sixHours),
                 main.trends->stateFor(QStringLiteral("IVALMO01"), Window::sixHours));

        main.trendService->failure.reset();
        both();
        QCOMPARE(message(detached), message(*main.trends));
        // Checks the error itself as well as the message, so a failure left behind in the snapshot
        // after recovery would be noticed.
        QVERIFY(!detached.snapshotFor(QStringLiteral("IVALMO01"), Window::sixHours).error);
    }

    void alertSnapshot_roundTrip_countsActiveAlertsOnly() {
        MainWindow main;
        // Only the list is filled and the summary is left at its defaults, so the counts checked
        // below have to be worked out from these five alerts. A3 is resolved and A4 archived,
        // which makes them inactive.
        main.alertService->data.operationalAlerts = {
            alert("A1", "critical", "new", "rainfall", " Mabini "),
            alert("A2", "warning", "responding", "station_offline", "Mabini"),
            alert("A3", "critical", "resolved", "rainfall", "Rizal"),
            alert("A4", "watch", "archived", "system", "Rizal"),
            alert("A5", "watch", "verified", "sensor_quality", "   ")};
        main.loadAlerts();
        main.serve();

        OperationsCenterCrossWindowDataBridge detached(WindowsMultiWindowService(QStringLiteral("1")));
        const AlertCenterDataModel data = runTask(detached.fetchAlertCenter());
        // Of the two critical alerts, A3 is resolved, which leaves A1.
        QCOMPARE(data.summary.criticalAlerts, 1);
        QCOMPARE(data.summary.warnings, 1);
        // A2 is an offline station and A5 a sensor quality problem; both are active and both count
        // as station issues.
        QCOMPARE(data.summary.stationIssues, 2);
        // " Mabini " from A1 and "Mabini" from A2 are one barangay once trimmed, the blank name of
        // A5 is not counted, and Rizal occurs only on inactive alerts.
        QCOMPARE(data.summary.barangaysAffected, 1);
        QCOMPARE(data.summary.incidentReports, 0);
        QVERIFY(data.incidentReports.isEmpty());
        const auto &sent = main.alertService->data.operationalAlerts;
        // Inactive alerts are left out of the counts but still cross the channel, so all five come
        // back, and in the same order.
        QCOMPARE(data.operationalAlerts.size(), sent.size());
        for (qsizetype i = 0; i < sent.size(); ++i) {
            const auto &got = data.operationalAlerts.at(i);
            const auto &want = sent.at(i);
            // Fields are compared one at a time, so a failing run names the field that was lost on
            // the way.
            QCOMPARE(got.id, want.id);
            QCOMPARE(got.severity, want.severity);
            QCOMPARE(got.status, want.status);
            QCOMPARE(got.type, want.type);
            QCOMPARE(got.source, want.source);
            QCOMPARE(got.barangay, want.barangay);
            QCOMPARE(got.barangayId, want.barangayId);
            QCOMPARE(got.createdAt, want.createdAt);
            QCOMPARE(got.sourceStationName, want.sourceStationName);
            QCOMPARE(got.valueLabel, want.valueLabel);
            QCOMPARE(got.recommendedAction, want.recommendedAction);
            QCOMPARE(got.assignedTo, want.assignedTo);
            QCOMPARE(got.evidence, want.evidence);
        }
    }

    // A detached window learns why the main window has nothing: the main
    // window's own sentence and status, or the method's fallback.
    void notReady_carriesTheMainWindowsError_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("mainFailure"); // 0: the main poller has not answered yet
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status"); // -1: none

        QTest::newRow("live still loading") << liveMethod << 0
                                            << "Main Operations Center is still loading live station data." << -1;
        QTest::newRow("live refused") << liveMethod << 401 << "main says 401" << 401;
        QTest::newRow("alerts still loading") << alertMethod << 0
                                              << "Main Operations Center is still loading active alerts." << -1;
        QTest::newRow("alerts rate limited") << alertMethod << 429 << "main says 429" << 429;
        QTest::newRow("trend never cached") << trendMethod << 0
                                            << "Main Operations Center has not cached this trend yet." << -1;
        QTest::newRow("trend failed") << trendMethod << 403 << "main says 403" << 403;
    }

    void notReady_carriesTheMainWindowsError() {
        QFETCH(QString, method);
        QFETCH(int, mainFailure);
        QFETCH(QString, message);
        QFETCH(int, status);

        MainWindow main;
        // Zero skips the loads, which leaves the pollers without any answer and leads to the
        // "still loading" or "not cached" sentence. Otherwise all three fail in the same way, and
        // the row picks which one is asked.
        if (mainFailure) {
            // The text carries the number, as in "main says 401", so a match shows that the
            // sentence came from the main window and is not a fallback.
            const ApiException failure(QStringLiteral("main says %1").arg(mainFailure), mainFailure);
            main.liveService->failure = failure;
            main.alertService->failure = failure;
            main.trendService->failure = failure;
            main.loadLive();
            main.loadAlerts();
            main.cacheTrend(QStringLiteral("IVALMO01"), Window::sixHours);
        }
        main.serve();

        OperationsCenterCrossWindowDataBridge detached(WindowsMultiWindowService(QStringLiteral("1")));
        // Stays empty when the failure has no status, and is then compared as -1, the table's mark
        // for none.
        std::optional<int> got;
        QString sentence;
        if (method == liveMethod) sentence = failureOf(detached.fetchLiveStations(), &got);
        else if (method == alertMethod) sentence = failureOf(detached.fetchAlertCenter(), &got);
        else sentence = failureOf(detached.fetchTrend(QStringLiteral("IVALMO01"), Window::sixHours), &got);
        QCOMPARE(sentence, message);
        QCOMPARE(got.value_or(-1), status);
    }

    // While the backend refuses the main window's session, displays say so,
    // whatever failure each poller last met: their ticks are held meanwhile.
    void sessionRefused_displaysGiveTheMainWindowsReason() {
        MainWindow main;
        // The two pollers start out differently on purpose: live has data and no failure, while
        // alerts has nothing but a network error without a status. The refusal has to take
        // precedence in both cases.
        main.liveService->stations = {station(QStringLiteral("IVALMO01"), 30)};
        main.loadLive();
        main.alertService->failure = ApiException(QStringLiteral("A network communication error occurred."));
        main.loadAlerts();
        main.serve();
        SessionRefusal::noteRefused();
        const QString expired = QStringLiteral("Your session has expired. Please sign in again.");

        OperationsCenterCrossWindowDataBridge detached(WindowsMultiWindowService(QStringLiteral("1")));
        const auto relayed = runTask(detached.fetchRelayedLiveStations());
        // With data at hand the refusal travels beside it: the one station still arrives, and the
        // reason sits in the origin.
        QCOMPARE(relayed.value.size(), 1);
        QVERIFY(relayed.origin.failure);
        QCOMPARE(relayed.origin.failure->message(), expired);
        QCOMPARE(relayed.origin.failure->statusCode(), std::optional<int>(401));
        std::optional<int> status;
        // With no data at hand the refusal is thrown instead, and it replaces the network error
        // that the alert poller last met.
        QCOMPARE(failureOf(detached.fetchAlertCenter(), &status), expired);
        QCOMPARE(status, std::optional<int>(401));

        SessionRefusal::clear();
        // Nothing was reloaded in between, so the refusal has to be looked up when a request is
        // answered and not stored in the poller.
        QVERIFY(!runTask(detached.fetchRelayedLiveStations()).origin.failure);
    }

    // A display keeps asking while the backend refuses the session, so it
    // says the main window's reason rather than going quiet on old data.
    void sessionRefused_openDisplayTurnsToTheMainWindowsReason() {
        MainWindow main;
        main.liveService->stations = {station(QStringLiteral("IVALMO01"), 30)};
        main.loadLive();
        main.serve();
        OperationsCenterDetachedWidgetApp app(requestFor(Type::stationStatus), fastPollers());
        auto *live = app.liveDataController();
        // The display needs a good copy before the refusal starts; otherwise the last check could
        // not show that the old reading is kept.
        QTRY_VERIFY(live->hasLoaded() && !live->error());

        SessionRefusal::noteRefused();
        // The refusal outlives the test function, and a failed check returns early, so a scope
        // guard clears it on each way out.
        const auto clear = qScopeGuard([] { SessionRefusal::clear(); });
        QTRY_VERIFY(live->error().has_value());
        QCOMPARE(live->error()->message(), QStringLiteral("Your session has expired. Please sign in again."));
        // The reason is shown over the last good reading; the refusal does not empty the display.
        QCOMPARE(live->stationById(QStringLiteral("IVALMO01"))->temperature, 30.0);
    }

    // A trend request of the wrong shape is refused by its own two keys.
    void trendRequest_malformed_data() {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("message");

        // An id of blanks only counts as missing, and so gets the same sentence as an absent key
        // or a request that is not a map. Only a window that is present but unknown gets its own
        // sentence.
        QTest::newRow("blank station") << "{'station_id': '  ', 'window': '6h'}"
                                       << "Detached trend request is incomplete.";
        QTest::newRow("no window") << "{'station_id': 'IVALMO01'}" << "Detached trend request is incomplete.";
        QTest::newRow("not a map") << "['IVALMO01', '6h']" << "Detached trend request is incomplete.";
        QTest::newRow("unknown window") << "{'station_id': 'IVALMO01', 'window': '2h'}"
                                        << "Detached trend window is unsupported.";
    }

    void trendRequest_malformed() {
        QFETCH(QString, arguments);
        QFETCH(QString, message);
        // answer() is called directly with no snapshots, so the reply can depend only on the
        // method and the arguments, and no window has to be registered.
        const Json reply = OperationsCenterCrossWindowDataBridge::answer(
            trendMethod, doc(arguments), {}, QDateTime::currentDateTimeUtc());
        // Comparing the whole reply as text also shows that it holds nothing more, such as a
        // status_code.
        QCOMPARE(QString::fromStdString(reply.dump()),
                 QString::fromStdString(Json{{"ready", false}, {"message", ss(message)}}.dump()));
    }

    // How the detached side reads replies it did not expect.
    void replyReading_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");

        // Only a real boolean counts as ready: the text 'true' is turned down although it comes
        // with a valid, empty station list.
        QTest::newRow("ready as text") << "{'ready': 'true', 'stations': []}"
                                       << "Main Operations Center live data is not available." << -1;
        QTest::newRow("not a map") << "[true]" << "Main Operations Center live data is not available." << -1;
        // The sentence is trimmed and a status sent as text is still read as a number, so '429'
        // arrives as 429.
        QTest::newRow("status as text") << "{'ready': false, 'message': ' Slow down. ', 'status_code': '429'}"
                                        << "Slow down." << 429;
        // A status with a fraction is cut, not rounded: 401.9 becomes 401.
        QTest::newRow("status as real") << "{'ready': false, 'message': 'No', 'status_code': 401.9}" << "No" << 401;
        // A list of the wrong type and a bad entry inside a proper list give different sentences.
        // One unreadable station rejects the whole snapshot and is not skipped.
        QTest::newRow("stations not a list") << "{'ready': true, 'stations': {}}"
                                             << "Cross-window live station snapshot is invalid." << -1;
        QTest::newRow("station not a map") << "{'ready': true, 'stations': [1]}"
                                           << "Cross-window live station data could not be interpreted." << -1;
        QTest::newRow("station without id") << "{'ready': true, 'stations': [{'station_id': ' '}]}"
                                            << "Cross-window live station data could not be interpreted." << -1;
    }

    void replyReading() {
        QFETCH(QString, reply);
        QFETCH(QString, message);
        QFETCH(int, status);
        try {
            OperationsCenterCrossWindowDataBridge::readLiveReply(doc(reply));
            // QFAIL records the failure and returns from the test; it throws nothing, so the
            // handler below cannot swallow it.
            QFAIL("The reply was accepted.");
        } catch (const ApiException &failure) {
            QCOMPARE(failure.message(), message);
            QCOMPARE(failure.statusCode().value_or(-1), status);
        }
    }

    void unknownMethod_failsTheChannel_andOnlyTheCurrentProviderRemovesItself() {
        // This window never loads anything, so it could only answer "still loading". The single
        // station read further down therefore has to come from the second window.
        MainWindow first;
        first.serve();
        WindowsMultiWindowService detached(QStringLiteral("1"));
        // The "channel:" prefix shows that an unknown method fails the call itself, unlike a
        // not-ready reply, which reaches the caller as an ApiException.
        QCOMPARE(failureOf(detached.invokeOperationsCenterData(QStringLiteral("operations_center.history"))),
                 QStringLiteral("channel: Unsupported Operations Center cross-window method: "
                                "operations_center.history"));

        // A page opened before the old one went: the old one's leaving keeps the new one answering.
        MainWindow second;
        second.liveService->stations = {station(QStringLiteral("IVALMO01"), 30)};
        second.loadLive();
        second.serve();
        // The second window took over the channel when it served, so the first one leaving late
        // must not remove a registration that is no longer its own.
        first.bridge.unregisterMainProvider();
        OperationsCenterCrossWindowDataBridge reader(detached);
        QCOMPARE(runTask(reader.fetchLiveStations()).size(), 1);

        second.bridge.unregisterMainProvider();
        // Once the current provider leaves, nobody takes its place, the first window included, and
        // the call fails on the channel.
        QVERIFY(failureOf(reader.fetchLiveStations()).startsWith(QStringLiteral("channel: No window handles")));
    }

    // A detached window runs the pollers its tile reads, over the channel,
    // and holds no network client.
    void detachedWindow_startsOnlyTheNeededPollers_data() {
        QTest::addColumn<Type>("type");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("trends");
        QTest::addColumn<bool>("alerts");

        // Status and map tiles read stations only, the temperature and rainfall tiles also read a
        // trend, and the alert tile needs neither of these.
        QTest::newRow("station status") << Type::stationStatus << true << false << false;
        QTest::newRow("temperature") << Type::temperature << true << true << false;
        QTest::newRow("rainfall") << Type::rainfall << true << true << false;
        QTest::newRow("map") << Type::liveMonitoringMap << true << false << false;
        QTest::newRow("alerts") << Type::activeAlerts << false << false << true;
    }

    void detachedWindow_startsOnlyTheNeededPollers() {
        QFETCH(Type, type);
        QFETCH(bool, live);
        QFETCH(bool, trends);
        QFETCH(bool, alerts);

        // No main window exists in this test, so what is checked is settled when the app is built
        // and needs no answer from the channel.
        OperationsCenterDetachedWidgetApp app(requestFor(type), fastPollers());
        // A null controller means that the poller was never created, which is how the app shows
        // that a tile does not need it.
        QCOMPARE(app.liveDataController() != nullptr, live);
        QCOMPARE(app.trendController() != nullptr, trends);
        QCOMPARE(app.alertDataController() != nullptr, alerts);
        if (live) QCOMPARE(app.liveDataController()->refreshInterval(), std::chrono::milliseconds(15));
        // findChildren() searches the whole object tree below the app, so a client created deep
        // inside a tile would be found too.
        QVERIFY(app.findChildren<ApiClient *>().isEmpty());
        // The map tile fetches its street tiles itself; nothing else may reach the network.
        if (type != Type::liveMonitoringMap) QVERIFY(app.findChildren<QNetworkAccessManager *>().isEmpty());
        QCOMPARE(app.headerText(), QStringLiteral("%1 \u2022 Wall").arg(OperationsCenterWidgetRegistry::resolve(type).title));
    }

    // The detached tile follows the main window's pollers, keeps its last
    // good data while the main page is away and recovers when it is back.
    void detachedWindow_followsTheMainWindow_andRecovers() {
        // Held by pointer so that the test can destroy the main page midway and open a new one
        // while the detached app keeps running.
        auto main = std::make_unique<MainWindow>();
        main->liveService->stations = {station(QStringLiteral("IVALMO01"), 30.5)};
        main->trendService->trend = trend(QStringLiteral("IVALMO01"));

        OperationsCenterDetachedWidgetApp app(requestFor(Type::temperature), fastPollers());
        auto *live = app.liveDataController();
        auto *trends = app.trendController();
        QVERIFY(qobject_cast<OperationsCenterLiveTrendStationWidget *>(app.tile()));
        // Before the main window answers, the detached poller shows why.
        QTRY_VERIFY(live->error().has_value());
        // With nobody on the channel the request fails without an ApiException, so the display
        // gives the poller's general sentence instead of one from the main window.
        QCOMPARE(live->error()->message(), QStringLiteral("Unable to refresh Operations Center live station data."));

        // Both loads come before serve(), so the first answer the display gets already holds data.
        main->loadLive();
        main->cacheTrend(QStringLiteral("IVALMO01"), Window::sixHours);
        main->serve();
        // QTRY checks keep the event loop running while they wait, which is what lets the detached
        // timers fire and their requests finish.
        QTRY_VERIFY(live->hasLoaded() && !live->error());
        QCOMPARE(live->stationById(QStringLiteral("IVALMO01"))->temperature, 30.5);
        // The trend poller has its own timer, so its arrival is waited for separately from that of
        // the stations.
        QTRY_VERIFY(trends->snapshotFor(QStringLiteral("IVALMO01"), Window::sixHours).trend != nullptr);
        auto *frame = qobject_cast<OperationsCenterWidgetFrame *>(app.tile());
        auto *badge = app.findChild<PillLabel *>(QStringLiteral("liveDisplayHeader"));
        QVERIFY(badge);
        QTRY_COMPARE(badge->text(), OperationsCenterDetachedWidgetApp::liveBadgeText);

        main->liveService->stations = {station(QStringLiteral("IVALMO01"), 31.25)};
        main->loadLive();
        QTRY_COMPARE(live->stationById(QStringLiteral("IVALMO01"))->temperature, 31.25);

        // The main page goes: requests fail, the last good data stays.
        main.reset();
        QTRY_VERIFY(live->error().has_value());
        // 31.25 was the last reading before the page went, so it shows that the newest good copy
        // was kept and not the first one, 30.5.
        QCOMPARE(live->stationById(QStringLiteral("IVALMO01"))->temperature, 31.25);
        QTRY_VERIFY(trends->snapshotFor(QStringLiteral("IVALMO01"), Window::sixHours).error.has_value());
        QVERIFY(trends->snapshotFor(QStringLiteral("IVALMO01"), Window::sixHours).trend != nullptr);
        // Neither the display's badge nor the tile's claims live data now.
        QTRY_COMPARE(badge->text(), OperationsCenterDetachedWidgetApp::notCurrentBadgeText);
        // The frame still shows its content while its badge is no longer ready: old data stays
        // visible but is not presented as current.
        QVERIFY(frame->isShowingContent());
        QVERIFY(frame->badgeState() != OperationsCenterWidgetState::ready);

        // It opens again and loads: the detached window recovers.
        main = std::make_unique<MainWindow>();
        main->liveService->stations = {station(QStringLiteral("IVALMO01"), 29)};
        main->trendService->trend = trend(QStringLiteral("IVALMO01"));
        main->loadLive();
        main->cacheTrend(QStringLiteral("IVALMO01"), Window::sixHours);
        main->serve();
        // 29 differs from the kept 31.25, so the check passes only once the new page's data has
        // arrived, not merely when the error has gone.
        QTRY_VERIFY(!live->error() && live->stationById(QStringLiteral("IVALMO01"))->temperature == 29.0);
        QTRY_VERIFY(!trends->snapshotFor(QStringLiteral("IVALMO01"), Window::sixHours).error.has_value());
        QTRY_COMPARE(badge->text(), OperationsCenterDetachedWidgetApp::liveBadgeText);
        // Asked again after the outage and the recovery, so a network client created along the way
        // would be noticed too.
        QVERIFY(app.findChildren<QNetworkAccessManager *>().isEmpty());
    }
};

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// here, after the class, for the program to link.
QTEST_MAIN(TstOperationsCenterCrossWindow)
#include "tst_operations_center_cross_window.moc"
