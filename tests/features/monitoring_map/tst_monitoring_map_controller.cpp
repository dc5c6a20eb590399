/*
 * Drives the station map controller through its API service against a scripted server, and checks
 * which network, time, flags and error it ends up showing. A typical test scripts the answers,
 * builds a controller with a fixed clock, calls it, then runs the returned task or polls until the
 * state settles. A load starts when loadStations is called, not when its task is run, so tests can
 * overlap loads and delay an answer to choose which lands first. The tests share one server, so it
 * is drained and cleared before each of them. Timer tests shorten the intervals to milliseconds.
 */
#include "features/monitoring_map/controllers/monitoring_map_controller.h"

#include "core/auth/session_refusal.h"
#include "core/services/station_map_api_service.h"

#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimeZone>

#include <map>

using namespace tovran;
using namespace tovran::test;

namespace {

// A map response with one online station. The id is the marker by which a test tells whose answer
// the controller is showing.
QByteArray stationList(const char *stationId) {
    return QByteArray(R"({"data":[{"id":1,"station_id":")") + stationId +
           R"(","latitude":14.2,"longitude":121.1,"status":"online"}]})";
}

// 16:42 at UTC+8 is 08:42 UTC, which is why the as_of checks below expect morning hours. The fixed
// offset keeps the results independent of the machine's own time zone.
const QDateTime kNow(QDate(2026, 3, 11), QTime(16, 42), QTimeZone(8 * 3600));

// Returns the decoded as_of value, or a null string when the request has none, which is how the
// tests recognise a request for the live network.
QString asOfOf(const RecordedRequest &request) {
    for (const QByteArray &pair : request.query.split('&'))
        if (pair.startsWith("as_of=")) return QUrl::fromPercentEncoding(pair.mid(6));
    return QString();
}
} // namespace

class TestMonitoringMapController : public QObject {
    Q_OBJECT

    ScriptedServer server_;

    // The as_of values asked for, in order.
    QStringList historical() const {
        // Live requests are skipped, so the size of this list counts requests for past moments,
        // with repeated tries of the same moment included.
        QStringList times;
        for (const auto &request : server_.requests())
            if (!asOfOf(request).isEmpty()) times << asOfOf(request);
        return times;
    }

    // The caller owns the controller, through a unique_ptr or, where its end is the thing under
    // test, an explicit delete. The clock gives kNow on each call, so the present stands still
    // while playback timers run.
    MonitoringMapController *makeController() {
        return new MonitoringMapController(new StationMapApiService, [] { return kNow; });
    }

private slots:
    // Runs once before the tests. If signing in fails here, Qt Test skips the test functions
    // instead of letting them fail one by one.
    void initTestCase() {
        QVERIFY(serveSignedIn(server_));
    }
    void init() {
        // The old handler is dropped before waiting, because one test's handler refers to a local
        // counter that is gone by now. The recorded requests are cleared after the wait, so that a
        // late one is not counted in the next test.
        server_.handler = nullptr;
        // Requests a finished test abandoned may still reach the server.
        QVERIFY(server_.settle());
        server_.clearRequests();
    }

    // A slow answer to an older request must not overwrite the newer one.
    void newestLoadWins_lateOlderAnswerIsDropped() {
        server_.handler = [](const RecordedRequest &request) {
            if (request.query.contains("as_of")) {
                auto slow = ScriptedResponse::json(200, stationList("OLD"));
                slow.delayMs = 400;
                return slow;
            }
            return ScriptedResponse::json(200, stationList("NEW"));
        };
        std::unique_ptr<MonitoringMapController> controller(makeController());
        // Both loads are under way before either task is run. The live answer comes at once and
        // the as_of answer after 400 ms, so they land in the reverse of the order they were asked
        // for.
        auto older = controller->loadStations({true, kNow.addSecs(-3600), false});
        auto newer = controller->loadStations({false, std::nullopt, false});
        QVERIFY(controller->isLoading());
        QVERIFY(runTask(std::move(newer)));
        QCOMPARE(controller->stations().first().stationId, QStringLiteral("NEW"));
        // A load that was overtaken reports false although the server answered it with 200. Its
        // request was still sent, which is why two are counted at the end.
        QVERIFY(!runTask(std::move(older)));
        QCOMPARE(controller->stations().first().stationId, QStringLiteral("NEW"));
        QVERIFY(!controller->isLoading());
        QVERIFY(!controller->isInitialLoading());
        QCOMPARE(server_.requests().size(), 2);
    }

