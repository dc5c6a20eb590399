/*
 * Tests how integration replies are read into records and how the service talks to its backend.
 * The reader tests hand JSON straight to the fromJson functions and check defaults, trimming and
 * type handling. The request tests run the service against a scripted server, which answers
 * through a replaceable handler and records what it was sent. The server and the credential store
 * are set up once in initTestCase and shared by the later tests, so the recorded requests are
 * cleared before each one.
 */
#include "core/config/app_config.h"
#include "core/network/api_exception.h"
#include "core/platform/encrypted_file_store.h"
#include "features/integrations/data/integration_management_api_service.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
Json parsed(const char *text) { return Json::parse(text); }

// Runs the call and turns an ApiException into its message. A call that succeeds gives a null
// string, which compares equal to an empty expected message; other exception types pass through.
QString failureOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const ApiException &error) {
        return error.message();
    }
    return QString();
}
} // namespace

class TstIntegrationRecords : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    ScriptedServer server_;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
        // The token must go into the store that was just installed as the shared one; requestsSent
        // later expects it back in the header value "Bearer t".
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
    }
    // Qt Test calls this before each test function and each data row, so counts such as the three
    // requests in requestsSent start from zero.
    void init() { server_.clearRequests(); }

    void statusReader_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<qint64>("version");
        QTest::addColumn<QString>("updatedBy");  // "-" for absent
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("masked");     // "-" for absent
        QTest::addColumn<bool>("lastTestEmpty");

        // An empty object is a valid record: the name falls back to a default text, the source to
        // "none" and the version to 0.
        QTest::newRow("everything absent") << QByteArray("{}") << "Third-Party Integration" << false << qint64(0)
                                           << "-" << "none" << "-" << true;
        QTest::newRow("full record")
            << QByteArray(R"({"provider":"wu","display_name":" WU API ","configured":true,"credential_source":"database",)"
                          R"("masked_credential":"  ****7d21 ","credential_version":3,"updated_by":{"name":" Ana "},)"
                          R"("last_test":{"status":"success"}})")
            << "WU API" << true << qint64(3) << "Ana" << "database" << "****7d21" << false;
        // An empty display name is kept, because the default serves a name that is absent or null.
        // The text "12" is read as the number 12, but the text "true" does not count as true. An
        // updated_by or last_test that is text instead of an object is treated as absent, as is a
        // masked credential made of blanks.
        QTest::newRow("lenient and strict values")
            << QByteArray(R"({"display_name":"","configured":"true","credential_version":"12","updated_by":"Ana",)"
                          R"("masked_credential":"   ","last_test":"success"})")
            << "" << false << qint64(12) << "-" << "none" << "-" << true;
        // A version written as 3.0 is not taken as an integer and falls to 0, and a null name gets
        // the default.
        QTest::newRow("version real") << QByteArray(R"({"credential_version":3.0,"display_name":null})")
                                      << "Third-Party Integration" << false << qint64(0) << "-" << "none" << "-" << true;
        // Text that is no number gives version 0, while the number 5 as source is turned into the
        // text "5".
        QTest::newRow("version words") << QByteArray(R"({"credential_version":"three","credential_source":5})")
                                       << "Third-Party Integration" << false << qint64(0) << "-" << "5" << "-" << true;
    }
    void statusReader() {
        QFETCH(QByteArray, json);
        const auto row = ThirdPartyIntegrationStatus::fromJson(Json::parse(json.toStdString()));
        QTEST(row.displayName, "displayName");
        QTEST(row.configured, "configured");
        QTEST(row.credentialVersion, "version");
        QTEST(row.updatedByName.value_or(QStringLiteral("-")), "updatedBy");
        QTEST(row.credentialSource, "source");
        QTEST(row.maskedCredential.value_or(QStringLiteral("-")), "masked");
        QTEST(row.lastTest.isEmpty(), "lastTestEmpty");
    }

    void testStatusAndDates() {
        // The status is matched whatever its case, and the text "200" becomes a number, but the
        // real 231.0 leaves responseMs unset.
        const auto test = ThirdPartyIntegrationTestStatus::fromJson(
            parsed(R"({"status":"SUCCESS","http_status":"200","response_ms":231.0,"message":" ok ",)"
                   R"("tested_at":"2026-03-07T05:00:00.000000Z"})"));
        QVERIFY(test.isSuccessful());
        QCOMPARE(test.httpStatus, std::optional<qint64>(200));
        QVERIFY(!test.responseMs);
        QCOMPARE(test.message, std::optional<QString>(QStringLiteral("ok")));
        QVERIFY(test.testedAt);
        // QDateTime compares instants, so equality with the UTC value would not show which time
        // spec was kept; that is checked on its own.
        QCOMPARE(test.testedAt->timeSpec(), Qt::UTC);
        QCOMPARE(*test.testedAt, QDateTime(QDate(2026, 3, 7), QTime(5, 0), Qt::UTC));

        // A time without a zone suffix is read as local time. A last_test whose sole field cannot
        // be parsed as a date counts as empty.
        const auto local = ThirdPartyIntegrationStatus::fromJson(
            parsed(R"({"credential_updated_at":"2026-03-07 13:00:00","last_test":{"tested_at":"yesterday"}})"));
        QCOMPARE(*local.credentialUpdatedAt, QDateTime(QDate(2026, 3, 7), QTime(13, 0), Qt::LocalTime));
        QVERIFY(local.lastTest.isEmpty());
        QVERIFY(!ThirdPartyIntegrationTestStatus::fromJson(parsed(R"({"status":"failed"})")).isSuccessful());
    }

    void testResultReader() {
        // The text "true" is not a pass, and an empty token is read as no token. With neither a
        // pass nor a token there is nothing to activate, so fromTestResult gives no pending
        // activation.
        const auto bare = IntegrationCredentialTestResult::fromJson(parsed(R"({"passed":"true","activation_token":""})"));
        QVERIFY(!bare.passed);
        QCOMPARE(bare.message, QStringLiteral("Credential test completed."));
        QVERIFY(!bare.activationToken);
        QVERIFY(!PendingIntegrationActivation::fromTestResult(bare));

        const auto full = IntegrationCredentialTestResult::fromJson(
            parsed(R"({"passed":true,"provider":"wu","station_id":"IVALMO01","http_status":200,"response_ms":"88",)"
                   R"("message":"","activation_token":"tok","activation_token_expires_in_seconds":120})"));
        QVERIFY(full.passed);
        QCOMPARE(full.message, QString());
        const auto pending = PendingIntegrationActivation::fromTestResult(full);
        QVERIFY(pending);
        QCOMPARE(pending->provider, QStringLiteral("wu"));
        QCOMPARE(pending->expiresInSeconds, qint64(120));
        QCOMPARE(pending->responseMs, std::optional<qint64>(88));
        QCOMPARE(pending->stationId, std::optional<QString>(QStringLiteral("IVALMO01")));
    }

    // The key stays one path segment, and the bodies carry exactly what the backend checks.
    void requestsSent() {
        server_.handler = [](const RecordedRequest &request) {
            if (request.path.endsWith("/test"))
                return ScriptedResponse::json(200, R"({"data":{"passed":true,"provider":"a/b","activation_token":"t1"}})");
            if (request.path.endsWith("/activate"))
                return ScriptedResponse::json(200, R"({"data":{"provider":"a/b","credential_version":2}})");
            return ScriptedResponse::json(200, R"({"data":[{"provider":"x"},{"provider":"y"}]})");
        };
        IntegrationManagementApiService service;
        const auto rows = runTask(service.fetchIntegrations());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).provider, QStringLiteral("y"));
        // The provider is given with outer blanks here and in the activation below; the recorded
        // paths show them trimmed and the slash sent as %2F.
        const auto result = runTask(service.testCredential(QStringLiteral("secret-1"), QStringLiteral("  a/b ")));
        QCOMPARE(result.activationToken, std::optional<QString>(QStringLiteral("t1")));
        // The token comes first in this call, then the credential, then the provider, whereas the
        // body checked below lists the credential before the token.
        const auto status = runTask(service.activateCredential(QStringLiteral("t1"), QStringLiteral("secret-1"),
                                                               QStringLiteral(" a/b")));
        QCOMPARE(status.credentialVersion, qint64(2));

        const auto &sent = server_.requests();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).method, QByteArray("GET"));
        QCOMPARE(sent.at(0).path, QByteArray("/api/admin/integrations"));
        QCOMPARE(sent.at(1).path, QByteArray("/api/admin/integrations/a%2Fb/test"));
        // Bodies are compared byte for byte, so a change in key order or spacing fails the test as
        // well as a changed value.
        QCOMPARE(sent.at(1).body, QByteArray(R"({"credential":"secret-1"})"));
        QCOMPARE(sent.at(2).path, QByteArray("/api/admin/integrations/a%2Fb/activate"));
        QCOMPARE(sent.at(2).body,
                 QByteArray(R"({"credential":"secret-1","activation_token":"t1","confirm_authorized_change":true})"));
        QCOMPARE(sent.at(2).headers.value("authorization"), QByteArray("Bearer t"));
    }

    void invalidReplies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("call");  // 0 list, 1 test, 2 activate
        QTest::addColumn<QString>("message");
        QTest::newRow("list not a list") << QByteArray(R"({"data":{}})") << 0
                                         << "The integration status response has an invalid format.";
        // One bad element fails the whole list; the valid "x" before it is not returned on its
        // own.
        QTest::newRow("list element not an object")
            << QByteArray(R"({"data":[{"provider":"x"},"y"]})") << 0
            << "Some third-party integration information could not be interpreted.";
        // The empty message means that no exception is expected: an empty list is a valid reply.
        QTest::newRow("empty list") << QByteArray(R"({"data":[]})") << 0 << "";
        QTest::newRow("test without object") << QByteArray(R"({"data":[]})") << 1
                                             << "The credential test response has an invalid format.";
        QTest::newRow("activation without data") << QByteArray(R"({"message":"ok"})") << 2
                                                 << "The credential activation response has an invalid format.";
    }
    void invalidReplies() {
        QFETCH(QByteArray, body);
        QFETCH(int, call);
        // The body is captured by value, so the handler that stays in the server after this test
        // does not refer to a dead local.
        server_.handler = [body](const RecordedRequest &) { return ScriptedResponse::json(200, body); };
        IntegrationManagementApiService service;
        const QString message = failureOf([&] {
            if (call == 0) QVERIFY(runTask(service.fetchIntegrations()).isEmpty());
            if (call == 1) runTask(service.testCredential(QStringLiteral("c"), QStringLiteral("p")));
            if (call == 2) runTask(service.activateCredential(QStringLiteral("t"), QStringLiteral("c"), QStringLiteral("p")));
        });
        QTEST(message, "message");
    }
};

QTEST_GUILESS_MAIN(TstIntegrationRecords)
#include "tst_integration_records.moc"
