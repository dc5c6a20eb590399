/*
 * Drives a real AlertsPage in a shown window with Qt Test and checks what the user would see. The
 * answers come from a DevBackend for whole workflows, or from a ScriptedServer whose handler picks
 * each reply, so that a test can drop, delay or refuse a request. A test starts its server, points
 * AppConfig at it and only then calls openPage, because the page loads as it opens. The window
 * pointers are replaced by openPage, while the token store, the AppConfig override and the
 * SessionRefusal state belong to the process and carry over from one test to the next.
 */
#include "backend_state.h"
#include "core/auth/auth_controller.h"
#include "core/auth/session_refusal.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "dev_backend.h"
#include "features/alerts/pages/alerts_page.h"
#include "features/alerts/widgets/alert_console_widgets.h"
#include "features/alerts/widgets/alert_detail_panel.h"
#include "features/alerts/widgets/alert_items_section.h"
#include "features/alerts/widgets/create_incident_report_dialog.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/state_view.h"
#include "support/backend_sign_in.h"
#include "support/scripted_server.h"
#include "support/sign_in_again.h"
#include "support/test_helpers.h"

#include <QComboBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;
using tovran::test::signInToken;

namespace {

// The answer holds one warning alert, A1, and one critical incident, IR-7, whose status is pasted
// in unescaped, so it must be plain text. The summary is left empty on purpose of the counters:
// they read "0" even though a critical incident is in the list.
QByteArray centerWithIncident(const char *status) {
    return QByteArray("{\"data\":{\"summary\":{},\"operational_alerts\":[{\"id\":\"A1\",\"severity\":\"warning\"}],"
                      "\"incident_reports\":[{\"id\":\"IR-7\",\"database_id\":7,\"severity\":\"critical\","
                      "\"status\":\"") +
           status + "\"}]}}";
}

// A payload the backend accepts as it stands, with the observed time 600 seconds (ten minutes) in
// the past. The workflow test removes one field from it to get a refusal.
IncidentReportPayload report(const QString &title) {
    IncidentReportPayload payload;
    payload.title = title;
    payload.locationText = QStringLiteral("Rizal Ave.");
    payload.description = QStringLiteral("Water over the road.");
    payload.recommendedAction = QStringLiteral("Reroute traffic.");
    payload.observedAt = QDateTime::currentDateTime().addSecs(-600);
    payload.barangayId = 2;
    return payload;
}

} // namespace

// Qt Test runs the private slots as tests, except initTestCase, which runs once first, and
// cleanup, which runs after each test. The helpers above the slots section are not run by
// themselves.
class TstAlertsPage : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    // Owns the page through Qt parenting. Only this pointer is set back to null, so page_ and
    // snackBar_ must not be used after the window is deleted until openPage has run again.
    QWidget *window_ = nullptr;
    SnackBarHost *snackBar_ = nullptr;
    AlertsPage *page_ = nullptr;

    // Builds a fresh window and returns once the first load has ended. The interval matters to
    // tests that count requests: 60000 ms keeps the timer out of the way, while 20 or 50 ms makes
    // it tick several times within a test. Without an AuthController the page gets a null one.
    void openPage(int width = 1400, int height = 900, int refreshMs = AlertsPage::refreshIntervalMs,
                  AuthController *auth = nullptr) {
        window_ = new QWidget;
        AppTheme::apply(window_, AppTheme::lightTheme());
        auto *layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        page_ = new AlertsPage(auth, window_, refreshMs);
        layout->addWidget(page_);
        snackBar_ = SnackBarHost::install(window_);
        // The size is set before the window is shown, so the page is laid out for the width under
        // test from the start.
        window_->resize(width, height);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        // A failed load ends the loading state as well, so this wait also passes when the server
        // answers 503. Tests that need data have to check for it themselves.
        QTRY_VERIFY(!page_->controller()->isLoading());
    }

    // Sets the text straight into the four text fields and leaves the barangay and the observed
    // time as the form has them.
    static void fillReport(CreateIncidentReportDialog *form) {
        form->titleField()->setText(QStringLiteral("Flooded road"));
        form->locationField()->setText(QStringLiteral("Purok 3"));
        form->descriptionField()->setPlainText(QStringLiteral("Knee-deep."));
        form->recommendedActionField()->setPlainText(QStringLiteral("Reroute."));
    }

    // Looks through the window's descendants and skips hidden forms, since a closed one can still
    // be in the tree. It returns null when no form is showing, so callers poll it with QTRY_VERIFY
    // until one appears.
    CreateIncidentReportDialog *openForm() const {
        for (CreateIncidentReportDialog *form : window_->findChildren<CreateIncidentReportDialog *>()) {
            if (form->isVisible()) return form;
        }
        return nullptr;
    }

    // Gives an empty string when nothing is selected, so a lost selection fails the comparison
    // instead of dereferencing null.
    QString shownStatus() {
        const AlertCenterItemPtr item = page_->detailPanel()->item();
        return item ? label(item->status) : QString();
    }

