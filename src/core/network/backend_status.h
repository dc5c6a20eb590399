#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

class QTimer;

namespace tovran {

// What the client knows of the backend from the outcome of its latest
// requests: nothing yet, an answer, a failure the server reported, or no
// answer at all. Every ApiClient reports here; a request the client itself
// called off (a page left, a client closed) tells nothing and is not
// reported. One per process: only the main window talks to the backend.
//
// An outcome holds for one interval: a page that asks nothing more after its
// first load must not keep the backend "answering" long after it has gone.
// Once nothing has ended within the interval the status is being checked
// (BackendStatusCheck asks lightly before that happens while the backend
// answers).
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
        // The latest request was answered with a body that cannot be read:
        // something between the client and the backend (a proxy, a login
        // portal) answered in its place.
        unreadable,
        // The latest request got no answer: no connection, or none in time.
        unreachable,
        // Nothing has ended within the interval: what held before is no
        // longer known.
        checking,
    };

    static constexpr std::chrono::milliseconds defaultInterval{30000};

    static BackendStatus &instance();
    static Reach reach() { return instance().reach_; }

    // An answer with this HTTP status arrived and was read.
    static void noteAnswered(int status);
    // An answer arrived whose body cannot be read.
    static void noteUnreadable();
    // The request got no answer: the connection failed or the deadline passed.
    static void noteUnreachable();
    // Back to knowing nothing (tests, or a new session).
    static void reset();

    // How long an outcome holds; tests shorten it.
    static void setInterval(std::chrono::milliseconds interval);
    static std::chrono::milliseconds interval() { return instance().interval_; }
    // Time since the latest outcome; none before any.
    static std::optional<std::chrono::milliseconds> sinceLatest();

signals:
    void changed();

private:
    using QObject::QObject;
    void note(Reach reach);
    void set(Reach reach);
    void lapse();

    Reach reach_ = Reach::unknown;
    std::chrono::milliseconds interval_ = defaultInterval;
    QElapsedTimer latest_;
    // Owned by the application object, so that it ends with the event loop
    // rather than with this process-wide object.
    QPointer<QTimer> lapseTimer_;
};

} // namespace tovran
