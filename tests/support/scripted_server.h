#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>

#include <functional>

namespace tovran::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // path with query, as sent
    QByteArray path;    // path without query
    QByteArray query;
    QMap<QByteArray, QByteArray> headers;  // names lower-cased; a repeated name keeps its last value
    QList<QPair<QByteArray, QByteArray>> headerLines;  // every header as sent, names lower-cased
    QByteArray body;
};

struct ScriptedResponse {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
    int delayMs = 0;        // wait before answering
    bool silent = false;    // accept and never answer
    int headersThenStallMs = -1;  // send headers, wait this long, then the body
    bool cutBody = false;   // announce the full length, send half, close
    bool dropConnection = false;  // read the request, then close without a word, as a proxy that gave up
    // Answer "Connection: keep-alive" and read the next request on the same connection.
    bool keepAlive = false;

    static ScriptedResponse json(int status, const QByteArray &body) { return {status, body}; }
};

// A hand-written HTTP/1.1 server for client tests: each route answers with a
// chosen status, headers, body and delay, or not at all. One request per
// connection ("Connection: close") unless an answer keeps it alive.
class ScriptedServer : public QObject {
    Q_OBJECT
public:
    explicit ScriptedServer(QObject *parent = nullptr);

    bool listen();
    // Stops listening, as a server that went down: connections are refused.
    void stop();
    // Listens again on the port it had, as the server back up.
    bool resume();
    quint16 port() const { return port_; }
    QString baseUrl() const;

    void route(const QByteArray &method, const QByteArray &path, const ScriptedResponse &response);
    // Decides every answer when set; routes are ignored then.
    std::function<ScriptedResponse(const RecordedRequest &)> handler;

    const QList<RecordedRequest> &requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    // Waits until every answer the server owes (delayed ones too) has been
    // written, then until a request sent after them has been answered in
    // turn: by then the client has read the earlier answers, and any request
    // it sent before this call has been recorded. Tests wait on this for "a
    // late answer arrives and changes nothing" or "nothing was asked", in
    // place of sleeping. False when that took longer than `timeoutMs`.
    bool settle(int timeoutMs = 10000);

signals:
    void requestReceived(const tovran::test::RecordedRequest &request);

private:
    void onConnection();
    // Whether the connection stays open for a further request.
    bool answer(QTcpSocket *socket, const RecordedRequest &request);

    QTcpServer server_;
    QMap<QPair<QByteArray, QByteArray>, ScriptedResponse> routes_;
    QList<RecordedRequest> requests_;
    int answersOwed_ = 0;
    quint16 port_ = 0;
};

QByteArray reasonPhrase(int status);

// Starts `server` and signs the application in against it: a stored session
// token and the API pointed at the server. False when it cannot listen.
bool serveSignedIn(ScriptedServer &server);

} // namespace tovran::test
