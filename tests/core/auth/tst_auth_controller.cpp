/*
 * Drives AuthController through sign-in, restore, sign-out, registration and account changes
 * against a running server. Before a test, init() swaps in an empty store, a new DevBackend and
 * its address, which controllers reach through SecureStore::shared() and AppConfig. A second
 * AuthController in the same test therefore stands for a restarted program: it shares the store
 * and the server but no memory with the first. Tests that need a broken or silent server point
 * AppConfig at a ScriptedServer or a closed port instead.
 */
#include "core/auth/auth_controller.h"
#include "core/auth/auth_token_storage.h"
#include "core/auth/session_refusal.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "backend_state.h"
#include "dev_backend.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
// Looks up the shared store on each call, so it sees the store that init() installed for the
// running test. An absent key gives std::nullopt, which is how the tests tell a cleared value from
// an empty one.
std::optional<QString> stored(const QString &key) { return runTask(SecureStore::shared()->read(key)); }

QString adminEmail() { return QStringLiteral("admin@tovran.demo"); }
QString adminPassword() { return QStringLiteral("AdminDemo2025"); }
} // namespace

class TstAuthController : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> storeDir_;
    // A member rather than a local so that a test can destroy it to simulate an outage and put a
    // new one in its place, as refreshSession_keepsSessionUnlessTokenRefused does.
    std::unique_ptr<devbackend::DevBackend> backend_;