private slots:
    void initTestCase() {
        // Test mode moves Qt's standard locations away from the user's own files. The shared store
        // is then put in a temporary directory, which has to happen before a test writes its token
        // there.
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
    }
    // Runs after a failed test too. Deleting null does nothing, so a test that stopped before
    // openPage is handled the same way. By now the test's local server has already gone, and the
    // page is destroyed after it.
    void cleanup() {
        delete window_;
        window_ = nullptr;
    }

    // File, find under its tab, verify, escalate, resolve: the whole desk workflow on the stand-in backend.
    void workflow_onTheStandInBackend() {
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        AppConfig::overrideCurrent(backend.baseUrl());
        // The DevBackend wants a token it issued itself, so the test signs in for real. The token
        // must be in the store before the page opens and sends its first request.
        const QString token = signInToken(backend.baseUrl(), "admin@tovran.demo", "AdminDemo2025");
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), token));
        openPage();
        QVERIFY(!page_->isShowingLoadingView());
        QVERIFY(!page_->controller()->errorMessage());
        // Kept as the base figure: filing must raise the counter by one, and resolving the
        // incident must bring it back to this value.
        const QString openBefore = page_->summaryStrip()->counterText(QStringLiteral("Incidents"));

        // Starting on History makes the move to the Incidents tab after a filing visible; from
        // Incidents the check below would prove nothing.
        page_->changeTab(AlertCenterTab::history);
        runTask(page_->fileIncident(report(QStringLiteral("Street flooding near the plaza"))));
        QCOMPARE(snackBar_->currentText(), QStringLiteral("Incident report submitted successfully."));
        QCOMPARE(page_->viewState().selectedTab, AlertCenterTab::incidents);
        QCOMPARE(page_->detailPanel()->item()->title, QStringLiteral("Street flooding near the plaza"));
        QCOMPARE(page_->summaryStrip()->counterText(QStringLiteral("Incidents")),
                 QString::number(openBefore.toInt() + 1));

        // Held for its id, which is compared after several refreshes have replaced the list.
        const AlertCenterItemPtr filed = page_->resolvedSelectedItem();
        // The click is delivered synchronously, so the two checks after it run before the event
        // loop can handle the answer. While the change is under way Escalate is disabled, which
        // keeps a second change from overlapping the first.
        QTest::mouseClick(page_->detailPanel()->verifyButton(), Qt::LeftButton);
        QVERIFY(page_->isBusy());
        QVERIFY(!page_->detailPanel()->escalateButton()->isEnabled());
        QTRY_VERIFY(!page_->isBusy());
        QCOMPARE(snackBar_->currentText(), QStringLiteral("Incident marked as Verified."));
        QCOMPARE(shownStatus(), QStringLiteral("Verified"));

        // Calls the method the page exposes instead of clicking a button; runTask returns when the
        // change has finished, so the new status can be read at once.
        runTask(page_->updateIncidentStatus(page_->resolvedSelectedItem(), AlertStatus::escalated));
        QCOMPARE(shownStatus(), QStringLiteral("Escalated"));

        // Resolved: it leaves Active Alerts and is found under History.
        page_->changeTab(AlertCenterTab::active);
        // The word is in the filed title, so the search narrows Active Alerts to this one
        // incident. It stays in force on the next tab, where it again singles out the same record.
        page_->changeSearch(QStringLiteral("plaza"));
        QCOMPARE(page_->visibleItems().size(), 1);
        // Resolving takes the only match out of the list. The selection must go with it, leaving
        // the panel empty instead of showing a record the tab no longer lists.
        runTask(page_->updateIncidentStatus(page_->resolvedSelectedItem(), AlertStatus::resolved));
        QVERIFY(page_->visibleItems().isEmpty());
        QVERIFY(page_->detailPanel()->isShowingNoSelection());
        QVERIFY(page_->itemsSection()->isShowingEmptyState());
        page_->changeTab(AlertCenterTab::history);
        QCOMPARE(page_->resolvedSelectedItem()->id, filed->id);
        // A resolved incident no longer counts: with 3 open at the start, the counter goes to 4 on
        // filing and back to 3 here.
        QCOMPARE(page_->summaryStrip()->counterText(QStringLiteral("Incidents")), openBefore);
        // Reset clears the search field too.
        QCOMPARE(page_->filterBar()->searchField()->text(), QStringLiteral("plaza"));
        QTest::mouseClick(page_->filterBar()->resetButton(), Qt::LeftButton);
        QCOMPARE(page_->filterBar()->searchField()->text(), QString());
        QCOMPARE(page_->viewState().searchQuery, QString());

        // A refused filing shows the backend's field error and keeps the tab.
        IncidentReportPayload bad = report(QStringLiteral("No barangay"));
        // Emptying the optional leaves the barangay out of the payload, and fileIncident is called
        // directly, so it is the backend that finds the field missing and not the form.
        bad.barangayId.reset();
        const auto refused = runTask(page_->fileIncident(bad));
        QVERIFY(refused);
        QCOMPARE(refused->fieldErrors.value(0).first, QStringLiteral("barangay_id"));
        QCOMPARE(snackBar_->currentText(), QStringLiteral("The barangay id field is required."));
        QCOMPARE(snackBar_->currentBackground(), SnackBarHost::failureColor);
        QCOMPARE(page_->viewState().selectedTab, AlertCenterTab::history);
    }

    // The form closes before the report is sent. When the answer is lost it opens again with what
    // was typed and says the report may have been filed, the list is read again so the user can
    // see, and the retry carries the same key, so the server can answer with the report it filed.
    void filingFails_formOpensAgainWithWhatWasTyped() {
        ScriptedServer server;
        QVERIFY(server.listen());
        AppConfig::overrideCurrent(server.baseUrl());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        int posts = 0;
        // Only POSTs advance the counter. The first makes it 1 and loses its connection without an
        // answer; the second makes it 2 and gets a 201. Everything else gets the alert list.
        server.handler = [&posts](const RecordedRequest &request) {
            if (request.method != "POST") return ScriptedResponse::json(200, centerWithIncident("new"));
            ScriptedResponse dropped;
            dropped.dropConnection = true;
            return ++posts == 1 ? dropped : ScriptedResponse::json(201, "{\"data\":{}}");
        };
        openPage(1400, 900, 60000);
        // This task spans the whole exchange, not one dialog: it stays unfinished while the form
        // closes and opens again, and becomes ready once the report is filed.
        auto opening = page_->openCreateIncidentDialog();
        CreateIncidentReportDialog *form = nullptr;
        QTRY_VERIFY((form = openForm()) != nullptr);
        fillReport(form);
        // A QPointer turns null when its dialog is destroyed. That proves the form seen later is a
        // new object, where a raw pointer would be left dangling.
        const QPointer<CreateIncidentReportDialog> first(form);
        // Forgets the requests made while opening, so that index 0 below is the POST and index 1
        // the list read after it.
        server.clearRequests();
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);

        // Waiting for the first form to go comes before looking for the next one; otherwise
        // openForm could still return the form that is closing.
        QTRY_VERIFY(!first);
        QTRY_VERIFY((form = openForm()) != nullptr);
        QCOMPARE(form->titleField()->text(), QStringLiteral("Flooded road"));
        QCOMPARE(form->descriptionField()->toPlainText(), QStringLiteral("Knee-deep."));
        const QString mayHaveBeenFiled = QStringLiteral(
            "The connection dropped before the server answered. The report may have been filed; the list has been "
            "refreshed.");
        QCOMPARE(form->formErrorText(), mayHaveBeenFiled);
        QCOMPARE(snackBar_->currentText(), mayHaveBeenFiled);
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().at(0).method, QByteArray("POST"));
        QCOMPARE(server.requests().at(1).path, QByteArray("/api/alert-center"));

        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(opening.isReady());
        QCOMPARE(posts, 2);
        QVERIFY(!openForm());
        QCOMPARE(snackBar_->currentText(), QStringLiteral("Incident report submitted successfully."));
        // Both POSTs are still recorded, as the requests were last cleared before the first
        // submit. The key must also be non-empty, because two missing headers would compare equal.
        QList<QByteArray> keys;
        for (const RecordedRequest &request : server.requests()) {
            if (request.method == "POST") keys << request.headers.value("idempotency-key");
        }
        QCOMPARE(keys.size(), 2);
        QVERIFY(!keys.first().isEmpty());
        QCOMPARE(keys.last(), keys.first());
    }

    // The server refused the session: the reopened form says so with "Sign in
    // again", and the page built after signing in opens it with what was typed.
    void refusedSession_formOffersSignInAgain_andComesBackWithWhatWasTyped() {
        ScriptedServer server;
        QVERIFY(server.listen());
        AppConfig::overrideCurrent(server.baseUrl());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        // Only the POST is refused. Reads still get 200, so the refusal shown by the form comes
        // from the filing itself.
        server.handler = [](const RecordedRequest &request) {
            if (request.method != "POST") return ScriptedResponse::json(200, centerWithIncident("new"));
            return ScriptedResponse::json(401, "{\"message\":\"Unauthenticated.\"}");
        };
        openPage(1400, 900, 60000);
        auto opening = page_->openCreateIncidentDialog();
        CreateIncidentReportDialog *form = nullptr;
        QTRY_VERIFY((form = openForm()) != nullptr);
        fillReport(form);
        const QPointer<CreateIncidentReportDialog> first(form);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!first);
        QTRY_VERIFY((form = openForm()) != nullptr);
        QCOMPARE(form->formErrorText(), QStringLiteral("Your session has expired. Please sign in again."));
        auto *note = form->findChild<FormFailureNote *>();
        QVERIFY(note && note->offersSignInAgain());
        // Said once, in the form: no bar behind it repeats the refusal.
        QVERIFY(!snackBar_->isShowing());

        QVERIFY(tovran::test::pressSignInAgain(note));
        // Choosing to sign in again ends the task as well, without a filed report, and no form may
        // be left open.
        QTRY_VERIFY(opening.isReady());
        QVERIFY(!openForm());

        // Replacing the window stands for the page built after signing in. The old page and its
        // form are destroyed here, so the typed text can only come back if it was kept outside
        // them.
        delete window_;
        window_ = nullptr;
        openPage(1400, 900, 60000);
        QTRY_VERIFY((form = openForm()) != nullptr);
        QCOMPARE(form->titleField()->text(), QStringLiteral("Flooded road"));
        QCOMPARE(form->recommendedActionField()->toPlainText(), QStringLiteral("Reroute."));
        // Closes the form as a cancel, so it is not still open when cleanup deletes the window.
        form->done(QDialog::Rejected);
    }

    // The backend restarted under a signed-in administrator, who then opens
    // the report form: its barangays are refused. Pressing Submit Report
    // checks what was typed, and the refusal and its "Sign in again" (the
    // only way to send the report) stay; after signing in the form is back
    // with what was typed, and its barangays load.
    void refusedBeforeOpening_submitKeepsSignInAgain_andTheFormComesBackWithItsBarangays() {
        auto backend = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend->listen());
        AppConfig::overrideCurrent(backend->baseUrl());
        // Captures the pointer by reference, so a later call signs in to whichever backend is
        // running then. The second call therefore stores a token issued by the replacement.
        const auto signIn = [&backend] {
            const QString token = signInToken(backend->baseUrl(), "admin@tovran.demo", "AdminDemo2025");
            runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), token));
        };
        signIn();
        AuthController auth;
        // The page is given this controller, so the session must be accepted before the page
        // opens.
        QVERIFY(runTask(auth.refreshSession()));
        openPage(1400, 900, 60000, &auth);
        // The port is read while the first backend still exists. The assignment builds the new
        // backend and then destroys the old one, which frees the port; listening must come after
        // it. With the same port the AppConfig address stays valid, but the stored token is not
        // accepted.
        const quint16 port = QUrl(backend->baseUrl()).port();
        backend = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend->listen(QHostAddress::LocalHost, port));

        QTest::mouseClick(page_->findChild<QPushButton *>(QStringLiteral("createIncidentButton")), Qt::LeftButton);
        CreateIncidentReportDialog *form = nullptr;
        QTRY_VERIFY((form = openForm()) != nullptr);
        // Both conditions are awaited, since the refusal can be noted before the barangay field
        // has left its loading state.
        QTRY_VERIFY(SessionRefusal::isRefused() && form->barangayFieldState() != QStringLiteral("loading"));
        auto *note = form->findChild<FormFailureNote *>();
        QVERIFY(note->offersSignInAgain());
        // Types with key events into the focused fields, as a user would, instead of setting the
        // text. The title gets one text and the other three fields get the other.
        for (QWidget *field : std::initializer_list<QWidget *>{form->titleField(), form->locationField(),
                                                                form->descriptionField(),
                                                                form->recommendedActionField()}) {
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(field, field == form->titleField() ? QStringLiteral("Flooded road")
                                                                 : QStringLiteral("Knee-deep water."));
        }
        // No barangay can be chosen yet, so the form's own check stops the submit and the form
        // stays open. The field gets its own error, and the session message above it must not be
        // replaced.
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(form->isVisible());
        QCOMPARE(form->errorText(QStringLiteral("Affected Barangay")), QStringLiteral("Select the affected barangay."));
        QCOMPARE(form->formErrorText(), QStringLiteral("Your session has expired. Please sign in again."));
        QVERIFY(note->isVisible() && note->signInAgainButton()->isVisible());
        QCOMPARE(form->barangayErrorText(), QStringLiteral("The barangay list loads after you sign in again."));
        QVERIFY(!form->retryButton()->isVisible());

        QVERIFY(tovran::test::pressSignInAgain(note));
        QTRY_VERIFY(!openForm());
        // The store needs a token from the new backend before the next page opens, or its requests
        // would be refused again.
        signIn();
        delete window_;
        window_ = nullptr;
        openPage(1400, 900, 60000, &auth);
        QTRY_VERIFY((form = openForm()) != nullptr);
        QCOMPARE(form->titleField()->text(), QStringLiteral("Flooded road"));
        QCOMPARE(form->recommendedActionField()->toPlainText(), QStringLiteral("Knee-deep water."));
        // The barangay list loads after the form is shown, so its state is polled. An id is then
        // selected without the test choosing one.
        QTRY_COMPARE(form->barangayFieldState(), QStringLiteral("choice"));
        QVERIFY(form->barangayField()->count() > 0);
        QVERIFY(form->selectedBarangayId());
        QCOMPARE(form->formErrorText(), QString());
        form->done(QDialog::Rejected);
    }

    // The mended fault: a timer refresh already on its way when a status change
    // lands must not be the refresh that the success message trusts.
    void statusChange_duringATimerRefresh_waitsForANewerRefresh() {
        ScriptedServer server;
        QVERIFY(server.listen());
        AppConfig::overrideCurrent(server.baseUrl());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        QByteArray centerReply = centerWithIncident("submitted");
        int centerDelayMs = 0;
        // The reply and the delay are read when a request arrives, not when its answer leaves. A
        // read that arrives before the PATCH therefore carries "submitted", however late it is
        // delivered.
        server.handler = [&](const RecordedRequest &request) {
            if (request.method == "PATCH") {
                centerReply = centerWithIncident("verified");  // the backend has the change now
                return ScriptedResponse::json(200, "{\"data\":{}}");
            }
            ScriptedResponse response = ScriptedResponse::json(200, centerReply);
            response.delayMs = centerDelayMs;
            return response;
        };
        openPage(1400, 900, 60000);
        page_->changeTab(AlertCenterTab::incidents);
        QCOMPARE(shownStatus(), QStringLiteral("Submitted"));

        centerDelayMs = 400;  // the timer's refresh is held with the old figures
        page_->refreshTick();
        // The read has to reach the server before the delay goes back to 0; otherwise it would be
        // answered at once and nothing would be held.
        QTRY_COMPARE(server.requests().size(), 2);
        QVERIFY(page_->controller()->isRefreshing());
        centerDelayMs = 0;
        // The PATCH overtakes the held read. If the page settled for that read's answer, the
        // status checked below would still be "Submitted"; it has to wait for one more read that
        // starts after the change.
        runTask(page_->updateIncidentStatus(page_->resolvedSelectedItem(), AlertStatus::verified));
        QCOMPARE(snackBar_->currentText(), QStringLiteral("Incident marked as Verified."));
        QCOMPARE(shownStatus(), QStringLiteral("Verified"));
        QCOMPARE(server.requests().size(), 4);  // load, held tick, PATCH, queued refresh
        QCOMPARE(server.requests()[2].body,
                 QByteArray("{\"status\":\"verified\",\"remarks\":\"Status changed to Verified from Alert Command "
                            "Center.\"}"));
    }

    void operationalAlert_hasNoWorkflow_andSelectionSurvivesRefresh() {
        ScriptedServer server;
        QVERIFY(server.listen());
        AppConfig::overrideCurrent(server.baseUrl());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        server.handler = [](const RecordedRequest &) {
            return ScriptedResponse::json(200, centerWithIncident("new"));
        };
        openPage(1400, 900, 50);
        // Critical incident first, then the warning alert; choose the alert.
        QCOMPARE(page_->visibleItems().size(), 2);
        // Index 1 is the alert, not the default choice at the top, so a refresh that fell back to
        // the first item would be noticed.
        page_->selectItem(page_->visibleItems()[1]);
        QCOMPARE(page_->detailPanel()->item()->id, QStringLiteral("A1"));
        QVERIFY(page_->detailPanel()->isWorkflowNoteVisible());
        // Several timer refreshes later the same record is still chosen.
        QTRY_VERIFY(server.requests().size() >= 4);
        QCOMPARE(page_->detailPanel()->item()->id, QStringLiteral("A1"));
        // The page turns this down itself: the message appears, and the loop below finds nothing
        // but GETs, so no status change was sent for the alert.
        runTask(page_->updateIncidentStatus(page_->detailPanel()->item(), AlertStatus::verified));
        QCOMPARE(snackBar_->currentText(),
                 QStringLiteral("Status workflow is available for incident reports only. Create an incident report "
                                "first for system-generated alerts."));
        for (const auto &request : server.requests()) QCOMPARE(request.method, QByteArray("GET"));
        // Closing the panel clears the choice until the next one.
        page_->closeDetails();
        QVERIFY(page_->detailPanel()->isShowingNoSelection());
        // The critical filter leaves only IR-7, and changing the filter lets the page choose an
        // item again after the panel was closed.
        page_->changeSeverity(AlertSeverity::critical);
        QCOMPARE(page_->detailPanel()->item()->id, QStringLiteral("IR-7"));
    }

    // A refused session would answer each tick with the same 401: the ticks
    // wait until a session is accepted, then load again.
    void timedRefresh_pausesWhileTheSessionIsRefused() {
        ScriptedServer server;
        QVERIFY(server.listen());
        AppConfig::overrideCurrent(server.baseUrl());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        server.handler = [](const RecordedRequest &) { return ScriptedResponse::json(200, centerWithIncident("new")); };
        openPage(1400, 900, 20);
        // A refresh still under way would answer for the session.
        QTRY_VERIFY(!page_->controller()->isRefreshing());
        SessionRefusal::noteRefused();
        // Counted right after the refusal is noted, with no wait in between in which a tick could
        // send a request.
        const auto sent = server.requests().size();
        // Long enough for about six ticks of 20 ms, none of which may send a request.
        QTest::qWait(120);
        QCOMPARE(server.requests().size(), sent);
        // Lifting the refusal is enough for the ticks to load again. It also keeps the
        // process-wide state from reaching the next test.
        SessionRefusal::clear();
        QTRY_VERIFY(server.requests().size() > sent);
    }

    // An outage never reads as all clear: without data the failure and its
    // retry stand in place of the list, counters and the time read "—"; data
    // held from before stays, marked as not current.
    void outage_showsTheFailure_orMarksHeldDataNotCurrent() {
        ScriptedServer server;
        QVERIFY(server.listen());
        AppConfig::overrideCurrent(server.baseUrl());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        // The handler holds this by reference, so assigning it switches the server between outage
        // and service while the page stays open.
        int status = 503;
        server.handler = [&status](const RecordedRequest &) {
            return status == 200 ? ScriptedResponse::json(200, centerWithIncident("new"))
                                 : ScriptedResponse::json(status, "{\"message\":\"Service down\"}");
        };
        openPage(1400, 900, 60000);
        // The alerts held say since when they hold, as the responder's do.
        page_->controller()->setClock([] { return QDateTime(QDate::currentDate(), QTime(15, 41)); });
        QVERIFY(page_->failedView()->isVisible());
        QVERIFY(!page_->itemsSection()->isVisible());
        QCOMPARE(page_->failedView()->text(), QStringLiteral("Service down"));
        QCOMPARE(page_->failedView()->actionButton()->text(), QStringLiteral("Try again"));
        QCOMPARE(page_->summaryStrip()->counterText(QStringLiteral("Critical")), QStringLiteral("\u2014"));
        QCOMPARE(page_->summaryStrip()->updatedText(), QStringLiteral("Updated\n\u2014"));
        QVERIFY(!page_->notCurrentStrip()->isVisible());

        status = 200;
        QTest::mouseClick(page_->failedView()->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(page_->itemsSection()->isVisible());
        QVERIFY(!page_->failedView()->isVisible());
        // An answered but empty summary reads "0", whereas no answer reads as a dash. The counter
        // follows the summary and not the list, which does hold a critical incident.
        QCOMPARE(page_->summaryStrip()->counterText(QStringLiteral("Critical")), QStringLiteral("0"));

        status = 503;
        // The same 503 as at the start, but now with data held: both items stay listed and the
        // strip carries the failure in place of the full view.
        runTask(page_->controller()->refreshAlertCenter());
        QVERIFY(page_->itemsSection()->isVisible());
        QCOMPARE(page_->visibleItems().size(), 2);
        QVERIFY(page_->notCurrentStrip()->isVisible());
        QCOMPARE(page_->notCurrentStrip()->message(), QStringLiteral("Not current (last updated 3:41 PM): Service down"));
        QCOMPARE(page_->notCurrentStrip()->actionButton()->text(), QStringLiteral("Try again"));
    }

    // The rows sit on either side of the limit: a window of 1004 px leaves 980 px of content and
    // keeps the panel beside the list, and 1003 px leaves 979 and moves it below.
    void detailPanel_movesBelowTheListWhenNarrow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        // The page pads its content 12 px on each side.
        QTest::newRow("980 px of content") << 980 + 24 << true;
        QTest::newRow("979 px of content") << 979 + 24 << false;
    }
    void detailPanel_movesBelowTheListWhenNarrow() {
        QFETCH(int, width);
        QFETCH(bool, beside);
        ScriptedServer server;
        QVERIFY(server.listen());
        AppConfig::overrideCurrent(server.baseUrl());
        server.handler = [](const RecordedRequest &) { return ScriptedResponse::json(200, centerWithIncident("new")); };
        openPage(width, 1400);
        // Polled, because the layout may settle only after the window is shown. The panel is 420
        // px wide beside the list and 300 px high below it.
        QTRY_COMPARE(page_->isDetailBesideList(), beside);
        if (beside) QCOMPARE(page_->detailPanel()->width(), 420);
        else QCOMPARE(page_->detailPanel()->height(), 300);
    }
};

// Supplies main with the application object that widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstAlertsPage)
#include "tst_alerts_page.moc"
