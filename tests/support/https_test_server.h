#pragma once

#include "support/scripted_server.h"
#include "support/test_certificate.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSslServer>
#include <QUrl>

#include <functional>

namespace tovran::test {

struct HttpsResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/octet-stream"}};
    QByteArray body;
    bool announceLength = true;    // without it the body ends when the connection closes
    qint64 cutAfterBytes = -1;     // send only this much of the body, then close
    int stallAfterHeadersMs = -1;  // send the headers, then wait this long before the body
    bool silent = false;           // accept and never answer

    static HttpsResponse file(const QByteArray &body) { return {200, {{"Content-Type", "application/octet-stream"}}, body}; }
    static HttpsResponse redirect(const QByteArray &location, int status = 302) {
        return {status, {{"Location", location}}, {}};
    }
};

// A hand-written HTTPS/1.1 server for download tests: it can announce a
// length and stop early, stall, or never answer, which Qt HttpServer cannot.
// One request per connection ("Connection: close").
class HttpsTestServer : public QObject {
    Q_OBJECT
public:
    explicit HttpsTestServer(const TestCertificate &certificate, QObject *parent = nullptr);

    bool listen();
    quint16 port() const { return server_.serverPort(); }
    QString baseUrl() const;
    QUrl url(const QByteArray &path) const;

    void route(const QByteArray &path, const HttpsResponse &response);
    // Decides every answer when set; routes are ignored then.
    std::function<HttpsResponse(const RecordedRequest &)> handler;

    const QList<RecordedRequest> &requests() const { return requests_; }

signals:
    void requestReceived(const tovran::test::RecordedRequest &request);

private:
    void onConnection();
    void answer(QSslSocket *socket, const RecordedRequest &request);

    QSslServer server_;
    QMap<QByteArray, HttpsResponse> routes_;
    QList<RecordedRequest> requests_;
};

} // namespace tovran::test
