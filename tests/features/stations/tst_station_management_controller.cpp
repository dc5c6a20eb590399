/*
 * Drives the station management controller and its status helper against a scripted local server.
 * Set-up puts a token in a shared store and points the app's base address at that server; a case
 * then scripts an answer for a route, runs a controller coroutine to its end and checks the held
 * list, the two error texts, the changed signals and the requests the server recorded. The server
 * is shared by all cases, so the list route is scripted afresh before each one. The status
 * helper's cases need no server: they pass in a fixed clock and a hand-built station.
 */
#include "core/config/app_config.h"
#include "core/network/api_exception.h"
#include "core/platform/encrypted_file_store.h"
#include "features/stations/controllers/station_management_controller.h"
#include "features/stations/controllers/station_status_helper.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
// The second row has no station_name, so a name found there later in a case has to come from an
// edit.
const QByteArray twoStations = "{\"data\":[{\"id\":1,\"station_id\":\"IVALMO01\",\"station_name\":\"Hall\","
                               "\"is_active\":true},{\"id\":2,\"station_id\":\"IVALMO02\",\"is_active\":true}]}";

// Runs the task to its end and gives back the error's message. An empty string means nothing was
// thrown, so comparing with an expected sentence also fails when the call wrongly succeeds.
// Exceptions of other types pass through to the test.
template <typename T>
QString failureOf(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const ApiException &error) {
        return error.message();
    }
    return QString();
}

// Sets just the two fields the status cases vary; the rest keep the model's defaults.
StationManagementModel station(bool active, std::optional<QString> observed) {
    StationManagementModel model;
    model.isActive = active;
    model.lastObsTimeUtc = std::move(observed);
    return model;
}
} // namespace

class TstStationManagementController : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    ScriptedServer server_;

    // Scripting the same method and path again replaces the earlier answer. Cases rely on this to
    // let one controller meet a success, then a failure, then a success.
    void answer(const QByteArray &method, const QByteArray &path, int status, const QByteArray &body) {
        server_.route(method, path, ScriptedResponse::json(status, body));
    }

