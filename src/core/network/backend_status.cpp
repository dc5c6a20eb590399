/*
 * Turns request outcomes into one status that also ages without new requests. The static note
 * functions pass each outcome to note(), which stamps it, stores or removes the failure held for
 * that request and calls settle(). From the latest outcome and the held failures, settle() works
 * out the status, then sets a timer that calls it again when time alone could change the result.
 */
#include "core/network/backend_status.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace tovran {

BackendStatus::BackendStatus() { clock_.start(); }

BackendStatus &BackendStatus::instance() {
    static BackendStatus status;
    return status;
}

QString BackendStatus::requestOf(const QByteArray &method, const QUrl &url) {
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') +
           url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

void BackendStatus::noteAnswered(int status, const QString &request) {
    // A 404 counts as answered and takes back this request's held failure, while a 503 is held as
    // failing.
    instance().note(status >= 500 ? Reach::failing : Reach::answered, request);
}

void BackendStatus::noteUnreadable(const QString &request) { instance().note(Reach::unreadable, request); }

void BackendStatus::noteUnreachable(const QString &request) { instance().note(Reach::unreachable, request); }

std::chrono::milliseconds BackendStatus::failureHold() { return 2 * instance().interval_; }

// Checks the age itself, because an expired failure stays in the hash until settle() next runs.
bool BackendStatus::holdsFailureOf(const QString &request) {
    const BackendStatus &status = instance();
    const auto held = status.failures_.constFind(request);
    return held != status.failures_.cend() && status.clock_.elapsed() - held->at < failureHold().count();
}

void BackendStatus::reset() {
    BackendStatus &status = instance();
    status.latestAt_.reset();
    status.failures_.clear();
    if (status.lapseTimer_) status.lapseTimer_->stop();
    status.set(Reach::unknown);
}

void BackendStatus::setInterval(std::chrono::milliseconds interval) {
    instance().interval_ = std::max(interval, std::chrono::milliseconds(1));
}

std::optional<std::chrono::milliseconds> BackendStatus::sinceLatest() {
    const BackendStatus &status = instance();
    if (!status.latestAt_) return std::nullopt;
    return std::chrono::milliseconds(status.clock_.elapsed() - *status.latestAt_);
}

void BackendStatus::note(Reach reach, const QString &request) {
    const qint64 now = clock_.elapsed();
    latestAt_ = now;
    // A repeated failure replaces the request's earlier entry, so its hold starts over and it
    // becomes the newest.
    if (reach == Reach::answered) failures_.remove(request);
    else failures_.insert(request, {reach, now, ++noted_});
    // Made on first use, once an application object exists to own it; without one, outcomes are
    // still recorded but do not lapse by themselves.
    if (!lapseTimer_ && QCoreApplication::instance()) {
        lapseTimer_ = new QTimer(QCoreApplication::instance());
        lapseTimer_->setSingleShot(true);
        QObject::connect(lapseTimer_, &QTimer::timeout, this, &BackendStatus::settle);
    }
    settle();
    // Emitted after settle(), so receivers already see the new status.
    if (reach == Reach::answered) emit answered();
}

void BackendStatus::settle() {
    if (!latestAt_) return;
    const qint64 now = clock_.elapsed();
    const qint64 span = interval_.count();
    if (now - *latestAt_ >= span) {
        // Nothing has ended within the interval: no failure is known either.
        failures_.clear();
        if (lapseTimer_) lapseTimer_->stop();
        set(Reach::checking);
        return;
    }
    const qint64 hold = failureHold().count();
    failures_.removeIf([now, hold](QHash<QString, Failure>::iterator entry) { return now - entry->at >= hold; });
    const Failure *newest = nullptr;
    // Wakes at whichever comes first, the lapse of the latest outcome or the end of a hold. With a
    // 30 s interval, a failure at 0 s and another request answered at 50 s, these are 80 s and 60
    // s, so the timer runs 10 s.
    qint64 wake = *latestAt_ + span;
    for (const Failure &failure : std::as_const(failures_)) {
        // The hash has no order and two failures may share a millisecond, so the counter decides.
        if (!newest || failure.order > newest->order) newest = &failure;
        wake = std::min(wake, failure.at + hold);
    }
    // With no failure held, the latest outcome was an answer: a failure is
    // taken back only by its own request's answer, which comes after it.
    set(newest ? newest->reach : Reach::answered);
    if (lapseTimer_) lapseTimer_->start(std::chrono::milliseconds(std::max<qint64>(wake - now, 1)));
}

void BackendStatus::set(Reach reach) {
    if (reach_ == reach) return;
    reach_ = reach;
    emit changed();
}

} // namespace tovran
