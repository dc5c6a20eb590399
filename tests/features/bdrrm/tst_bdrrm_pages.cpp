/*
 * Runs the BDRRM pages as live widgets against a scripted HTTP server or a signed-in account
 * window, and checks a few pure helpers through data tables. The alert page tests share one path:
 * a token goes into a temporary secure store, the base URL is pointed at the scripted server, and
 * an active page turns the replies into list rows, a detail panel or an error. The store and the
 * base URL are process-wide, so they must be set before a page sends anything, and the URL is
 * reset at the end of those tests. The account tests sign in first and then host the page.
 */
#include "core/auth/session_refusal.h"
#include "features/account/account_page_fixture.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "features/alerts/controllers/alert_center_controller.h"
#include "features/alerts/widgets/alert_detail_panel.h"
#include "features/alerts/widgets/alert_items_section.h"
#include "features/bdrrm/pages/bdrrm_alerts_page.h"
#include "features/bdrrm/pages/bdrrm_dashboard_page.h"
#include "features/bdrrm/pages/bdrrm_incident_reports_page.h"
#include "features/bdrrm/pages/bdrrm_my_account_page.h"
#include "features/bdrrm/widgets/bdrrm_page_blocks.h"
#include "shared/widgets/state_view.h"
#include "support/scripted_server.h"

#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace tovran;
using tovran::test::AccountPageWindow;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {

// Builds one operational alert as a JSON object. The id goes in unescaped and is repeated in the
// title, so it must be plain text: "A-1" gives the title "Alert A-1". The other fields are the
// same in each alert, which leaves the id to tell rows apart.
QByteArray alert(const char *id) {
    return QByteArray("{\"id\":\"") + id +
           "\",\"severity\":\"warning\",\"status\":\"new\",\"type\":\"rainfall\",\"created_at\":"
           "\"2026-03-11T08:00:00+08:00\",\"title\":\"Alert " + id + "\"}";
}

// Wraps the text of a JSON array into the body of an alert-center reply; the caller supplies the
// brackets and commas. One incident report rides along, so a row count one too high would show it
// leaking into the alert list.
QByteArray center(const QByteArray &alerts) {
    return "{\"data\":{\"summary\":{},\"operational_alerts\":" + alerts +
           ",\"incident_reports\":[{\"id\":\"IR-1\",\"database_id\":1,\"type\":\"flooding\",\"severity\":"
           "\"critical\",\"status\":\"submitted\",\"created_at\":\"2026-03-11T04:00:00+08:00\",\"title\":\"Road\"}]}}";
}

// Models with nothing set but the id, in the order given. That is enough for resolveSelected,
// whose tests look at ids and position.
QList<OperationalAlertModel> alerts(const QStringList &ids) {
    QList<OperationalAlertModel> out;
    for (const auto &id : ids) {
        OperationalAlertModel model;
        model.id = id;
        out << model;
    }
    return out;
}

// Asks for visibility and not mere existence, so a dialog that is hidden but still a child of the
// page counts as closed. Null means none is open; callers poll this both for the opening and for
// the closing.
AccountConfirmDialog *openDialog(QWidget *page) {
    for (auto *dialog : page->findChildren<AccountConfirmDialog *>()) {
        if (dialog->isVisible()) return dialog;
    }
    return nullptr;
}

// Adds the comparison as 0 or 1, so requests to other paths do not disturb the count. The server's
// record is cumulative, hence the tests expect 1, 2 and 3 over one run and not a number per step.
int alertCenterRequests(const ScriptedServer &server) {
    int count = 0;
    for (const auto &request : server.requests()) count += request.path == "/api/alert-center";
    return count;
}

} // namespace

// Qt Test runs the slots on one object, so reply_ keeps what an earlier slot stored: after the
// polling test it holds A-3 and A-2. The later slots rely on its holding alerts, not on which
// ones.
class TstBdrrmPages : public QObject {
    Q_OBJECT

    QByteArray reply_ = center("[" + alert("A-1") + "," + alert("A-2") + "]");

