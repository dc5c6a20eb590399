#include "shared/widgets/window_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tovran {

QRect firstWindowGeometry(QSize preferred, const QRect &available) {
    if (available.isEmpty()) return QRect(QPoint(0, 0), preferred);
    const QSize room = (available.size() - windowFrameAllowance).expandedTo(QSize(1, 1));
    const QSize size = preferred.boundedTo(room);
    QRect geometry(QPoint(0, 0), size);
    // Centred, which leaves half the frame allowance on each side.
    geometry.moveCenter(available.center());
    return geometry;
}

QSize fittedMinimumSize(QSize minimum, const QRect &available) {
    if (available.isEmpty()) return minimum;
    return minimum.boundedTo((available.size() - windowFrameAllowance).expandedTo(QSize(1, 1)));
}

void placeFirstWindow(QWidget *window, QSize preferred, QSize minimum) {
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    window->setMinimumSize(fittedMinimumSize(minimum, available));
    const QRect geometry = firstWindowGeometry(preferred, available);
    window->resize(geometry.size());
    if (!available.isEmpty()) window->move(geometry.topLeft());
}

} // namespace tovran
