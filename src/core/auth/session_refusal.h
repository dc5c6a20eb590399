#pragma once

#include <QObject>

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

signals:
    void changed();

private:
    using QObject::QObject;
    void set(bool refused);
    bool refused_ = false;
};

} // namespace tovran
