/*
 * Signs in or registers at a running backend over HTTP and can leave the application set up as
 * that signed-in user. Both kinds of request go through one blocking post, which waits in a local
 * event loop for the reply or a timeout. Failures come back as an empty token or false, not as
 * exceptions from parsing.
 */
#include "support/backend_sign_in.h"

#include "core/config/app_config.h"
#include "core/platform/secure_store.h"
#include "support/test_helpers.h"

#include <nlohmann/json.hpp>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <utility>

namespace tovran::test {

namespace {
// Posts `body` and gives the reply's status and parsed body (discarded when not JSON).
std::pair<int, nlohmann::ordered_json> post(const QString &url, const nlohmann::ordered_json &body) {
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    QNetworkReply *reply = network.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    // Stays 0 when no response arrived within the five seconds, so it matches no HTTP status.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // With exceptions turned off, a body that is not JSON, an empty one included, gives a
    // discarded value instead of throwing.
    auto parsed = nlohmann::ordered_json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    return {status, std::move(parsed)};
}
} // namespace

bool registerCitizen(const QString &baseUrl, const QString &name, const char *email, qint64 barangayId) {
    const nlohmann::ordered_json body{{"name", name.toStdString()}, {"email", email},
                                      {"contact_number", "09171234567"}, {"barangay_id", barangayId},
                                      {"password", "NewCitizen1"}, {"password_confirmation", "NewCitizen1"},
                                      {"device_name", "test"}};
    // Only 201 counts as registered; another success status such as 200 gives false.
    return post(baseUrl + QStringLiteral("/api/auth/register/citizen"), body).first == 201;
}

QString signInToken(const QString &baseUrl, const char *email, const char *password) {
    const nlohmann::ordered_json body{{"email", email}, {"password", password}, {"device_name", "test"}};
    const auto parsed = post(baseUrl + QStringLiteral("/api/auth/login"), body).second;
    // Reading a missing key through a const json value is not allowed, so each level is checked
    // before it is read. A discarded body fails at is_object() and ends here as well.
    if (!parsed.is_object() || !parsed.contains("data") || !parsed["data"].is_object()) return {};
    const auto &data = parsed["data"];
    if (!data.contains("token") || !data["token"].is_string()) return {};
    return QString::fromStdString(data["token"].get<std::string>());
}

bool serveBackendSignedIn(const QString &baseUrl, const char *email, const char *password) {
    const QString token = signInToken(baseUrl, email, password);
    if (token.isEmpty()) return false;
    // The token is written, and the write waited for, before the address is switched. A refused
    // sign-in has returned by now and leaves both untouched.
    runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), token));
    AppConfig::overrideCurrent(baseUrl);
    return true;
}

} // namespace tovran::test
