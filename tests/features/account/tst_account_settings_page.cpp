/*
 * Tests the account settings page at two levels: its rules as plain functions, and the page itself
 * in a shown window with an in-process backend. Page tests sign in first, then open the page,
 * because it takes its preferences and the visibility of the branding panel from the session.
 * Outcomes are read from field errors, the snack bar and the backend's stored account. One
 * table-driven test also covers the password forms of the profile page.
 */
#include "features/account/account_page_fixture.h"
#include "features/account/pages/account_settings_page.h"
#include "features/account/pages/account_settings_rules.h"
#include "features/account/pages/my_profile_page.h"
#include "shared/widgets/account_widgets.h"
#include "features/account/widgets/preference_switch.h"
#include "features/account/widgets/theme_mode_option.h"
#include "features/application_branding/controllers/application_branding_controller.h"
#include "shared/widgets/value_dialog.h"

#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

using namespace tovran;
using tovran::test::AccountPageWindow;
using tovran::test::runTask;

namespace {
// The snack-bar backgrounds for success and failure, written as alpha, red, green, blue; the
// leading FF makes them opaque.
const QColor green = QColor::fromRgba(0xFF15803D);
const QColor red = QColor::fromRgba(0xFFDC2626);
} // namespace

class TstAccountSettingsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<AccountPageWindow> window_;
    std::unique_ptr<ApplicationBrandingController> branding_;

    // Sign in before calling this. The window owns the page, and null means that the window was
    // not exposed in time, so there is nothing to test.
    AccountSettingsPage *openPage() {
        auto *page = new AccountSettingsPage(branding_.get());
        if (!window_->host(page)) return nullptr;
        return page;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        window_ = std::make_unique<AccountPageWindow>();
        branding_ = std::make_unique<ApplicationBrandingController>(new ApplicationBrandingApiService);
    }

    void cleanup() {
        branding_.reset();
        window_.reset();
    }

    // In the three error columns an empty string means that the rule is met.
    void passwordRules_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("currentError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("confirmationError");
        // The confirmation gives no error here because it equals the password, both being empty;
        // the missing password is reported by its own field.
        QTest::newRow("all empty") << "" << "" << ""
                                   << "Current Password is required." << "New Password is required." << "";
        // Nine characters with upper case, lower case and digits, so only the length fails; the
        // next row adds one letter and passes at ten.
        QTest::newRow("nine with every kind") << "x" << "Abcdefg12" << "Abcdefg12"
                                              << "" << "Use at least 10 characters." << "";
        QTest::newRow("ten with every kind") << "x" << "Abcdefgh12" << "Abcdefgh12" << "" << "" << "";
        // The current password is a single blank and is accepted: it is not trimmed before the
        // check for emptiness.
        QTest::newRow("no upper-case") << " " << "abcdefgh12" << "abcdefgh12"
                                       << "" << "Include at least one uppercase letter." << "";
        // Eleven characters, so the length passes, but Ä, Ö and Ü do not count as the uppercase
        // letter.
        QTest::newRow("only non-latin capitals") << "x" << "ÄÖÜabcdef12" << "ÄÖÜabcdef12"
                                                 << "" << "Include at least one uppercase letter." << "";
        QTest::newRow("no lower-case") << "x" << "ABCDEFGH12" << "ABCDEFGH12"
                                       << "" << "Include at least one lowercase letter." << "";
        QTest::newRow("no digit") << "x" << "Abcdefghij" << "Abcdefghij" << "" << "Include at least one number." << "";
        // The confirmation is compared exactly; one trailing blank is already a mismatch.
        QTest::newRow("confirmation with trailing blank") << "x" << "Abcdefgh12" << "Abcdefgh12 "
                                                          << "" << "" << "Passwords do not match.";
    }
    void passwordRules() {
        QFETCH(QString, current);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        // A rule returns no value when it is met; value_or turns that into the empty string the
        // table uses.
        QTEST(AccountSettingsRules::currentPasswordError(current).value_or(QString()), "currentError");
        QTEST(AccountSettingsRules::newPasswordError(password).value_or(QString()), "passwordError");
        QTEST(AccountSettingsRules::confirmationError(password, confirmation).value_or(QString()),
              "confirmationError");
    }

    // Both limits are inclusive. Below a width of 1000 the gap is 10 whatever the height, as 999
    // by 900 shows. From 1000 on, a height of 720 gives 14 and 719 gives 12.
    void panelGap_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");  // -1: unbounded
        QTest::addColumn<int>("gap");
        QTest::newRow("narrow") << 999 << 900 << 10;
        QTest::newRow("wide and tall") << 1000 << 720 << 14;
        QTest::newRow("wide and short") << 1000 << 719 << 12;
        QTest::newRow("unbounded height") << 1400 << -1 << 14;
    }
    void panelGap() {
        QFETCH(int, width);
        QFETCH(int, height);
        // The -1 of the table becomes an absent height, which is treated like a tall panel.
        QTEST(AccountSettingsRules::panelGap(width, height < 0 ? std::nullopt : std::optional<int>(height)), "gap");
    }

    // Values in the session win, and keys it lacks are filled in from the defaults. The lists are
    // compared as sequences, so the order of the keys matters too.
    void initialPreferences_takeDefaultsForMissingKeys() {
        const AuthSession session(QStringLiteral("t"), 1, QStringLiteral("N"), QStringLiteral("e@x"), QString(),
                                  QStringLiteral("tovran_staff"), QString(), {}, true, QStringLiteral("person"),
                                  {{QStringLiteral("push_alerts"), false}, {QStringLiteral("email_alerts"), true}},
                                  std::nullopt);
        const NotificationPreferences expected = {
            {QStringLiteral("push_alerts"), false},          {QStringLiteral("email_alerts"), true},
            {QStringLiteral("severe_weather_only"), false},  {QStringLiteral("station_offline_alerts"), true},
            {QStringLiteral("sound_enabled"), true}};
        QCOMPARE(AccountSettingsRules::initialPreferences(session), expected);
        NotificationPreferences defaults = expected;
        // The session above holds the opposite of the default for its two keys, so flipping both
        // gives the pure defaults expected without a session.
        defaults[0].second = true;
        defaults[1].second = false;
        QCOMPARE(AccountSettingsRules::initialPreferences(std::nullopt), defaults);
    }

    void brandingPanel_onlyForAdministrators_data() {
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << true;
        QTest::newRow("staff") << false;
    }
    void brandingPanel_onlyForAdministrators() {
        QFETCH(bool, admin);
        QVERIFY(admin ? window_->signInAdmin() : window_->signInStaff());
        AccountSettingsPage *page = openPage();
        QVERIFY(page);
        QCOMPARE(page->showsBrandingPanel(), admin);
        // The panel is looked up by object name and must exist for staff as well, only hidden.
        // isVisibleTo(page) tells whether it would show together with the page, apart from the
        // state of the window.
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("Application Branding"))->isVisibleTo(page), admin);
    }

    // The choice reaches the theme controller on the click itself, with no save step, and the
    // selection moves rather than adding a second selected option.
    void themeOption_takesEffectAtOnce() {
        QVERIFY(window_->signInStaff());
        AccountSettingsPage *page = openPage();
        QVERIFY(page->themeOption(AppThemeMode::system)->isSelected());
        page->themeOption(AppThemeMode::dark)->click();
        QCOMPARE(window_->theme->themeMode(), AppThemeMode::dark);
        QVERIFY(page->themeOption(AppThemeMode::dark)->isSelected());
        QVERIFY(!page->themeOption(AppThemeMode::system)->isSelected());
    }

    // The switches start from the session; only "Save Preferences" sends them, all five at once.
    void preferences_fromSessionAndSavedTogether() {
        // Set before signing in, because the session receives its preferences at login. Only two
        // keys are stored, so the sound switch checked below gets its state from the defaults.
        window_->account(QStringLiteral("staff@tovran.demo")).notificationPreferences =
            devbackend::Json{{"push_alerts", false}, {"email_alerts", true}};
        QVERIFY(window_->signInStaff());
        AccountSettingsPage *page = openPage();
        QVERIFY(!page->preferenceSwitch(QStringLiteral("push_alerts"))->isChecked());
        QVERIFY(page->preferenceSwitch(QStringLiteral("email_alerts"))->isChecked());
        QVERIFY(page->preferenceSwitch(QStringLiteral("sound_enabled"))->isChecked());

        page->preferenceSwitch(QStringLiteral("severe_weather_only"))->click();
        QVERIFY(page->preferenceValue(QStringLiteral("severe_weather_only")));
        // The key is still missing on the backend, so value() falls back to false; had the click
        // been sent, this would be true.
        QCOMPARE(window_->account(QStringLiteral("staff@tovran.demo")).notificationPreferences.value("severe_weather_only", false), false);

        runTask(page->savePreferences());
        QCOMPARE(window_->snackBar->currentText(), QStringLiteral("Notification preferences saved."));
        QCOMPARE(window_->snackBar->currentBackground(), std::optional<QColor>(green));
        const auto stored = window_->account(QStringLiteral("staff@tovran.demo")).notificationPreferences;
        // Each fallback is the opposite of the expected value, so a key that was not sent fails
        // the check as well. The station_offline_alerts switch was never touched, which shows that
        // defaults are sent too.
        QCOMPARE(stored.value("severe_weather_only", false), true);
        QCOMPARE(stored.value("push_alerts", true), false);
        QCOMPARE(stored.value("station_offline_alerts", false), true);
        // The new session the save brought does not reset what is shown.
        QVERIFY(page->preferenceSwitch(QStringLiteral("severe_weather_only"))->isChecked());
    }

    void changePassword_checksThenSends() {
        QVERIFY(window_->signInStaff());
        AccountSettingsPage *page = openPage();
        // Fails the page's own checks: the current password is empty and "short" has 5 characters.
        // The errors appear at the fields and no snack bar is raised.
        page->newPasswordField()->setText(QStringLiteral("short"));
        page->confirmPasswordField()->setText(QStringLiteral("short"));
        runTask(page->changePassword());
        QCOMPARE(page->currentPasswordField()->errorText(), QStringLiteral("Current Password is required."));
        QCOMPARE(page->newPasswordField()->errorText(), QStringLiteral("Use at least 10 characters."));
        QVERIFY(!window_->snackBar->isShowing());

        // This input meets the page's rules, so the refusal comes from the backend and is shown in
        // the snack bar instead of at a field.
        page->currentPasswordField()->setText(QStringLiteral("WrongPassword1"));
        page->newPasswordField()->setText(QStringLiteral("NewStaffPass2026"));
        page->confirmPasswordField()->setText(QStringLiteral("NewStaffPass2026"));
        runTask(page->changePassword());
        QCOMPARE(page->newPasswordField()->errorText(), QString());
        QCOMPARE(window_->snackBar->currentText(),
                 QStringLiteral("The current password is incorrect."));
        QCOMPARE(window_->snackBar->currentBackground(), std::optional<QColor>(red));
        // A refused change keeps what was typed; the next step relies on it and replaces only the
        // current password.
        QCOMPARE(page->newPasswordField()->text(), QStringLiteral("NewStaffPass2026"));

        page->currentPasswordField()->setText(QStringLiteral("StaffDemo2025"));
        runTask(page->changePassword());
        QCOMPARE(window_->snackBar->currentText(), QStringLiteral("Password changed successfully."));
        QCOMPARE(window_->snackBar->currentBackground(), std::optional<QColor>(green));
        for (FormTextField *field : {page->currentPasswordField(), page->newPasswordField(), page->confirmPasswordField()})
            QCOMPARE(field->text(), QString());
        // Asks the backend's account directly, so the test does not rest on the success message
        // alone.
        QVERIFY(devbackend::BackendState::passwordMatches(window_->account(QStringLiteral("staff@tovran.demo")),
                                                          QStringLiteral("NewStaffPass2026")));
    }

    // A form that empties its password fields once its change went through
    // hides them again, though the user had them shown: the next password
    // typed there is not shown in clear.
    void clearedAfterSuccess_passwordFieldsAreHiddenAgain_data() {
        // The text picks the page, the fields and the action in the test below; a new row needs
        // its own branch there, or it falls into the profile reset.
        QTest::addColumn<QString>("form");
        QTest::newRow("account settings, change password") << "settings password";
        QTest::newRow("my profile, change password") << "profile password";
        QTest::newRow("my profile, save the profile") << "profile save";
        QTest::newRow("my profile, reset the form") << "profile reset";
    }
    void clearedAfterSuccess_passwordFieldsAreHiddenAgain() {
        QFETCH(QString, form);
        QVERIFY(window_->signInStaff());
        QList<FormTextField *> fields;
        QList<QString> typed;
        AccountSettingsPage *settings = nullptr;
        MyProfilePage *profile = nullptr;
        if (form == QLatin1String("settings password")) {
            settings = openPage();
            fields = {settings->currentPasswordField(), settings->newPasswordField(), settings->confirmPasswordField()};
        } else {
            profile = new MyProfilePage([] {});
            QVERIFY(window_->host(profile));
            if (form == QLatin1String("profile password"))
                fields = {profile->currentPasswordField(), profile->newPasswordField(), profile->confirmPasswordField()};
            else
                fields = {profile->profilePasswordField()};
        }
        QVERIFY(settings || profile);
        // The single field of the profile form takes the current password; the three fields of a
        // password change take the current one, then the new one twice.
        typed = fields.size() == 1 ? QList<QString>{QStringLiteral("StaffDemo2025")}
                                   : QList<QString>{QStringLiteral("StaffDemo2025"), QStringLiteral("NewStaffPass2026"),
                                                    QStringLiteral("NewStaffPass2026")};
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // A field may have no toggle, hence the null check. The text is typed after the toggle
            // is used, so it is entered while shown in clear.
            if (QAction *eye = fields.at(i)->obscureToggle()) eye->trigger();
            QTest::keyClicks(fields.at(i)->edit(), typed.at(i));
        }
        // At least one field must really be shown at this point; otherwise the check at the end
        // would pass without anything having been hidden again.
        QVERIFY(std::any_of(fields.cbegin(), fields.cend(), [](FormTextField *field) { return !field->isObscured(); }));

        // Three of the actions are tasks that must run to their end before the fields are read;
        // the reset works at once.
        if (settings) runTask(settings->changePassword());
        else if (form == QLatin1String("profile password")) runTask(profile->changePassword());
        else if (form == QLatin1String("profile save")) runTask(profile->saveProfile());
        else profile->resetProfileForm();
        // The reset sends nothing that could succeed, so no green message is expected from it.
        if (form != QLatin1String("profile reset")) QCOMPARE(window_->snackBar->currentBackground(), std::optional<QColor>(green));
        for (FormTextField *field : fields) {
            QCOMPARE(field->text(), QString());
            QVERIFY2(field->isObscured(), qPrintable(field->label()));
            // The tooltip names what the next click does, so "Show password" confirms that the
            // toggle went back together with the field.
            if (field->obscureToggle()) QVERIFY(field->obscureToggle()->toolTip().startsWith(QStringLiteral("Show password")));
        }
    }

    void sessionAction_disablesTheSessionControls() {
        QVERIFY(window_->signInStaff());
        AccountSettingsPage *page = openPage();
        // Started but not yet waited for: the session controller is busy as soon as the call
        // returns, which leaves time to look at the disabled controls. The task is kept so that it
        // can be run to its end below, after which the controls must be enabled again.
        auto running = window_->auth->updateSettings(std::nullopt, QStringLiteral("cloud"));
        QVERIFY(window_->auth->isSubmitting());
        QVERIFY(!page->savePreferencesButton()->isEnabled());
        QVERIFY(!page->changePasswordButton()->isEnabled());
        QVERIFY(!page->preferenceSwitch(QStringLiteral("email_alerts"))->isEnabled());
        QVERIFY(runTask(std::move(running)));
        QVERIFY(page->savePreferencesButton()->isEnabled());
        QVERIFY(page->preferenceSwitch(QStringLiteral("email_alerts"))->isEnabled());
    }

    // Editing waits for a verified branding; a saved dialog is reported once it closes.
    void branding_verifyThenManage() {
        QVERIFY(window_->signInAdmin());
        AccountSettingsPage *page = openPage();
        QVERIFY(!page->isBrandingVerified());
        QCOMPARE(page->brandingStatusText(), QStringLiteral("Verification required before editing"));
        QVERIFY(page->verifyBrandingButton()->isVisibleTo(page));
        QVERIFY(!page->manageBrandingButton()->isEnabled());

        page->verifyBrandingButton()->click();
        // The click only starts the request, so the state is polled until the answer has arrived.
        QTRY_VERIFY(page->isBrandingVerified());
        QCOMPARE(page->brandingStatusText(), QStringLiteral("Branding verified"));
        QCOMPARE(page->brandingShortNameText(), QStringLiteral("TOVRAN AWS"));
        QVERIFY(!page->verifyBrandingButton()->isVisibleTo(page));
        QVERIFY(page->manageBrandingButton()->isEnabled());

        int opened = 0;
        bool save = false;
        // Stands in for the real dialog: it counts how often it is opened and closes itself with
        // the current value of "save". Both variables are captured by reference, so they must
        // outlive the calls to openBrandingDialog().
        page->setBrandingDialogFactory([&opened, &save](ApplicationBrandingController *, QWidget *parent) {
            ++opened;
            auto *dialog = new ValueDialog(parent);
            // The delay of zero closes the dialog from the event loop, after the factory has
            // handed it to the page. With the dialog as context, the timer is dropped if the
            // dialog is deleted first.
            QTimer::singleShot(0, dialog, [dialog, &save] { dialog->closeWith(save); });
            return dialog;
        });
        // The first round closes with false and must stay silent; the second closes with true and
        // must report the update.
        runTask(page->openBrandingDialog());
        QCOMPARE(opened, 1);
        QVERIFY(!window_->snackBar->isShowing());
        save = true;
        runTask(page->openBrandingDialog());
        QCOMPARE(window_->snackBar->currentText(), QStringLiteral("Application branding updated successfully."));
        QCOMPARE(window_->snackBar->currentBackground(), std::optional<QColor>(green));
    }
};

// Widgets need the full GUI application, unlike tests that only send requests.
QTEST_MAIN(TstAccountSettingsPage)
#include "tst_account_settings_page.moc"
