#pragma once

#include "core/auth/session_refresh_timer.h"
#include "core/network/api_exception.h"
#include "features/operations_center/models/operations_center_data_age.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace tovran {

// What the operations center's pollers share: started once, one refresh and
// then a periodic timer, one change notification, and disposal that stops the
// timer, closes the service and silences the poller for good.
class OperationsCenterPoller : public QObject {
    Q_OBJECT
public:
    ~OperationsCenterPoller() override;

    std::chrono::milliseconds refreshInterval() const { return refreshInterval_; }

    // Runs the first refresh and, once it has finished, the timer. Ignored
    // when started before or disposed.
    QCoro::Task<void> start();
    bool isStarted() const { return started_; }
    bool isTimerRunning() const { return timer_.isActive(); }

    // A paused poller keeps what it holds and stops refreshing; resumed, it
    // refreshes at once and runs its timer again (starting when it never
    // was). For a poller whose data nobody shows for a while.
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }

    // A poller that asks the main window, not the backend, keeps its timer
    // running while the backend refuses the session.
    void setAsksMainWindow() { timer_.setHeldWhileRefused(false); }

    // Ignored the second time.
    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

protected:
    OperationsCenterPoller(std::chrono::milliseconds refreshInterval, QObject *parent);

    virtual QCoro::Task<void> firstRefresh() = 0;
    virtual void tick() = 0;
    virtual void closeService() = 0;

    // Never after disposal.
    void notify();
    // Whether the timer holds its ticks while the session is refused: the
    // poller asks the backend itself.
    bool holdsWhileRefused() const { return timer_.isHeldWhileRefused(); }

private:
    std::chrono::milliseconds refreshInterval_;
    SessionRefreshTimer timer_;
    bool started_ = false;
    bool paused_ = false;
    bool disposed_ = false;
};

// A poller that keeps the last good answer of one request. A refresh asked
// for while one runs is dropped, never queued, so answers cannot arrive out
// of order. Once an answer has arrived, tiles keep showing it through later
// failures; `error` tells whether the newest refresh failed.
class OperationsCenterAnswerPoller : public OperationsCenterPoller {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr std::chrono::milliseconds defaultAgeTickInterval{15000};

    // One fetch. Tiles call it for their retry action.
    QCoro::Task<void> refresh();

    bool isRefreshing() const { return isRefreshing_; }
    // Turns true at the first success and stays so.
    bool hasLoaded() const { return hasLoaded_; }
    const std::optional<ApiException> &error() const { return error_; }

    // When the answer shown arrived (for a relayed answer, when it arrived in
    // the window that relayed it) and whether the newest refresh failed, as
    // of now. While the backend refuses the session, a poller that asks it
    // refreshes no more, and the refusal is its failure.
    OperationsCenterDataAge dataAge() const;
    // UTC "now"; the system clock unless set.
    void setClock(Clock clock);
    // How often, once an answer arrived, the poller notifies so that tiles
    // show its age advancing and notice when it stops being current.
    void setAgeTickInterval(std::chrono::milliseconds interval);

protected:
    // `fallbackSentence` stands for failures that are no ApiException.
    OperationsCenterAnswerPoller(std::chrono::milliseconds refreshInterval, QString fallbackSentence, QObject *parent);

    // Called by what `fetchAnswer` returns when the answer was relayed from
    // another window: its arrival there and that window's newest failure
    // stand for this answer's own.
    void keepOrigin(const OperationsCenterRelayedOrigin &origin);

    // Fetches one answer and returns what keeps it; failures are thrown. What
    // it returns runs only while the poller is alive and not disposed.
    virtual QCoro::Task<std::function<void()>> fetchAnswer() = 0;

    QCoro::Task<void> firstRefresh() override;
    void tick() override;

private:
    QString fallbackSentence_;
    bool isRefreshing_ = false;
    bool hasLoaded_ = false;
    std::optional<ApiException> error_;
    Clock clock_;
    std::optional<QDateTime> updatedAt_;
    std::optional<QDateTime> receivedAt_;
    std::chrono::milliseconds sourceRefreshInterval_{0};
    std::optional<OperationsCenterRelayedOrigin> origin_;
    QTimer ageTimer_;
};

} // namespace tovran
