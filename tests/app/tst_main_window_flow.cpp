/*
 * Drives the application's main window against a backend run by the test itself. A table test
 * checks the choice of root screen as a plain function; the others click and type through the real
 * screens and let the QTRY macros run the event loop while requests are answered. Each of those
 * points the shared store at a fresh directory and the configuration at the backend before it
 * creates its AuthController.
 */
#include "app/main_window_flow.h"
#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "core/platform/windows/window_control.h"
#include "backend_state.h"
#include "dev_backend.h"
#include "features/citizen/onboarding/barangay_option_list.h"
#include "features/citizen/onboarding/registration_onboarding_screen.h"
#include "shared/auth/landing_screen.h"
#include "shared/auth/landing_components.h"
#include "shared/auth/login_screen.h"
#include "shared/auth/register_screen.h"
#include "shared/navigation/navigator.h"
#include "shared/splash/splash_screen.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_theme_controller.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;

class TestMainWindowFlow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Keeps QStandardPaths away from the user's real settings and data.
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        Motion::setDurationScale(0);
        // Must come before the flow tests, which take their server address from
        // backend_.baseUrl().
        QVERIFY(backend_.listen());
    }

    // Qt Test pairs this with rootScreen() by the _data suffix and runs that once for each row.
    void rootScreen_data() {
        QTest::addColumn<bool>("initialized");
        QTest::addColumn<bool>("restoring");
        QTest::addColumn<int>("role"); // -1: nobody signed in
        QTest::addColumn<RootScreen>("screen");
        // A role is given here and in the next row although the splash is expected: neither an
        // unfinished start nor a running restore may be skipped because somebody is signed in.
        QTest::newRow("starting") << false << false << int(AppRole::tovranAdmin) << RootScreen::splash;
        QTest::newRow("restoring later") << true << true << int(AppRole::citizen) << RootScreen::splash;
        QTest::newRow("signed out") << true << false << -1 << RootScreen::landing;
        QTest::newRow("unknown role") << true << false << int(AppRole::unknown) << RootScreen::landing;
        QTest::newRow("staff") << true << false << int(AppRole::tovranStaff) << RootScreen::home;
        QTest::newRow("responder") << true << false << int(AppRole::bdrrm) << RootScreen::home;
    }
    void rootScreen() {
        QFETCH(bool, initialized);
        QFETCH(bool, restoring);
        QFETCH(int, role);
        QFETCH(RootScreen, screen);
        // -1 becomes an empty optional, while the unknown role stays a signed-in one, so the two
        // landing rows reach the same screen by different inputs.
        const std::optional<AppRole> signedIn = role < 0 ? std::nullopt : std::optional(AppRole(role));
        QCOMPARE(rootScreenFor(initialized, restoring, signedIn), screen);
    }

    void splash_thenLanding_signIn_home_signOut() {
        // Declared first and so destroyed last: the directory outlives the controller and the flow
        // that work on its files.
        QTemporaryDir dir;
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(dir.path()));
        AppConfig::overrideCurrent(backend_.baseUrl());
        AuthController auth;
        AppThemeController theme;
        MainWindowFlow flow(&auth, &theme, {60});
        // Checked before start(), so constructing the flow must be enough to register its window.
        QCOMPARE(WindowControl::mainWindow(), flow.window());
        flow.start();
        QVERIFY(QTest::qWaitForWindowExposed(flow.window()));
        QVERIFY(qobject_cast<SplashScreen *>(flow.navigator()->top()));

        QTRY_COMPARE(flow.rootScreen(), RootScreen::landing);
        auto *landing = qobject_cast<LandingScreen *>(flow.navigator()->top());
        QVERIFY(landing);
        QTest::mouseClick(landing->personnelCard()->button(), Qt::LeftButton);
        // Looked up without waiting: the login screen has to be on top by the time the click
        // returns.
        auto *login = qobject_cast<LoginScreen *>(flow.navigator()->top());
        QVERIFY(login);
        QTest::keyClicks(login->emailField(), QStringLiteral("bdrrm@tovran.demo"));
        QTest::keyClicks(login->passwordField(), QStringLiteral("BdrrmDemo2025"));
        QTest::mouseClick(login->submitButton(), Qt::LeftButton);

        QTRY_COMPARE(flow.rootScreen(), RootScreen::home);
        // Home has replaced the landing and the login form, so there is no screen beneath it to go
        // back to.
        QCOMPARE(flow.navigator()->depth(), 1);
        QWidget *home = flow.navigator()->top();
        QVERIFY(home->findChild<QLabel *>() != nullptr);
        // One label must hold both the prefix and the user's name; which of home's labels it is
        // does not matter.
        bool namesTheUser = false;
        for (QLabel *label : home->findChildren<QLabel *>()) {
            namesTheUser |= label->text().startsWith(QStringLiteral("Signed in as ")) &&
                            label->text().contains(auth.session()->name());
        }
        QVERIFY(namesTheUser);

        QTest::mouseClick(home->findChild<QPushButton *>(QStringLiteral("signOutButton")), Qt::LeftButton);
        QTRY_COMPARE(flow.rootScreen(), RootScreen::landing);
        // The screen alone would not prove a sign-out; the session has to be gone as well.
        QVERIFY(!auth.session());
        AppConfig::resetCurrent();
    }

    // The barangay and the residency tick are given before the form opens, and the test follows
    // both into the form, then the barangay on to the backend.
    void citizen_registersFromTheLanding_andLandsHome() {
        QTemporaryDir dir;
        auto store = std::make_shared<EncryptedFileStore>(dir.path());
        SecureStore::setShared(store);
        AppConfig::overrideCurrent(backend_.baseUrl());
        AuthController auth;
        MainWindowFlow flow(&auth, nullptr, {0});
        flow.start();
        QTRY_COMPARE(flow.rootScreen(), RootScreen::landing);
        auto *landing = qobject_cast<LandingScreen *>(flow.navigator()->top());
        QVERIFY(landing);

        QTest::mouseClick(landing->citizenCard()->button(), Qt::LeftButton);
        auto *onboarding = qobject_cast<RegistrationOnboardingScreen *>(flow.navigator()->top());
        QVERIFY(onboarding);
        // The options arrive later than the screen, so typing waits until the list is shown.
        QTRY_COMPARE(onboarding->barangayArea(), RegistrationOnboardingScreen::BarangayArea::list);
        QTest::keyClicks(onboarding->searchField(), QStringLiteral("buc"));
        // Exactly one match makes first() below unambiguous; the search has to ignore case, as
        // "buc" is meant to find "Bucal".
        QCOMPARE(onboarding->optionList()->rows().size(), 1);
        QTest::mouseClick(onboarding->optionList()->rows().first(), Qt::LeftButton);
        QTest::mouseClick(onboarding->residencyBox(), Qt::LeftButton);
        QTest::mouseClick(onboarding->continueButton(), Qt::LeftButton);

        QTRY_VERIFY(qobject_cast<RegisterScreen *>(flow.navigator()->top()));
        // Cast again because the waiting macro above only tests the pointer and does not keep it.
        auto *form = qobject_cast<RegisterScreen *>(flow.navigator()->top());
        // Landing, onboarding and form are stacked, which leaves a way back; after registering,
        // the depth must drop to 1.
        QCOMPARE(flow.navigator()->depth(), 3);
        QTRY_COMPARE(form->barangayField(), RegisterScreen::BarangayField::dropDown);
        QCOMPARE(form->barangayDropDown()->currentText(), QStringLiteral("Bucal"));
        QVERIFY(form->residencyBox()->isChecked());
        QTest::keyClicks(form->nameField(), QStringLiteral("Ana Reyes"));
        QTest::keyClicks(form->emailField(), QStringLiteral("ana.reyes@valmorant.ph"));
        QTest::keyClicks(form->mobileField(), QStringLiteral("09175550101"));
        QTest::keyClicks(form->passwordField(), QStringLiteral("Valmorant2025"));
        QTest::keyClicks(form->confirmationField(), QStringLiteral("Valmorant2025"));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);

        QTRY_COMPARE(flow.rootScreen(), RootScreen::home);
        QCOMPARE(flow.navigator()->depth(), 1);
        QVERIFY(auth.isCitizen());
        QCOMPARE(auth.session()->email(), QStringLiteral("ana.reyes@valmorant.ph"));
        // Asks the backend's own state, so the account is proved to have arrived there and not
        // just in the client's session.
        const devbackend::Account *account = backend_.state().accountByEmail(QStringLiteral("ana.reyes@valmorant.ph"));
        QVERIFY(account);
        // The row picked by name in onboarding must reach the backend as the id 20.
        QCOMPARE(account->barangayId, std::optional<qint64>(20));
        AppConfig::resetCurrent();
    }

    void keptSession_opensHomeAtTheNextStart() {
        QTemporaryDir dir;
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(dir.path()));
        AppConfig::overrideCurrent(backend_.baseUrl());
        {
            // Stands for the first run of the application: this controller is gone when the block
            // ends, and the one created after it shares nothing with it but the store.
            AuthController auth;
            bool signedIn = false;
            // Kept in a named variable because the coroutine reaches its captures through the
            // lambda object after it suspends; a temporary would be gone by then. The wait below
            // holds the block open until signedIn is set.
            auto run = [&]() -> QCoro::Task<void> {
                auto task = auth.login(QStringLiteral("staff@tovran.demo"), QStringLiteral("StaffDemo2025"), true);
                signedIn = co_await std::move(task);
            };
            run();
            QTRY_VERIFY(signedIn);
        }
        AuthController auth;
        MainWindowFlow flow(&auth, nullptr, {0});
        // Attached before start(), so that no change of root is missed.
        QSignalSpy roots(&flow, &MainWindowFlow::rootChanged);
        flow.start();
        QTRY_COMPARE(flow.rootScreen(), RootScreen::home);
        // Straight from the splash to the home, never through the landing.
        for (const auto &change : roots) QVERIFY(change.at(0).value<RootScreen>() != RootScreen::landing);
        AppConfig::resetCurrent();
    }

private:
    // One backend for the whole run, so an account registered by one test is not confined to it.
    devbackend::DevBackend backend_;
};

// Creates the QApplication before the test object, as widgets need one to exist.
QTEST_MAIN(TestMainWindowFlow)
#include "tst_main_window_flow.moc"
