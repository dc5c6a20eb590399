#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

class QTimer;
class QUrl;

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
//
// A failure is told with the request that failed (its method and address
// without the query), and only that request answered again takes it back: a
// route that keeps failing while the light check, or any other page, is
// answered must not read as all clear between its attempts. A failure not
// repeated within two intervals is forgotten: a page that asks again once an
// interval (the maps and the operations center, every 30 s) keeps its
// failure shown across the wait for its next attempt, timers' slack included.
class BackendStatus : public QObject {
    Q_OBJECT
public:
    enum class Reach {
        // No request has ended since the process (or the session) began.
        unknown,
        // Requests are answered by the server, and no failure is held.
        answered,
        // The latest failure held was a server failure (5xx).
        failing,
        // The latest failure held was an answer whose body cannot be read:
        // something between the client and the backend (a proxy, a login
        // portal) answered in its place.
        unreadable,
        // The latest failure held got no answer: no connection, or none in time.
        unreachable,
        // Nothing has ended within the interval: what held before is no
        // longer known.
        checking,
    };

    static constexpr std::chrono::milliseconds defaultInterval{30000};

    static BackendStatus &instance();
    static Reach reach() { return instance().reach_; }

    // What names a request: its method and its address without query or
    // fragment, so that a list asked for again with other filters is the
    // same request.
    static QString requestOf(const QByteArray &method, const QUrl &url);

    // An answer with this HTTP status arrived and was read.
    static void noteAnswered(int status, const QString &request = {});
    // An answer arrived whose body cannot be read.
    static void noteUnreadable(const QString &request = {});
    // The request got no answer: the connection failed or the deadline passed.
    static void noteUnreachable(const QString &request = {});
    // Whether a failure of `request` is held: it has not been answered since,
    // and failed within the failure hold.
    static bool holdsFailureOf(const QString &request);
    // How long a failure is held when its request is not asked again.
    static std::chrono::milliseconds failureHold();
    // Back to knowing nothing (tests, or a new session).
    static void reset();

    // How long an outcome holds; tests shorten it.
    static void setInterval(std::chrono::milliseconds interval);
    static std::chrono::milliseconds interval() { return instance().interval_; }
    // Time since the latest outcome; none before any.
    static std::optional<std::chrono::milliseconds> sinceLatest();

signals:
    void changed();
    // A request was answered, whether or not what is shown changed with it.
    void answered();

private:
    struct Failure {
        Reach reach;
        qint64 at;
        quint64 order;
    };

    BackendStatus();
    void note(Reach reach, const QString &request);
    // Forgets the failures an interval passed without, shows what holds
    // then, and wakes when that can next change.
    void settle();
    void set(Reach reach);

    Reach reach_ = Reach::unknown;
    std::chrono::milliseconds interval_ = defaultInterval;
    QElapsedTimer clock_;
    // On clock_; none before any outcome.
    std::optional<qint64> latestAt_;
    QHash<QString, Failure> failures_;
    quint64 noted_ = 0;
    // Owned by the application object, so that it ends with the event loop
    // rather than with this process-wide object.
    QPointer<QTimer> lapseTimer_;
};

} // namespace tovran
