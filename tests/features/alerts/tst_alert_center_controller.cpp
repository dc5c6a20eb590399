/*
 * Tests the alert center from the HTTP reply to the selected list item. A scripted local server
 * answers with whatever centerReply_ and centerDelayMs_ hold, so a test can change the data or
 * keep a request open while the controller runs. These tests check which requests are sent,
 * dropped or queued, and which data survives a bad reply. The list rules are tested without the
 * server, on a fixture parsed from JSON, by comparing the ids of the items and their order.
 */
#include "core/config/app_config.h"
#include "core/network/reply_on_worker.h"
#include "core/platform/encrypted_file_store.h"
#include "features/alerts/controllers/alert_center_controller.h"
#include "features/alerts/controllers/alert_center_list_rules.h"
#include "features/alerts/data/incident_report_api_service.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {

// Both arguments are complete JSON arrays and are pasted in unchecked, which also lets a test pass
// unusual ones. The summary always reports two warnings, whatever the alerts are, so a test can
// tell that a summary came from such a reply.
QByteArray center(const QByteArray &alerts, const QByteArray &incidents = "[]") {
    return "{\"data\":{\"summary\":{\"warnings\":2},\"operational_alerts\":" + alerts +
           ",\"incident_reports\":" + incidents + "}}";
}

// The extra text goes in just before the closing brace and must therefore begin with a comma of
// its own.
QByteArray alert(const char *id, const char *severity, const char *status, const char *type, const char *createdAt,
                 const char *extra = "") {
    return QByteArray("{\"id\":\"") + id + "\",\"severity\":\"" + severity + "\",\"status\":\"" + status +
           "\",\"type\":\"" + type + "\",\"created_at\":\"" + createdAt + "\"" + extra + "}";
}

// A reply with every kind of record the list rules tell apart.
AlertCenterDataModel fixture() {
    // The alerts are deliberately not in the order the active tab shows: 08:00 stands before
    // 09:00, and the critical one comes third. A missing sort would be noticed.
    const QByteArray alerts = "[" + alert("A-warn-8", "warning", "new", "rainfall", "2026-03-11T08:00:00+08:00",
                                          ",\"title\":\"Heavy rainfall\",\"description\":\"Rain rate 31 mm/hr\","
                                          "\"barangay\":{\"name\":\"San Isidro\"}") +
                              "," +
                              alert("A-warn-9", "warning", "new", "wind", "2026-03-11T09:00:00+08:00",
                                    ",\"value_label\":\"65.0 km/h\"") +
                              "," + alert("A-crit-7", "critical", "new", "heat_index", "2026-03-11T07:00:00+08:00") +
                              "," + alert("A-sys-closed", "normal", "resolved", "system", "2026-03-11T06:00:00+08:00") +
                              "," + alert("A-offline", "warning", "new", "station_offline", "2026-03-11T05:00:00+08:00") +
                              "]";
    // The resolved incident comes first and is also the newest. IR-1 is therefore at index 1 of
    // the incident list, which the selection test relies on.
    const QByteArray incidents =
        "[{\"id\":\"IR-2\",\"database_id\":2,\"type\":\"flooding\",\"severity\":\"watch\",\"status\":\"resolved\","
        "\"created_at\":\"2026-03-11T10:00:00+08:00\",\"title\":\"Old flood\"},"
        "{\"id\":\"IR-1\",\"database_id\":1,\"type\":\"flooding\",\"severity\":\"critical\",\"status\":\"submitted\","
        "\"created_at\":\"2026-03-11T04:00:00+08:00\",\"title\":\"Flooded road\",\"location\":\"Purok 3\"}]";
    return AlertCenterDataModel::fromJson(Json::parse(center(alerts, incidents).toStdString())["data"]);
}

// Comparing ids checks the content and the order of a list in one step, and a failure names the
// items.
QStringList ids(const QList<AlertCenterItemPtr> &items) {
    QStringList out;
    for (const auto &item : items) out << item->id;
    return out;
}

} // namespace

class TstAlertCenterController : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    // The server and its handler serve all tests of the class; the two values below are the part
    // that a test changes.
    ScriptedServer server_;
    QByteArray centerReply_;
    int centerDelayMs_ = 0;

