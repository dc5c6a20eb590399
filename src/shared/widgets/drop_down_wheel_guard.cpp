#include "shared/widgets/drop_down_wheel_guard.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWheelEvent>

namespace tovran {

namespace {

QPointer<DropDownWheelGuard> installedGuard;

bool isGuarded(const QObject *object) {
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object);
}

// Offers the turn to the widgets around `widget`, innermost first, as Qt does
// with a turn a widget leaves alone, so the page under the pointer scrolls.
// Done here rather than left to Qt, which hands on only the turns that came
// from the window system.
void handToAncestors(QWidget *widget, QWheelEvent *event) {
    QPointF position = event->position();
    for (QWidget *w = widget; !w->isWindow() && !w->testAttribute(Qt::WA_NoMousePropagation) && w->parentWidget();) {
        position += w->pos();
        w = w->parentWidget();
        QWheelEvent handed(position, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                           event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source(),
                           event->pointingDevice());
        handed.setAccepted(false);
        QCoreApplication::sendEvent(w, &handed);
        if (handed.isAccepted()) break;
    }
    event->accept();
}

} // namespace

void DropDownWheelGuard::install() {
    if (installedGuard || !qApp) return;
    installedGuard = new DropDownWheelGuard(qApp);
    qApp->installEventFilter(installedGuard);
}

bool DropDownWheelGuard::isInstalled() { return !installedGuard.isNull(); }

bool DropDownWheelGuard::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Polish:
        // Qt gives these widgets focus on a wheel turn before they see it,
        // which would let the first turn through; they take focus by click and Tab only.
        if (isGuarded(watched)) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
        }
        break;
    case QEvent::Wheel:
        if (isGuarded(watched)) {
            auto *widget = static_cast<QWidget *>(watched);
            // A drop-down keeps the focus after a pick, and a form rolled past
            // it would change the pick under the pointer: it takes the wheel
            // only while its list is open. A spin box takes it once focused.
            const auto *combo = qobject_cast<QComboBox *>(widget);
            const bool takesWheel =
                combo ? combo->view() && combo->view()->isVisible() : widget->hasFocus();
            if (!takesWheel) {
                handToAncestors(widget, static_cast<QWheelEvent *>(event));
                return true;
            }
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tovran
