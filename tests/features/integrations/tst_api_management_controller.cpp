/*
 * Puts the controller for provider credentials through sequences of test, activate and clear
 * steps, with a scripted server that answers by the ending of the request path. A table row lists
 * its events separated by commas; run() sets the matching reply, makes the call, and the state
 * left after the last event is compared with the row. What links the steps is the pending
 * activation: a passed test with a token creates it, and activation needs it and uses it up.
 * Separate tests cover the list of integrations, overlapping calls and disposal during a request.
 */
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "features/integrations/controllers/api_management_controller.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
// The full success text expected after an activation, shared by several rows below.
const QString activated = QStringLiteral(
    "Credential activated successfully. Subsequent provider requests will use the new server-side credential.");
// Two adjacent literals that the compiler joins into one JSON text. Its token lifetime of 240 is
// what rows with a kept activation expect as pendingExpiry.
const QByteArray passed = R"({"data":{"passed":true,"provider":"wu","http_status":200,"message":"Accepted.",)"
                          R"("activation_token":"t1","activation_token_expires_in_seconds":240}})";
} // namespace

class TstApiManagementController : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    ScriptedServer server_;
    // The replies are read by the handler when a request arrives, so they have to be set before
    // the call that triggers it. init() resets just the list reply; the other two keep their last
    // value until an event replaces them.
    ScriptedResponse testReply_;
    ScriptedResponse activateReply_;
    ScriptedResponse listReply_;

    // Counts by the end of the path, so the caller needs neither the prefix nor the provider part
    // of the route.
    int requestsTo(const QByteArray &suffix) const {
        int count = 0;
        for (const auto &request : server_.requests()) count += request.path.endsWith(suffix) ? 1 : 0;
        return count;
    }

    // Runs one event of the credential flow against the controller; gives what the call gave.
    bool run(ApiManagementController &controller, const QString &event) {
        const QString wu = QStringLiteral("wu");
        // The blanks around the key are deliberate: credentialFlow() checks that the request body
        // holds key-1 without them.
        const QString key = QStringLiteral("  key-1 ");
        // Events starting with pass or fail, and test-500, differ just in the scripted reply and
        // then share one call. An unknown name with such a prefix would run with the reply of the
        // event before it.
        if (event.startsWith(QLatin1String("pass")) || event.startsWith(QLatin1String("fail")) ||
            event == QLatin1String("test-500")) {
            if (event == QLatin1String("pass")) testReply_ = ScriptedResponse::json(200, passed);
            if (event == QLatin1String("pass-noexpiry"))
                testReply_ = ScriptedResponse::json(200, R"({"data":{"passed":true,"provider":"wu","activation_token":"t1"}})");
            if (event == QLatin1String("pass-notoken"))
                testReply_ = ScriptedResponse::json(200, R"({"data":{"passed":true,"provider":"wu","message":"No token issued."}})");
            if (event == QLatin1String("pass-noprovider"))
                testReply_ = ScriptedResponse::json(200, R"({"data":{"passed":true,"activation_token":"t1"}})");
            if (event == QLatin1String("fail"))
                testReply_ = ScriptedResponse::json(200, R"({"data":{"passed":false,"provider":"wu","message":"Invalid apiKey."}})");
            if (event == QLatin1String("fail-echo"))
                testReply_ = ScriptedResponse::json(200, R"({"data":{"passed":false,"message":"Key key-1 was refused."}})");
            if (event == QLatin1String("test-500"))
                testReply_ = ScriptedResponse::json(500, R"({"message":"Provider down."})");
            return runTask(controller.testCredential(key, wu));
        }
        // A credential made of blanks and a tab counts as empty after trimming. No reply is set,
        // because no request is expected.
        if (event == QLatin1String("test-blank")) return runTask(controller.testCredential(QStringLiteral(" \t "), wu));
        if (event == QLatin1String("activate"))
            activateReply_ = ScriptedResponse::json(200, R"({"data":{"provider":"wu","credential_version":4}})");
        if (event == QLatin1String("activate-rejected")) {
            activateReply_ = ScriptedResponse::json(
                422, R"({"message":"Invalid.","errors":{"activation_token":["The activation token has expired."]}})");
        }
        // The connection drops without any answer, so the client cannot tell whether the
        // activation took effect.
        if (event == QLatin1String("activate-lost")) {
            activateReply_ = ScriptedResponse();
            activateReply_.dropConnection = true;
        }
        // Also takes in activate-unconfirmed and activate-blank. They set no reply, since the
        // controller is expected to refuse them before sending.
        if (event.startsWith(QLatin1String("activate"))) {
            const bool confirmed = event != QLatin1String("activate-unconfirmed");
            const QString credential = event == QLatin1String("activate-blank") ? QStringLiteral("   ") : key;
            return runTask(controller.activateCredential(confirmed, credential, wu));
        }
        if (event == QLatin1String("clear-pending")) controller.clearPendingActivation();
        if (event == QLatin1String("clear-messages")) controller.clearMessages();
        // The clear events have no result of their own, so a row that ends with one expects false.
        return false;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        // Whatever is neither a test nor an activation gets the list, including the reload that
        // follows a lost activation answer.
        server_.handler = [this](const RecordedRequest &request) {
            if (request.path.endsWith("/test")) return testReply_;
            if (request.path.endsWith("/activate")) return activateReply_;
            return listReply_;
        };
    }
    void init() {
        server_.clearRequests();
        // The starting list has two rows. The wu row begins at version 1, so the version 4 from a
        // later activation is recognisable.
        listReply_ = ScriptedResponse::json(
            200, R"({"data":[{"provider":"wu","credential_version":1},{"provider":"sms","credential_version":0}]})");
    }

    void credentialFlow_data() {
        QTest::addColumn<QString>("events");
        QTest::addColumn<bool>("result");       // of the last event
        QTest::addColumn<int>("pendingExpiry");  // -1: no pending activation
        QTest::addColumn<QString>("error");      // "-": none
        QTest::addColumn<QString>("success");    // "-": none
        QTest::addColumn<int>("activations");    // activation requests sent

        const QString firstGuard = QStringLiteral("Test this credential successfully before activation.");
        QTest::newRow("passed test") << "pass" << true << 240 << "-" << "Accepted." << 0;
        // A reply without a lifetime counts as 300 seconds, and one without a message gets a
        // standard text.
        QTest::newRow("passed test without expiry") << "pass-noexpiry" << true << 300 << "-" << "Credential test completed." << 0;
        // Passing is not enough: without a token nothing can be activated, so the call gives false
        // and the server's message is shown as an error.
        QTest::newRow("passed test without token") << "pass-notoken" << false << -1 << "No token issued." << "-" << 0;
        QTest::newRow("failed test") << "fail" << false << -1 << "Invalid apiKey." << "-" << 0;
        // The failed second test must remove both the activation and the success message that the
        // first one left.
        QTest::newRow("failed test after a pass") << "pass,fail" << false << -1 << "Invalid apiKey." << "-" << 0;
        QTest::newRow("test call refused") << "pass,test-500" << false << -1 << "Provider down." << "-" << 0;
        // Refused without a request, but the earlier activation is dropped all the same. The
        // message of the earlier success stays beside the new error.
        QTest::newRow("blank credential") << "pass,test-blank" << false << -1
                                          << "Enter the provider credential before testing." << "Accepted." << 0;
        // The server repeats the credential in its message, and the controller replaces it with
        // four bullets before showing it.
        QTest::newRow("credential quoted back is masked") << "fail-echo" << false << -1
                                                          << "Key \u2022\u2022\u2022\u2022 was refused." << "-" << 0;
        QTest::newRow("activation untested") << "activate" << false << -1 << firstGuard << "-" << 0;
        // The test reply names no provider, so the pending activation does not match wu. It is
        // kept, with the default 300 seconds, but activating wu is refused.
        QTest::newRow("activation for another provider") << "pass-noprovider,activate" << false << 300 << firstGuard
                                                         << "Credential test completed." << 0;
        // A missing confirmation is the user's to correct, so the tested credential stays pending.
        // The next row confirms it and activates without a second test.
        QTest::newRow("activation unconfirmed") << "pass,activate-unconfirmed" << false << 240
                                                << "Confirm System Administrator authorization before activation."
                                                << "Accepted." << 0;
        QTest::newRow("confirmed after all") << "pass,activate-unconfirmed,activate" << true << -1 << "-" << activated << 1;
        QTest::newRow("activation with blank credential") << "pass,activate-blank" << false << 240
                                                          << "Enter the tested credential before activation."
                                                          << "Accepted." << 0;
        // The message of the single field is shown in place of the general "Invalid.", and the
        // token is given up.
        QTest::newRow("activation refused") << "pass,activate-rejected" << false << -1
                                            << "The activation token has expired." << "-" << 1;
        // The last activation stops at the guard, so the count of requests stays at 1.
        QTest::newRow("refused token is spent") << "pass,activate-rejected,activate" << false << -1 << firstGuard << "-" << 1;
        QTest::newRow("activated token is spent") << "pass,activate,activate" << false << -1 << firstGuard << activated << 1;
        const QString mayHaveGoneThrough = QStringLiteral(
            "The connection dropped before the server answered. The credential may have been activated; the list has "
            "been refreshed.");
        // The server may or may not have acted, so the token is kept for another attempt and the
        // message says that the outcome is open.
        QTest::newRow("lost answer keeps the token") << "pass,activate-lost" << false << 240 << mayHaveGoneThrough << "-"
                                                     << 1;
        // Two requests go out for one activation; credentialFlow() also checks that both carry the
        // same idempotency key.
        QTest::newRow("retry after a lost answer") << "pass,activate-lost,activate" << true << -1 << "-" << activated << 2;
        QTest::newRow("clear messages keeps pending") << "pass,clear-messages" << false << 240 << "-" << "-" << 0;
        // Clearing a pending activation takes its success message along. The next row shows that
        // without one the call leaves the error alone.
        QTest::newRow("clear pending") << "pass,clear-pending" << false << -1 << "-" << "-" << 0;
        QTest::newRow("clear pending without pending") << "fail,clear-pending" << false << -1 << "Invalid apiKey." << "-" << 0;
    }
    void credentialFlow() {
        QFETCH(QString, events);
        ApiManagementController controller;
        bool result = false;
        // Each event overwrites the result, so the table judges the return value of just the last
        // one.
        for (const QString &event : events.split(QLatin1Char(','))) result = run(controller, event);
        QTEST(result, "result");
        const auto &pending = controller.pendingActivation();
        // Turns a missing activation into -1, the value the table uses for none.
        QTEST(pending ? int(pending->expiresInSeconds) : -1, "pendingExpiry");
        QTEST(controller.errorMessage().value_or(QStringLiteral("-")), "error");
        QTEST(controller.successMessage().value_or(QStringLiteral("-")), "success");
        QTEST(requestsTo("/activate"), "activations");
        // No flow may leave a busy flag set, whether it ended in success, a refusal or a dropped
        // connection.
        QVERIFY(!controller.isTesting() && !controller.isActivating());
        // The credential goes out trimmed and only to the backend.
        QSet<QByteArray> keys;
        for (const auto &request : server_.requests()) {
            if (request.method == "POST") QVERIFY(request.body.contains("\"credential\":\"key-1\""));
            // Collected in a set, so a repeated activation with the same key adds nothing. A
            // missing header would add an empty key, which the last check rules out.
            if (request.path.endsWith("/activate")) keys << request.headers.value("idempotency-key");
        }
        // Sending the same activation again is the same action: the server answers it once.
        if (!keys.isEmpty()) QCOMPARE(keys.size(), 1);
        QVERIFY(!keys.contains(QByteArray()));
    }

    void activation_replacesTheRowInPlace_orAppends() {
        ApiManagementController controller;
        runTask(controller.load());
        QCOMPARE(controller.integrations().size(), 2);
        QVERIFY(run(controller, QStringLiteral("pass")));
        QVERIFY(run(controller, QStringLiteral("activate")));
        QCOMPARE(controller.integrations().size(), 2);
        // The wu row keeps its position and takes the new version, and the row after it is
        // untouched.
        QCOMPARE(controller.integrations().at(0).credentialVersion, qint64(4));
        QCOMPARE(controller.integrations().at(1).provider, QStringLiteral("sms"));

        testReply_ = ScriptedResponse::json(200, passed);
        // The first activation used up its token, so the credential has to be tested again before
        // another one is accepted.
        QVERIFY(runTask(controller.testCredential(QStringLiteral("k"), QStringLiteral("wu"))));
        // The answer names a provider that is not in the list although wu was asked for. The row
        // is placed by the provider in the answer, so it is appended as a third.
        activateReply_ = ScriptedResponse::json(200, R"({"data":{"provider":"new","credential_version":1}})");
        QVERIFY(runTask(controller.activateCredential(true, QStringLiteral("k"), QStringLiteral("wu"))));
        QCOMPARE(controller.integrations().size(), 3);
        QCOMPARE(controller.integrations().at(2).provider, QStringLiteral("new"));
    }

    void load_keepsRowsOnFailure_andSuccessMessage() {
        ApiManagementController controller;
        runTask(controller.load());
        run(controller, QStringLiteral("pass"));
        // A failed reload reports its error but must not touch the rows, the success message or
        // the pending activation from before.
        listReply_ = ScriptedResponse::json(503, R"({"message":"Maintenance."})");
        runTask(controller.load());
        QCOMPARE(controller.integrations().size(), 2);
        QCOMPARE(controller.errorMessage(), std::optional<QString>(QStringLiteral("Maintenance.")));
        QCOMPARE(controller.successMessage(), std::optional<QString>(QStringLiteral("Accepted.")));
        QVERIFY(controller.pendingActivation());
        // A successful status is not enough: an object where the list should be is reported as a
        // format error.
        listReply_ = ScriptedResponse::json(200, R"({"data":{}})");
        runTask(controller.load());
        QCOMPARE(controller.errorMessage(),
                 std::optional<QString>(QStringLiteral("The integration status response has an invalid format.")));
        QVERIFY(!controller.isLoading());
    }

    void busy_refusesReentry_andDisposeSilences() {
        ApiManagementController controller;
        testReply_ = ScriptedResponse::json(200, passed);
        // Keeps the first test in flight long enough for the calls below to meet a busy
        // controller.
        testReply_.delayMs = 300;
        QSignalSpy changes(&controller, &ApiManagementController::changed);
        auto first = controller.testCredential(QStringLiteral("k"), QStringLiteral("wu"));
        // The call has not been waited for yet, so this shows that it sets the busy flag before it
        // first gives up control.
        QVERIFY(controller.isTesting());
        const int notified = changes.size();
        QVERIFY(!runTask(controller.testCredential(QStringLiteral("k2"), QStringLiteral("wu"))));
        QVERIFY(!runTask(controller.activateCredential(true, QStringLiteral("k"), QStringLiteral("wu"))));
        // The two refused calls must not send a notification, as they changed nothing.
        QCOMPARE(changes.size(), notified);
        // The refusals must not disturb the call that was already running: it still passes, with a
        // single request to the server.
        QVERIFY(runTask(std::move(first)));
        QCOMPARE(requestsTo("/test"), 1);

        auto second = controller.testCredential(QStringLiteral("k"), QStringLiteral("wu"));
        const int before = changes.size();
        // Disposing in mid-request makes the call end with false, although the scripted answer is
        // a pass, and no further notification may follow.
        controller.dispose();
        QVERIFY(!runTask(std::move(second)));
        QCOMPARE(changes.size(), before);
    }
};

// No widgets are involved, so an application without a GUI is enough; the requests and timers just
// need its event loop.
QTEST_GUILESS_MAIN(TstApiManagementController)
#include "tst_api_management_controller.moc"
