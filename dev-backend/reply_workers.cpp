#include "reply_workers.h"

#include "backend_json.h"

#include <QHttpServer>
#include <QPointer>
#include <QTcpSocket>

#include <exception>
#include <memory>

namespace devbackend {

ReplyWorkers::ReplyWorkers(QObject *serverSide) : serverSide_(serverSide) {}

ReplyWorkers::~ReplyWorkers() { pool_.waitForDone(); }

void ReplyWorkers::answer(QHttpServerResponder &&responder, PreparedReply prepared) {
    if (auto *reply = std::get_if<QHttpServerResponse>(&prepared)) {
        reply->write(std::move(responder));
        return;
    }
    struct Waiting {
        QHttpServerResponder responder;
        QPointer<QTcpSocket> socket;
    };
    QTcpSocket *socket = responder.socket();
    auto waiting = std::make_shared<Waiting>(Waiting{std::move(responder), socket});
    pool_.start([serverSide = serverSide_, abandoned = abandoned_, waiting,
                 work = std::get<ReplyWork>(std::move(prepared))] {
        std::shared_ptr<QHttpServerResponse> reply;
        try {
            reply = std::make_shared<QHttpServerResponse>(work());
        } catch (const std::exception &) {
            reply = std::make_shared<QHttpServerResponse>(
                QByteArrayLiteral("application/json"),
                QByteArray::fromStdString(Json{{"message", "Server Error"}}.dump()),
                QHttpServerResponse::StatusCode::InternalServerError);
        }
        QMetaObject::invokeMethod(
            serverSide,
            [abandoned, waiting, reply] {
                // Qt HttpServer 6.4 deletes the socket of a client that left while its answer was
                // being built; the responder would then write into freed memory.
                if (!waiting->socket || waiting->socket->state() != QAbstractSocket::ConnectedState) {
                    ++*abandoned;
                    return;
                }
                reply->write(std::move(waiting->responder));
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
