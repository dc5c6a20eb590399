/*
 * Serves scripted answers over TLS on the loopback address. Each connection gathers bytes in its
 * own buffer until the header block is complete, then the request is recorded, announced through
 * requestReceived and passed to answer(), which takes the response from the handler or the route
 * table. The socket stops listening for input at that point, so a connection yields one recorded
 * request. Call listen() before asking for a URL, since the port is known only then.
 */
#include "support/https_test_server.h"

#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace tovran::test {

HttpsTestServer::HttpsTestServer(const TestCertificate &certificate, QObject *parent) : QObject(parent) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate.certificate);
    configuration.setPrivateKey(certificate.privateKey);
    // The server asks clients for no certificate; checking the server's own one remains the
    // client's job.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(configuration);
    // QSslServer queues a socket once its handshake is done and this signal follows the queueing,
    // so nextPendingConnection() has an encrypted socket to give.
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, &HttpsTestServer::onConnection);
}

// Port 0 lets the system pick a free port, so servers in parallel test runs don't collide.
bool HttpsTestServer::listen() { return server_.listen(QHostAddress::LocalHost, 0); }

QString HttpsTestServer::baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(port()); }

QUrl HttpsTestServer::url(const QByteArray &path) const { return QUrl(baseUrl() + QString::fromLatin1(path)); }

void HttpsTestServer::route(const QByteArray &path, const HttpsResponse &response) { routes_.insert(path, response); }

void HttpsTestServer::onConnection() {
    while (QTcpSocket *tcpSocket = server_.nextPendingConnection()) {
        auto *socket = qobject_cast<QSslSocket *>(tcpSocket);
        if (!socket) {
            tcpSocket->deleteLater();
            continue;
        }
        // Shared by the copies of the lambda, so a header block split over several reads adds up
        // in one place.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        const auto readRequest = [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            // No blank line yet: keep the bytes and wait for the next readyRead.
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
                    request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                           lines.at(i).mid(colon + 1).trimmed());
                }
            }
            // Whatever followed the headers is dropped unread, so the recorded body stays empty.
            buffer->clear();
            // Cuts only the links from readyRead to this server; the deleteLater link on
            // disconnected has the socket as receiver and survives.
            disconnect(socket, &QSslSocket::readyRead, this, nullptr);
            requests_.append(request);
            emit requestReceived(request);
            answer(socket, request);
        };
        connect(socket, &QSslSocket::readyRead, this, readRequest);
        // Bytes that arrived with the handshake are not announced again.
        if (socket->bytesAvailable() > 0) readRequest();
    }
}

void HttpsTestServer::answer(QSslSocket *socket, const RecordedRequest &request) {
    const HttpsResponse response =
        handler ? handler(request) : routes_.value(request.path, HttpsResponse{404, {}, "Not found"});
    // The socket stays open, so the client waits until it gives up itself.
    if (response.silent) return;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers) head += name + ": " + value + "\r\n";
    if (response.announceLength) head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    // The length announced above is that of the full body: with 1000 bytes and cutAfterBytes 300
    // the client is promised 1000 and gets 300. Zero sends no body at all.
    const QByteArray body =
        response.cutAfterBytes >= 0 ? response.body.left(response.cutAfterBytes) : response.body;

    QPointer<QSslSocket> guard(socket);
    if (response.stallAfterHeadersMs >= 0) {
        socket->write(head);
        // Pushes the headers out now, so the client sees them before the pause begins.
        socket->flush();
        QTimer::singleShot(response.stallAfterHeadersMs, socket, [guard, body] {
            if (!guard) return;
            guard->write(body);
            guard->disconnectFromHost();
        });
        return;
    }
    socket->write(head + body);
    socket->disconnectFromHost();
}

} // namespace tovran::test
