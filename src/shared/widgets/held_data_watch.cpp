/*
 * Turns two things a view cannot hear from its own loads, a change in the session's refusal and
 * the passing of time, into signals. The constructor connects both, and the view owns the watch,
 * so timer and filter end with it.
 */
#include "shared/widgets/held_data_watch.h"

#include "core/auth/session_refusal.h"
#include "core/network/api_client.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace tovran {

HeldDataWatch::HeldDataWatch(QWidget *view) : QObject(view), view_(view) {
    connect(&SessionRefusal::instance(), &SessionRefusal::changed, this, &HeldDataWatch::refusalChanged);
    ageTimer_.setInterval(defaultAgeTickMs);
    connect(&ageTimer_, &QTimer::timeout, this, [this] {
        // The timer runs on while the view is hidden; only the signal is held back.
        if (view_->isVisible()) emit aged();
    });
    ageTimer_.start();
    view_->installEventFilter(this);
}

void HeldDataWatch::setClock(Clock clock) { clock_ = std::move(clock); }

QDateTime HeldDataWatch::now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

HeldDataWatch::Clock HeldDataWatch::clock() const {
    // The returned function may outlive the watch, so it holds a guarded pointer and falls back to
    // the device's clock.
    QPointer<const HeldDataWatch> self(this);
    return [self] { return self ? self->now() : QDateTime::currentDateTime(); };
}

void HeldDataWatch::setAgeTickInterval(int milliseconds) { ageTimer_.start(milliseconds); }

std::optional<QString> HeldDataWatch::failure(const std::optional<QString> &own) {
    // The view's own failure wins over the refusal.
    if (own) return own;
    if (SessionRefusal::isRefused()) return ApiClient::statusMessage(401);
    return std::nullopt;
}

LoadFacts HeldDataWatch::facts(bool loading, bool hasData, const std::optional<QString> &ownFailure) {
    return loadFacts(loading, hasData, failure(ownFailure));
}

bool HeldDataWatch::eventFilter(QObject *watched, QEvent *event) {
    // Shown again after a while away, the ages are read anew at once.
    if (watched == view_ && event->type() == QEvent::Show) emit aged();
    return QObject::eventFilter(watched, event);
}

} // namespace tovran
