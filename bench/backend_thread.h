#pragma once
// The stand-in backend on a thread of its own, with its own event loop, as it
// runs in a process of its own for the application: serving never counts as
// the window's work.
#include "dev_backend.h"

#include <QSemaphore>
#include <QString>
#include <QThread>

#include <functional>
#include <utility>

class BackendThread : public QThread {
public:
    // `prepare` runs on the backend's thread before it listens (to give it
    // more reports, say).
    explicit BackendThread(std::function<void(devbackend::DevBackend &)> prepare = {}) : prepare_(std::move(prepare)) {}

    // Starts the thread and gives the backend's address once it listens.
    QString startServing() {
        start();
        ready_.acquire();
        return baseUrl_;
    }

protected:
    void run() override {
        devbackend::DevBackend backend;
        if (prepare_) prepare_(backend);
        backend.listen();
        baseUrl_ = backend.baseUrl();
        ready_.release();
        exec();
    }

private:
    std::function<void(devbackend::DevBackend &)> prepare_;
    QSemaphore ready_;
    QString baseUrl_;
};
