/*
 * Runs five dialogs against a scripted HTTP server that answers 401 to everything but the public
 * barangay list, and checks that the offer to sign in again outlasts a later check by the dialog
 * itself. A data row names the dialog, open() builds it and hands back closures, and the test body
 * shows it, meets the refusal and then sets off the dialog's own check. SessionRefusal is state
 * shared by the dialogs and the test, so it is cleared after each row. Token, server address and
 * animation scale are set once, before the first dialog is built.
 */
#include "core/auth/session_refusal.h"
#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "features/alerts/data/incident_report_api_service.h"
#include "features/alerts/widgets/create_incident_report_dialog.h"
#include "features/integrations/controllers/api_management_controller.h"
#include "features/integrations/widgets/credential_management_dialog.h"
#include "features/reports/data/reports_api_service.h"
#include "features/reports/widgets/report_template_dialogs.h"
#include "features/stations/controllers/station_management_controller.h"
#include "features/stations/widgets/station_add_dialog.h"
#include "features/users/data/admin_user_api_service.h"
#include "features/users/widgets/admin_user_form_dialog.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/motion.h"
#include "support/memory_store.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {

// One form met by a backend that forgot the session: how it opens, what
// meets the refusal (its own load, or its first sending), and a check of its
// own that clears its messages afterwards.
struct RefusedForm {
    // Turns null by itself when the dialog is deleted, and does not own it: the parent window
    // does.
    QPointer<QDialog> dialog;
    // Called once the dialog is exposed. A form refused by its own load gets an empty lambda, not
    // an unset function, so the test can call this without asking.
    std::function<void()> meetRefusal;
    // Called after the refusal note has been seen; what it provokes must leave the refusal
    // standing.
    std::function<void()> checkAgain;
};

// Sends a press and release for each character, so the widget's own input handling and change
// signals run as they do for a user.
void typeInto(QWidget *field, const QString &text) {
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, text);
}

// Selecting all first makes the result independent of the cursor's place and of the text's length.
void emptyField(QLineEdit *field) {
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
}

// Finds the note that is both on screen and offering the sign-in. Notes that are hidden, or that
// tell another failure, are passed over, so a dialog with several notes gives the right one.
FormFailureNote *refusalNote(const QDialog *dialog) {
    for (FormFailureNote *note : dialog->findChildren<FormFailureNote *>())
        if (note->isVisible() && note->offersSignInAgain()) return note;
    // Null means not yet, or no longer; the test polls on it while the reply is under way.
    return nullptr;
}

} // namespace

// Every form shows a refused session in its failure note with "Sign in
// again", the one way to keep what was typed and send it later. Whatever the
// form checks afterwards, the note stays while the session is refused.
class TstFormRefusal : public QObject {
    Q_OBJECT

    ScriptedServer server_;
    // Parent of the dialogs, services and controllers that open() makes. It exists from init() to
    // cleanup() and is null between rows.
    QWidget *window_ = nullptr;

