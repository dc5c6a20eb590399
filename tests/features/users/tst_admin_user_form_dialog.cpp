/*
 * Opens the admin user form in a real window and checks what it shows, refuses and submits. A test
 * sets the server's answer in barangayAnswer_ and the save outcome in saveResult_, opens the
 * dialog, then fills fields, picks roles and clicks. The barangay list comes over HTTP from the
 * scripted server, while saves go to a submit action the test supplies; the recording one puts
 * each payload in sent_. init() builds a new window and resets these shared fields, so no test
 * depends on what an earlier one left behind.
 */
#include "core/config/app_config.h"
#include "core/network/api_exception.h"
#include "features/users/widgets/admin_user_form_dialog.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/snack_bar_host.h"
#include "support/scripted_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <QCoroTimer>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;

namespace {
// The listed ids are 1 and 4. The unlisted barangay test needs 99 to stay out of this list, and
// the retry test expects exactly these two rows in the picker.
const QByteArray barangays = R"({"data":[{"id":1,"code":"VLM-001","name":"Poblacion"},{"id":4,"code":"VLM-004","name":"San Roque"}]})";

// The stored user an edit form starts from. A barangay given here is named "Somewhere", which no
// listed row is called, so the form can match it to the list by id only.
AdminUserModel account(AppRole role, std::optional<qint64> barangayId = std::nullopt) {
    AdminUserModel user;
    user.id = 12;
    user.name = QStringLiteral("Lorna Villareal");
    user.email = QStringLiteral("lorna@x.ph");
    user.role = role;
    user.isActive = true;
    if (barangayId) user.barangay = AdminUserBarangay{*barangayId, QString(), QStringLiteral("Somewhere")};
    return user;
}

// Asks isVisibleTo(in) rather than isVisible(): a label counts when nothing between it and the
// dialog is hidden, whatever the state of the window around them. Labels without text are left
// out.
QStringList visibleTexts(QWidget *in) {
    QStringList texts;
    for (auto *label : in->findChildren<QLabel *>()) {
        if (label->isVisibleTo(in) && !label->text().isEmpty()) texts << label->text();
    }
    return texts;
}
} // namespace

// The server lasts for the whole run, the window and its snack bar host for one test. Declared as
// a plain value, the server also outlives each dialog that may still be waiting for its answer.
class TstAdminUserFormDialog : public QObject {
    Q_OBJECT

    ScriptedServer server_;
    // The handler reads this when a request arrives, so a test can change it between two loads
    // made by the same dialog.
    ScriptedResponse barangayAnswer_;
    QWidget *window_ = nullptr;
    SnackBarHost *snackBar_ = nullptr;
    QList<AdminUserUpsertPayload> sent_;
    // Empty stands for a failed save, after which the dialog stays open; a value stands for a
    // saved user and lets it close.
    std::optional<AdminUserModel> saveResult_;

    // Stores the payload as soon as the dialog calls the action, before any task is awaited, and
    // answers with saveResult_ as it is at that moment. A test must therefore set saveResult_
    // before the click.
    AdminUserFormDialog::SubmitAction recorder() {
        return [this](AdminUserUpsertPayload payload) -> QCoro::Task<std::optional<AdminUserModel>> {
            sent_ << payload;
            // The result travels as a parameter, which the coroutine copies into its own frame. A
            // capture would live in this temporary lambda instead and be gone before a suspended
            // coroutine could read it.
            return [](std::optional<AdminUserModel> result) -> QCoro::Task<std::optional<AdminUserModel>> {
                co_return result;
            }(saveResult_);
        };
    }

    // open() has to return while the dialog is still up, since the tests go on to drive it from
    // the same function.
    AdminUserFormDialog *open(AdminUserFormDialog *dialog) {
        dialog->open();
        return dialog;
    }

