/*
 * Drives the profile page and its validation rules inside a test window that carries an auth
 * object, a fake backend and a snack bar. The data-driven tests call MyProfileRules directly. The
 * page tests sign in, host a page through openPage, fill its fields and run its tasks to the end,
 * then compare the fields, the snack bar, the session and the backend account. Sign-in comes
 * before openPage except where the page without a session is the subject. Each test gets a new
 * window, so no account change reaches the next one.
 */
#include "features/account/account_page_fixture.h"
#include "features/account/pages/my_profile_page.h"
#include "features/account/pages/my_profile_rules.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/account_widgets.h"
#include "features/account/widgets/preference_switch.h"

#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

using namespace tovran;
using tovran::test::AccountPageWindow;
using tovran::test::runTask;

namespace {
// Snack bar backgrounds are compared for exact equality, so these must match the page's colours to
// the last digit. Green marks a success and red a refusal; a neutral message has no background at
// all.
const QColor green = QColor::fromRgba(0xFF15803D);
const QColor red = QColor::fromRgba(0xFFDC2626);
// Key of the backend account that signInStaff signs in. Changes made to this account before
// sign-in are what the page later shows.
const QString staffEmail = QStringLiteral("staff@tovran.demo");
} // namespace

class TstMyProfilePage : public QObject {
    Q_OBJECT

    std::unique_ptr<AccountPageWindow> window_;
    int iconPickerCalls_ = 0;

    // The window and the page both get the size before hosting, so the first layout is already the
    // one the test wants: 1280 wide gives the wide layout, 900 the narrow one. A page that the
    // window fails to host comes back as nullptr.
    MyProfilePage *openPage(QSize size = QSize(1280, 800)) {
        window_->window->resize(size);
        auto *page = new MyProfilePage([this] { ++iconPickerCalls_; });
        // The console gives a page its size before it joins the window.
        page->resize(size);
        if (!window_->host(page)) return nullptr;
        return page;
    }

