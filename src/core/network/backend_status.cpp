#include "core/network/backend_status.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace tovran {

BackendStatus &BackendStatus::instance() {
    static BackendStatus status;
    return status;
}

void BackendStatus::noteAnswered(int status) { instance().note(status >= 500 ? Reach::failing : Reach::answered); }

void BackendStatus::noteUnreadable() { instance().note(Reach::unreadable); }

void BackendStatus::noteUnreachable() { instance().note(Reach::unreachable); }

void BackendStatus::reset() {
    BackendStatus &status = instance();
    status.latest_.invalidate();
    if (status.lapseTimer_) status.lapseTimer_->stop();
    status.set(Reach::unknown);
}

void BackendStatus::setInterval(std::chrono::milliseconds interval) {
    instance().interval_ = std::max(interval, std::chrono::milliseconds(1));
}

std::optional<std::chrono::milliseconds> BackendStatus::sinceLatest() {
    const BackendStatus &status = instance();
    if (!status.latest_.isValid()) return std::nullopt;
    return std::chrono::milliseconds(status.latest_.elapsed());
}

void BackendStatus::note(Reach reach) {
    latest_.start();
    if (!lapseTimer_ && QCoreApplication::instance()) {
        lapseTimer_ = new QTimer(QCoreApplication::instance());
        lapseTimer_->setSingleShot(true);
        QObject::connect(lapseTimer_, &QTimer::timeout, this, &BackendStatus::lapse);
    }
    if (lapseTimer_) lapseTimer_->start(interval_);
    set(reach);
}

void BackendStatus::lapse() {
    if (reach_ != Reach::unknown) set(Reach::checking);
}

void BackendStatus::set(Reach reach) {
    if (reach_ == reach) return;
    reach_ = reach;
    emit changed();
}

} // namespace tovran
