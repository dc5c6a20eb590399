#include "reply_workers.h"

#include <QHttpServer>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTest>

// What the stand-in backend does across its routes: replies built off the
// event loop for a client who leaves early.
class TstDevBackendServer : public QObject {
    Q_OBJECT

private slots:
    // Qt HttpServer 6.4 frees the socket of a client that left; a reply built
    // off the event loop must then be dropped, not written into it.
    void offLoopReply_whoseClientLeft_isDropped() {
        QHttpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QSemaphore gate;
        devbackend::ReplyWorkers workers(&server);
        // Whatever fails below, the work in flight ends before the workers wait for it.
        const auto openGate = qScopeGuard([&gate] { gate.release(2); });
        QPointer<QTcpSocket> serverSide;
        server.route("/slow", [&](const QHttpServerRequest &, QHttpServerResponder &&responder) {
            serverSide = responder.socket();
            workers.answer(std::move(responder), devbackend::ReplyWork([&gate] {
                gate.acquire();
                return QHttpServerResponse(QByteArrayLiteral("built"));
            }));
        });
        const auto ask = [&] {
            auto client = std::make_unique<QTcpSocket>();
            client->connectToHost(QHostAddress::LocalHost, server.serverPorts().first());
            client->write("GET /slow HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            return client;
        };

        auto leaving = ask();
        QTRY_VERIFY(serverSide);
        leaving->disconnectFromHost();
        QTRY_VERIFY(!serverSide);  // the server has let go of the socket
        gate.release();
        QTRY_COMPARE(workers.abandonedReplies(), 1);

        // A client that stays gets its reply.
        auto staying = ask();
        gate.release();
        QByteArray received;
        QTRY_VERIFY((received += staying->readAll()).endsWith("built"));
        QCOMPARE(workers.abandonedReplies(), 1);
    }
};

QTEST_GUILESS_MAIN(TstDevBackendServer)
#include "tst_dev_backend_server.moc"
