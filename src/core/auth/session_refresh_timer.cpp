#include "core/auth/session_refresh_timer.h"

#include "core/auth/session_refusal.h"

#include <QTimerEvent>

namespace tovran {

void SessionRefreshTimer::timerEvent(QTimerEvent *event) {
    // A single shot still fires: it would otherwise stay pending for good.
    if (event->timerId() == timerId() && !isSingleShot() && heldWhileRefused_ && SessionRefusal::isRefused()) return;
    QTimer::timerEvent(event);
}

} // namespace tovran
