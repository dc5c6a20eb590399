/*
 * Drives a refresh that is started once, repeated by a timer, and can be paused, resumed and
 * disposed; on top of that it keeps the outcome of one repeated fetch. The base decides when to
 * refresh and leaves the work to its subclasses; the answer poller sends both the first refresh
 * and later ticks through refresh(), which fetches, stores and notifies. A coroutine here can
 * outlive its poller, so after an await it tests a QPointer before it touches a member. A second
 * timer only notifies, so that the age shown moves on between answers.
 */
#include "features/operations_center/controllers/operations_center_poller.h"

#include "core/auth/session_refusal.h"
#include "core/network/api_client.h"

#include <QPointer>

namespace tovran {

OperationsCenterPoller::OperationsCenterPoller(std::chrono::milliseconds refreshInterval, QObject *parent)
    : QObject(parent), refreshInterval_(refreshInterval) {
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!disposed_) tick();
    });
}

// Subclasses dispose in their own destructors, while their service is still theirs.
OperationsCenterPoller::~OperationsCenterPoller() = default;

QCoro::Task<void> OperationsCenterPoller::start() {
    if (started_ || disposed_) co_return;
    // Set before the await, so a second call during the first refresh returns at once.
    started_ = true;
    QPointer<OperationsCenterPoller> self(this);
    auto first = firstRefresh();
    co_await std::move(first);
    // The pointer is tested first because the other two are members of an object that may be gone.
    // If paused meanwhile, the timer stays off; resuming starts it, as started_ is already true.
    if (!self || disposed_ || paused_) co_return;
    timer_.start(refreshInterval_);
}

void OperationsCenterPoller::setPaused(bool paused) {
    if (disposed_ || paused == paused_) return;
    paused_ = paused;
    if (paused) {
        timer_.stop();
        return;
    }
    if (!started_) {
        // A QCoro task runs at once and goes on without its task object, so it can be dropped
        // here.
        auto starting = start();
        Q_UNUSED(starting);
        return;
    }
    // The timer first fires after a full interval, so without this tick resumed data would stay
    // old for that long.
    tick();
    timer_.start(refreshInterval_);
}

void OperationsCenterPoller::dispose() {
    if (disposed_) return;
    // Marked before the service closes, so a fetch that ends because of the closing finds the
    // poller disposed and stores nothing.
    disposed_ = true;
    timer_.stop();
    closeService();
}

void OperationsCenterPoller::notify() {
    if (!disposed_) emit changed();
}

OperationsCenterAnswerPoller::OperationsCenterAnswerPoller(std::chrono::milliseconds refreshInterval,
                                                           QString fallbackSentence, QObject *parent)
    : OperationsCenterPoller(refreshInterval, parent), fallbackSentence_(std::move(fallbackSentence)),
      clock_([] { return QDateTime::currentDateTimeUtc(); }) {
    ageTimer_.setInterval(defaultAgeTickInterval);
    connect(&ageTimer_, &QTimer::timeout, this, [this] {
        if (isDisposed()) ageTimer_.stop();
        else notify();
    });
    // Its tiles say so as the session is refused, not two missed refreshes later.
    connect(&SessionRefusal::instance(), &SessionRefusal::changed, this, [this] {
        if (hasLoaded_ && holdsWhileRefused()) notify();
    });
}

OperationsCenterDataAge OperationsCenterAnswerPoller::dataAge() const {
    OperationsCenterDataAge age;
    age.updatedAt = updatedAt_;
    age.receivedAt = receivedAt_;
    // A stored error wins; the refusal is reported only when the newest refresh left none.
    if (hasLoaded_ && error_) age.failure = error_->message();
    else if (hasLoaded_ && holdsWhileRefused() && SessionRefusal::isRefused())
        age.failure = ApiClient::statusMessage(401);
    age.refreshInterval = refreshInterval();
    age.sourceRefreshInterval = sourceRefreshInterval_;
    age.now = clock_();
    return age;
}

void OperationsCenterAnswerPoller::setClock(Clock clock) {
    if (clock) clock_ = std::move(clock);
}

void OperationsCenterAnswerPoller::setAgeTickInterval(std::chrono::milliseconds interval) {
    ageTimer_.setInterval(interval);
}

void OperationsCenterAnswerPoller::keepOrigin(const OperationsCenterRelayedOrigin &origin) { origin_ = origin; }

QCoro::Task<void> OperationsCenterAnswerPoller::firstRefresh() { return refresh(); }

void OperationsCenterAnswerPoller::tick() {
    auto running = refresh();
    Q_UNUSED(running);
}

QCoro::Task<void> OperationsCenterAnswerPoller::refresh() {
    if (isDisposed() || isRefreshing_) co_return;
    QPointer<OperationsCenterAnswerPoller> self(this);
    isRefreshing_ = true;
    // Until something has loaded, a retry shows as loading; afterwards the
    // last failure stays visible while the next attempt runs.
    if (!hasLoaded_) error_.reset();
    notify();

    std::function<void()> keep;
    // Carried out of the catch so that one check of the poller's life covers success and failure
    // alike.
    std::exception_ptr failure;
    try {
        auto fetch = fetchAnswer();
        keep = co_await std::move(fetch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed()) co_return;

    if (!failure) {
        // keep() may call keepOrigin(). Cleared first, origin_ afterwards tells whether this very
        // answer was relayed.
        origin_.reset();
        keep();
        hasLoaded_ = true;
        // A relayed answer is as current as the window it came from.
        const QDateTime now = clock_();
        // An answer that reached the relaying window at 10:00:00 and this one at 10:00:05 gets
        // updatedAt_ 10:00:00 and receivedAt_ 10:00:05; one fetched directly at 10:00:05 gets
        // updatedAt_ 10:00:05 and no receivedAt_.
        updatedAt_ = origin_ ? origin_->updatedAt : std::optional<QDateTime>(now);
        receivedAt_ = origin_ ? std::optional<QDateTime>(now) : std::nullopt;
        sourceRefreshInterval_ = origin_ ? origin_->refreshInterval : std::chrono::milliseconds(0);
        error_ = origin_ ? origin_->failure : std::nullopt;
        origin_.reset();
        if (!ageTimer_.isActive()) ageTimer_.start();
    } else {
        // The times are left alone on failure, so the age keeps counting from the last success.
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException &error) {
            error_ = error;
        } catch (...) {
            error_ = ApiException(fallbackSentence_, std::nullopt, failureDescription(failure));
        }
    }
    isRefreshing_ = false;
    notify();
}

} // namespace tovran