    // Builds the dialog without showing it. A name that matches no branch ends in the last one,
    // the report template editor, so a new form needs its own branch before that.
    RefusedForm open(const QString &name) {
        RefusedForm form;
        if (name == QLatin1String("incident report")) {
            // The loader below keeps a raw pointer to the service, so the service belongs to the
            // window and outlives this function.
            auto *service = new IncidentReportApiService(window_);
            CreateIncidentReportDialog::Inputs inputs;
            inputs.isAdministrator = true;
            // For the form to be refused while loading, this fetch must ask for a path that does
            // not end in /public/barangays, since the server answers that one with 200.
            inputs.loadOptions = [service] { return service->fetchBarangays(); };
            auto *dialog = new CreateIncidentReportDialog(std::move(inputs), window_);
            form.dialog = dialog;
            // The barangays are refused as the form opens.
            form.meetRefusal = [] {};
            // Fills the four text fields and leaves the barangay unchosen, so the submission stops
            // at that field and its message proves that the form's check ran.
            form.checkAgain = [dialog] {
                typeInto(dialog->titleField(), QStringLiteral("Flooded road"));
                typeInto(dialog->locationField(), QStringLiteral("Purok 3"));
                typeInto(dialog->descriptionField(), QStringLiteral("Knee-deep."));
                typeInto(dialog->recommendedActionField(), QStringLiteral("Reroute."));
                QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
                QCOMPARE(dialog->errorText(QStringLiteral("Affected Barangay")),
                         QStringLiteral("Select the affected barangay."));
            };
        } else if (name == QLatin1String("create user")) {
            auto *service = new AdminUserApiService(window_);
            // Nothing is caught here: an exception from createUser() travels through the task to
            // whoever awaits it. The report template branch hands back text instead.
            auto *dialog = AdminUserFormDialog::create(
                [service](AdminUserUpsertPayload payload) -> QCoro::Task<std::optional<AdminUserModel>> {
                    auto creating = service->createUser(std::move(payload));
                    co_return co_await std::move(creating);
                },
                window_);
            form.dialog = dialog;
            // From here to the end of the branch, name is the field and no longer the parameter.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("nameField"));
            // The click has to get past the form's own checks, or no request goes out and nothing
            // is refused. Hence every required field is filled and the same password is typed
            // twice.
            form.meetRefusal = [dialog, name] {
                typeInto(name, QStringLiteral("Jose Rizal"));
                typeInto(dialog->findChild<QLineEdit *>(QStringLiteral("emailField")), QStringLiteral("jose@x.ph"));
                typeInto(dialog->findChild<QLineEdit *>(QStringLiteral("passwordField")), QStringLiteral("Secure1234x"));
                typeInto(dialog->findChild<QLineEdit *>(QStringLiteral("confirmationField")),
                         QStringLiteral("Secure1234x"));
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("submitButton")), Qt::LeftButton);
            };
            form.checkAgain = [dialog, name] {
                emptyField(name);
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("submitButton")), Qt::LeftButton);
                // The emptied name must stop the form before it sends, so the note seen next is
                // the one kept from the first sending and not the answer to a second.
                QVERIFY(!dialog->isSubmitting());
            };
        } else if (name == QLatin1String("add station")) {
            auto *dialog = new StationAddDialog(new StationManagementController(window_), window_);
            form.dialog = dialog;
            // The barangays are refused as the form opens; Verify with no ID is checked here.
            form.meetRefusal = [] {};
            form.checkAgain = [dialog] { QTest::mouseClick(dialog->verifyButton(), Qt::LeftButton); };
        } else if (name == QLatin1String("provider credential")) {
            ThirdPartyIntegrationStatus integration;
            integration.provider = QStringLiteral("weather_underground");
            auto *dialog =
                new CredentialManagementDialog(new ApiManagementController(nullptr, window_), integration, true, window_);
            form.dialog = dialog;
            form.meetRefusal = [dialog] {
                typeInto(dialog->credentialField(), QStringLiteral("c0ffee00c0ffee11"));
                QTest::mouseClick(dialog->testButton(), Qt::LeftButton);
            };
            // An edited credential clears the failure of the one tested before.
            form.checkAgain = [dialog] { typeInto(dialog->credentialField(), QStringLiteral("22")); };
        } else {
            auto *service = new ReportsApiService(window_);
            auto *dialog = new ReportTemplateEditorDialog({QStringLiteral("rainfall_total"), QStringLiteral("wind_speed")},
                                                          std::nullopt, window_);
            dialog->setSend([service](ReportTemplateUpsertPayload payload) -> QCoro::Task<std::optional<QString>> {
                // The failure is carried out of the handler and then turned into text, so the
                // dialog receives a description and not the exception. An empty result means the
                // template was sent.
                std::exception_ptr failure;
                try {
                    auto creating = service->createTemplate(std::move(payload));
                    co_await std::move(creating);
                } catch (...) {
                    failure = std::current_exception();
                }
                if (failure) co_return failureDescription(failure);
                co_return std::nullopt;
            });
            form.dialog = dialog;
            form.meetRefusal = [dialog] {
                typeInto(dialog->nameField(), QStringLiteral("Wind Watch"));
                typeInto(dialog->categoryField(), QStringLiteral("Wind"));
                QTest::mouseClick(dialog->metricChip(QStringLiteral("wind_speed")), Qt::LeftButton);
                QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
            };
            // A metric picked again clears the failure of the sending before.
            form.checkAgain = [dialog] {
                // The other metric is clicked, not wind_speed again, so the choice made for the
                // first sending is left alone.
                QTest::mouseClick(dialog->metricChip(QStringLiteral("rainfall_total")), Qt::LeftButton);
            };
        }
        return form;
    }

