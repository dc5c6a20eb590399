#pragma once

#include <QObject>

namespace tovran {

// What the client knows of the backend from the outcome of its latest
// requests: nothing yet, an answer, a failure the server reported, or no
// answer at all. Every ApiClient reports here; a request the client itself
// called off (a page left, a client closed) tells nothing and is not
// reported. One per process: only the main window talks to the backend.
class BackendStatus : public QObject {
    Q_OBJECT
public:
    enum class Reach {
        // No request has ended since the process (or the session) began.
        unknown,
        // The latest request was answered by the server.
        answered,
        // The latest request was answered with a server failure (5xx).
        failing,
        // The latest request got no answer: no connection, or none in time.
        unreachable,
    };

    static BackendStatus &instance();
    static Reach reach() { return instance().reach_; }

    // An answer with this HTTP status arrived.
    static void noteAnswered(int status);
    // The request got no answer: the connection failed or the deadline passed.
    static void noteUnreachable();
    // Back to knowing nothing (tests, or a new session).
    static void reset() { instance().set(Reach::unknown); }

signals:
    void changed();

private:
    using QObject::QObject;
    void set(Reach reach);
    Reach reach_ = Reach::unknown;
};

} // namespace tovran