private slots:
    // The store has to be shared before the token is written, because the write goes through
    // shared(). The server has to listen before its address is handed to the configuration. If
    // listen() fails, QVERIFY returns here and Qt Test runs none of the cases.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
    }
    // Qt Test calls this before each data row as well as each plain case, so a list route left
    // with a 500 or a delay does not reach the next one.
    void init() {
        server_.clearRequests();
        answer("GET", "/api/admin/weather-stations", 200, twoStations);
    }

    void telemetryStatus_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("observed");  // seconds before now, "none", or a literal time
        QTest::addColumn<QString>("status");
        // Ages count in whole minutes. 959 s is 15:59, still 15 minutes and online; 960 s is 16
        // and delayed; 3659 s is 60:59, still 60 and delayed; 3660 s is 61 and offline.
        QTest::newRow("15:59 old is online") << true << "959" << "online";
        QTest::newRow("16 minutes is delayed") << true << "960" << "delayed";
        QTest::newRow("60:59 is delayed") << true << "3659" << "delayed";
        QTest::newRow("61 minutes is offline") << true << "3660" << "offline";
        // A negative age puts the observation ten minutes after now, as a station clock running
        // ahead would, and still counts as online.
        QTest::newRow("future is online") << true << "-600" << "online";
        // The active flag is looked at before the time: even an observation made this very second
        // does not make an inactive station online.
        QTest::newRow("inactive first") << false << "0" << "inactive";
        QTest::newRow("inactive without time") << false << "none" << "inactive";
        QTest::newRow("no time is offline") << true << "none" << "offline";
        QTest::newRow("unreadable time is offline") << true << "=yesterday" << "offline";
        // Now is 2026-03-07 13:05 local (Asia/Manila, UTC+8).
        QTest::newRow("Z time is UTC") << true << "=2026-03-07T04:55:00Z" << "online";
        // Read as local time this is ten minutes old. Read as UTC it would be 20:55 local, in the
        // future and online too, so it takes the next row to tell the two readings apart.
        QTest::newRow("bare time is local") << true << "=2026-03-07 12:55:00" << "online";
        // As local time 04:55 is 8 hours 10 minutes before 13:05, hence offline. Taken for UTC it
        // would be 12:55 local and come out online.
        QTest::newRow("bare time not UTC") << true << "=2026-03-07T04:55:00" << "offline";
    }
    void telemetryStatus() {
        QFETCH(bool, active);
        QFETCH(QString, observed);
        QFETCH(QString, status);
        const QDateTime now(QDate(2026, 3, 7), QTime(13, 5), Qt::LocalTime);
        std::optional<QString> time;
        // A leading "=" marks a literal time and is cut off. "none" leaves the optional empty.
        // Anything else is an age in seconds: "960" gives 12:49 local, written in UTC with a Z.
        if (observed.startsWith(QLatin1Char('='))) time = observed.mid(1);
        else if (observed != QLatin1String("none"))
            time = now.addSecs(-observed.toLongLong()).toUTC().toString(Qt::ISODate);
        QCOMPARE(StationStatusHelper::telemetryStatus(station(active, time), now), status);
    }

    void statusMapping() {
        QCOMPARE(StationStatusHelper::labelFor(QStringLiteral("delayed")), QStringLiteral("Delayed"));
        QCOMPARE(StationStatusHelper::colorFor(QStringLiteral("inactive")), QColor::fromRgba(0xFF6B7280));
        QCOMPARE(StationStatusHelper::bgColorFor(QStringLiteral("anything")), QColor::fromRgba(0xFFFEE2E2));
        // A missing time is offline whatever the clock says, so this holds without passing in a
        // time.
        QCOMPARE(StationStatusHelper::telemetryLabel(station(true, std::nullopt)), QStringLiteral("Offline"));
    }

    // A failed reload must not empty a table the user is already looking at. The body "{}" carries
    // no message, so the sentence expected here stands for the status 500 alone.
    void failedLoad_keepsStations_nextLoadClears() {
        StationManagementController controller;
        runTask(controller.loadStations());
        QCOMPARE(controller.stations().size(), 2);
        answer("GET", "/api/admin/weather-stations", 500, "{}");
        runTask(controller.loadStations());
        QCOMPARE(controller.stations().size(), 2);
        QCOMPARE(controller.loadErrorMessage(),
                 std::optional<QString>(QStringLiteral("The server encountered an internal error.")));
        QVERIFY(!controller.isLoading());
        answer("GET", "/api/admin/weather-stations", 200, twoStations);
        runTask(controller.loadStations());
        QVERIFY(!controller.errorMessage() && !controller.loadErrorMessage());
    }

    // A failed change is the caller's to show: the list stays valid, and the
    // next success leaves no error behind.
    void failedEdit_recordsAndRethrows_keepsTable() {
        StationManagementController controller;
        runTask(controller.loadStations());
        answer("PUT", "/api/admin/weather-stations/2", 422, "{\"message\":\"The station name is taken.\"}");
        // Attached after the load, so the count covers the edit alone.
        QSignalSpy changes(&controller, &StationManagementController::changed);
        QCOMPARE(failureOf(controller.editStation(3, 2, true, QStringLiteral("X"))),
                 QStringLiteral("The station name is taken."));
        QCOMPARE(controller.errorMessage(), std::optional<QString>(QStringLiteral("The station name is taken.")));
        // A failed edit fills errorMessage and leaves loadErrorMessage unset, since the list
        // itself was read without trouble.
        QVERIFY(!controller.loadErrorMessage());
        QCOMPARE(controller.stations().size(), 2);
        QCOMPARE(changes.count(), 1);

        answer("PUT", "/api/admin/weather-stations/2", 200,
               "{\"data\":{\"id\":2,\"station_id\":\"IVALMO02\",\"station_name\":\"Market\",\"is_active\":false}}");
        runTask(controller.editStation(3, 2, false, QStringLiteral("Market")));
        QVERIFY(!controller.errorMessage());
        // The list route still answers without a name for id 2, so "Market" shows that the held
        // row was updated and not overwritten by a reload.
        QCOMPARE(controller.stations().at(1).stationName, QStringLiteral("Market"));
        QVERIFY(!controller.stations().at(1).isActive);
    }

    void editOfUnknownId_changesNothing() {
        StationManagementController controller;
        runTask(controller.loadStations());
        // The request names id 2 but the reply says 99, which matches no row. The reply's record
        // must not be put in the place of the row that was asked for, and with nothing altered no
        // signal is sent.
        answer("PUT", "/api/admin/weather-stations/2", 200, "{\"data\":{\"id\":99,\"station_id\":\"OTHER\"}}");
        QSignalSpy changes(&controller, &StationManagementController::changed);
        runTask(controller.editStation(3, 2, true, std::nullopt));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(controller.stations().at(1).stationId, QStringLiteral("IVALMO02"));
    }

    void remove_dropsEveryRowWithId_failureKeepsThem() {
        answer("GET", "/api/admin/weather-stations", 200,
               "{\"data\":[{\"id\":1,\"station_id\":\"A\"},{\"id\":2,\"station_id\":\"B\"},{\"id\":1,\"station_id\":\"C\"}]}");
        StationManagementController controller;
        runTask(controller.loadStations());
        // An empty body with an error status still yields a readable sentence, and all three rows
        // stay.
        answer("DELETE", "/api/admin/weather-stations/1", 503, "");
        QCOMPARE(failureOf(controller.removeStation(1)), QStringLiteral("The server is temporarily unavailable."));
        QCOMPARE(controller.stations().size(), 3);
        QVERIFY(!controller.loadErrorMessage());
        answer("DELETE", "/api/admin/weather-stations/1", 200, "");
        // Ids 1, 2, 1 become 2: both rows with the id go, not just the first match.
        runTask(controller.removeStation(1));
        QCOMPARE(controller.stations().size(), 1);
        QCOMPARE(controller.stations().first().stationId, QStringLiteral("B"));
        QVERIFY(!controller.errorMessage());
    }

    void register_reloadsList_failedRegistrationRethrows() {
        StationManagementController controller;
        answer("POST", "/api/admin/weather-stations/register", 201, "{\"data\":{\"id\":3,\"station_id\":\"IVALMO21\"}}");
        runTask(controller.registerStation(4, QStringLiteral("ivalmo21"), std::nullopt));
        QCOMPARE(controller.stations().size(), 2);  // the reload's list, not the returned record
        answer("POST", "/api/admin/weather-stations/register", 422, "{\"message\":\"Already registered.\"}");
        // Forgets the requests of the successful registration, so the count below covers the
        // failed one alone.
        server_.clearRequests();
        QCOMPARE(failureOf(controller.registerStation(4, QStringLiteral("x"), std::nullopt)),
                 QStringLiteral("Already registered."));
        QCOMPARE(server_.requests().size(), 1);  // no reload after a failure
    }

    // A change whose answer was lost may have gone through: the list is read again so the user
    // sees whether it did, and the failure says so.
    void lostAnswer_reloadsList_andSaysItMayHaveGoneThrough_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("register") << QByteArray("POST") << QByteArray("/api/admin/weather-stations/register")
                                  << QStringLiteral("The station may have been registered");
        QTest::newRow("edit") << QByteArray("PUT") << QByteArray("/api/admin/weather-stations/1")
                              << QStringLiteral("The change may have been saved");
        QTest::newRow("delete") << QByteArray("DELETE") << QByteArray("/api/admin/weather-stations/1")
                                << QStringLiteral("The station may have been deleted");
    }
    void lostAnswer_reloadsList_andSaysItMayHaveGoneThrough() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QString, sentence);
        StationManagementController controller;
        runTask(controller.loadStations());
        // The connection closes without any answer, so the client cannot tell whether the change
        // was carried out.
        ScriptedResponse dropped;
        dropped.dropConnection = true;
        server_.route(method, path, dropped);
        server_.clearRequests();
        // The method picks which call is started. The three calls must share one task type for
        // this expression to compile.
        auto change = method == "POST"  ? controller.registerStation(4, QStringLiteral("ivalmo21"), std::nullopt)
                      : method == "PUT" ? controller.editStation(4, 1, true, std::nullopt)
                                        : controller.removeStation(1);
        // For the edit row this reads "The connection dropped before the server answered. The
        // change may have been saved; the list has been refreshed."
        const QString expected = QStringLiteral("The connection dropped before the server answered. ") + sentence +
                                 QStringLiteral("; the list has been refreshed.");
        QCOMPARE(failureOf(std::move(change)), expected);
        QCOMPARE(controller.errorMessage(), std::optional<QString>(expected));
        // The change once, then the list. A change sent a second time could be applied twice and
        // would show here as an extra request.
        QCOMPARE(server_.requests().size(), 2);
        QCOMPARE(server_.requests().at(0).method, method);
        QCOMPARE(server_.requests().at(1).method, QByteArray("GET"));
        QCOMPARE(server_.requests().at(1).path, QByteArray("/api/admin/weather-stations"));
        // Puts an ordinary answer in place of the drop, since the server outlives this row.
        server_.route(method, path, ScriptedResponse::json(404, "{}"));
    }

    void dispose_silencesLateLoad() {
        ScriptedResponse slow = ScriptedResponse::json(200, twoStations);
        // Long enough that the load is still waiting when dispose() is called.
        slow.delayMs = 200;
        server_.route("GET", "/api/admin/weather-stations", slow);
        auto *controller = new StationManagementController;
        QSignalSpy changes(controller, &StationManagementController::changed);
        auto load = controller->loadStations();
        // The task runs at once up to its first wait, and the signal for the start of loading is
        // sent before loadStations() returns.
        QCOMPARE(changes.count(), 1);
        controller->dispose();
        runTask(std::move(load));
        QCOMPARE(changes.count(), 1);
        // Deleted after the task has ended, so the coroutine does not resume on a freed
        // controller.
        delete controller;
    }
};

// QColor works without a GUI application, so the cases run with no display. The moc include below
// is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstStationManagementController)
#include "tst_station_management_controller.moc"
