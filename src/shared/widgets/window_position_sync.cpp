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
}

void WindowPositionSync::attach(QWidget *window) {
    if (!window || window->findChild<WindowPositionSync *>(QLatin1String(syncName), Qt::FindDirectChildrenOnly))
        return;
    new WindowPositionSync(window);
}

void WindowPositionSync::sync(QWidget *window) {
    QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!handle || !window->isVisible() || !window->windowFlags().testFlag(Qt::FramelessWindowHint)) return;
    const QPoint placed = window->geometry().topLeft();
    if (handle->geometry().topLeft() != placed) handle->setPosition(placed);
}

bool WindowPositionSync::eventFilter(QObject *watched, QEvent *event) {
    // The native window exists once the widget is shown, and may be a new
    // one each time: a change of flags re-creates it.
    if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()) {
        window_->windowHandle()->installEventFilter(this);
    } else if (event->type() == QEvent::Expose && watched == window_->windowHandle()) {
        QMetaObject::invokeMethod(this, [this] { sync(window_); }, Qt::QueuedConnection);
    }
    return false;
}

} // namespace tovran
