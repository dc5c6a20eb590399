/*
 * Drives the sign-in page in a real window, from typing and clicking to the stored session and the
 * page shown afterwards. Tests that need real accounts talk to one development backend shared by
 * the whole class; those that need a certain answer, a delay or a count of requests start their
 * own scripted server. Each test builds a fresh window with its own store, so no session passes
 * from one test to the next. Answers arrive through the event loop, so their effects are polled
 * with the QTRY macros, while what must happen at once is checked directly.
 */
#include "auth_screen_fixture.h"

#include "core/auth/auth_token_storage.h"
#include "dev_backend.h"
#include "features/onboarding/registration_onboarding_screen.h"
#include "shared/auth/login_screen.h"
#include "shared/auth/register_screen.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace tovran;
using tovran::test::AuthScreenWindow;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {

const QByteArray loginPath = "/api/auth/login";

// The body of a successful sign-in. Its token, "token-1", is the value the test of the stored
// session looks for later.
QByteArray signedInReply() {
    return R"({"data":{"token":"token-1","user":{"id":7,"name":"Ana Santos","email":"ana@tovran.demo",
        "role":"tovran_staff","role_label":"TOVRAN Staff","permissions":[],"is_active":true}}})";
}

// Puts the page on top of the fixture's first page, so one call gives a depth of 2. Without a
// selection, the page's link for a new account leads to the onboarding.
LoginScreen *openLogin(AuthScreenWindow &w, std::optional<CitizenOnboardingSelection> selection = std::nullopt) {
    auto *screen = new LoginScreen(std::move(selection));
    w.navigator->push(screen);
    return screen;
}

