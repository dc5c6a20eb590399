/*
 * Runs a development backend inside the test and talks to it over real HTTP. A request is sent
 * asynchronously, and a local event loop then turns it into a blocking call that ends on the reply
 * or on a timeout. That loop also lets a backend living in the same thread answer. start() must
 * succeed before the other calls, since they use the backend it creates.
 */
#include "support/backend_routes.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tovran::test {

WireReply sendToBackend(const devbackend::DevBackend &backend, const QByteArray &method, const QString &path,
                        const QString &token, const nlohmann::ordered_json *body, const RawHeaders &headers) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(backend.baseUrl() + QStringLiteral("/api") + path));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    for (const auto &[name, value] : headers) request.setRawHeader(name, value);
    const QByteArray bytes = body ? QByteArray::fromStdString(body->dump()) : QByteArray();
    // A GET is sent without a body, so one passed along with it is dropped.
    QNetworkReply *reply = method == "GET" ? network.get(request) : network.sendCustomRequest(request, method, bytes);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Heavy analytics over a year of history can take a few seconds on a loaded machine.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    WireReply result;
    // If no response came in time, the attribute is invalid and toInt() gives 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = nlohmann::ordered_json::parse(reply->readAll().toStdString(), nullptr, false);
    delete reply;
    return result;
}

bool BackendRoutes::start(const QDateTime &now) {
    // The new backend is built before the assignment destroys any earlier one.
    backend_ = std::make_unique<devbackend::DevBackend>();
    if (!backend_->listen()) return false;
    backend_->state().setNow(now);
    return true;
}

QString BackendRoutes::tokenFor(const char *email) {
    return state().issueToken(state().accountByEmail(QString::fromLatin1(email))->id, QStringLiteral("test"));
}

} // namespace tovran::test