    // Call this before running the task that asks the question. The zero timer fires once the
    // event loop turns inside runTask, when the dialog is already open; called afterwards, it
    // would come too late, because runTask would still be waiting for an answer.
    void answerQuestion(bool confirm) {
        // The window is the timer's context object, so a click still pending when the window is
        // destroyed is dropped.
        QTimer::singleShot(0, window_->window.get(), [this, confirm] {
            auto *question = window_->window->findChild<AccountConfirmDialog *>();
            if (question) (confirm ? question->confirmButton() : question->cancelButton())->click();
        });
    }

private slots:
    // Redirects the standard paths to test locations, so a run leaves the user's own settings and
    // data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        // Qt Test runs init before every data row too, so each row starts signed out with an
        // unchanged backend.
        window_ = std::make_unique<AccountPageWindow>();
        iconPickerCalls_ = 0;
    }
    void cleanup() { window_.reset(); }

    // This page asks for 8 characters and nothing more; the server has the final word.
    void passwordChangeChecks_data() {
        // An empty message column means that the input is accepted.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        // Two rules are broken here, since "short" has five characters. The missing current
        // password must be reported first, which fixes the order of the checks.
        QTest::newRow("empty current before short new") << "" << "short" << "short" << "Enter your current password.";
        // Seven and eight characters sit on the two sides of the limit.
        QTest::newRow("seven characters") << "x" << "abcdefg" << "abcdefg"
                                          << "The new password must contain at least 8 characters.";
        QTest::newRow("eight of one kind") << "x" << "abcdefgh" << "abcdefgh" << "";
        // Passwords are not trimmed: three spaces count as a given current password, and eight
        // spaces reach the minimum length.
        QTest::newRow("eight spaces, spaces as current") << "   " << "        " << "        " << "";
        // The trailing space makes the confirmation nine characters long. It must count as a
        // difference, so the comparison may not trim either.
        QTest::newRow("confirmation differs") << "x" << "abcdefgh" << "abcdefgh "
                                              << "The new password and confirmation do not match.";
    }
    void passwordChangeChecks() {
        QFETCH(QString, current);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        // No error becomes an empty string, which lets one text column describe both outcomes.
        QTEST(MyProfileRules::passwordChangeError(current, password, confirmation).value_or(QString()), "message");
    }

    void personalFieldRules_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Name and email are judged after trimming, so spaces alone count as missing.
        QTest::newRow("name blank") << "name" << "   " << "Full name is required.";
        QTest::newRow("name") << "name" << "Ana" << "";
        QTest::newRow("email blank") << "email" << "  " << "Email is required.";
        QTest::newRow("email without at sign") << "email" << "ana.example.com" << "Enter a valid email.";
        // The email check is deliberately loose: a text that is not blank and holds an at sign
        // passes, even with nothing around the sign.
        QTest::newRow("at sign and spaces") << "email" << " @ " << "";
        QTest::newRow("password empty") << "password" << "" << "Current password is required.";
        // Unlike the name and the email, a password of spaces counts as given, because spaces can
        // be part of a password.
        QTest::newRow("password of spaces") << "password" << "  " << "";
    }
    void personalFieldRules() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        // Any field value other than "name" and "email" falls through to the password rule, so a
        // misspelt row name would test the wrong rule.
        const auto error = field == "name"    ? MyProfileRules::nameError(text)
                           : field == "email" ? MyProfileRules::emailError(text)
                                              : MyProfileRules::currentPasswordError(text);
        QTEST(error.value_or(QString()), "message");
    }

    // Blank values get their stand-ins in every place that shows them, in both layouts.
    void sessionTexts_useStandInsForBlanks_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QStringList>("contact");
        QTest::newRow("wide") << QSize(1280, 800) << true << QStringList{"Not provided"};
        QTest::newRow("narrow") << QSize(900, 800) << false << QStringList{"No contact number", "Not provided"};
    }
    void sessionTexts_useStandInsForBlanks() {
        QFETCH(QSize, size);
        QFETCH(bool, wide);
        QFETCH(QStringList, contact);
        // The account and the role are blanked before sign-in, so that the session starts with the
        // missing values.
        window_->account(staffEmail).contactNumber.reset();
        for (auto &role : window_->backend->state().roles) {
            // A label of three spaces is not empty, yet it must count as blank; the role's key is
            // then shown in its place.
            if (role.key == QLatin1String("tovran_staff")) role.label = QStringLiteral("   ");
        }
        QVERIFY(window_->signInStaff());
        MyProfilePage *page = openPage(size);
        QCOMPARE(page->isWideLayout(), wide);
        QCOMPARE(page->shownTexts(QStringLiteral("contact")), contact);
        for (const QString &text : page->shownTexts(QStringLiteral("barangay"))) QCOMPARE(text, QStringLiteral("Not assigned"));
        for (const QString &text : page->shownTexts(QStringLiteral("role"))) QCOMPARE(text, QStringLiteral("tovran_staff"));
        // value(0) gives an empty string for an empty list, so a missing status fails the
        // comparison instead of reading past the end.
        QCOMPARE(page->shownTexts(QStringLiteral("status")).value(0), QStringLiteral("Active"));
        // The barangay loop above would also pass with no texts at all; this check makes sure it
        // compared something.
        QVERIFY(!page->shownTexts(QStringLiteral("barangay")).isEmpty());
    }

    // Each arrangement is built the first time the page is that wide; one
    // built after the session changed shows it as it is now, and the working
    // cards keep what was typed into them.
    void layoutBuiltLater_showsTheSessionAsItIsNow() {
        QVERIFY(window_->signInStaff());
        MyProfilePage *page = openPage();
        QVERIFY(page->isWideLayout());
        QVERIFY(runTask(window_->auth->updateProfile(QString(), QStringLiteral("StaffDemo2025"), staffEmail,
                                                     QStringLiteral("Rafael Dizon"))));
        page->profilePasswordField()->setText(QStringLiteral("typed"));
        window_->window->resize(900, 800);
        // The layout may change only after the resize has passed through the event loop, so the
        // check is repeated until it holds or times out.
        QTRY_VERIFY(!page->isWideLayout());
        QCOMPARE(page->shownTexts(QStringLiteral("name")), QStringList{QStringLiteral("Rafael Dizon")});
        QCOMPARE(page->shownTexts(QStringLiteral("contact")),
                 (QStringList{QStringLiteral("No contact number"), QStringLiteral("Not provided")}));
        QCOMPARE(page->profilePasswordField()->text(), QStringLiteral("typed"));
        // The text alone could survive in a field left behind in the hidden wide arrangement.
        // Being visible shows that the field moved into the narrow one.
        QVERIFY(page->profilePasswordField()->isVisible());
    }

    void noSession_showsOnlyTheNotice() {
        MyProfilePage *page = openPage();
        QVERIFY(page->showsNoSessionText());
    }

    void saveProfile_validatesThenSaves() {
        QVERIFY(window_->signInStaff());
        MyProfilePage *page = openPage();
        QCOMPARE(page->nameField()->text(), window_->auth->session()->name());
        // The name is blank and the password was never filled in. One save must mark both fields
        // and not stop at the first error.
        page->nameField()->setText(QStringLiteral("  "));
        runTask(page->saveProfile());
        QCOMPARE(page->nameField()->errorText(), QStringLiteral("Full name is required."));
        QCOMPARE(page->profilePasswordField()->errorText(), QStringLiteral("Current password is required."));
        // Errors that belong to a field are shown at the field, so the snack bar stays silent.
        QVERIFY(!window_->snackBar->isShowing());

        page->nameField()->setText(QStringLiteral("Rafael Dizon"));
        page->contactField()->setText(QString());
        page->profilePasswordField()->setText(QStringLiteral("NotMyPassword1"));
        runTask(page->saveProfile());
        QCOMPARE(window_->snackBar->currentText(), QStringLiteral("The current password is incorrect."));
        QCOMPARE(window_->snackBar->currentBackground(), std::optional<QColor>(red));
        // A refused save leaves the form as typed, the password included, so that the user can
        // correct it and try again.
        QCOMPARE(page->profilePasswordField()->text(), QStringLiteral("NotMyPassword1"));
        QCOMPARE(page->nameField()->text(), QStringLiteral("Rafael Dizon"));

        page->profilePasswordField()->setText(QStringLiteral("StaffDemo2025"));
        runTask(page->saveProfile());
        QCOMPARE(window_->snackBar->currentText(), QStringLiteral("Profile updated successfully."));
        QCOMPARE(window_->snackBar->currentBackground(), std::optional<QColor>(green));
        // After a successful save the password is emptied while the saved name stays in its field.
        QCOMPARE(page->profilePasswordField()->text(), QString());
        QCOMPARE(page->nameField()->text(), QStringLiteral("Rafael Dizon"));
        QCOMPARE(window_->account(staffEmail).name, QStringLiteral("Rafael Dizon"));
        // An empty contact field is stored as no number at all, not as an empty string.
        QVERIFY(!window_->account(staffEmail).contactNumber);
        QCOMPARE(page->shownTexts(QStringLiteral("contact")), QStringList{QStringLiteral("Not provided")});
    }

    void switches_resetOrSave() {
        QVERIFY(window_->signInStaff());
        MyProfilePage *page = openPage();
        PreferenceSwitch *email = page->preferenceSwitch(QStringLiteral("email_alerts"));
        QVERIFY(!email->isChecked());
        // The click changes the page's unsaved value. Resetting must bring back both the switch
        // and the value behind it, together with the edited name.
        email->click();
        page->nameField()->setText(QStringLiteral("Unsaved"));
        page->resetProfileForm();
        QVERIFY(!email->isChecked());
        QVERIFY(!page->preferenceValue(QStringLiteral("email_alerts")));
        QCOMPARE(page->nameField()->text(), window_->auth->session()->name());
        QCOMPARE(window_->snackBar->currentText(), QStringLiteral("Unsaved profile changes were reset."));
        // Resetting is neither a success nor a failure, so the message keeps the default
        // background.
        QCOMPARE(window_->snackBar->currentBackground(), std::nullopt);

        // The reset left the switch off, so this second click turns it on and true is the value to
        // be saved.
        email->click();
        runTask(page->saveNotificationPreferences());
        QCOMPARE(window_->snackBar->currentText(), QStringLiteral("Notification preferences updated."));
        QCOMPARE(window_->account(staffEmail).notificationPreferences.value("email_alerts", false), true);
        // The backend has stored the choice; the session must carry it as well, since the page
        // reads its values from there.
        QVERIFY(window_->auth->session()->notificationPreference(QStringLiteral("email_alerts")));
    }

    void changePassword_pageChecksThenServer() {
        QVERIFY(window_->signInStaff());
        MyProfilePage *page = openPage();
        // The current password is right in all three attempts, so each result depends on the new
        // password alone.
        page->currentPasswordField()->setText(QStringLiteral("StaffDemo2025"));
        page->newPasswordField()->setText(QStringLiteral("abcdefg"));
        page->confirmPasswordField()->setText(QStringLiteral("abcdefg"));
        runTask(page->changePassword());
        QCOMPARE(window_->snackBar->currentText(),
                 QStringLiteral("The new password must contain at least 8 characters."));
        QCOMPARE(window_->snackBar->currentBackground(), std::optional<QColor>(red));

        // Eight characters pass here; the server's account rule refuses them.
        page->newPasswordField()->setText(QStringLiteral("abcdefgh"));
        // Both fields have to change together, or the page would stop at the mismatch and the
        // server would never be asked.
        page->confirmPasswordField()->setText(QStringLiteral("abcdefgh"));
        runTask(page->changePassword());
        // The server's sentence alone, without its field key.
        QVERIFY(window_->snackBar->currentText().startsWith(QStringLiteral("The password")));
        // A refusal by the server keeps the typed passwords; the success below empties all three
        // fields.
        QCOMPARE(page->newPasswordField()->text(), QStringLiteral("abcdefgh"));

        page->newPasswordField()->setText(QStringLiteral("StaffPass2026x"));
        page->confirmPasswordField()->setText(QStringLiteral("StaffPass2026x"));
        runTask(page->changePassword());
        QCOMPARE(window_->snackBar->currentText(), QStringLiteral("Password changed successfully."));
        for (FormTextField *field : {page->currentPasswordField(), page->newPasswordField(), page->confirmPasswordField()})
            QCOMPARE(field->text(), QString());
    }

    void sessionAction_disablesEveryActionControl() {
        QVERIFY(window_->signInStaff());
        MyProfilePage *page = openPage();
        // The action is started outside the page and kept unfinished in this variable. The
        // controls must be disabled at once, before the event loop turns, so that a second action
        // cannot be started beside it.
        auto running = window_->auth->updateSettings(std::nullopt, QStringLiteral("storm"));
        for (QWidget *control : page->actionControls()) QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        // Runs the same action to its end; the controls must then be usable again without any call
        // to the page.
        QVERIFY(runTask(std::move(running)));
        for (QWidget *control : page->actionControls()) QVERIFY(control->isEnabled());
    }

    void signOut_onlyAfterConfirmation() {
        QVERIFY(window_->signInStaff());
        MyProfilePage *page = openPage();
        // Cancelling must leave the session in place. The answer is queued first because
        // confirmLogout waits for it.
        answerQuestion(false);
        runTask(page->confirmLogout());
        QVERIFY(window_->auth->session());

        answerQuestion(true);
        runTask(page->confirmLogoutAll());
        QVERIFY(!window_->auth->session());
        // Signing out everywhere must also revoke every token the backend holds for the account,
        // not just end the local session.
        QCOMPARE(window_->backend->state().tokenCount(window_->account(staffEmail).id), 0);
        QVERIFY(page->showsNoSessionText());
    }
};

QTEST_MAIN(TstMyProfilePage)
#include "tst_my_profile_page.moc"
