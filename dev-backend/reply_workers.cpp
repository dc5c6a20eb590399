/*
 * Runs reply building on a thread pool and returns to the server's thread to write the result,
 * since the socket belongs there. A finished reply skips the pool; other work is wrapped so that
 * both kinds of work share one path, in which the worker yields a last step and a queued call runs
 * it.
 */
#include "reply_workers.h"

#include "backend_json.h"

#include <QHttpServer>
#include <QPointer>
#include <QTcpSocket>

#include <exception>
#include <memory>

namespace devbackend {

ReplyWorkers::ReplyWorkers(QObject *serverSide) : serverSide_(serverSide) {}

// Running work still posts to serverSide_, so that object must exist until this wait ends.
ReplyWorkers::~ReplyWorkers() { pool_.waitForDone(); }

void ReplyWorkers::answer(QHttpServerResponder &&responder, PreparedReply prepared) {
    if (auto *reply = std::get_if<QHttpServerResponse>(&prepared)) {
        reply->write(std::move(responder));
        return;
    }
    // The reply can only be moved, while std::function needs copyable contents, hence the shared
    // pointer. The returned step moves the reply out and so must run only once.
    answerRecorded(std::move(responder), [work = std::get<ReplyWork>(std::move(prepared))] {
        auto reply = std::make_shared<QHttpServerResponse>(work());
        return std::function<QHttpServerResponse()>([reply] { return std::move(*reply); });
    });
}

void ReplyWorkers::answerRecorded(QHttpServerResponder &&responder, RecordingWork work) {
    struct Waiting {
        QHttpServerResponder responder;
        QPointer<QTcpSocket> socket;
    };
    // Read before the responder is moved away.
    QTcpSocket *socket = responder.socket();
    auto waiting = std::make_shared<Waiting>(Waiting{std::move(responder), socket});
    pool_.start([serverSide = serverSide_, abandoned = abandoned_, waiting, work = std::move(work)] {
        std::function<QHttpServerResponse()> finish;
        try {
            finish = work();
        } catch (const std::exception &) {
            // Failed work still gets an answer, and its own last step never runs.
            finish = [] {
                return QHttpServerResponse(QByteArrayLiteral("application/json"),
                                           QByteArray::fromStdString(Json{{"message", "Server Error"}}.dump()),
                                           QHttpServerResponse::StatusCode::InternalServerError);
            };
        }
        QMetaObject::invokeMethod(
            serverSide,
            [abandoned, waiting, finish] {
                // Must stay ahead of the connection check, or work for a departed client would go
                // unrecorded.
                QHttpServerResponse reply = finish();
                // Qt HttpServer 6.4 deletes the socket of a client that left while its answer was
                // being built; the responder would then write into freed memory.
                if (!waiting->socket || waiting->socket->state() != QAbstractSocket::ConnectedState) {
                    ++*abandoned;
                    return;
                }
                reply.write(std::move(waiting->responder));
            },
            Qt::QueuedConnection);
    });
}

void routeOffLoop(QHttpServer &server, ReplyWorkers &workers, const QString &path,
                  std::function<PreparedReply(const QHttpServerRequest &)> prepare) {
    server.route(path, QHttpServerRequest::Method::Get,
                 [&workers, prepare](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                     workers.answer(std::move(responder), prepare(request));
                 });
}

} // namespace devbackend