    // A newer load that fails still outranks an older success that arrives later.
    void newestLoadWins_evenWhenItFails() {
        server_.handler = [](const RecordedRequest &request) {
            if (request.query.contains("as_of")) {
                auto slow = ScriptedResponse::json(200, stationList("OLD"));
                slow.delayMs = 300;
                return slow;
            }
            return ScriptedResponse::json(500, "{}");
        };
        std::unique_ptr<MonitoringMapController> controller(makeController());
        auto older = controller->loadStations({true, kNow.addSecs(-3600), false});
        // The 500 arrives while the older answer is still held back for 300 ms. That later success
        // is dropped even though there are no stations to show, and the newer load's error text
        // stays.
        QVERIFY(!runTask(controller->loadStations({false, std::nullopt, false})));
        QVERIFY(!runTask(std::move(older)));
        QVERIFY(controller->stations().isEmpty());
        QCOMPARE(controller->errorText(), QStringLiteral("The server encountered an internal error."));
    }

    void failedLiveRefresh_keepsStationsAndFlagsStaleness_untilNextSuccess() {
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, stationList("A")));
        std::unique_ptr<MonitoringMapController> controller(makeController());
        QVERIFY(runTask(controller->loadStations({true, std::nullopt, false})));
        QCOMPARE(controller->lastUpdatedAt(), std::optional<QDateTime>(kNow));
        QVERIFY(!controller->isLiveUpdateFailed());

        server_.route("GET", "/api/stations/map", ScriptedResponse::json(503, "{}"));
        // The third field asks for a silent refresh. Its flag is up as soon as the call returns,
        // before the task is run, and the initial-loading flag stays down because a network is
        // already on the map.
        auto refresh = controller->loadStations({false, std::nullopt, true});
        QVERIFY(controller->isSilentRefreshing());
        QVERIFY(!controller->isInitialLoading());
        QVERIFY(!runTask(std::move(refresh)));
        QCOMPARE(controller->stations().size(), 1);
        QVERIFY(controller->isLiveUpdateFailed());
        QVERIFY(!controller->isSilentRefreshing());
        QCOMPARE(controller->errorText(), QStringLiteral("The server is temporarily unavailable."));

        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, stationList("B")));
        QVERIFY(runTask(controller->loadStations({false, std::nullopt, true})));
        QVERIFY(!controller->isLiveUpdateFailed());
        QVERIFY(!controller->errorText());
    }

    void firstLoadFailure_isNoStaleness_andRetryLoadsAgain() {
        // The status is 200, but data holds an object where the station list belongs, so the
        // failure comes from reading the body. With no earlier success there is nothing to be
        // stale, and the live-update flag stays down.
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, R"({"data":{}})"));
        std::unique_ptr<MonitoringMapController> controller(makeController());
        QVERIFY(!runTask(controller->loadStations({true, std::nullopt, false})));
        QCOMPARE(controller->errorText(), QStringLiteral("The station map response has an invalid data format."));
        QVERIFY(!controller->isLiveUpdateFailed());
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, stationList("A")));
        QVERIFY(runTask(controller->retry()));
        QCOMPARE(controller->stations().size(), 1);
        // An empty query means the retry asked for the live network, as the failed load did.
        QCOMPARE(server_.requests().last().query, QByteArray());
    }

    void liveRefresh_ticksWhileActive_andStopsWhenInactive() {
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, stationList("A")));
        std::unique_ptr<MonitoringMapController> controller(makeController());
        // Set before initialize, which starts the refresh. The three requests awaited below are
        // the first load and two ticks.
        controller->setLiveRefreshInterval(40);
        runTask(controller->initialize());
        QVERIFY(controller->isLiveRefreshRunning());
        QTRY_VERIFY(server_.requests().size() >= 3);

        // Switched on so that its clearing on return can be seen further down.
        controller->toggleWeatherLayer(QStringLiteral("uv"));
        controller->setActive(false);
        QVERIFY(!controller->isLiveRefreshRunning());
        const auto seen = server_.requests().size();
        // The wait spans more than three 40 ms intervals, so a timer still running would have
        // added requests.
        QTest::qWait(150);
        QCOMPARE(server_.requests().size(), seen);

        // Coming back clears the floating choices and reloads at once.
        controller->setActive(true);
        QVERIFY(controller->isLiveRefreshRunning());
        QVERIFY(!controller->enabledLayer());
        QTRY_VERIFY(server_.requests().size() > seen);
    }

    void liveRefresh_pausesWhileTheSessionIsRefused() {
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(401, "{}"));
        std::unique_ptr<MonitoringMapController> controller(makeController());
        controller->setLiveRefreshInterval(30);
        // The 401 marks the session as refused. The 150 ms wait below covers about five intervals,
        // yet the count must stay at the one request made here.
        runTask(controller->initialize());
        QVERIFY(SessionRefusal::isRefused());
        QTest::qWait(150);
        QCOMPARE(server_.requests().size(), 1);

        // Signed in again: the ticks load once more.
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, stationList("A")));
        // The controller itself is not called: the refusal is cleared through a static function,
        // and a later tick has to find that out and load.
        SessionRefusal::clear();
        QTRY_COMPARE(controller->stations().size(), 1);
    }

    // A chosen minute asks for that local time in UTC and leaves live mode.
    void choosingAMinute_loadsThatMomentInUtc() {
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, stationList("A")));
        std::unique_ptr<MonitoringMapController> controller(makeController());
        QVERIFY(runTask(controller->loadStations({true, std::nullopt, false})));
        // Started so that leaving live mode can be seen to stop it.
        controller->startLiveRefresh();
        controller->changeTimelineMinute(30);
        QVERIFY(!controller->isLive());
        QVERIFY(!controller->isLiveRefreshRunning());
        QCOMPARE(controller->timelineTime(), QDateTime(QDate(2026, 3, 11), QTime(16, 30), QTimeZone(8 * 3600)));
        QTRY_COMPARE(server_.requests().size(), 2);
        QTRY_COMPARE(historical().size(), 1);
        // 16:30 at UTC+8 is 08:30 UTC. The first 19 characters end at the seconds, so the check
        // does not depend on how a fraction or zone is written after them.
        QCOMPARE(historical().first().left(19), QStringLiteral("2026-03-11T08:30:00"));
        // Each change replaces one part of the time and keeps the others: 16:30 with hour 0
        // becomes 00:30, and the new date below keeps 00:30.
        controller->changeTimelineHour(0);
        QCOMPARE(controller->timelineTime().time(), QTime(0, 30));
        controller->changeTimelineDate(QDate(2026, 3, 10));
        QCOMPARE(controller->timelineTime(), QDateTime(QDate(2026, 3, 10), QTime(0, 30), QTimeZone(8 * 3600)));
    }

    // There is no network of the future: a later hour today or a later date
    // stops at the latest five-minute step before now (16:42 gives 16:40).
    void choosingAFutureTime_stopsAtNow() {
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, stationList("A")));
        std::unique_ptr<MonitoringMapController> controller(makeController());
        const QDateTime latest(QDate(2026, 3, 11), QTime(16, 40), QTimeZone(8 * 3600));
        // Hour 20 today lies after 16:42, so the time falls back to 16:40. The request must carry
        // the corrected time as well, 08:40 in UTC.
        controller->changeTimelineHour(20);
        QCOMPARE(controller->timelineTime(), latest);
        QTRY_COMPARE(historical().size(), 1);
        QCOMPARE(historical().first().left(19), QStringLiteral("2026-03-11T08:40:00"));
        QTRY_VERIFY(!controller->isLoading());
        // Ten o'clock today is past and is accepted. It is the move to the 12th that reaches the
        // future and falls back to 16:40 on the 11th.
        controller->changeTimelineHour(10);
        controller->changeTimelineDate(QDate(2026, 3, 12));
        QCOMPARE(controller->timelineTime(), latest);
        // Minute 45 would give 16:45, three minutes ahead of now, so the time stays at 16:40.
        // Minute 35 gives 16:35, which is past and is kept as chosen.
        controller->changeTimelineMinute(45);
        QCOMPARE(controller->timelineTime(), latest);
        controller->changeTimelineMinute(35);
        QCOMPARE(controller->timelineTime().time(), QTime(16, 35));
    }

    // Choosing or clearing a barangay closes the picker; the choice survives
    // coming back to the page, the switches do not.
    void barangayPicker_choiceClosesIt() {
        std::unique_ptr<MonitoringMapController> controller(makeController());
        controller->toggleBarangaySelector();
        QVERIFY(controller->isBarangaySelectorOpen());
        controller->selectBarangay(QStringLiteral("San Roque"));
        QVERIFY(!controller->isBarangaySelectorOpen());
        QCOMPARE(controller->selectedBarangay(), std::optional<QString>(QStringLiteral("San Roque")));
        controller->toggleBarangaySelector();
        controller->selectBarangay(QStringLiteral("San Roque"));  // the same one again still closes it
        QVERIFY(!controller->isBarangaySelectorOpen());
        controller->setCityFocus(true);
        controller->setShowBarangayLabels(true);
        // Going inactive and active again stands for leaving the page and coming back.
        controller->setActive(false);
        controller->setActive(true);
        QVERIFY(!controller->cityFocus());
        QVERIFY(!controller->showBarangayLabels());
        QCOMPARE(controller->selectedBarangay(), std::optional<QString>(QStringLiteral("San Roque")));
        controller->toggleBarangaySelector();
        controller->clearSelectedBarangay();
        QVERIFY(!controller->isBarangaySelectorOpen());
        QVERIFY(!controller->selectedBarangay());
        controller->toggleBarangaySelector();
        controller->closeBarangaySelector();
        QVERIFY(!controller->isBarangaySelectorOpen());
    }

    // Twelve minutes back: two five-minute steps, then the next would reach
    // now, so the third tick returns to live and restarts the refresh.
    void playback_stepsForward_thenReturnsToLive() {
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, stationList("A")));
        std::unique_ptr<MonitoringMapController> controller(makeController());
        controller->setPlaybackInterval(60);
        // Playback starts from 16:30 and steps to 16:35 and 16:40. The next step, 16:45, would
        // pass 16:42, so the timeline goes to kNow and live mode instead.
        controller->switchToHistorical(kNow.addSecs(-12 * 60));
        QTRY_VERIFY(!controller->isLoading());
        QList<QDateTime> shown;
        // Records the timeline at each change and skips repeats, since a change can be announced
        // without the time moving. The starting time is expected in the list too, so playback has
        // to announce a change before its first step lands.
        connect(controller.get(), &MonitoringMapController::changed, controller.get(), [&] {
            if (shown.isEmpty() || shown.last() != controller->timelineTime()) shown << controller->timelineTime();
        });
        controller->toggleTimelinePlaying();
        QVERIFY(controller->isPlaying());
        QCOMPARE(historical().size(), 1);  // starting loads nothing
        QTRY_VERIFY(controller->isLive());
        QCOMPARE(shown, (QList<QDateTime>{kNow.addSecs(-12 * 60), kNow.addSecs(-7 * 60), kNow.addSecs(-2 * 60), kNow}));
        QVERIFY(!controller->isPlaying());
        QVERIFY(!controller->isPlaybackRunning());
        QVERIFY(controller->isLiveRefreshRunning());
        // The starting moment and two steps. The return to live sends no as_of and so adds nothing
        // to this count.
        QCOMPARE(historical().size(), 3);
        QCOMPARE(historical()[1].left(16), QStringLiteral("2026-03-11T08:35"));
        QCOMPARE(historical()[2].left(16), QStringLiteral("2026-03-11T08:40"));
        QTRY_VERIFY(!controller->isLoading());
        QVERIFY(asOfOf(server_.requests().last()).isEmpty());
    }

    // A step whose network fails to arrive leaves the timeline where it was;
    // the next tick asks for the same step again.
    void playback_failedStepHoldsTheTimeline() {
        // Playback starts at 15:32, so the first step is 15:37, or 07:37 UTC. Two failures stay
        // below the three in a row that would stop it. The condition below tests the moment first,
        // so the count falls only for requests for that step.
        int failures = 2;
        server_.handler = [&failures](const RecordedRequest &request) {
            if (asOfOf(request).startsWith(QStringLiteral("2026-03-11T07:37")) && failures-- > 0)
                return ScriptedResponse::json(503, "{}");
            return ScriptedResponse::json(200, stationList("A"));
        };
        std::unique_ptr<MonitoringMapController> controller(makeController());
        controller->setPlaybackInterval(60);
        const QDateTime start = kNow.addSecs(-70 * 60);
        controller->switchToHistorical(start);
        QTRY_VERIFY(!controller->isLoading());
        // Pause at the first move, so a busy machine cannot run past it.
        connect(controller.get(), &MonitoringMapController::changed, controller.get(), [&] {
            if (controller->isPlaying() && controller->timelineTime() != start) controller->toggleTimelinePlaying();
        });
        controller->toggleTimelinePlaying();
        QTRY_VERIFY(historical().size() >= 3);
        QTRY_VERIFY(!controller->isPlaying());
        QCOMPARE(controller->timelineTime(), start.addSecs(300));
        QCOMPARE(historical().size(), 4);  // the first load, two refused tries, the one that arrived
        QVERIFY(!controller->isLive());
        QVERIFY(!controller->isPlaybackRunning());
    }

    // Pausing while a step's network is on its way: that network never shows
    // under the paused time; the map, the timeline and the flags stay together.
    void playback_pauseDropsTheStepInFlight() {
        const QDateTime start = kNow.addSecs(-70 * 60);
        server_.handler = [](const RecordedRequest &request) {
            // The starting moment, 15:32 or 07:32 UTC, is answered at once. Other moments take 200
            // ms, which leaves time to pause while a step is on its way.
            if (!asOfOf(request).startsWith(QStringLiteral("2026-03-11T07:32"))) {
                auto slow = ScriptedResponse::json(200, stationList("STEP"));
                slow.delayMs = 200;
                return slow;
            }
            return ScriptedResponse::json(200, stationList("A"));
        };
        std::unique_ptr<MonitoringMapController> controller(makeController());
        controller->setPlaybackInterval(10);
        controller->switchToHistorical(start);
        QTRY_VERIFY(!controller->isLoading());
        QCOMPARE(controller->stations().first().stationId, QStringLiteral("A"));
        controller->toggleTimelinePlaying();
        // Starting playback loads nothing by itself, so the test waits for a tick to begin a load.
        // Pausing straight away would leave no step in flight to drop.
        QTRY_VERIFY(controller->isLoading());
        controller->toggleTimelinePlaying();
        QVERIFY(!controller->isPlaying());
        QVERIFY(!controller->isSilentRefreshing());
        QTRY_VERIFY(!controller->isLoading());
        QCOMPARE(controller->stations().first().stationId, QStringLiteral("A"));
        QCOMPARE(controller->timelineTime(), start);
        // shownAsOf is the moment of the network on the map, so it has to match the timeline. A
        // step dropped by pausing is not a failed one, and the failure flag must stay down.
        QCOMPARE(controller->shownAsOf(), std::optional<QDateTime>(start));
        QVERIFY(!controller->isUpdateFailed());
    }

    // Steps that keep failing: each failure shows over the past map, and the
    // third in a row stops playback instead of retrying the moment for ever.
    void playback_stopsAfterThreeFailedStepsInARow() {
        const QDateTime start = kNow.addSecs(-70 * 60);
        server_.handler = [](const RecordedRequest &request) {
            // Just the starting moment can be loaded; the step after it is refused on each try.
            if (asOfOf(request).startsWith(QStringLiteral("2026-03-11T07:32")))
                return ScriptedResponse::json(200, stationList("A"));
            return ScriptedResponse::json(503, "{}");
        };
        std::unique_ptr<MonitoringMapController> controller(makeController());
        controller->setPlaybackInterval(10);
        controller->switchToHistorical(start);
        QTRY_VERIFY(!controller->isLoading());
        // Noted from the signal because the state does not last: when the wait below ends,
        // isPlaying is already false.
        bool failureShownWhilePlaying = false;
        connect(controller.get(), &MonitoringMapController::changed, controller.get(), [&] {
            if (controller->isPlaying() && controller->isUpdateFailed()) failureShownWhilePlaying = true;
        });
        controller->toggleTimelinePlaying();
        QTRY_VERIFY(!controller->isPlaying());
        QVERIFY(failureShownWhilePlaying);
        QVERIFY(controller->isPlaybackStoppedByFailure());
        QVERIFY(!controller->isPlaybackRunning());
        QVERIFY(!controller->isLive());
        QCOMPARE(controller->timelineTime(), start);
        QCOMPARE(controller->stations().first().stationId, QStringLiteral("A"));
        QCOMPARE(controller->errorText(), QStringLiteral("The server is temporarily unavailable."));
        // Five more intervals pass without another request. The count is the first load and three
        // failed steps.
        QTest::qWait(50);
        QCOMPARE(historical().size(), 1 + MonitoringMapController::maxFailedPlaybackSteps);

        // Playing again starts a fresh count.
        controller->toggleTimelinePlaying();
        QVERIFY(!controller->isPlaybackStoppedByFailure());
        QTRY_VERIFY(controller->isPlaybackStoppedByFailure());
        // With a limit of three this is 1 + 2 * 3 = 7. Had the old failures still counted,
        // playback would have stopped again after a single try.
        QCOMPARE(historical().size(), 1 + 2 * MonitoringMapController::maxFailedPlaybackSteps);
    }

    // Returning to live while a historical answer is on its way: the live
    // network stays when the old answer lands.
    void lateHistoricalAnswer_afterLive_isIgnored() {
        server_.handler = [](const RecordedRequest &request) {
            if (request.query.contains("as_of")) {
                auto slow = ScriptedResponse::json(200, stationList("PAST"));
                slow.delayMs = 300;
                return slow;
            }
            return ScriptedResponse::json(200, stationList("LIVE"));
        };
        std::unique_ptr<MonitoringMapController> controller(makeController());
        // This begins a load of a past hour that takes 300 ms, and the next call returns to live
        // while it is still in flight.
        controller->changeTimelineHour(14);
        controller->setTimelineLive();
        QVERIFY(controller->isLive());
        // Loading can end with the live answer alone, so this does not show that the older one has
        // landed. The settle below is what makes the following checks meaningful.
        QTRY_VERIFY(!controller->isLoading());
        QVERIFY(server_.settle());  // the past hour's answer arrives, and is dropped
        QCOMPARE(controller->stations().first().stationId, QStringLiteral("LIVE"));
        QVERIFY(controller->isLive());
        QCOMPARE(controller->timelineTime(), kNow);
    }

    void toggleWeatherLayer_keepsAtMostOneOn() {
        std::unique_ptr<MonitoringMapController> controller(makeController());
        QSignalSpy changed(controller.get(), &MonitoringMapController::changed);
        controller->toggleWeatherLayer(QStringLiteral("rainfall"));
        controller->toggleWeatherLayer(QStringLiteral("heat_index"));
        QVERIFY(!controller->isLayerEnabled(QStringLiteral("rainfall")));
        QCOMPARE(controller->enabledLayer()->id, QStringLiteral("heat_index"));
        controller->toggleWeatherLayer(QStringLiteral("heat_index"));
        QVERIFY(!controller->enabledLayer());
        // Three toggles give three signals: going from rainfall to heat index is one change, not
        // one for off and another for on.
        QCOMPARE(changed.size(), 3);
    }

    void disposed_dropsTheAnswerWithoutNotifying() {
        auto slow = ScriptedResponse::json(200, stationList("A"));
        // The delay makes sure that the controller is deleted before the answer arrives.
        slow.delayMs = 200;
        server_.route("GET", "/api/stations/map", slow);
        auto *controller = makeController();
        QSignalSpy changed(controller, &MonitoringMapController::changed);
        auto load = controller->loadStations({true, std::nullopt, false});
        // Starting the load may already have signalled, so the spy is emptied to count just what
        // comes after the deletion.
        changed.clear();
        delete controller;
        // The task outlives the controller and must still finish, with false, instead of waiting
        // for ever.
        QVERIFY(!runTask(std::move(load)));
        QCOMPARE(changed.size(), 0);
    }

    // The reply has arrived and waits for a worker to read it when the
    // controller goes: the read still ends, and its stations reach no one.
    void disposedWhileReading_dropsTheStationsWithoutNotifying() {
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, stationList("A")));
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // With a single worker, held by a task that waits on the gate, the read of the reply can
        // queue but not start. That fixes the order of reading and deletion, which would otherwise
        // be a race.
        pool->setMaxThreadCount(1);
        QSemaphore gate;
        pool->start([&gate] { gate.acquire(); });
        auto *controller = makeController();
        QSignalSpy changed(controller, &MonitoringMapController::changed);
        auto load = controller->loadStations({true, std::nullopt, false});
        QTRY_COMPARE(server_.requests().size(), 1);
        QVERIFY(server_.settle());  // the reply is in, its read queued behind the gate
        changed.clear();
        // The controller must go before the gate opens, so that the read runs when there is no one
        // left to receive its stations.
        delete controller;
        gate.release();
        QVERIFY(!runTask(std::move(load)));
        QCOMPARE(changed.size(), 0);
        // The pool is global and the gate is a local that a worker refers to. Waiting for the
        // workers first lets the gate go out of scope unused, and the old thread count is then put
        // back for whatever runs next.
        pool->waitForDone();
        pool->setMaxThreadCount(threads);
    }
};

QTEST_GUILESS_MAIN(TestMonitoringMapController)
#include "tst_monitoring_map_controller.moc"
