/*
 * Plays an administrator's change of a provider credential over HTTP against a backend that
 * listens in this process. A passed test of the credential hands out an activation token, and the
 * activation needs that token, the same credential and a confirmation. The checks cover who may
 * ask, what spends a token, when it expires and how a retry is answered, and they search raw
 * replies for the credential. init() makes a new backend for each test, so credential versions
 * start over.
 */
#include "backend_state.h"
#include "dev_backend.h"
#include "support/backend_sign_in.h"

#include <nlohmann/json.hpp>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Json = nlohmann::ordered_json;

namespace {
const char *const goodKey = "0123456789abcdef0123456789ABCDEF";

// Keeps the raw bytes beside the parsed body, so that a reply can be searched for a leaked
// credential or compared byte for byte.
struct WireReply {
    int status = 0;
    QByteArray raw;
    Json body;
    const Json &data() const { return body.at("data"); }
    // Names the first field that was refused, or gives an empty string when the reply holds no
    // errors. The ordered JSON type keeps the server's order, so first means first sent.
    std::string firstErrorField() const {
        const auto errors = body.find("errors");
        return errors == body.end() || errors->empty() ? std::string() : errors->begin().key();
    }
};
} // namespace

class TstIntegrationRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<devbackend::DevBackend> backend_;
    QNetworkAccessManager network_;
    QString admin_;
    QString staff_;

    // Sends one request and waits for its answer. A method other than GET goes out as a POST, and
    // an empty token or key leaves its header out, which is how a signed-out caller is played.
    WireReply send(const QByteArray &method, const QString &path, const QString &token, const Json &body = nullptr,
                   const QByteArray &idempotencyKey = {}) {
        QNetworkRequest request(QUrl(backend_->baseUrl() + path));
        if (!idempotencyKey.isEmpty()) request.setRawHeader("Idempotency-Key", idempotencyKey);
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Content-Type", "application/json");
        if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply *reply = method == "GET" ? network_.get(request)
                                               : network_.post(request, QByteArray::fromStdString(body.dump()));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // wait() runs the event loop, which the backend in this process needs to answer. A reply
        // that had already finished would not signal again and would cost the full five seconds.
        if (!reply->isFinished()) finished.wait(5000);
        WireReply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.raw = reply->readAll();
        // Parses without exceptions: a body that is not JSON becomes a discarded value, and the
        // status can still be checked.
        result.body = Json::parse(result.raw.toStdString(), nullptr, false);
        reply->deleteLater();
        return result;
    }
    WireReply test(const char *credential, const QString &token = {}) {
        return send("POST", QStringLiteral("/api/admin/integrations/weather_underground/test"),
                    token.isEmpty() ? admin_ : token, Json{{"credential", credential}});
    }
    // confirm is JSON and not bool so that a test can pass the text "true", which must be refused.
    WireReply activate(const std::string &activationToken, const char *credential, Json confirm = true,
                       const QByteArray &idempotencyKey = {}) {
        return send("POST", QStringLiteral("/api/admin/integrations/weather_underground/activate"), admin_,
                    Json{{"credential", credential}, {"activation_token", activationToken},
                         {"confirm_authorized_change", confirm}},
                    idempotencyKey);
    }

