#pragma once

#include "backend_state.h"
#include "dev_backend.h"

#include <QDateTime>
#include <QThread>

// The stand-in backend on a thread of its own, as it runs in its own process for the application,
// held at one moment, with a staff member's token for the requests.
class BenchBackend {
public:
    explicit BenchBackend(const QDateTime &now) {
        thread_.start();
        inThread_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &inThread_,
            [this, now] {
                backend_ = new devbackend::DevBackend;
                backend_->state().setNow(now);
                backend_->listen();
                port_ = backend_->port();
                auto &state = backend_->state();
                token_ = state.issueToken(state.accountByEmail(QStringLiteral("staff@tovran.demo"))->id,
                                          QStringLiteral("bench"));
            },
            Qt::BlockingQueuedConnection);
    }
    ~BenchBackend() {
        QMetaObject::invokeMethod(&inThread_, [this] { delete backend_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    BenchBackend(const BenchBackend &) = delete;
    BenchBackend &operator=(const BenchBackend &) = delete;

    quint16 port() const { return port_; }
    const QString &token() const { return token_; }

private:
    QThread thread_;
    QObject inThread_;
    devbackend::DevBackend *backend_ = nullptr;
    quint16 port_ = 0;
    QString token_;
};