private slots:
    // Test mode moves the QStandardPaths locations to separate test folders, so a run does not
    // touch the user's own application data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test calls this before every test function and again before every data row, so tokens,
    // accounts and stored values do not carry over. If a QVERIFY here fails, the test function
    // itself is not run.
    void init() {
        storeDir_ = std::make_unique<QTemporaryDir>();
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_->path()));
        backend_ = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend_->listen());
        // The address is asked for only after listen() has succeeded, because there is no server
        // to talk to before that.
        AppConfig::overrideCurrent(backend_->baseUrl());
    }

    void login_eachRole_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("tovranUser");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("bdrrm");
        QTest::addColumn<bool>("citizen");
        QTest::newRow("admin") << "admin@tovran.demo" << "AdminDemo2025" << true << true << false << false;
        // The email is padded and partly in capitals on purpose: login has to match it to the
        // staff account all the same. Staff also separates the two flags, being a tovran user but
        // not an admin.
        QTest::newRow("staff") << " STAFF@tovran.demo " << "StaffDemo2025" << true << false << false << false;
        QTest::newRow("bdrrm") << "bdrrm@tovran.demo" << "BdrrmDemo2025" << false << false << true << false;
        QTest::newRow("citizen") << "citizen@tovran.demo" << "CitizenDemo2025" << false << false << false << true;
    }
    void login_eachRole() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        AuthController controller;
        // Attached before login() so that no emission is missed. A successful login has to emit
        // changed exactly twice; one more or one fewer fails the row.
        QSignalSpy spy(&controller, &AuthController::changed);
        QVERIFY(runTask(controller.login(email, password)));
        QCOMPARE(spy.count(), 2);
        QVERIFY(controller.session().has_value());
        // QTEST compares with the named column of the current row, so these four flags need no
        // QFETCH. Checking all four on each row also catches a role that gains a flag it should
        // not have.
        QTEST(controller.isTovranUser(), "tovranUser");
        QTEST(controller.isTovranAdmin(), "admin");
        QTEST(controller.isBdrrm(), "bdrrm");
        QTEST(controller.isCitizen(), "citizen");
        // The stored token and the one in memory must be the same, otherwise a restart would
        // present a different token from the one the server issued.
        QCOMPARE(stored(AuthTokenStorage::tokenKey), std::optional<QString>(controller.session()->token()));
        QVERIFY(stored(AuthTokenStorage::userKey)->contains(QStringLiteral("\"role\"")));
        if (controller.isBdrrm()) QVERIFY(controller.session()->barangayName().has_value());
    }

    void login_wrongPassword_showsServerSentenceAndDropsSession() {
        AuthController controller;
        // The first login has to succeed so that there is a session to lose. Without it the check
        // for an absent session would pass even if a failed login left the old one in place.
        QVERIFY(runTask(controller.login(adminEmail(), adminPassword())));
        QVERIFY(!runTask(controller.login(adminEmail(), QStringLiteral("wrong-password"))));
        QCOMPARE(controller.errorMessage(),
                 std::optional<QString>(QStringLiteral("The provided credentials are incorrect.")));
        QVERIFY(!controller.session());
        // The flag has to fall after a failure too, since a login made while it is set is turned
        // away.
        QVERIFY(!controller.isSubmitting());
    }

    void login_whileSubmitting_returnsFalseAtOnce() {
        AuthController controller;
        // The task starts running when it is called, not when it is awaited, so isSubmitting() is
        // already true on the next line although no reply can have been handled yet.
        auto first = controller.login(adminEmail(), adminPassword());
        QVERIFY(controller.isSubmitting());
        // The second call is refused without an error message, and the login in progress must
        // still succeed afterwards.
        QVERIFY(!runTask(controller.login(adminEmail(), QStringLiteral("other"))));
        QVERIFY(!controller.errorMessage());
        // The task is moved because runTask() takes it over. Running it to the end also finishes
        // the work while the controller still exists.
        QVERIFY(runTask(std::move(first)));
    }

    void restore_validToken_restoresSession() {
        {
            // The inner scope destroys this controller, so the one created below can get its
            // session only from the store and the backend.
            AuthController signIn;
            QVERIFY(runTask(signIn.login(adminEmail(), adminPassword())));
        }
        AuthController restored;
        // A new controller counts as initializing until its startup restore has finished, so "not
        // known yet" can be told apart from "signed out".
        QVERIFY(restored.isInitializing());
        runTask(restored.initializeAtStartup());
        QVERIFY(!restored.isInitializing());
        QVERIFY(restored.session().has_value());
        QCOMPARE(restored.session()->email(), adminEmail());
    }

    void restore_refusedToken_clearsStoreWithoutMessage() {
        // A token this backend has not issued. The user record is written as well so that the test
        // can show both keys being removed, not just the token.
        runTask(SecureStore::shared()->write(AuthTokenStorage::tokenKey, QStringLiteral("9|unknown")));
        runTask(SecureStore::shared()->write(AuthTokenStorage::userKey, QStringLiteral("{}")));
        AuthController controller;
        runTask(controller.initialize());
        QVERIFY(!controller.session());
        // A refused token at restore simply leaves the user signed out; the message is kept for
        // failures such as the unreachable server in the next test.
        QVERIFY(!controller.errorMessage());
        QVERIFY(!stored(AuthTokenStorage::tokenKey));
        QVERIFY(!stored(AuthTokenStorage::userKey));
    }

    void restore_serverDown_keepsStoreThenRestoresLater() {
        {
            AuthController signIn;
            QVERIFY(runTask(signIn.login(adminEmail(), adminPassword())));
        }
        // Listening without a port number lets the system choose a free one, and closing the
        // server leaves an address where connections fail. The port is read before close(), as it
        // is no longer available afterwards.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 deadPort = closed.serverPort();
        closed.close();
        AppConfig::overrideCurrent(QStringLiteral("http://127.0.0.1:%1").arg(deadPort));
        AuthController offline;
        runTask(offline.initialize());
        QVERIFY(!offline.session());
        QCOMPARE(offline.errorMessage(), std::optional<QString>(QStringLiteral("A network communication error occurred.")));
        // A network failure says nothing about whether the token is valid, so it must stay stored.
        // Deleting it here would sign the user out for being offline.
        QVERIFY(stored(AuthTokenStorage::tokenKey).has_value());

        // The backend kept running and still knows the token, so switching the address back is
        // enough for a new controller to restore the session.
        AppConfig::overrideCurrent(backend_->baseUrl());
        AuthController online;
        runTask(online.initialize());
        QVERIFY(online.session().has_value());
    }

    void restore_withoutToken_sendsNothing() {
        // init() left the store empty, and this server records what it receives, so an empty
        // request list shows that restore stops before the network when there is no token.
        ScriptedServer server;
        QVERIFY(server.listen());
        AppConfig::overrideCurrent(server.baseUrl());
        AuthController controller;
        runTask(controller.initialize());
        QVERIFY(!controller.session());
        QVERIFY(server.requests().isEmpty());
    }

    void logout_serverRefuses_stillSignsOutLocally() {
        ScriptedServer server;
        QVERIFY(server.listen());
        server.route("POST", "/api/auth/logout",
                     ScriptedResponse::json(500, R"({"message":"Logout is broken today."})"));
        // The token is written straight to the store and nobody logs in, so the "Bearer t" checked
        // at the end can only have been read from there.
        runTask(SecureStore::shared()->write(AuthTokenStorage::tokenKey, QStringLiteral("t")));
        AppConfig::overrideCurrent(server.baseUrl());
        AuthController controller;
        runTask(controller.logout());
        QCOMPARE(controller.errorMessage(), std::optional<QString>(QStringLiteral("Logout is broken today.")));
        QVERIFY(!controller.session());
        QVERIFY(!stored(AuthTokenStorage::tokenKey));
        // Shows that the request was sent with the token, so the token has to be read before the
        // store is cleared.
        QCOMPARE(server.requests().first().headers.value("authorization"), QByteArray("Bearer t"));
    }

    void logoutAll_revokesEveryToken() {
        AuthController first;
        QVERIFY(runTask(first.login(adminEmail(), adminPassword())));
        // Kept aside because the second login replaces the token in the shared store.
        const QString firstToken = first.session()->token();
        AuthController second;
        QVERIFY(runTask(second.login(adminEmail(), adminPassword())));
        runTask(second.logoutAll());
        QVERIFY(!second.errorMessage());
        // Putting the first token back makes the new controller present it to the server. The
        // restore has to fail because logoutAll() on the second controller ended the first one's
        // token too.
        runTask(SecureStore::shared()->write(AuthTokenStorage::tokenKey, firstToken));
        AuthController restored;
        runTask(restored.initialize());
        QVERIFY(!restored.session());
    }

    void accountChanges_updateTheSession() {
        AuthController controller;
        QVERIFY(runTask(controller.login(adminEmail(), adminPassword())));
        QVERIFY(runTask(controller.updateSettings(std::nullopt, QStringLiteral("storm"))));
        QCOMPARE(controller.session()->profileIcon(), QStringLiteral("storm"));
        QVERIFY(runTask(controller.updateProfile(QStringLiteral("  "), adminPassword(), adminEmail(),
                                                 QStringLiteral("Amelia S. Santos"))));
        QCOMPARE(controller.session()->name(), QStringLiteral("Amelia S. Santos"));
        // The first argument above was two spaces; the session must hold an empty contact number,
        // not the spaces.
        QCOMPARE(controller.session()->contactNumber(), QString());
        // The stored record has to follow the session, or the next start would read the old name
        // from it.
        QVERIFY(stored(AuthTokenStorage::userKey)->contains(QStringLiteral("Amelia S. Santos")));

        // A wrong current password is reported but keeps the session, unlike a failed login, which
        // drops it.
        QVERIFY(!runTask(controller.changePassword(QStringLiteral("nope"), QStringLiteral("NewPassword2026"),
                                                   QStringLiteral("NewPassword2026"))));
        QVERIFY(controller.errorMessage()->startsWith(QStringLiteral("The current password")));
        QVERIFY(controller.session().has_value());
        QVERIFY(runTask(controller.changePassword(adminPassword(), QStringLiteral("NewPassword2026"),
                                                  QStringLiteral("NewPassword2026"))));
        AuthController again;
        // Signing in from a new controller shows that the server itself took the new password, not
        // just that the call returned true.
        QVERIFY(runTask(again.login(adminEmail(), QStringLiteral("NewPassword2026"))));
    }

    // The backend forgot the session: every change reads the one sentence for
    // it (not the server's "Unauthenticated."), and the refusal is recorded
    // so that the screens offer "Sign in again".
    void accountChange_refusedSession_readsOneSentence_andIsRecorded_data() {
        // The number picks the case in the switch below; 2 has no case of its own and reaches the
        // default branch.
        QTest::addColumn<int>("change");
        QTest::newRow("settings") << 0;
        QTest::newRow("profile") << 1;
        QTest::newRow("password") << 2;
    }
    void accountChange_refusedSession_readsOneSentence_andIsRecorded() {
        QFETCH(int, change);
        AuthController controller;
        QVERIFY(runTask(controller.login(adminEmail(), adminPassword())));
        // The refusal is shared by the whole process and init() does not reset it. This line
        // checks that the row starts clean, which depends on the logout at the end of the previous
        // row.
        QVERIFY(!SessionRefusal::isRefused());
        // Revokes the tokens on the server only. The controller is not told and learns of it from
        // the reply to its next request.
        backend_->state().revokeTokensOf(backend_->state().accountByEmail(adminEmail())->id);
        // Starts as true so that the check below passes only if the chosen change really reported
        // a failure.
        bool saved = true;
        switch (change) {
        case 0: saved = runTask(controller.updateSettings(std::nullopt, QStringLiteral("storm"))); break;
        case 1:
            saved = runTask(controller.updateProfile(QString(), adminPassword(), adminEmail(), QStringLiteral("A")));
            break;
        default:
            saved = runTask(controller.changePassword(adminPassword(), QStringLiteral("NewPassword2026"),
                                                      QStringLiteral("NewPassword2026")));
        }
        QVERIFY(!saved);
        QCOMPARE(controller.errorMessage(),
                 std::optional<QString>(QStringLiteral("Your session has expired. Please sign in again.")));
        QVERIFY(SessionRefusal::isRefused());
        // Still signed in here: the user chooses when to sign in again.
        QVERIFY(controller.session().has_value());
        runTask(controller.logout());
        QVERIFY(!SessionRefusal::isRefused());
    }

    void registerCitizen_signsIn() {
        AuthController controller;
        QVERIFY(runTask(controller.registerCitizen(1, QStringLiteral("09171234567"), QStringLiteral("new@citizen.test"),
                                                   QStringLiteral("Nora Cruz"), QStringLiteral("Password123"),
                                                   QStringLiteral("Password123"))));
        // Registration alone signs the new citizen in; no login() call is needed.
        QVERIFY(controller.isCitizen());
        // The same email a second time is refused, and the session from the first registration is
        // dropped, as after a failed login.
        QVERIFY(!runTask(controller.registerCitizen(1, QString(), QStringLiteral("new@citizen.test"),
                                                    QStringLiteral("Nora Cruz"), QStringLiteral("Password123"),
                                                    QStringLiteral("Password123"))));
        QVERIFY(controller.errorMessage()->startsWith(QStringLiteral("The email")));
        QVERIFY(!controller.session());
    }

    void sessionOnly_doesNotSurviveQuitOrCrash() {
        {
            AuthController controller;
            QVERIFY(runTask(controller.login(adminEmail(), adminPassword(), false)));
            // Stands for a normal quit. With false as the third login argument this call must
            // remove the token from the store.
            runTask(controller.endSessionOnlySession());
        }
        QVERIFY(!stored(AuthTokenStorage::tokenKey));

        {
            AuthController crashed;
            QVERIFY(runTask(crashed.login(adminEmail(), adminPassword(), false)));
            // No clean quit: the next start finds the mark.
        }
        AuthController next;
        // Nothing has revoked the token on the backend, so the session could have been restored;
        // startup has to discard it because it was meant for one run only.
        runTask(next.initializeAtStartup());
        QVERIFY(!next.session());
        QVERIFY(!stored(AuthTokenStorage::tokenKey));

        AuthController kept;
        // The opposite case: with true, the same quit call must leave the token alone so that the
        // next start restores the session.
        QVERIFY(runTask(kept.login(adminEmail(), adminPassword(), true)));
        runTask(kept.endSessionOnlySession());
        AuthController restored;
        runTask(restored.initializeAtStartup());
        QVERIFY(restored.session().has_value());
    }

    void refreshSession_keepsSessionUnlessTokenRefused() {
        AuthController controller;
        QVERIFY(runTask(controller.login(adminEmail(), adminPassword())));
        // Destroying the backend makes its address unreachable, so the refresh fails without any
        // verdict on the token and the session has to stay.
        backend_.reset();
        QVERIFY(!runTask(controller.refreshSession()));
        QVERIFY(controller.session().has_value());
        QCOMPARE(controller.errorMessage(), std::optional<QString>(QStringLiteral("A network communication error occurred.")));

        // The new backend starts with state of its own and does not know the token, so this
        // refresh is refused and the session and stored token must go. The address is set again
        // because the new server may listen on another port.
        backend_ = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend_->listen());
        AppConfig::overrideCurrent(backend_->baseUrl());
        QVERIFY(!runTask(controller.refreshSession()));
        QVERIFY(!controller.session());
        QVERIFY(!stored(AuthTokenStorage::tokenKey));
    }
};

// Provides the application object and event loop that the network calls and tasks run on.
QTEST_MAIN(TstAuthController)
#include "tst_auth_controller.moc"