    static QLineEdit *field(AdminUserFormDialog *dialog, const char *name) {
        return dialog->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // Fills the text fields only. Role and barangay stay as the form set them, so a test for a
    // BDRRM user still has to call chooseRole().
    static void fillValid(AdminUserFormDialog *dialog) {
        field(dialog, "nameField")->setText(QStringLiteral("Jose Rizal"));
        field(dialog, "emailField")->setText(QStringLiteral("jose@x.ph"));
        field(dialog, "passwordField")->setText(QStringLiteral("Secure1234x"));
        field(dialog, "confirmationField")->setText(QStringLiteral("Secure1234x"));
    }
    static void chooseRole(AdminUserFormDialog *dialog, AppRole role) {
        auto *box = dialog->findChild<QComboBox *>("roleField");
        const int index = box->findData(static_cast<int>(role));
        box->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(); QComboBox keeps that signal for a choice
        // made by the user. Emitting it by hand makes the change pass for such a choice.
        emit box->activated(index);
    }
    static void clickSubmit(AdminUserFormDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>("submitButton"), Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        // Set before any window exists. The tests read texts and states right after a click and do
        // not wait for motion to end.
        Motion::setDurationScale(0);
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
        server_.handler = [this](const RecordedRequest &) { return barangayAnswer_; };
    }
    // Qt Test runs this before each test function and again before each data row, so the five
    // banner rows get five separate windows.
    void init() {
        barangayAnswer_ = ScriptedResponse::json(200, barangays);
        sent_.clear();
        saveResult_.reset();
        window_ = new QWidget;
        AppTheme::apply(window_, AppTheme::lightTheme());
        snackBar_ = SnackBarHost::install(window_);
        window_->resize(1200, 900);
        window_->show();
    }
    // Runs after a failed check as well, so a test that returns early still gives up its window
    // along with the window's child widgets.
    void cleanup() { delete window_; }

    // With true as the first argument of edit(), role and active state are locked and a line of
    // text says why. Name and password stay open, so the user can still maintain the rest of the
    // account.
    void ownAccount_keepsRoleAndActiveLocked() {
        auto *dialog = open(AdminUserFormDialog::edit(true, recorder(), account(AppRole::tovranAdmin), window_));
        QVERIFY(!dialog->findChild<QComboBox *>("roleField")->isEnabled());
        QVERIFY(!dialog->findChild<QAbstractButton *>("activeSwitch")->isEnabled());
        QVERIFY(visibleTexts(dialog).contains("Your administrator role cannot be removed from this screen."));
        QVERIFY(field(dialog, "nameField")->isEnabled() && !field(dialog, "nameField")->isReadOnly());
        QVERIFY(!field(dialog, "passwordField")->isReadOnly());
    }

    // An account with an unknown role shows as Citizen, and that is also what gets sent: saving
    // the form without touching it turns the account into a citizen.
    void unknownRole_isEditedAsCitizen() {
        saveResult_ = account(AppRole::citizen);
        auto *dialog = open(AdminUserFormDialog::edit(false, recorder(), account(AppRole::unknown), window_));
        QCOMPARE(dialog->findChild<QComboBox *>("roleField")->currentText(), QStringLiteral("Citizen"));
        QVERIFY(visibleTexts(dialog).contains("Edit user account"));
        clickSubmit(dialog);
        QTRY_COMPARE(sent_.size(), 1);
        QCOMPARE(sent_.first().role, AppRole::citizen);
        // Both password boxes empty: the body carries no password keys.
        QVERIFY(!sent_.first().toUpdateJson().contains("password"));
        // The submit task finishes through the event loop, hence the wait. true is the value the
        // dialog closes with after a save.
        QTRY_COMPARE(dialog->value(), std::optional<QVariant>(true));
    }

    // The role travels as an int and is cast back in the test. Edit rows start from a citizen
    // account, so "edit staff" is a real change of role and "edit citizen" is none.
    void approvalBanner_followsRole_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("banner");
        const QString createText = QStringLiteral("TOVRAN Staff and BDRRM accounts are created with Pending Approval status.");
        const QString editText = QStringLiteral("Changing this account into TOVRAN Staff or BDRRM requires administrator approval again.");
        QTest::newRow("create staff") << false << int(AppRole::tovranStaff) << createText;
        QTest::newRow("create responder") << false << int(AppRole::bdrrm) << createText;
        QTest::newRow("create admin") << false << int(AppRole::tovranAdmin) << QString();
        QTest::newRow("edit staff") << true << int(AppRole::tovranStaff) << editText;
        QTest::newRow("edit citizen") << true << int(AppRole::citizen) << QString();
    }
    void approvalBanner_followsRole() {
        QFETCH(bool, editing);
        QFETCH(int, role);
        QFETCH(QString, banner);
        auto *dialog = open(editing ? AdminUserFormDialog::edit(false, recorder(), account(AppRole::citizen), window_)
                                    : AdminUserFormDialog::create(recorder(), window_));
        chooseRole(dialog, static_cast<AppRole>(role));
        const QStringList texts = visibleTexts(dialog);
        QCOMPARE(texts.contains(banner), !banner.isEmpty());
        // Create and edit have separate texts. Whatever the role, the text of the other mode must
        // not appear.
        QVERIFY(!texts.contains(editing ? "TOVRAN Staff and BDRRM accounts are created with Pending Approval status."
                                        : "Changing this account into TOVRAN Staff or BDRRM requires administrator approval again."));
    }

