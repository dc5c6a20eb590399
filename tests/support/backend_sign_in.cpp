#include "support/backend_sign_in.h"

#include <nlohmann/json.hpp>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tovran::test {

QString signInToken(const QString &baseUrl, const char *email, const char *password) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(baseUrl + QStringLiteral("/api/auth/login")));
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    const nlohmann::ordered_json body{{"email", email}, {"password", password}, {"device_name", "test"}};
    QNetworkReply *reply = network.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    const auto parsed = nlohmann::ordered_json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    if (!parsed.is_object() || !parsed.contains("data") || !parsed["data"].is_object()) return {};
    const auto &data = parsed["data"];
    if (!data.contains("token") || !data["token"].is_string()) return {};
    return QString::fromStdString(data["token"].get<std::string>());
}

} // namespace tovran::test