private slots:
    // The store must be in place before init writes the token, and the server must be listening
    // before its address is known and can be given to AppConfig.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
        // The body and the delay are read when a request arrives. Changing the members later
        // affects the next request, while a reply already held back keeps its old content.
        server_.handler = [this](const RecordedRequest &request) {
            if (request.path == "/api/alert-center") {
                ScriptedResponse response = ScriptedResponse::json(200, centerReply_);
                response.delayMs = centerDelayMs_;
                return response;
            }
            if (request.path == "/api/incident-reports/options")
                return ScriptedResponse::json(200, "{\"data\":{\"barangays\":[{\"id\":\"4\",\"name\":\"Mabini\"}]}}");
            return ScriptedResponse::json(200, "{\"data\":{}}");
        };
    }
    // Every test starts with a stored token, an empty request log and one open alert. Counts of
    // requests in the tests therefore include just their own.
    void init() {
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        server_.clearRequests();
        centerReply_ = center("[" + alert("A1", "critical", "new", "rainfall", "2026-03-11T08:00:00Z") + "]");
        centerDelayMs_ = 0;
    }

    void malformedReplies_keepThePreviousData_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        // The first two rows break the outer shape of the reply; the third has a proper outer
        // shape and fails on a single alert. The two cases have different messages.
        QTest::newRow("data is a list") << QByteArray("{\"data\":[]}")
                                        << "The alert center response has an invalid format.";
        QTest::newRow("no data") << QByteArray("{}") << "The alert center response has an invalid format.";
        QTest::newRow("alert is a number") << QByteArray("{\"data\":{\"operational_alerts\":[3]}}")
                                           << "Some alert center information could not be interpreted.";
    }
    void malformedReplies_keepThePreviousData() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        AlertCenterController controller(new AlertCenterApiService);
        runTask(controller.loadAlertCenter());
        QCOMPARE(controller.operationalAlerts().size(), 1);
        centerReply_ = reply;
        runTask(controller.refreshAlertCenter());
        QCOMPARE(controller.errorMessage().value_or(QString()), error);
        QCOMPARE(controller.operationalAlerts().size(), 1);
        // None of the bad replies has a summary, so the 2 can only come from the first load.
        QCOMPARE(controller.summary().warnings, 2);
        QVERIFY(!controller.isRefreshing());
        // The next request clears the message as it starts.
        centerReply_ = center("[]");
        // The delay keeps the request under way, so the message is seen to vanish at the start and
        // not on the arrival of good data.
        centerDelayMs_ = 100;
        auto next = controller.refreshAlertCenter();
        QVERIFY(!controller.errorMessage());
        runTask(std::move(next));
    }

    // A million alerts in 6 MB: the window thread keeps turning while they are
    // read, and the page keeps as many as it can show, not the million.
    void millionAlerts_readOffTheWindowThread_keepingWhatThePageShows() {
        QByteArray alerts = "[";
        // Each entry after the first takes six bytes: a comma, two braces and three spaces. With
        // the brackets the array comes to 5,999,997 bytes.
        for (int i = 0; i < 1000000; ++i) alerts += i ? ",{}   " : "{}";
        centerReply_ = center(alerts + "]", "[{\"id\":\"IR-1\"}]");
        AlertCenterController controller(new AlertCenterApiService);
        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 longestPause = 0;
        QTimer ticker;
        ticker.setInterval(5);
        connect(&ticker, &QTimer::timeout, &ticker, [&] {
            // The ticker lives on the window thread and fires late when that thread is busy. With
            // ticks at 100 ms and then at 450 ms the pause is 350 ms.
            longestPause = std::max(longestPause, clock.elapsed() - lastTick);
            lastTick = clock.elapsed();
        });
        // The clock starts before the ticker because the first tick already reads it.
        clock.start();
        ticker.start();
        runTask(controller.loadAlertCenter(), 30000);
        ticker.stop();
        QVERIFY(!controller.errorMessage());
        QCOMPARE(controller.operationalAlerts().size(), qsizetype(maxListEntriesKept));
        // The incidents follow the million alerts in the reply. Finding one shows that reading
        // went on after the alert list was full.
        QCOMPARE(controller.incidentReports().size(), 1);
        QCOMPARE(controller.summary().warnings, 2);
        qInfo("%lld ms in all, the window thread paused at most %lld ms", clock.elapsed(), longestPause);
        // The limit is far above the 5 ms interval to allow for a slow machine; it is the single
        // longest gap that counts, not the total time.
        QVERIFY2(longestPause < 400, qPrintable(QString::number(longestPause)));
    }

    void overlappingRequests_areDropped() {
        AlertCenterController controller(new AlertCenterApiService);
        centerDelayMs_ = 150;
        auto load = controller.loadAlertCenter();
        runTask(controller.refreshAlertCenter());  // dropped while the load runs
        // The dropped refresh finished at once without waiting for the load, which is why the load
        // is still running here.
        QVERIFY(controller.isLoading());
        runTask(std::move(load));
        auto first = controller.refreshAlertCenter();
        runTask(controller.refreshAlertCenter());  // dropped: one already runs
        runTask(std::move(first));
        // Four calls were made, but two of them were dropped: one request for the load and one for
        // the first refresh.
        QCOMPARE(server_.requests().size(), 2);
    }

    // A change made while a timer refresh is on its way must not be reported
    // beside the old data: one more refresh follows the running one.
    void refreshAfterChange_queuesBehindARunningRefresh() {
        AlertCenterController controller(new AlertCenterApiService);
        runTask(controller.loadAlertCenter());
        centerDelayMs_ = 300;
        auto timerTick = controller.refreshAlertCenter();  // held by the server
        // Waits until the server has the refresh and has fixed its old answer. If the reply were
        // changed sooner, the running refresh could already bring the new status and nothing would
        // be proved.
        QTRY_COMPARE(server_.requests().size(), 2);
        // The change lands on the backend while that refresh is held...
        centerReply_ = center("[" + alert("A1", "critical", "resolved", "rainfall", "2026-03-11T08:00:00Z") + "]");
        centerDelayMs_ = 0;
        auto afterChange = controller.refreshAfterChange();
        auto alsoAfterChange = controller.refreshAfterChange();
        runTask(std::move(afterChange));
        runTask(std::move(alsoAfterChange));
        runTask(std::move(timerTick));
        // ...so the old answer alone would not do: one more request was sent, shared by both waiters.
        QCOMPARE(server_.requests().size(), 3);
        QCOMPARE(controller.operationalAlerts().first().status, AlertStatus::resolved);
        // Idle: it refreshes at once.
        runTask(controller.refreshAfterChange());
        // With nothing running there is nothing to queue behind, so this call sends its own
        // request.
        QCOMPARE(server_.requests().size(), 4);
    }

    void disposal_releasesWaiters() {
        auto *controller = new AlertCenterController(new AlertCenterApiService);
        // The reply is held for five seconds but each waiter gets one. The tasks can end in time
        // because the controller is deleted, not because the answer came.
        centerDelayMs_ = 5000;
        auto running = controller->loadAlertCenter();
        QTRY_COMPARE(server_.requests().size(), 1);
        // The spy starts after the load has begun, so the signals of that start are not counted;
        // from here on, deletion included, nothing may be emitted.
        QSignalSpy changed(controller, &AlertCenterController::changed);
        auto waiting = controller->refreshAfterChange();
        delete controller;
        runTask(std::move(waiting), 1000);
        runTask(std::move(running), 1000);
        QCOMPARE(changed.size(), 0);
    }

    void statusChange_sendsPatchWithTwoKeys() {
        IncidentReportApiService service;
        // Remarks of spaces are sent as null, and other remarks are trimmed: " Checked. " goes out
        // as "Checked.".
        runTask(service.updateIncidentStatus(42, QStringLiteral("   "), AlertStatus::escalated));
        runTask(service.updateIncidentStatus(7, QStringLiteral(" Checked. "), AlertStatus::verified));
        QCOMPARE(server_.requests().size(), 2);
        QCOMPARE(server_.requests()[0].method, QByteArray("PATCH"));
        QCOMPARE(server_.requests()[0].path, QByteArray("/api/incident-reports/42/status"));
        // The body is compared byte by byte, so the key order counts, and the remarks key must be
        // present even when there are none.
        QCOMPARE(server_.requests()[0].body, QByteArray("{\"status\":\"escalated\",\"remarks\":null}"));
        QCOMPARE(server_.requests()[1].body, QByteArray("{\"status\":\"verified\",\"remarks\":\"Checked.\"}"));
        const QList<BarangayOptionModel> options = runTask(service.fetchBarangays());
        QCOMPARE(options.size(), 1);
        // The server sends the id as the string "4"; the model must turn it into a number.
        QCOMPARE(options.first().id, 4);
    }

    void tabs_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("expected");
        // Critical items come before warnings, and within a severity the newest comes first: 07:00
        // before 04:00, then 09:00, 08:00 and 05:00. Alerts and incidents are mixed in one list,
        // and the two resolved records are left out.
        QTest::newRow("active: sorted, open only")
            << int(AlertCenterTab::active) << QStringList{"A-crit-7", "IR-1", "A-warn-9", "A-warn-8", "A-offline"};
        QTest::newRow("incidents: reply order, any status")
            << int(AlertCenterTab::incidents) << QStringList{"IR-2", "IR-1"};
        // Alerts of the type "system" belong here beside the offline station, and being resolved
        // does not remove them.
        QTest::newRow("station issues: any status")
            << int(AlertCenterTab::stationIssues) << QStringList{"A-offline", "A-sys-closed"};
        QTest::newRow("history: closed only") << int(AlertCenterTab::history) << QStringList{"IR-2", "A-sys-closed"};
    }
    void tabs() {
        QFETCH(int, tab);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(AlertCenterListRules::itemsForTab(fixture(), AlertCenterTab(tab))), expected);
    }

    void searchAndFilters_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("severity");  // -1: all
        QTest::addColumn<int>("status");    // -1: all
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("blanks match all") << "   " << -1 << -1
                                          << QStringList{"A-crit-7", "IR-1", "A-warn-9", "A-warn-8", "A-offline"};
        QTest::newRow("title word") << "RAINFALL" << -1 << -1 << QStringList{"A-warn-8"};
        // IR-2 is a flooding report as well, but it is resolved and the default active tab leaves
        // it out. IR-1 itself is titled "Flooded road", so the match comes from its type.
        QTest::newRow("incident by its type label") << "flooding" << -1 << -1 << QStringList{"IR-1"};
        // The title ends in "rainfall" and the description begins with "Rain", so the query
        // matches across the border. The fields are searched as one text and not one by one.
        QTest::newRow("across two fields") << "rainfall rain" << -1 << -1 << QStringList{"A-warn-8"};
        // The search and the severity filter must both hold: the warnings are left out although
        // the fixture gives them no other source.
        QTest::newRow("source label") << "system generated" << int(AlertSeverity::critical) << -1
                                      << QStringList{"A-crit-7", "IR-1"};
        QTest::newRow("severity filter") << "" << int(AlertSeverity::warning) << -1
                                         << QStringList{"A-warn-9", "A-warn-8", "A-offline"};
        // The tab is applied along with the filter, so a status filter cannot bring closed items
        // back into the active tab.
        QTest::newRow("resolved on active is empty") << "" << -1 << int(AlertStatus::resolved) << QStringList{};
    }
    void searchAndFilters() {
        QFETCH(QString, query);
        QFETCH(int, severity);
        QFETCH(int, status);
        QFETCH(QStringList, expected);
        AlertCenterViewState state;
        // A new state stands on the active tab with no filters; a -1 in the row leaves the filter
        // as it is.
        state.changeSearch(query);
        if (severity >= 0) state.changeSeverity(AlertSeverity(severity));
        if (status >= 0) state.changeStatus(AlertStatus(status));
        QCOMPARE(ids(AlertCenterListRules::visibleItems(fixture(), state)), expected);
    }

    void selection_followsTheIdAcrossReplies() {
        AlertCenterViewState state;
        QList<AlertCenterItemPtr> visible = AlertCenterListRules::visibleItems(fixture(), state);
        // Nothing has been chosen yet, so the first visible item stands in for a choice.
        QCOMPARE(AlertCenterListRules::resolvedSelectedItem(visible, state)->id, QStringLiteral("A-crit-7"));
        state.selectItem(visible[1]);
        // A fresh copy of the reply: found again by id.
        visible = AlertCenterListRules::visibleItems(fixture(), state);
        const AlertCenterItemPtr again = AlertCenterListRules::resolvedSelectedItem(visible, state);
        QCOMPARE(again->id, QStringLiteral("IR-1"));
        // The state still holds the item of the old reply. The panel has to get the new copy, or
        // it would go on showing outdated values.
        QVERIFY(again.get() != state.selectedItem.get());
        // Resolved meanwhile: it leaves the active tab and the first item is chosen.
        AlertCenterDataModel resolved = fixture();
        // Index 1 is IR-1, the item selected above.
        resolved.incidentReports[1].status = AlertStatus::resolved;
        visible = AlertCenterListRules::visibleItems(resolved, state);
        QCOMPARE(AlertCenterListRules::resolvedSelectedItem(visible, state)->id, QStringLiteral("A-crit-7"));
        // Closing the panel clears the selection until the next choice.
        state.clearSelection();
        // The list still has items here, so an empty result means a closed panel and must not fall
        // back to the first item.
        QVERIFY(!AlertCenterListRules::resolvedSelectedItem(visible, state));
        // Choosing a tab reopens the selection, even if it is the tab already shown.
        state.changeTab(AlertCenterTab::active);
        QCOMPARE(AlertCenterListRules::resolvedSelectedItem(visible, state)->id, QStringLiteral("A-crit-7"));
        // With an empty list there is no first item to fall back on, so the result is null.
        QVERIFY(!AlertCenterListRules::resolvedSelectedItem({}, state));
    }
};

// No widgets are used, so a core application is enough; it still provides the event loop that the
// network and the timers need.
QTEST_GUILESS_MAIN(TstAlertCenterController)
#include "tst_alert_center_controller.moc"