    // A silent server keeps the list loading for the whole test. The BDRRM user cannot have a
    // barangay yet, so the form has to stop the submit itself: nothing is sent and the form does
    // not become busy.
    void responderWhileListLoads_isStoppedInTheForm() {
        barangayAnswer_.silent = true;
        auto *dialog = open(AdminUserFormDialog::create(recorder(), window_));
        fillValid(dialog);
        chooseRole(dialog, AppRole::bdrrm);
        QVERIFY(visibleTexts(dialog).contains("Loading barangays..."));
        clickSubmit(dialog);
        // In the form: a snack bar would sit under the dialog.
        QCOMPARE(dialog->failureText(), QStringLiteral("A BDRRM user must be assigned to a barangay."));
        QVERIFY(!snackBar_->isShowing());
        QVERIFY(sent_.isEmpty());
        QVERIFY(!dialog->isSubmitting());
        // The list request is still unanswered here, so the dialog is closed explicitly instead of
        // being left open for cleanup().
        dialog->closeWith(false);
    }

    // The account belongs to barangay 99, which the loaded list does not hold. The form must drop
    // it rather than send an id the user cannot see.
    void unlistedBarangay_isCleared_andMustBeChosen() {
        saveResult_ = account(AppRole::bdrrm, 4);
        auto *dialog = open(AdminUserFormDialog::edit(false, recorder(), account(AppRole::bdrrm, 99), window_));
        auto *picker = dialog->findChild<QComboBox *>("barangayField");
        // The picker shows up only once the list has arrived, so this wait also ensures that the
        // -1 below is the state after loading.
        QTRY_VERIFY(picker->isVisibleTo(dialog));
        QCOMPARE(picker->currentIndex(), -1);
        clickSubmit(dialog);
        QVERIFY(visibleTexts(dialog).contains("Select a barangay for the BDRRM user."));
        QVERIFY(sent_.isEmpty());

        // Away to staff and back: the choice is gone; choose again and save.
        picker->setCurrentIndex(picker->findData(4));
        emit picker->activated(picker->currentIndex());
        chooseRole(dialog, AppRole::tovranStaff);
        chooseRole(dialog, AppRole::bdrrm);
        QCOMPARE(picker->currentIndex(), -1);
        picker->setCurrentIndex(picker->findData(4));
        emit picker->activated(picker->currentIndex());
        clickSubmit(dialog);
        QTRY_COMPARE(sent_.size(), 1);
        QCOMPARE(sent_.first().barangayId, std::optional<qint64>(4));
    }