    // A session kept in `dir`'s store, and the app's backend on `server`.
    static bool signedInAgainst(ScriptedServer &server, const QTemporaryDir &dir) {
        // The store is swapped before the token is written, so the token lands in the temporary
        // directory. The caller owns that directory and has to keep it for as long as the page
        // under test runs.
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(dir.path()));
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        // The base URL is read after listen() has succeeded. On failure the app's configuration
        // stays as it was and the caller's QVERIFY ends the test.
        if (!server.listen()) return false;
        AppConfig::overrideCurrent(server.baseUrl());
        return true;
    }

private slots:
    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // The first and the last word count and the middle one is dropped: Field and Lead give FL.
        QTest::newRow("several words") << "Field Team Lead" << "FL";
        // A single word gives its first two letters in capitals; with one letter there is just
        // that one.
        QTest::newRow("one word") << "responder" << "RE";
        QTest::newRow("one letter") << "q" << "Q";
        // With no visible character in the name there is nothing to derive, and the fixed text BR
        // stands in.
        QTest::newRow("blank") << "   " << "BR";
        QTest::newRow("empty") << "" << "BR";
        QTest::newRow("no session name") << "BDRRM" << "BD";
        // Leading, repeated and trailing blanks, the tab included, must not count as words, or an
        // initial would be taken from an empty word.
        QTest::newRow("runs of blanks") << "  Lorna \t  Villareal " << "LV";
    }
    void initials() {
        QFETCH(QString, name);
        QTEST(bdrrmInitials(name), "initials");
    }

    // Each breakpoint is tried from both sides: 900 is the lowest width with three columns and 600
    // the lowest with two. Turning a >= into a > in columnsFor would fail just those two rows.
    void dashboardColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("900") << 900 << 3;
        QTest::newRow("899") << 899 << 2;
        QTest::newRow("600") << 600 << 2;
        QTest::newRow("599") << 599 << 1;
    }
    void dashboardColumns() {
        QFETCH(int, width);
        QTEST(BdrrmDashboardPage::columnsFor(width), "columns");
    }

    void resolveSelected_keepsByIdElseFirst() {
        const auto list = alerts({QStringLiteral("A-1"), QStringLiteral("A-2")});
        // The id decides and not the position: A-2 is kept although A-1 stands before it.
        QCOMPARE(BdrrmAlertsPage::resolveSelected(list, QStringLiteral("A-2"), false)->id, QStringLiteral("A-2"));
        // An id that has left the list falls back to the first alert.
        QCOMPARE(BdrrmAlertsPage::resolveSelected(list, QStringLiteral("gone"), false)->id, QStringLiteral("A-1"));
        // The last argument outranks a match: with true nothing is selected, though A-2 is in the
        // list. An empty list gives nothing either, so a caller has to test the result before
        // reading through it.
        QVERIFY(!BdrrmAlertsPage::resolveSelected(list, QStringLiteral("A-2"), true));
        QVERIFY(!BdrrmAlertsPage::resolveSelected({}, std::nullopt, false));
    }

    // The responder's list has no filters: its empty state does not send the
    // responder looking for them; the console's, which has them, still does.
    void alertsPage_emptyList_suggestsNoFilters() {
        // Passing false builds the page inactive, so the list stays empty without a request.
        BdrrmAlertsPage page(false);
        QVERIFY(page.section()->isShowingEmptyState());
        QVERIFY2(!page.section()->emptyText().contains(QStringLiteral("filter")), qPrintable(page.section()->emptyText()));
        AlertItemsSection console;
        QCOMPARE(console.emptyText(), QStringLiteral("Try adjusting the filters or wait for the next refresh."));
    }

    // Loaded on the first activation, refreshed on each return, silent while away.
    void alertsPage_pollsOnlyWhileActive() {
        QTemporaryDir dir;
        ScriptedServer server;
        QVERIFY(signedInAgainst(server, dir));
        server.handler = [this](const RecordedRequest &) { return ScriptedResponse::json(200, reply_); };

        BdrrmAlertsPage page(false);
        page.resize(1280, 760);
        page.show();
        // A count of zero proves nothing if taken at once, so the server is left to settle first.
        // The same holds for the count after the page is deactivated.
        QVERIFY(server.settle());
        QCOMPARE(alertCenterRequests(server), 0);
        QVERIFY(!page.isTimerRunning());

        page.setActive(true);
        QTRY_VERIFY(page.controller()->hasData());
        QCOMPARE(alertCenterRequests(server), 1);
        QVERIFY(page.isTimerRunning());
        // Incident reports in the reply never reach this list.
        QCOMPARE(page.section()->model()->rowCount(), 2);
        // Nothing has been chosen yet, so the panel takes the first alert.
        QCOMPARE(page.detailPanel()->item()->id, QStringLiteral("A-1"));

        page.setActive(false);
        QVERIFY(!page.isTimerRunning());
        QVERIFY(server.settle());
        QCOMPARE(alertCenterRequests(server), 1);
        page.setActive(true);
        // The count reaches 2 when the request arrives, before its reply has been handled. The
        // next line waits for that, so the later click on refresh does not fall into a refresh
        // still running.
        QTRY_COMPARE(alertCenterRequests(server), 2);
        QTRY_VERIFY(!page.controller()->isRefreshing());

        // A kept selection survives a refresh that still holds it, and closing clears it.
        page.section()->listView()->setCurrentIndex(page.section()->model()->index(1, 0));
        // The signal is emitted by hand, which tests what the page does with a selection and not
        // how the list turns a click into one.
        emit page.section()->itemSelected(page.section()->model()->item(1));
        QCOMPARE(page.detailPanel()->item()->id, QStringLiteral("A-2"));
        // A-3 replaces A-1 at the top while A-2 stays. A page that fell back to the first alert
        // would now show A-3.
        reply_ = center("[" + alert("A-3") + "," + alert("A-2") + "]");
        QTest::mouseClick(page.refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(alertCenterRequests(server), 3);
        // Waits for the new first row before looking at the panel; with the old list still in
        // place A-2 would be shown in any case.
        QTRY_COMPARE(page.section()->model()->item(0)->id, QStringLiteral("A-3"));
        QCOMPARE(page.detailPanel()->item()->id, QStringLiteral("A-2"));
        emit page.detailPanel()->closeRequested();
        QVERIFY(page.detailPanel()->isShowingNoSelection());
        emit page.section()->itemSelected(page.section()->model()->item(0));
        QCOMPARE(page.detailPanel()->item()->id, QStringLiteral("A-3"));
        // The override outlives this slot; without the reset later code would address a server
        // that no longer exists.
        AppConfig::resetCurrent();
    }

    // Ticks against a refused session would only fetch the same 401: they
    // wait until a session is accepted, then poll again.
    void alertsPage_pausesWhileTheSessionIsRefused() {
        QTemporaryDir dir;
        ScriptedServer server;
        QVERIFY(signedInAgainst(server, dir));
        server.handler = [this](const RecordedRequest &) { return ScriptedResponse::json(200, reply_); };
        // At 20 ms a tick, the 120 ms wait below spans about six ticks, so a timer that went on
        // would be noticed. The interval is static: it is set before the page is built and put
        // back at the end.
        BdrrmAlertsPage::setRefreshIntervalForTesting(20);
        BdrrmAlertsPage page(false);
        page.setActive(true);
        // A refresh still under way at the refusal could add a request after the count was taken,
        // so the page has to be idle first.
        QTRY_VERIFY(page.controller()->hasData() && !page.controller()->isRefreshing());
        SessionRefusal::noteRefused();
        // Taken after the refusal, so that ticks from before it are not held against the pause.
        const int sent = alertCenterRequests(server);
        QTest::qWait(120);
        QCOMPARE(alertCenterRequests(server), sent);
        SessionRefusal::clear();
        // How many ticks fit in depends on timing, so one more request than before is enough.
        QTRY_VERIFY(alertCenterRequests(server) > sent);
        page.setActive(false);
        BdrrmAlertsPage::setRefreshIntervalForTesting(BdrrmAlertsPage::defaultRefreshIntervalMs);
        AppConfig::resetCurrent();
    }

    void alertsPage_showsTheErrorOnlyWithoutAlerts() {
        QTemporaryDir dir;
        ScriptedServer server;
        QVERIFY(signedInAgainst(server, dir));
        int status = 500;
        // The lambda holds status by reference, so a later assignment changes the answer to the
        // next request without a new handler.
        server.handler = [&](const RecordedRequest &) {
            return ScriptedResponse::json(status, status == 200 ? reply_ : QByteArray("{\"message\":\"Down\"}"));
        };
        // Passing true builds the page already active: it loads without a call to setActive.
        BdrrmAlertsPage page(true);
        // The alerts held say since when they hold, as the station list does.
        page.controller()->setClock([] { return QDateTime(QDate::currentDate(), QTime(15, 41)); });
        page.resize(900, 700);
        page.show();
        QTRY_VERIFY(page.isShowingError());
        QVERIFY(!page.isDetailBesideList());
        status = 200;
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("alertsRetry")), Qt::LeftButton);
        QTRY_VERIFY(!page.controller()->isRefreshing());
        QTRY_VERIFY(!page.isShowingError() && !page.isShowingLoading());
        // This failure comes with alerts already held. The controller records the error, but the
        // page has to keep the list and put the message in the strip.
        status = 500;
        QTest::mouseClick(page.refreshButton(), Qt::LeftButton);
        QTRY_VERIFY(!page.controller()->isRefreshing());
        QVERIFY(page.controller()->errorMessage().has_value());
        QVERIFY(!page.isShowingError());
        auto *strip = page.findChild<NotCurrentStrip *>();
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->message(), QStringLiteral("Not current (last updated 3:41 PM): Down"));
        AppConfig::resetCurrent();
    }

    void pages_withoutBarangay_nameTheAssignmentGenerically() {
        AccountPageWindow window;
        // This account has no barangay, which is what sends each page to its general wording.
        QVERIFY(window.signInAdmin());
        auto *host = new QWidget;
        auto *layout = new QVBoxLayout(host);
        // The pages start without a parent; the layout, being installed on host, makes host their
        // owner.
        auto *dashboard = new BdrrmDashboardPage({}, {}, {});
        auto *incidents = new BdrrmIncidentReportsPage;
        auto *account = new BdrrmMyAccountPage;
        layout->addWidget(dashboard);
        layout->addWidget(incidents);
        layout->addWidget(account);
        QVERIFY(window.host(host));
        QVERIFY(dashboard->header()->subtitle().endsWith(QStringLiteral("for Assigned Barangay.")));
        QCOMPARE(dashboard->scopeCard()->title(), QStringLiteral("Assigned Barangay"));
        QVERIFY(incidents->header()->subtitle().endsWith(QStringLiteral("for your assigned barangay.")));
        QCOMPARE(account->valueOf(QStringLiteral("Assigned Barangay")), QStringLiteral("Not assigned"));
        QCOMPARE(account->initialsShown(), QStringLiteral("AS"));
    }

    void myAccount_signOutAsksFirst() {
        AccountPageWindow window;
        QVERIFY(window.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        auto *account = new BdrrmMyAccountPage;
        QVERIFY(window.host(account));
        QCOMPARE(account->valueOf(QStringLiteral("Assigned Barangay")), QStringLiteral("Santa Cruz"));
        QCOMPARE(account->valueOf(QStringLiteral("Email")), QStringLiteral("bdrrm@tovran.demo"));

        QTest::mouseClick(account->signOutButton(), Qt::LeftButton);
        // QTRY_VERIFY evaluates its condition again and again, so ask is assigned on each try and
        // holds the dialog once one is visible.
        AccountConfirmDialog *ask = nullptr;
        QTRY_VERIFY((ask = openDialog(account)));
        QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
        // The cancelled dialog must be gone before Sign out is clicked again, or openDialog could
        // return the old one.
        QTRY_VERIFY(!openDialog(account));
        QVERIFY(window.auth->session().has_value());
        QVERIFY(!account->isSigningOut());

        QTest::mouseClick(account->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY((ask = openDialog(account)));
        QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
        // Signing out ends some time after the click, and the page follows the session, so both
        // are waited for.
        QTRY_VERIFY(!window.auth->session().has_value());
        QTRY_VERIFY(account->isShowingNoSession());
    }
};

// Widgets need a QApplication, which this macro creates. The moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstBdrrmPages)
#include "tst_bdrrm_pages.moc"