// Sends real key presses, which add to the text already in the fields. To replace a text, use
// setText or clear first.
void type(LoginScreen *screen, const QString &email, const QString &password) {
    QTest::keyClicks(screen->emailField(), email);
    QTest::keyClicks(screen->passwordField(), password);
}

} // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Sends Qt's standard folders to test locations, so a run does not touch the user's own
        // data.
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        Motion::setDurationScale(0);
        // The backend must listen before a test asks for its address. If this check fails, Qt Test
        // runs none of the test functions.
        QVERIFY(backend_.listen());
    }

    void demoAccount_signsIn_andReturnsToTheFirstPage() {
        AuthScreenWindow w(backend_.baseUrl());
        // Two sign-in pages are stacked on purpose: with the first page the depth is 3, and a
        // success that closed only the top page would stop at 2.
        openLogin(w);
        // QPointer becomes null by itself if the page is deleted when the navigator drops it.
        QPointer<LoginScreen> screen = openLogin(w);
        QVERIFY(w.show());
        QCOMPARE(w.navigator->depth(), 3);

        type(screen, QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025"));
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        // The click only starts the request; the session appears once the answer has been handled.
        QTRY_VERIFY(w.auth->session().has_value());
        QCOMPARE(w.auth->session()->email(), QStringLiteral("admin@tovran.demo"));
        QVERIFY(w.auth->isTovranAdmin());
        // Both sign-in pages give way to the first page.
        QTRY_COMPARE(w.navigator->depth(), 1);
        QCOMPARE(w.navigator->top()->objectName(), QStringLiteral("firstPage"));
        // Success is shown by the change of page alone, without a message.
        QVERIFY(!w.snackBar->isVisible());
    }

    void keyboardOnly_theFormOpensInTheAddress_andEnterSignsIn() {
        AuthScreenWindow w(backend_.baseUrl());
        QPointer<LoginScreen> screen = openLogin(w);
        QVERIFY(w.show());
        // Asks the window for its focus widget instead of the application, so the check holds even
        // when the desktop has not made this window the active one.
        QTRY_COMPARE(w.window->focusWidget(), screen->emailField());
        // A page opened the ordinary way has no notice and no widget for one, unlike the page
        // opened after an expired session.
        QCOMPARE(screen->noticeText(), QString());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("sessionExpiredNotice")));
        QTest::keyClicks(w.window->focusWidget(), QStringLiteral("admin@tovran.demo"));
        // Return in the address field moves on to the password and does not submit. The second
        // Return, in the password field, does.
        QTest::keyClick(w.window->focusWidget(), Qt::Key_Return);
        QCOMPARE(w.window->focusWidget(), screen->passwordField());
        QTest::keyClicks(w.window->focusWidget(), QStringLiteral("AdminDemo2025"));
        QTest::keyClick(w.window->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(w.auth->session().has_value());
    }

    // Reached through "Sign in again": the expired session's address is in,
    // the reason is said over the form, and the password alone signs in.
    void afterSessionExpired_fillsTheAddress_saysWhy_andOpensInThePassword_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("laptop") << QSize(1366, 768);
        // The password field starts below the fold: it is brought into view.
        QTest::newRow("smallest window") << QSize(520, 340);
    }
    void afterSessionExpired_fillsTheAddress_saysWhy_andOpensInThePassword() {
        QFETCH(QSize, size);
        AuthScreenWindow w(backend_.baseUrl(), size);
        // This way of opening takes only the address. The notice, and the focus in the password
        // field, come from the page itself.
        auto *screen = LoginScreen::afterSessionExpired(QStringLiteral("admin@tovran.demo"));
        w.navigator->push(screen);
        QVERIFY(w.show());
        QCOMPARE(screen->emailField()->text(), QStringLiteral("admin@tovran.demo"));
        QCOMPARE(screen->noticeText(), QStringLiteral("Your session has expired. Please sign in again."));
        auto *notice = screen->findChild<QWidget *>(QStringLiteral("sessionExpiredNotice"));
        QVERIFY(notice && notice->isVisible());
        // Above the fields.
        QVERIFY(notice->mapTo(screen, QPoint(0, notice->height())).y() <=
                screen->emailField()->mapTo(screen, QPoint(0, 0)).y());
        // Polled, as the focus may be set only after the window is shown.
        QTRY_COMPARE(w.window->focusWidget(), screen->passwordField());
        // In sight, whole, in any window.
        auto *scroll = screen->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QLineEdit *password = screen->passwordField();
        // The field's rectangle is moved into the viewport's coordinates and must lie inside it
        // entirely; a field that is half scrolled away fails. In the 520x340 window this holds
        // only if the page has scrolled.
        QVERIFY(scroll->viewport()->rect().contains(
            QRect(password->mapTo(scroll->viewport(), QPoint(0, 0)), password->size())));
        QTest::keyClicks(screen->passwordField(), QStringLiteral("AdminDemo2025"));
        QTest::keyClick(screen->passwordField(), Qt::Key_Return);
        QTRY_VERIFY(w.auth->session().has_value());
        QCOMPARE(w.auth->session()->email(), QStringLiteral("admin@tovran.demo"));
    }

    void refusedSignIn_showsTheServersSentence_andKeepsTheForm() {
        AuthScreenWindow w(backend_.baseUrl());
        auto *screen = openLogin(w);
        QVERIFY(w.show());
        type(screen, QStringLiteral("admin@tovran.demo"), QStringLiteral("wrong-password"));
        // Makes the password visible before sending, so that the checks below can tell whether a
        // refusal resets the toggle.
        screen->passwordToggle()->trigger();
        QTest::keyClick(screen->passwordField(), Qt::Key_Return);

        QTRY_VERIFY(w.snackBar->isVisible());
        QCOMPARE(w.snackBar->currentText(), QStringLiteral("The provided credentials are incorrect."));
        QVERIFY(!w.auth->session());
        // The page stays on top with both texts, and its button is enabled with its usual label
        // again, so the user can correct the entry and retry.
        QCOMPARE(w.navigator->top(), screen);
        QCOMPARE(screen->emailField()->text(), QStringLiteral("admin@tovran.demo"));
        QCOMPARE(screen->passwordField()->text(), QStringLiteral("wrong-password"));
        QVERIFY(!screen->isPasswordHidden());
        QVERIFY(screen->submitButton()->isEnabled());
        QCOMPARE(screen->submitButton()->text(), QStringLiteral("Sign in to Platform"));

        // An inactive account: the server's other sentence replaces the first.
        screen->emailField()->setText(QStringLiteral("inactive@tovran.demo"));
        // setText replaces the refused password, where key presses would have added to it.
        screen->passwordField()->setText(QStringLiteral("InactiveDemo2025"));
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        // The first message may still be on screen, so waiting for a visible snack bar would prove
        // nothing; the text itself is polled.
        QTRY_COMPARE(w.snackBar->currentText(),
                     QStringLiteral("This account is inactive. Please contact the TOVRAN administrator."));
    }

    void fieldMessages_appearOnlyOnSubmit_andNothingIsSent() {
        // No route is set, as no request is expected. The server is there to record one if it
        // comes.
        ScriptedServer server;
        QVERIFY(server.listen());
        AuthScreenWindow w(server.baseUrl());
        auto *screen = openLogin(w);
        QVERIFY(w.show());

        // "admin@" has an at sign but no dot, so it is invalid, yet nothing is said while typing.
        QTest::keyClicks(screen->emailField(), QStringLiteral("admin@"));
        QCOMPARE(screen->emailMessage(), QString());
        // Lets the layout settle, so that the position measured next is the final one.
        QTest::qWait(20);
        // Measured against the window, not the form, so a scroll or a re-centring of the form
        // would show as well.
        const int topBefore = screen->emailField()->mapTo(w.window.get(), QPoint()).y();
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        QCOMPARE(screen->emailMessage(), QStringLiteral("Enter a valid email address."));
        QCOMPARE(screen->passwordMessage(), QStringLiteral("Enter your password."));
        // The field itself is marked through this property, in addition to the message.
        QVERIFY(screen->emailField()->property("appError").toBool());
        // The form grows downwards: what the user looks at stays in place.
        QTest::qWait(20);
        QCOMPARE(screen->emailField()->mapTo(w.window.get(), QPoint()).y(), topBefore);

        // Typing does not judge; the messages stay until the next attempt.
        screen->emailField()->clear();
        QCOMPARE(screen->emailMessage(), QStringLiteral("Enter a valid email address."));
        // Only a new attempt judges the text again: the field is now empty, so the message changes
        // from invalid to missing.
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        QCOMPARE(screen->emailMessage(), QStringLiteral("Enter your email address."));
        // A request still on its way would not be in the list yet, so the server settles before
        // the list is read.
        QVERIFY(server.settle());
        QVERIFY(server.requests().isEmpty());
        QVERIFY(!w.auth->isSubmitting());
    }

    void blankPassword_andPaddedAddress_areSentAsTyped() {
        ScriptedServer server;
        QVERIFY(server.listen());
        server.route("POST", loginPath, ScriptedResponse::json(200, signedInReply()));
        AuthScreenWindow w(server.baseUrl());
        auto *screen = openLogin(w);
        QVERIFY(w.show());
        // Blanks around the address pass because the check trims it, and three blanks count as a
        // password.
        type(screen, QStringLiteral("  ana@tovran.demo "), QStringLiteral("   "));
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        QCOMPARE(screen->emailMessage(), QString());
        QCOMPARE(screen->passwordMessage(), QString());
        QTRY_COMPARE(server.requests().size(), 1);
        // The password must arrive with its three blanks. If the key were missing, value() would
        // give "" and the comparison would fail.
        const auto body = nlohmann::ordered_json::parse(server.requests().first().body.toStdString());
        QCOMPARE(body.value("password", ""), std::string("   "));
        QTRY_VERIFY(w.auth->session().has_value());
    }

    void whileSigningIn_theFormIsBusy_andEnterStartsNothing() {
        ScriptedServer server;
        QVERIFY(server.listen());
        ScriptedResponse slow = ScriptedResponse::json(200, signedInReply());
        // Holds the answer back for 300 ms, so the checks of the busy form run while the request
        // is open.
        slow.delayMs = 300;
        server.route("POST", loginPath, slow);
        AuthScreenWindow w(server.baseUrl());
        auto *screen = openLogin(w);
        QVERIFY(w.show());
        type(screen, QStringLiteral("ana@tovran.demo"), QStringLiteral("secret"));
        QTest::keyClick(screen->passwordField(), Qt::Key_Return);

        // Not polled: the form must be busy as soon as the key press returns, or a quick second
        // press could start another request.
        QVERIFY(w.auth->isSubmitting());
        QCOMPARE(screen->submitButton()->text(), QStringLiteral("Signing in..."));
        QVERIFY(!screen->submitButton()->isEnabled());
        QVERIFY(!screen->keepSignedInBox()->isEnabled());
        QVERIFY(!screen->createAccountButton()->isEnabled());
        // Both keys are tried: Key_Return is the main one, Key_Enter the one on the keypad.
        QTest::keyClick(screen->passwordField(), Qt::Key_Return);
        QTest::keyClick(screen->passwordField(), Qt::Key_Enter);

        QTRY_VERIFY(w.auth->session().has_value());
        // Counted after the sign-in has finished, so a second request from the extra key presses
        // would show up here.
        QCOMPARE(server.requests().size(), 1);
    }

    void keepSignedIn_decidesWhetherTheSessionOutlivesTheRun_data() {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked") << true;
        QTest::newRow("unticked") << false;
    }
    void keepSignedIn_decidesWhetherTheSessionOutlivesTheRun() {
        QFETCH(bool, ticked);
        ScriptedServer server;
        QVERIFY(server.listen());
        server.route("POST", loginPath, ScriptedResponse::json(200, signedInReply()));
        AuthScreenWindow w(server.baseUrl());
        auto *screen = openLogin(w);
        QVERIFY(w.show());
        QVERIFY(!screen->keepSignedInBox()->isChecked());
        // The whole row flips the flag, not just the box.
        if (ticked) {
            QCheckBox *box = screen->keepSignedInBox();
            // Clicks 4 pixels from the right edge, on the row but far from the box drawn at its
            // left end.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
            QVERIFY(box->isChecked());
        }
        type(screen, QStringLiteral("ana@tovran.demo"), QStringLiteral("secret"));
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(w.auth->session().has_value());

        // The token is stored in both cases. What differs is a second entry, present only when the
        // box is unticked, which marks the session as one for this run.
        QCOMPARE(runTask(w.store->read(AuthTokenStorage::tokenKey)), std::optional<QString>("token-1"));
        QCOMPARE(runTask(w.store->read(AuthTokenStorage::sessionOnlyKey)).has_value(), !ticked);
        // At the end of the run, only the kept session stays.
        runTask(w.auth->endSessionOnlySession());
        // Unticked, the marker makes the call above remove the token; ticked, the token is still
        // there.
        QCOMPARE(runTask(w.store->read(AuthTokenStorage::tokenKey)).has_value(), ticked);
    }

    void screenClosedBeforeTheAnswer_neitherNavigatesNorReports() {
        ScriptedServer server;
        QVERIFY(server.listen());
        // A refusal that comes 200 ms late, after the page has gone. With the page open it would
        // lead to a message.
        ScriptedResponse slow = ScriptedResponse::json(422, R"({"message":"Nope."})");
        slow.delayMs = 200;
        server.route("POST", loginPath, slow);
        AuthScreenWindow w(server.baseUrl());
        // An extra page between the first page and the sign-in page. If the late answer still
        // navigated, this page would no longer be on top.
        auto *below = new QWidget;
        w.navigator->push(below);
        auto *screen = openLogin(w);
        QVERIFY(w.show());
        type(screen, QStringLiteral("ana@tovran.demo"), QStringLiteral("secret"));
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        QVERIFY(w.navigator->pop());
        // The controller finishes the request although the page that started it is closed, so its
        // state tells when the answer has been handled.
        QTRY_VERIFY(!w.auth->isSubmitting());
        // Gives a late reaction time to appear before its absence is checked.
        QTest::qWait(20);
        QVERIFY(!w.snackBar->isVisible());
        QCOMPARE(w.navigator->top(), below);
    }

    void passwordToggle_showsAndHidesTheText() {
        AuthScreenWindow w(backend_.baseUrl());
        auto *screen = openLogin(w);
        QCOMPARE(screen->passwordField()->echoMode(), QLineEdit::Password);
        QCOMPARE(screen->passwordToggle()->toolTip(), QStringLiteral("Show password (Alt+F8)"));
        // The toggle is an action and can be triggered without showing the window. The field's
        // echo mode and the tooltip must change together.
        screen->passwordToggle()->trigger();
        QCOMPARE(screen->passwordField()->echoMode(), QLineEdit::Normal);
        QCOMPARE(screen->passwordToggle()->toolTip(), QStringLiteral("Hide password (Alt+F8)"));
    }

    void createAccount_leadsToTheCitizenFlow_data() {
        QTest::addColumn<bool>("hasSelection");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("depthAfter");
        // Before the click the depth is 2: the first page and the sign-in page. Onboarding is
        // added on top and makes it 3; registration replaces the sign-in page and leaves it at 2.
        QTest::newRow("no selection: onboarding on top") << false << false << 3;
        QTest::newRow("invalid selection: onboarding on top") << true << false << 3;
        QTest::newRow("valid selection: registration in its place") << true << true << 2;
    }
    void createAccount_leadsToTheCitizenFlow() {
        QFETCH(bool, hasSelection);
        QFETCH(bool, valid);
        QFETCH(int, depthAfter);
        AuthScreenWindow w(backend_.baseUrl());
        std::optional<CitizenOnboardingSelection> selection;
        if (hasSelection) {
            // The two selections differ only in the id, 3 or 0, so the id of 0 alone makes a
            // selection invalid.
            selection = CitizenOnboardingSelection{valid ? 3 : 0, QStringLiteral("BRGY-003"),
                                                   QStringLiteral("San Roque"), true};
        }
        openLogin(w, selection);
        QVERIFY(w.show());
        auto *screen = qobject_cast<LoginScreen *>(w.navigator->top());
        QTest::mouseClick(screen->createAccountButton(), Qt::LeftButton);
        QCOMPARE(w.navigator->depth(), depthAfter);
        if (valid) {
            auto *form = qobject_cast<RegisterScreen *>(w.navigator->top());
            QVERIFY(form);
            // The choice made earlier must reach the registration form, so the user is not asked
            // for it again.
            QCOMPARE(form->selection().barangayId, 3);
        } else {
            QVERIFY(qobject_cast<RegistrationOnboardingScreen *>(w.navigator->top()));
        }
    }

    void contextPanel_showsFrom920OfContentWidth_data() {
        QTest::addColumn<int>("contentWidth");
        QTest::addColumn<bool>("shown");
        QTest::newRow("919") << 919 << false;
        QTest::newRow("920") << 920 << true;
    }
    void contextPanel_showsFrom920OfContentWidth() {
        QFETCH(int, contentWidth);
        QFETCH(bool, shown);
        // The shell's padding takes 48, so a window of 968 leaves exactly the 920 from which the
        // panel shows.
        AuthScreenWindow w(backend_.baseUrl(), QSize(contentWidth + 48, 800));
        auto *screen = openLogin(w);
        QVERIFY(w.show());
        QCOMPARE(screen->isContextPanelShown(), shown);
    }

private:
    // Shared by the test functions and started once in initTestCase. It must outlive the windows
    // that use its address, which live only within their test.
    devbackend::DevBackend backend_;
};

QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
