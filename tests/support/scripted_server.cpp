/*
 * Answers plain HTTP on the loopback address from a script. onConnection() collects bytes per
 * socket until headers and body are complete, records the request, announces it, and lets answer()
 * pick a response from the handler or the route table. The return value of answer() decides
 * whether the socket goes on reading. Answers that close the connection are counted in
 * answersOwed_ until their sending starts, and settle() waits for that count to reach zero before
 * it sends a probe of its own.
 */
#include "support/scripted_server.h"

#include "core/config/app_config.h"
#include "core/platform/secure_store.h"
#include "support/memory_store.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

namespace tovran::test {

namespace {
// Reserved for settle(): requests to this path reach neither the handler nor the routes.
const QByteArray settleProbePath = "/__settle";
}

ScriptedServer::ScriptedServer(QObject *parent) : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, &ScriptedServer::onConnection);
}

bool ScriptedServer::listen() {
    if (!server_.listen(QHostAddress::LocalHost, 0)) return false;
    // Kept apart from server_, whose own port is gone once it is closed; resume() and baseUrl()
    // need it while the server is down.
    port_ = server_.serverPort();
    return true;
}

// Closes the listening socket only; connections already accepted are still served.
void ScriptedServer::stop() { server_.close(); }

// Needs an earlier successful listen(), which stored the port, so that base URLs already handed
// out work again.
bool ScriptedServer::resume() { return server_.listen(QHostAddress::LocalHost, port_); }

QString ScriptedServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void ScriptedServer::route(const QByteArray &method, const QByteArray &path, const ScriptedResponse &response) {
    // The key is the exact method and the path without its query, so "/items?page=2" is answered
    // by the route "/items". A second route for the same pair replaces the first.
    routes_.insert({method, path}, response);
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

void ScriptedServer::onConnection() {
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        // One buffer per connection, kept alive by the lambda between reads.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0) return;
            RecordedRequest request;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            if (requestLine.size() < 2) return;
            request.method = requestLine.at(0);
            request.target = requestLine.at(1);
            const qsizetype question = request.target.indexOf('?');
            request.path = question < 0 ? request.target : request.target.left(question);
            request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines.at(i).indexOf(':');
                if (colon > 0) {
                    const QByteArray name = lines.at(i).left(colon).trimmed().toLower();
                    const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
                    request.headers.insert(name, value);
                    request.headerLines.append({name, value});
                }
            }
            // A missing or unreadable length counts as 0, which means a request without a body.
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            // Nothing is consumed before the whole request is there. With headers ending at 120
            // and a body of 50, parsing starts afresh on each read until 174 bytes have come in.
            if (buffer->size() < headerEnd + 4 + length) return;
            request.body = buffer->mid(headerEnd + 4, length);
            // Removes this request only, since a connection kept alive uses the same buffer for
            // the next one.
            buffer->remove(0, headerEnd + 4 + length);
            // Handled before recording, so the probe never shows up in requests() or in the signal
            // and can't upset a test's count.
            if (request.path == settleProbePath) {
                disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
                socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            requests_.append(request);
            emit requestReceived(request);
            // After a closing, dropped or silent answer, further input on this socket is ignored.
            if (!answer(socket, request)) disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        });
    }
}

bool ScriptedServer::answer(QTcpSocket *socket, const RecordedRequest &request) {
    ScriptedResponse response;
    if (handler) {
        response = handler(request);
    } else {
        response = routes_.value({request.method, request.path}, ScriptedResponse{404, "{\"message\":\"No route.\"}"});
    }
    // Leaves the socket open without counting an owed answer, so settle() doesn't wait for a reply
    // that will never come.
    if (response.silent) return false;
    if (response.dropConnection) {
        socket->disconnectFromHost();
        return false;
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: " +
            (response.keepAlive ? "keep-alive" : "close") + "\r\n\r\n";
    // Written at once: the delay, stall and cut settings are not consulted for a connection that
    // stays open.
    if (response.keepAlive) {
        socket->write(head + response.body);
        return true;
    }

    QPointer<QTcpSocket> guard(socket);
    ++answersOwed_;
    const auto send = [this, guard, head, response] {
        // Lowered before the guard is checked, so a client that has left can't keep settle()
        // waiting.
        --answersOwed_;
        if (!guard) return;
        if (response.cutBody) {
            // The head announces the full length, so a 7-byte body is promised as 7 and ends after
            // 3.
            guard->write(head + response.body.left(response.body.size() / 2));
            guard->flush();
            guard->disconnectFromHost();
            return;
        }
        if (response.headersThenStallMs >= 0) {
            guard->write(head);
            guard->flush();
            QTimer::singleShot(response.headersThenStallMs, guard, [guard, body = response.body] {
                if (!guard) return;
                guard->write(body);
                guard->disconnectFromHost();
            });
            return;
        }
        guard->write(head + response.body);
        guard->disconnectFromHost();
    };
    if (response.delayMs > 0) {
        // Tied to the server, not the socket: a client that left is still owed nothing.
        QTimer::singleShot(response.delayMs, this, send);
    } else {
        send();
    }
    return false;
}

// Each of the two waits gets the full timeoutMs, so the call may last up to twice that. With the
// server stopped, the probe fails and the result is false.
bool ScriptedServer::settle(int timeoutMs) {
    if (!QTest::qWaitFor([this] { return answersOwed_ == 0; }, timeoutMs)) return false;
    QNetworkAccessManager manager;
    // A proxy set for the application could otherwise take the probe away from this server.
    manager.setProxy(QNetworkProxy::NoProxy);
    // Declared after the manager so that it is destroyed first; the manager is the reply's parent
    // and would otherwise delete it a second time.
    std::unique_ptr<QNetworkReply> probe(manager.get(QNetworkRequest(QUrl(baseUrl() + settleProbePath))));
    return QTest::qWaitFor([&probe] { return probe->isFinished(); }, timeoutMs) &&
           probe->error() == QNetworkReply::NoError;
}

// The address can be set only after listen() has chosen the port. The shared store is replaced
// before that, so it stays replaced even when false is returned.
bool serveSignedIn(ScriptedServer &server) {
    auto store = std::make_shared<MemoryStore>();
    store->values[QStringLiteral("tovran_auth_token")] = QStringLiteral("token-1");
    SecureStore::setShared(store);
    if (!server.listen()) return false;
    AppConfig::overrideCurrent(server.baseUrl());
    return true;
}

} // namespace tovran::test
