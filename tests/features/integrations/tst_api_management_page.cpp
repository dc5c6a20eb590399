/*
 * Drives the API management page and its credential dialog as a user would, and checks the pure
 * label rules with data rows. The page tests start a local backend, point AppConfig at it, write
 * an auth token to the shared store and only then build a PageWindow, so the page's first load
 * already has both. From there they click or type, wait on the event loop for the answer and read
 * back what the widgets show. Process-wide state (configuration, session refusal, kept forms) is
 * reset after every test, while the token store lasts for the whole run.
 */
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "dev_backend.h"
#include "features/integrations/pages/api_management_page.h"
#include "features/integrations/models/api_management_page_rules.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/kept_forms.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/state_view.h"
#include "support/backend_sign_in.h"
#include "support/scripted_server.h"
#include "support/sign_in_again.h"
#include "support/test_helpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace tovran;
using namespace tovran::ApiManagementPageRules;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {

// Every line Qt's message machinery is handed while it is installed, debug
// output of every category included.
struct MessageCapture {
    // Static because the handler is a captureless lambda, as a plain function pointer requires,
    // and so has no instance to write to. One capture at a time is therefore the rule:
    // constructing another would empty this list.
    static inline QStringList lines;
    MessageCapture() {
        lines.clear();
        // While installed, the handler stores messages and passes nothing on to the previous one,
        // so they do not reach the normal test output.
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
            // The category pointer can be null, hence the guard. The category goes in front of the
            // text, so a search must match the end or a part of a line, not the whole line.
            lines << QString::fromUtf8(context.category ? context.category : "") + QLatin1Char(' ') + text;
        });
        // Debug and info output can be off by category. Both are switched on here so that a
        // message which is normally filtered out still gets checked.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\n*.info=true"));
    }
    ~MessageCapture() {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous_);
    }
    // Kept so that the destructor can put back whatever handler was active before, which leaves
    // later tests with their usual output.
    QtMessageHandler previous_;
};

// A window like the console's: themed, with its snack-bar host, holding the page.
struct PageWindow {
    PageWindow() {
        AppTheme::apply(&window, AppTheme::lightTheme());
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        // Created without a parent. The layout already belongs to the window, so adding the page
        // makes the window its parent and owner, and the raw pointers below need no delete.
        page = new ApiManagementPage;
        column->addWidget(page);
        snackBar = SnackBarHost::install(&window);
        window.resize(1280, 800);
        window.show();
    }
    // Clicks a card's button and waits for the dialog. Timeouts are not reported here: the result
    // is null when the card index is out of range or no dialog came up, so callers check it before
    // use.
    CredentialManagementDialog *open(int card, bool allowActivation) {
        (void)QTest::qWaitFor([this] { return !page->cards().isEmpty(); });
        if (card >= page->cards().size()) return nullptr;
        // The two buttons lead to two forms of the same dialog: the update button to one that can
        // activate, the test button to one without an activate button.
        auto *button = page->cards().at(card)->findChild<QPushButton *>(
            allowActivation ? QStringLiteral("updateCredentialButton") : QStringLiteral("testConnectionButton"));
        button->click();
        (void)QTest::qWaitFor([this] { return page->openDialog() && page->openDialog()->isVisible(); });
        return page->openDialog();
    }
    // Looks the card up afresh on every call, so a retried comparison sees the new cards once a
    // refresh has replaced the old ones. A missing label yields a null string and a failed
    // comparison instead of a crash, but the card index must be in range.
    QString cardValue(int card, const char *label) const {
        auto *value = page->cards().at(card)->findChild<QLabel *>(QString::fromLatin1(label));
        return value ? value->text() : QString();
    }
    QWidget window;
    ApiManagementPage *page;
    SnackBarHost *snackBar;
};

// Sends real key events, so the field reacts as it does to a user's edits. With everything
// selected, the first key replaces the old content; an empty text would send no key and leave the
// old content in place.
void type(QLineEdit *field, const QString &text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

} // namespace

class TstApiManagementPage : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;

