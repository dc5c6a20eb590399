/*
 * Runs a small loopback HTTP server inside its own thread's event loop. startServing() starts the
 * thread and returns the port; after that each connection gets one reply and is closed. The
 * chooser runs on the server thread, so whatever it captures must outlive this object and bear use
 * from there.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>
#include <utility>

// Answers every request with the body its request head chooses, from a thread
// of its own, so that serving a large reply never counts as the window's work.
class PathReplyServer : public QThread {
public:
    using Choose = std::function<QByteArray(const QByteArray &head)>;

    explicit PathReplyServer(Choose choose) : choose_(std::move(choose)) {}
    ~PathReplyServer() override {
        quit();
        wait();
    }

    quint16 startServing() {
        start();
        // Blocks until run() has listened and stored the port, so port_ is never read before it is
        // written.
        ready_.acquire();
        return port_;
    }

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port_ = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Peeking leaves a partial head in the socket, so the next readyRead sees it
                    // again from the start.
                    const QByteArray head = socket->peek(socket->bytesAvailable());
                    if (!head.contains("\r\n\r\n")) return;
                    socket->readAll();
                    const QByteArray body = choose_(head);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n");
                    socket->write(body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        ready_.release();
        exec();
    }

private:
    Choose choose_;
    QSemaphore ready_;
    quint16 port_ = 0;
};