private slots:
    void init() {
        backend_ = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend_->listen());
        admin_ = tovran::test::signInToken(backend_->baseUrl(), "admin@tovran.demo", "AdminDemo2025");
        staff_ = tovran::test::signInToken(backend_->baseUrl(), "staff@tovran.demo", "StaffDemo2025");
        QVERIFY(!admin_.isEmpty() && !staff_.isEmpty());
    }

    void administratorsOnly() {
        QCOMPARE(send("GET", QStringLiteral("/api/admin/integrations"), QString()).status, 401);
        QCOMPARE(send("GET", QStringLiteral("/api/admin/integrations"), staff_).status, 403);
        QCOMPARE(test(goodKey, staff_).status, 403);
        const WireReply list = send("GET", QStringLiteral("/api/admin/integrations"), admin_);
        QCOMPARE(list.status, 200);
        QVERIFY(list.data().size() == size_t(2));
        QVERIFY(list.data().at(0).at("provider") == "weather_underground");
        QCOMPARE(send("POST", QStringLiteral("/api/admin/integrations/nope/test"), admin_, Json{{"credential", "x"}}).status,
                 404);
    }

    void refusedTest_givesNoToken_andBlankIsInvalid() {
        // A refused credential is still a completed test: the route answers 200, and the 401 is
        // the http_status field inside the body.
        const WireReply refused = test("wrong-key");
        QCOMPARE(refused.status, 200);
        QVERIFY(refused.data().at("passed") == false);
        QVERIFY(refused.data().at("http_status") == 401);
        QVERIFY(refused.data().at("activation_token").is_null());
        QVERIFY(!refused.raw.contains("wrong-key"));
        const WireReply blank = test("   ");
        QCOMPARE(blank.status, 422);
        QVERIFY(blank.firstErrorField() == "credential");
    }

    void activation_needsTokenSameCredentialAndConfirmation_once() {
        const WireReply passed = test(goodKey);
        QVERIFY(passed.data().at("passed") == true);
        QVERIFY(passed.data().at("activation_token_expires_in_seconds") == 300);
        QVERIFY(passed.data().at("station_id").is_string());
        const std::string token = passed.data().at("activation_token").get<std::string>();

        // The text "true" is not the boolean. This refusal leaves the token usable, as the next
        // attempt gets as far as the credential check.
        const WireReply unconfirmed = activate(token, goodKey, "true");
        QCOMPARE(unconfirmed.status, 422);
        QVERIFY(unconfirmed.firstErrorField() == "confirm_authorized_change");
        const WireReply otherKey = activate(token, "ffffffffffffffffffffffffffffffff");
        QCOMPARE(otherKey.status, 422);
        QVERIFY(otherKey.firstErrorField() == "credential");
        // That attempt spent the token.
        QVERIFY(activate(token, goodKey).firstErrorField() == "activation_token");

        const std::string second = test(goodKey).data().at("activation_token").get<std::string>();
        const WireReply done = activate(second, goodKey);
        QCOMPARE(done.status, 200);
        QVERIFY(done.data().at("credential_version") == 1);
        QVERIFY(done.data().at("credential_source") == "database");
        // The last four characters of goodKey stay visible; the mask is shorter than the key, so
        // it does not show its length.
        QVERIFY(done.data().at("masked_credential") == "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022CDEF");
        QVERIFY(done.data().at("updated_by").at("name") == "Amelia Santos");
        QVERIFY(!done.raw.contains(goodKey));
        QVERIFY(activate(second, goodKey).firstErrorField() == "activation_token");
        const WireReply list = send("GET", QStringLiteral("/api/admin/integrations"), admin_);
        QVERIFY(!list.raw.contains(goodKey));
    }

    // The first activation spent the token: the retry of a lost answer gets that activation back
    // instead of a refusal that would tell the user it failed.
    void activationRetriedUnderItsKey_answersTheFirstResult() {
        const std::string token = test(goodKey).data().at("activation_token").get<std::string>();
        const WireReply done = activate(token, goodKey, true, "activation-1");
        QCOMPARE(done.status, 200);
        // Byte equality, the unchanged version and the refusal under a second key together show
        // that the first result was replayed and not worked out again.
        const WireReply again = activate(token, goodKey, true, "activation-1");
        QCOMPARE(again.status, 200);
        QCOMPARE(again.raw, done.raw);
        QVERIFY(again.data().at("credential_version") == 1);
        QVERIFY(activate(token, goodKey, true, "activation-2").firstErrorField() == "activation_token");
    }

    void expiredToken_isRefused() {
        devbackend::BackendState &state = backend_->state();
        const QDateTime start = state.now();
        // Sets the clock before the token is issued, so that 301 seconds later is one second past
        // the 300 that the token lasts.
        state.setNow(start);
        const std::string token = test(goodKey).data().at("activation_token").get<std::string>();
        state.setNow(start.addSecs(301));
        QVERIFY(activate(token, goodKey).firstErrorField() == "activation_token");
    }
};

QTEST_GUILESS_MAIN(TstIntegrationRoutes)
#include "tst_integration_routes.moc"