    void failedBarangayLoad_offersRetry() {
        // The status is 200 but data is an object instead of a list, so the message is about the
        // format of the reply and not about a failed request.
        barangayAnswer_ = ScriptedResponse::json(200, R"({"data":{}})");
        auto *dialog = open(AdminUserFormDialog::create(recorder(), window_));
        chooseRole(dialog, AppRole::bdrrm);
        QTRY_VERIFY(visibleTexts(dialog).contains("The barangay list response is invalid."));
        // Must be set before the click on Retry, since the new request is answered with whatever
        // is stored here when it arrives.
        barangayAnswer_ = ScriptedResponse::json(200, barangays);
        QPushButton *retry = nullptr;
        for (auto *candidate : dialog->findChildren<QPushButton *>()) {
            if (candidate->text() == "Retry") retry = candidate;
        }
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(dialog->findChild<QComboBox *>("barangayField")->isVisibleTo(dialog));
        // Two rows for two barangays: the picker adds no placeholder entry, and "nothing chosen"
        // is index -1 instead.
        QCOMPARE(dialog->findChild<QComboBox *>("barangayField")->count(), 2);
    }

    // A mismatch stays silent while the user may still be typing. Return in a field counts as a
    // submit, and from then on the message and the mark on the field appear.
    void fieldMessages_onlyAfterSubmit() {
        auto *dialog = open(AdminUserFormDialog::edit(false, recorder(), account(AppRole::citizen), window_));
        field(dialog, "confirmationField")->setText(QStringLiteral("Secure1234x"));
        QVERIFY(!visibleTexts(dialog).contains("Passwords do not match."));
        QTest::keyClick(field(dialog, "confirmationField"), Qt::Key_Return);
        // A confirmation typed alone is caught: it would reach the server as a half-made change.
        QVERIFY(visibleTexts(dialog).contains("Passwords do not match."));
        QVERIFY(field(dialog, "confirmationField")->property("appError").toBool());
        QVERIFY(sent_.isEmpty());
    }

    // saveResult_ is still empty from init(), so the first save fails. The second click then works
    // with the same input, without a field being typed again.
    void failedSave_keepsEverything_thenSuccessCloses() {
        auto *dialog = open(AdminUserFormDialog::create(recorder(), window_));
        fillValid(dialog);
        field(dialog, "passwordField")->setText(QStringLiteral(" Secure1234x "));
        field(dialog, "confirmationField")->setText(QStringLiteral(" Secure1234x "));
        clickSubmit(dialog);
        QTRY_COMPARE(sent_.size(), 1);
        // Spaces at both ends belong to the password. Trimming them would store a different
        // password from the one the user typed.
        QCOMPARE(sent_.first().password, std::optional<QString>(QStringLiteral(" Secure1234x ")));
        QTRY_VERIFY(!dialog->isSubmitting());
        QVERIFY(dialog->isVisible());
        QCOMPARE(field(dialog, "passwordField")->text(), QStringLiteral(" Secure1234x "));
        // The button must get its own label back after a failure, as it reads "Saving..." while a
        // save runs.
        QCOMPARE(dialog->findChild<QPushButton *>("submitButton")->text(), QStringLiteral("Create User"));

        saveResult_ = account(AppRole::citizen);
        clickSubmit(dialog);
        QTRY_COMPARE(dialog->value(), std::optional<QVariant>(true));
    }

