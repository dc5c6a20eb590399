#include "shared/widgets/focus_keeper.h"

#include "shared/widgets/focus_ring.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QScrollBar>
#include <QWidget>

namespace tovran {

namespace {
QPointer<FocusKeeper> installedKeeper;
} // namespace

void FocusKeeper::install() {
    if (installedKeeper || !qApp) return;
    installedKeeper = new FocusKeeper(qApp);
    qApp->installEventFilter(installedKeeper);
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event) {
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget) return false;
    switch (event->type()) {
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Qt marks the control disabled before it moves the focus away, so a
        // disabled control losing the focus lost it to being disabled.
        if (widget->isEnabled() || widget->isWindow() || reason == Qt::ActiveWindowFocusReason ||
            reason == Qt::PopupFocusReason)
            break;
        // A form busy as a whole disables its controls one by one, and the
        // focus runs through them: the first is the one the user used.
        if (parking_) break;
        left_ = widget;
        ringed_ = FocusRing::ringedWidget() == widget;
        parking_ = true;
        // Qt scrolls to the control it hands the focus to only after this.
        keepScrollPlaces(widget);
        // After Qt has finished handing the focus on.
        QMetaObject::invokeMethod(this, &FocusKeeper::park, Qt::QueuedConnection);
        break;
    }
    case QEvent::FocusIn:
        // The user went elsewhere: nothing to give back.
        if (!parking_ && left_ && widget != left_ && widget != left_->window()) left_.clear();
        break;
    case QEvent::EnabledChange: {
        // While parking, the queued step sees the control enabled again.
        if (widget != left_ || !widget->isEnabled() || parking_) break;
        QWidget *window = widget->window();
        QWidget *focused = QApplication::focusWidget();
        const bool stillResting = (focused == window || (!focused && window->isActiveWindow()));
        left_.clear();
        if (stillResting && widget->isVisible())
            widget->setFocus(ringed_ ? Qt::TabFocusReason : Qt::MouseFocusReason);
        break;
    }
    default: break;
    }
    return false;
}

void FocusKeeper::keepScrollPlaces(QWidget *widget) {
    places_.clear();
    for (QWidget *up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up))
            places_.append({area, area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()});
    }
}

void FocusKeeper::restoreScrollPlaces() {
    for (const ScrollPlace &place : std::as_const(places_)) {
        if (!place.area) continue;
        place.area->horizontalScrollBar()->setValue(place.horizontal);
        place.area->verticalScrollBar()->setValue(place.vertical);
    }
    places_.clear();
}

void FocusKeeper::park() {
    parking_ = false;
    restoreScrollPlaces();
    if (!left_ || left_->isEnabled()) {
        // Enabled again before the focus could rest: straight back to it.
        if (left_ && left_->isVisible() && left_->window()->isActiveWindow())
            left_->setFocus(ringed_ ? Qt::TabFocusReason : Qt::MouseFocusReason);
        left_.clear();
        return;
    }
    QWidget *window = left_->window();
    QWidget *focused = QApplication::focusWidget();
    if (focused && focused->window() != window) {
        left_.clear();
        return;
    }
    window->setFocus(Qt::OtherFocusReason);
}

} // namespace tovran
