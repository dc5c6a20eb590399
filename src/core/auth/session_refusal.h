#pragma once

#include "core/network/api_exception.h"

#include <QObject>

#include <QCoroTask>

#include <exception>
#include <type_traits>

namespace tovran {

// Whether the backend has refused the signed-in session (it answered 401:
// it restarted, or the token was revoked). Every later call with that token
// fails the same way, so a failed view offers "Sign in again" instead of a
// retry that cannot succeed. One per process: only the main window talks to
// the backend.
class SessionRefusal : public QObject {
    Q_OBJECT
public:
    static SessionRefusal &instance();

    static bool isRefused() { return instance().refused_; }
    // A 401 on an authenticated call.
    static void noteRefused() { instance().set(true); }
    // An authenticated call went through, or a session began or ended.
    static void clear() { instance().set(false); }
    // Called while a failure of a call made with the session's token is
    // handled: notes what it says of the session and throws it on. A refusal
    // reads as the one sentence for it, whatever the server wrote.
    [[noreturn]] static void rethrowNoted(const ApiException &error);
    // Whether a caught failure is the backend refusing the session.
    static bool isRefusal(const std::exception_ptr &failure);

signals:
    void changed();

private:
    using QObject::QObject;
    void set(bool refused);
    bool refused_ = false;
};

// Awaits a call made with the session's token and keeps SessionRefusal up to
// date: a 401 marks the session refused; any other answer of the backend (a
// refusal of the action included) shows the session is accepted.
template <typename T>
QCoro::Task<T> awaitNotingRefusal(QCoro::Task<T> call) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            SessionRefusal::clear();
        } else {
            T result = co_await std::move(call);
            SessionRefusal::clear();
            co_return result;
        }
    } catch (const ApiException &error) {
        SessionRefusal::rethrowNoted(error);
    }
}

} // namespace tovran