    // Enter from the last field of a form taller than its dialog: the focus
    // and the view go to the first field in error, at the top.
    void enterFromTheLastField_showsTheFirstFieldInError() {
        // A low window leaves the dialog less height than the form needs, which gives the scroll
        // area something to scroll.
        window_->resize(1100, 560);
        auto *dialog = open(AdminUserFormDialog::create(recorder(), window_));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->activateWindow();
        // Keyboard focus is only reported for an active window, so the focus checks below need
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *scroll = dialog->findChild<QScrollArea *>();
        auto *confirmation = field(dialog, "confirmationField");
        // Typed as a user would: Tab from the password reaches its confirmation.
        field(dialog, "passwordField")->setFocus();
        // Keys go to whatever has the focus, not to a named field, so a wrong Tab order sends the
        // second text elsewhere. The two texts differ in the last letter, which tells the boxes
        // apart.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Secure1234x"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Secure1234y"));
        QCOMPARE(field(dialog, "passwordField")->text(), QStringLiteral("Secure1234x"));
        QCOMPARE(confirmation->text(), QStringLiteral("Secure1234y"));
        // Both passwords match from here on, so the first field in error is the empty name and not
        // the confirmation.
        confirmation->setText(QStringLiteral("Secure1234x"));
        scroll->ensureWidgetVisible(confirmation);
        // A value above 0 means the view has left the top. Without this check the name field might
        // have been in view all along and the last check would prove nothing.
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        QTest::keyClick(confirmation, Qt::Key_Return);
        QVERIFY(sent_.isEmpty());
        QVERIFY(visibleTexts(dialog).contains("Name is required."));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field(dialog, "nameField")));
        const QRect shown = scroll->viewport()->rect();
        // The field's rectangle in viewport coordinates. contains() then asks for the whole field,
        // so one cut off at the edge does not pass.
        const QRect name(field(dialog, "nameField")->mapTo(scroll->viewport(), QPoint(0, 0)),
                         field(dialog, "nameField")->size());
        QVERIFY(shown.contains(name));
    }

    // The server's messages stand under the fields they are about, without
    // its field keys; one for a field the form does not show stands above the buttons.
    void serverRefusal_putsEachMessageAtItsField() {
        auto refuse = [](AdminUserUpsertPayload) -> QCoro::Task<std::optional<AdminUserModel>> {
            ApiException refusal(QStringLiteral("The email has already been taken."), 422);
            refusal.setFieldErrors({{QStringLiteral("email"), QStringLiteral("The email has already been taken.")},
                                    {QStringLiteral("role"), QStringLiteral("The selected role is invalid.")}});
            throw refusal;
            // Never reached, but co_return is what makes this lambda a coroutine. The exception is
            // then kept in the task and comes out where the dialog awaits it, not at the call.
            co_return std::nullopt;
        };
        auto *dialog = open(AdminUserFormDialog::create(refuse, window_));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        fillValid(dialog);
        clickSubmit(dialog);
        QTRY_VERIFY(!dialog->isSubmitting());
        QVERIFY(dialog->isVisible());
        QVERIFY(visibleTexts(dialog).contains("The email has already been taken."));
        QVERIFY(field(dialog, "emailField")->property("appError").toBool());
        // Only the role message stands here. The email text is also the exception's own message,
        // yet it is not repeated, because it already stands at its field.
        QCOMPARE(dialog->failureText(), QStringLiteral("The selected role is invalid."));
        for (const QString &text : visibleTexts(dialog)) QVERIFY2(!text.contains(QStringLiteral("email:")), qPrintable(text));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field(dialog, "emailField")));
    }

    void busyForm_whileSaving() {
        QTimer gate;
        gate.setSingleShot(true);
        // gate is captured by reference and lives on this function's stack, so the test has to
        // stay until the save has ended. The wait for isSubmitting() to drop sees to that.
        auto submit = [&gate](AdminUserUpsertPayload) -> QCoro::Task<std::optional<AdminUserModel>> {
            return [](QTimer *timer) -> QCoro::Task<std::optional<AdminUserModel>> {
                timer->start(100);
                co_await timer;
                co_return std::nullopt;
            }(&gate);
        };
        auto *dialog = open(AdminUserFormDialog::create(submit, window_));
        fillValid(dialog);
        clickSubmit(dialog);
        // Read right after the click, without a wait: the form must be busy before control returns
        // to the event loop, or a second click could submit again.
        QVERIFY(dialog->isSubmitting());
        auto *button = dialog->findChild<QPushButton *>("submitButton");
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text().trimmed(), QStringLiteral("Saving..."));
        // Text fields turn read-only while the role box is disabled, so the test asks each for a
        // different property.
        QVERIFY(field(dialog, "nameField")->isReadOnly());
        QVERIFY(!dialog->findChild<QComboBox *>("roleField")->isEnabled());
        QTRY_VERIFY(!dialog->isSubmitting());
        QVERIFY(button->isEnabled());
    }
};

// QTEST_MAIN creates a QApplication, which widgets need. The .moc include has to follow the class,
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstAdminUserFormDialog)
#include "tst_admin_user_form_dialog.moc"
