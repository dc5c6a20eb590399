/*
 * Remembers where the program put a top-level window and holds the native window to it. Shows and
 * program-made moves, seen by an event filter on the widget, update placed_; an expose of the
 * native window queues sync(), which sets the position again if the two differ.
 */
#include "shared/widgets/window_position_sync.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace tovran {

namespace {
const char *const syncName = "windowPositionSync";
} // namespace

WindowPositionSync::WindowPositionSync(QWidget *window) : QObject(window), window_(window) {
    setObjectName(QLatin1String(syncName));
    window->installEventFilter(this);
    if (window->windowHandle()) window->windowHandle()->installEventFilter(this);
    placed_ = window->geometry().topLeft();
}

void WindowPositionSync::attach(QWidget *window) {
    // Only direct children are searched, so a helper attached to a nested window does not count as
    // this one's.
    if (!window || window->findChild<WindowPositionSync *>(QLatin1String(syncName), Qt::FindDirectChildrenOnly))
        return;
    new WindowPositionSync(window);
}

void WindowPositionSync::sync() {
    QWindow *handle = window_->windowHandle();
    // The call was queued, so the window may have been hidden or lost its handle since the expose.
    if (!handle || !window_->isVisible() || !window_->windowFlags().testFlag(Qt::FramelessWindowHint)) return;
    if (handle->geometry().topLeft() != placed_) handle->setPosition(placed_);
}

bool WindowPositionSync::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
            // The native window exists once the widget is shown, and may be
            // a new one each time: a change of flags re-creates it.
            if (window_->windowHandle()) window_->windowHandle()->installEventFilter(this);
            placed_ = window_->geometry().topLeft();
            break;
        case QEvent::Move:
            if (!event->spontaneous()) placed_ = window_->geometry().topLeft();
            break;
        default: break;
        }
    } else if (event->type() == QEvent::Expose && watched == window_->windowHandle()) {
        // Queued, so that the native window is moved after its expose has been handled and not in
        // the midst of it.
        QMetaObject::invokeMethod(this, &WindowPositionSync::sync, Qt::QueuedConnection);
    }
    return false;
}

} // namespace tovran