private slots:
    void initTestCase() {
        Motion::setDurationScale(0);
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<tovran::test::MemoryStore>());
        // Must follow setShared(), or the token would go to whichever store was shared before.
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        AppTheme::prepareApplication();
        // The backend restarted: it refuses the session on every call; the
        // public barangay list still answers.
        server_.handler = [](const RecordedRequest &request) {
            // Matches the end of the path, so a prefix in front of it makes no difference. The
            // list it gives is empty.
            if (request.path.endsWith("/public/barangays")) return ScriptedResponse::json(200, "{\"data\":[]}");
            return ScriptedResponse::json(401, "{\"message\":\"Unauthenticated.\"}");
        };
        QVERIFY(server_.listen());
        // Read after listen(), so the override holds the address of a server already listening.
        AppConfig::overrideCurrent(server_.baseUrl());
    }
    void init() {
        window_ = new QWidget;
        AppTheme::apply(window_, AppTheme::lightTheme());
        window_->resize(1366, 768);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }
    void cleanup() {
        // Takes the row's dialog, service and controller with it. The refusal is cleared
        // afterwards, also for a row that failed before clearing it itself.
        delete window_;
        window_ = nullptr;
        SessionRefusal::clear();
    }

    void refusedSession_noteAndSignInAgainOutlastTheFormsOwnCheck_data() {
        // The names are the ones open() compares with; "report template" reaches its branch by
        // matching none of the others.
        QTest::addColumn<QString>("form");
        QTest::newRow("incident report") << "incident report";
        QTest::newRow("create user") << "create user";
        QTest::newRow("add station") << "add station";
        QTest::newRow("provider credential") << "provider credential";
        QTest::newRow("report template") << "report template";
    }
    void refusedSession_noteAndSignInAgainOutlastTheFormsOwnCheck() {
        QFETCH(QString, form);
        RefusedForm opened = open(form);
        opened.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(opened.dialog));
        opened.meetRefusal();
        FormFailureNote *note = nullptr;
        // The reply comes through the event loop, so this polls, and the assignment keeps the note
        // found by the last try.
        QTRY_VERIFY((note = refusalNote(opened.dialog)) != nullptr);
        QVERIFY(SessionRefusal::isRefused());
        QVERIFY(note->text().startsWith(ApiClient::statusMessage(401)));
        // Kept as a copy, because the note itself may be replaced before the texts are compared.
        const QString refused = note->text();

        opened.checkAgain();
        QVERIFY(opened.dialog->isVisible());
        // A form that lays out its messages again may show the refusal in a new note.
        note = refusalNote(opened.dialog);
        QVERIFY(note);
        QCOMPARE(note->text(), refused);
        QVERIFY(note->signInAgainButton()->isVisible());

        // Accepted again (another call went through): the refusal has nothing left to say.
        SessionRefusal::clear();
        // Asked without waiting: the note has to follow the cleared refusal within the call.
        QVERIFY(!note->offersSignInAgain());
        opened.dialog->done(QDialog::Rejected);
    }
};

QTEST_MAIN(TstFormRefusal)
#include "tst_form_refusal.moc"