private slots:
    // Runs once before the tests. Test mode moves Qt's standard paths away from the user's own,
    // and the shared store is placed in a temporary directory, so the tokens written below do not
    // touch a real sign-in.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
    }
    // Runs after every test function and data row. A form left in KeptForms could otherwise open a
    // dialog in the next test's page, and an overridden base URL would point at a server that is
    // gone.
    void cleanup() {
        AppConfig::resetCurrent();
        SessionRefusal::clear();
        KeptForms::clear();
    }

    // The padded upper-case row requires trimming and case folding. An explicit "none" and an
    // unknown source must both end at the same fallback label.
    void credentialSourceLabel_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("label");
        QTest::newRow("database shouted") << " DATABASE " << "Encrypted server credential";
        QTest::newRow("environment") << "environment" << "Server environment fallback";
        QTest::newRow("disabled") << "Disabled" << "Disabled";
        QTest::newRow("default") << "none" << "Not configured";
        QTest::newRow("unknown") << "vault" << "Not configured";
    }
    void credentialSourceLabel() {
        QFETCH(QString, source);
        // The qualification is needed despite the using directive: inside the class the plain name
        // finds the test slot itself, not the rule. The same goes for the two label tests below.
        QTEST(ApiManagementPageRules::credentialSourceLabel(source), "label");
    }

    // The label joins the parts that are present with middle dots. Success is recognised in any
    // case and reworded, while other statuses are shown as received.
    void lastTestLabel_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        QTest::newRow("never tested") << QByteArray("{}") << "Not yet tested through Manage APIs";
        // The time is expected eight hours ahead of the UTC input: 05:04Z becomes 1:04 PM on the
        // same date. The message in the JSON must not show up in the label.
        QTest::newRow("success shouted")
            << QByteArray(R"({"last_test":{"status":"SUCCESS","http_status":200,"response_ms":231,)"
                          R"("tested_at":"2026-03-07T05:04:00Z","message":"fine"}})")
            << QStringLiteral("Successful \u00B7 HTTP 200 \u00B7 231 ms \u00B7 Mar 7, 2026 \u00B7 1:04 PM");
        QTest::newRow("other status as received") << QByteArray(R"({"last_test":{"status":"Failed","http_status":401}})")
                                                  << QStringLiteral("Failed \u00B7 HTTP 401");
        // A test record without status, code or time gives an empty label, unlike a missing
        // record, which gives the "Not yet tested" text.
        QTest::newRow("message only") << QByteArray(R"({"last_test":{"message":"quota"}})") << "";
    }
    void lastTestLabel() {
        QFETCH(QByteArray, json);
        QTEST(ApiManagementPageRules::lastTestLabel(ThirdPartyIntegrationStatus::fromJson(Json::parse(json.toStdString()))),
              "label");
    }

    void successfulTestMessage_data() {
        QTest::addColumn<int>("expiry");  // -1: none from the backend
        QTest::addColumn<QString>("message");
        const QString lead = QStringLiteral("Credential accepted by the provider. Test station: IVALMO01. HTTP 200. 88 ms. ");
        // Minutes are rounded down: 299 / 60 is 4.98 and shows as 4, and 59 seconds show as 0.
        QTest::newRow("299 s") << 299 << lead + "Activation authorization expires in approximately 4 minute(s).";
        QTest::newRow("default") << -1 << lead + "Activation authorization expires in approximately 5 minute(s).";
        QTest::newRow("under a minute") << 59 << lead + "Activation authorization expires in approximately 0 minute(s).";
    }
    void successfulTestMessage() {
        QFETCH(int, expiry);
        IntegrationCredentialTestResult result;
        result.passed = true;
        result.activationToken = QStringLiteral("t");
        result.stationId = QStringLiteral("IVALMO01");
        result.httpStatus = 200;
        result.responseMs = 88;
        // With -1 the field is left untouched, so that row checks the fallback lifetime of five
        // minutes.
        if (expiry >= 0) result.activationTokenExpiresInSeconds = expiry;
        // The dereference relies on this result, passed and with a token, yielding a pending
        // activation.
        QTEST(ApiManagementPageRules::successfulTestMessage(*PendingIntegrationActivation::fromTestResult(result)),
              "message");
        // The breakpoint is inclusive: 759 still stacks the actions, 760 puts them beside the
        // details. The check does not depend on the data row.
        QVERIFY(!ApiManagementPageRules::actionsBesideDetails(759));
        QVERIFY(ApiManagementPageRules::actionsBesideDetails(760));
    }

    // The whole cycle on the stand-in backend, with every line of Qt's
    // message output captured: the credential must appear in none of it.
    void testAndActivateCycle_neverShowsOrLogsTheCredential() {
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        AppConfig::overrideCurrent(backend.baseUrl());
        const QString token = tovran::test::signInToken(backend.baseUrl(), "admin@tovran.demo", "AdminDemo2025");
        QVERIFY(!token.isEmpty());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), token));
        // Two distinct values, so the final search can look for the refused and the accepted
        // credential separately. Only whole values are searched for, which leaves room for the
        // masked ending on the card.
        const QString wrong = QStringLiteral("not-the-right-key-but-secret-4417");
        const QString good = QStringLiteral("c0ffee00c0ffee11c0ffee22c0ffee33");
        // Collects texts at the moment they are shown. Errors and success messages are cleared by
        // later steps, so a search at the end alone would miss them.
        QStringList shown;

        // Declared before the window so that it outlives it: locals are destroyed in reverse
        // order. It starts after sign-in, so the captured lines cover the page's own work.
        MessageCapture capture;
        qDebug("capture is listening");
        // Proves that debug lines really arrive. Without this, the search at the end could pass
        // simply because nothing was captured.
        QVERIFY(MessageCapture::lines.last().endsWith(QStringLiteral("capture is listening")));
        PageWindow w;
        QTRY_COMPARE(w.page->cards().size(), 2);
        QCOMPARE(w.cardValue(0, "Version"), QStringLiteral("0"));
        QCOMPARE(w.cardValue(0, "Authority"), QStringLiteral("Server environment fallback"));
        ApiManagementController *controller = w.page->controller();

        // Focus is set by hand because open() clicks through code, which does not move it. The
        // check after activation needs a known starting point.
        w.page->cards().at(0)->findChild<QPushButton *>(QStringLiteral("updateCredentialButton"))->setFocus();
        CredentialManagementDialog *dialog = w.open(0, true);
        QVERIFY(dialog);
        QLineEdit *field = dialog->credentialField();
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // The dialog's own focusWidget() is asked rather than the application's, so the check
        // holds even when the window system does not activate the window.
        QTRY_COMPARE(dialog->focusWidget(), static_cast<QWidget *>(field));
        // Its size and place stay through every step, so no button moves
        // under the pointer.
        const QRect placed = dialog->geometry();

        // A refused credential: the provider's message, no way to activate.
        type(field, wrong);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(!dialog->errorText().isEmpty());
        shown << dialog->errorText();
        QCOMPARE(dialog->errorText(), QStringLiteral("Weather Underground refused the credential: invalid API key."));
        QVERIFY(!dialog->confirmationRow()->isVisibleTo(dialog));
        QCOMPARE(dialog->geometry(), placed);
        // Editing the key takes the old refusal away.
        QTest::keyClick(field, Qt::Key_X);
        QCOMPARE(dialog->errorText(), QString());

        // A passed test, then an edit that is undone: the activation is withdrawn.
        type(field, good);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(dialog->testPassed());
        shown << dialog->successText();
        QVERIFY(dialog->successText().startsWith(QStringLiteral("Credential accepted by the provider. Test station: IVALMO")));
        QVERIFY(dialog->successText().endsWith(QStringLiteral("expires in approximately 5 minute(s).")));
        QVERIFY(dialog->confirmationRow()->isVisibleTo(dialog));
        QCOMPARE(dialog->geometry(), placed);
        // A passed test alone is not enough: activation also needs the confirmation box ticked.
        QVERIFY(!dialog->activateButton()->isEnabled());
        QCOMPARE(dialog->testButton()->text(), QStringLiteral("Test Again"));
        // After X and Backspace the text equals the tested one again, so the checks below hold
        // only if the edit itself withdraws the activation, not a comparison of the texts.
        QTest::keyClick(field, Qt::Key_X);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), good);
        QVERIFY(!controller->pendingActivation());
        QVERIFY(dialog->successText().isEmpty());
        QVERIFY(!dialog->confirmationRow()->isVisibleTo(dialog));
        QVERIFY(!dialog->activateButton()->isEnabled());

        // Tested again, confirmed and activated from the keyboard.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(dialog->testPassed());
        dialog->confirmationBox()->setFocus();
        QTest::keyClick(dialog->confirmationBox(), Qt::Key_Space);
        QVERIFY(dialog->activateButton()->isEnabled());
        // Becomes null when the dialog is deleted, so the waits below can look at it without
        // touching a dead object through the raw pointer.
        QPointer<CredentialManagementDialog> closing(dialog);
        // The dialog may be gone by the time the test looks: the field is read as it closes.
        QString leftInField = QStringLiteral("(the dialog never closed)");
        // The starting text is a marker: if the dialog never finishes, the comparison with an
        // empty string fails instead of passing by accident.
        connect(dialog, &QDialog::finished, dialog, [&leftInField, dialog] { leftInField = dialog->credentialField()->text(); });
        QTest::keyClick(dialog->confirmationBox(), Qt::Key_Return);
        QTRY_VERIFY(!closing || !closing->isVisible());
        QCOMPARE(leftInField, QString());
        QTRY_VERIFY(w.snackBar->isShowing());
        shown << w.snackBar->currentText();
        QCOMPARE(w.snackBar->currentText(),
                 QStringLiteral("Credential activated successfully. Subsequent provider requests will use the new "
                                "server-side credential."));
        QTRY_VERIFY(!closing);
        // The refreshed cards take the old ones' place once all are made.
        QTRY_COMPARE(w.cardValue(0, "Credential"), QString(12, QChar(0x2022)) + QStringLiteral("ee33"));
        QCOMPARE(w.cardValue(0, "Version"), QStringLiteral("1"));
        // The rebuilt card's button has the focus the user left on the old one.
        QTRY_COMPARE(w.window.focusWidget(),
                 w.page->cards().at(0)->findChild<QWidget *>(QStringLiteral("updateCredentialButton")));
        QCOMPARE(w.cardValue(0, "Authority"), QStringLiteral("Encrypted server credential"));
        QCOMPARE(w.cardValue(0, "Changed by"), QStringLiteral("Amelia Santos"));
        QVERIFY(w.cardValue(0, "Last test").startsWith(QStringLiteral("Successful \u00B7 HTTP 200")));

        // Nothing the page or the dialog showed, and no log line, holds either credential.
        for (const QLabel *label : w.window.findChildren<QLabel *>()) shown << label->text() << label->toolTip();
        for (const QString &text : shown + MessageCapture::lines) {
            QVERIFY2(!text.contains(good) && !text.contains(wrong), qPrintable(text));
        }
    }

    void cancel_emptiesTheField_withoutUndo_andReopeningStartsClean() {
        ScriptedServer server;
        QVERIFY(server.listen());
        // The test endpoint refuses while every other request gets a single row with just a
        // provider and a name, so the page also has to cope with absent fields.
        server.handler = [](const RecordedRequest &request) {
            if (request.path.endsWith("/test"))
                return ScriptedResponse::json(200, R"({"data":{"passed":false,"message":"Refused."}})");
            return ScriptedResponse::json(200, R"({"data":[{"provider":"wu","display_name":"WU"}]})");
        };
        AppConfig::overrideCurrent(server.baseUrl());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        PageWindow w;
        CredentialManagementDialog *dialog = w.open(0, false);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Test WU"));
        QVERIFY(!dialog->activateButton());
        type(dialog->credentialField(), QStringLiteral("secret-value"));
        dialog->testButton()->click();
        QTRY_COMPARE(dialog->errorText(), QStringLiteral("Refused."));
        // Fetched before closing and read straight after Escape. Once the wait below has returned,
        // the dialog and this field may be deleted.
        QLineEdit *field = dialog->credentialField();
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(field->text(), QString());
        // Clearing a line edit can normally be undone, which would bring the credential back. Both
        // the flag and an actual undo are tried.
        QVERIFY(!field->isUndoAvailable());
        field->undo();
        QCOMPARE(field->text(), QString());
        QTRY_VERIFY(!w.page->openDialog());

        // The error of the last dialog does not follow into the next one.
        dialog = w.open(0, true);
        QVERIFY(dialog);
        QCOMPARE(dialog->errorText(), QString());
        // Leaving the page takes the open dialog with it.
        QPointer<CredentialManagementDialog> open(dialog);
        // Deleting the page directly is fine for the window, since a destroyed child removes
        // itself from its parent. w.page dangles from here on. The dialog must be gone at once, so
        // the check does not wait.
        delete w.page;
        QVERIFY(!open);
    }

    // A refused session: the note offers "Sign in again" and says that the
    // credential is not kept; the form comes back after signing in, empty.
    void refusedSession_offersSignInAgain_andTheFormComesBackWithoutTheCredential() {
        ScriptedServer server;
        QVERIFY(server.listen());
        // Only the credential test answers 401. The list keeps loading, so the page built later
        // can show its card and reopen the form.
        server.handler = [](const RecordedRequest &request) {
            if (request.path.endsWith("/test")) return ScriptedResponse::json(401, R"({"message":"Unauthenticated."})");
            return ScriptedResponse::json(200, R"({"data":[{"provider":"wu","display_name":"WU"}]})");
        };
        AppConfig::overrideCurrent(server.baseUrl());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        const QString secret = QStringLiteral("secret-value-8831");
        QString leftInField = QStringLiteral("(the dialog never closed)");
        {
            // The scope destroys the first window before the next is built, so the form can come
            // back only through state kept outside the page.
            PageWindow w;
            CredentialManagementDialog *dialog = w.open(0, true);
            QVERIFY(dialog);
            type(dialog->credentialField(), secret);
            dialog->testButton()->click();
            QTRY_VERIFY(!dialog->errorText().isEmpty());
            QCOMPARE(dialog->errorText(), QStringLiteral("Your session has expired. Please sign in again. ") +
                                              CredentialManagementDialog::credentialNotKeptText());
            FormFailureNote *note = dialog->failureNote();
            QVERIFY(note->isVisibleTo(dialog));
            QVERIFY(note->offersSignInAgain());
            connect(dialog, &QDialog::finished, dialog,
                    [&leftInField, dialog] { leftInField = dialog->credentialField()->text(); });
            QVERIFY(tovran::test::pressSignInAgain(note));
            QTRY_VERIFY(!w.page->openDialog());
        }
        QCOMPARE(leftInField, QString());

        // The page built after signing in opens the same form again, waiting for the credential.
        PageWindow again;
        QTRY_VERIFY(again.page->openDialog() && again.page->openDialog()->isVisible());
        CredentialManagementDialog *dialog = again.page->openDialog();
        // The title and the activate button show that the kept form remembers which of the two
        // variants was open.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Update WU"));
        QVERIFY(dialog->activateButton());
        QCOMPARE(dialog->credentialField()->text(), QString());
        QCOMPARE(dialog->errorText(), QString());
        dialog->done(QDialog::Rejected);
        QTRY_VERIFY(!again.page->openDialog());
        // Once only.
        PageWindow third;
        // An absence cannot be waited for by condition, so a fixed pause gives the third page time
        // to load and open a dialog if one were still kept.
        QTest::qWait(50);
        QVERIFY(!third.page->openDialog());
    }

    // Cards are shown only whole: on the first load the spinner stays until
    // every card is made, on a refresh the cards before stay until the new
    // ones take their place, and none of the cards before is left behind.
    void newRows_showOnlyWhole_andReplaceEveryCardBefore() {
        ScriptedServer server;
        QVERIFY(server.listen());
        QByteArray rows = R"({"data":[{"provider":"wu","display_name":"WU"},{"provider":"ow","display_name":"OW"}]})";
        // Captures rows by reference, so assigning a new value later changes the answer to the
        // next request.
        server.handler = [&rows](const RecordedRequest &) { return ScriptedResponse::json(200, rows); };
        AppConfig::overrideCurrent(server.baseUrl());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        PageWindow w;
        QWidget *statePanel = w.page->stateView()->parentWidget();
        // Empty during the first load and filled afterwards, which is how the slot below tells the
        // two cases apart. QPointer also reveals cards that were deleted.
        QList<QPointer<QWidget>> before;
        QStringList problems;
        // Right after each answer is taken in, before any card can be made.
        connect(w.page->controller(), &ApiManagementController::changed, this, [&] {
            if (w.page->controller()->isLoading()) return;
            if (before.isEmpty() && (!w.page->cards().isEmpty() || !statePanel->isVisible()))
                problems << QStringLiteral("first load: cards before the spinner went");
            for (const QPointer<QWidget> &card : before)
                if (!card || !card->isVisible()) problems << QStringLiteral("refresh: a card before went early");
        });
        QTRY_COMPARE(w.page->cards().size(), 2);
        QVERIFY(!statePanel->isVisible());
        for (QWidget *card : w.page->cards()) {
            QVERIFY(card->isVisible());
            before << card;
        }
        // Counts by object name across the whole page, so a leftover card that is no longer in
        // cards() would be found too.
        QCOMPARE(w.page->findChildren<QWidget *>(QStringLiteral("integrationCard")).size(), 2);

        rows = R"({"data":[{"provider":"wu","display_name":"WU renamed"}]})";
        w.page->refreshButton()->click();
        QTRY_COMPARE(w.page->cards().size(), 1);
        // Both old cards must go, including the one whose provider is still listed: cards are
        // rebuilt, not updated. Deletion may come a little after the swap, hence the wait.
        QTRY_VERIFY(!before.at(0) && !before.at(1));
        QCOMPARE(w.page->findChildren<QWidget *>(QStringLiteral("integrationCard")).size(), 1);
        QCOMPARE(w.page->cards().at(0)->findChild<QLabel *>(QStringLiteral("integrationName"))->text(),
                 QStringLiteral("WU renamed"));
        QVERIFY(w.page->cards().at(0)->isVisible());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // With cards on screen a failed refresh is reported instead of passing silently.
    void failedRefresh_withRows_showsAMessage_withoutRows_theFailureView() {
        ScriptedServer server;
        QVERIFY(server.listen());
        // Read by the handler on every request, so flipping it between steps switches the server
        // from failing to working and back.
        bool failing = true;
        server.handler = [&failing](const RecordedRequest &) {
            if (failing) return ScriptedResponse::json(503, R"({"message":"Maintenance window."})");
            return ScriptedResponse::json(200, R"({"data":[{"provider":"wu"}]})");
        };
        AppConfig::overrideCurrent(server.baseUrl());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        PageWindow w;
        StateView *state = w.page->stateView();
        // With nothing to show, the failure takes the page's place and carries the server's
        // message. The snack bar stays unused, so the same failure is not reported twice.
        QTRY_COMPARE(state->kind(), StateView::Kind::failed);
        QCOMPARE(state->text(), QStringLiteral("Maintenance window."));
        QVERIFY(!w.snackBar->isShowing());

        failing = false;
        // The failure view's action button loads again, and a success hides the view.
        state->actionButton()->click();
        QTRY_COMPARE(w.page->cards().size(), 1);
        QVERIFY(!state->isVisibleTo(&w.window));
        failing = true;
        w.page->refreshButton()->click();
        QTRY_VERIFY(w.snackBar->isShowing());
        QCOMPARE(w.snackBar->currentText(), QStringLiteral("Maintenance window."));
        // The failed refresh leaves the loaded card where it was.
        QCOMPARE(w.page->cards().size(), 1);
    }
};

// Supplies main() with an application object and runs the private slots. The moc include after it
// is needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TstApiManagementPage)
#include "tst_api_management_page.moc"
