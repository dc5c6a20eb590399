#include "shared/widgets/outside_press_dismissal.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace tovran {

OutsidePressDismissal::OutsidePressDismissal(QDialog *dialog) : QObject(dialog), dialog_(dialog) {
    owner_ = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    dialog->setModal(false);
    dialog->setWindowModality(Qt::NonModal);
    qApp->installEventFilter(this);
}

OutsidePressDismissal *OutsidePressDismissal::install(QDialog *dialog) { return new OutsidePressDismissal(dialog); }

bool OutsidePressDismissal::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !dialog_ || !owner_ || !dialog_->isVisible() || widget->window() != owner_) break;
        if (event->type() == QEvent::MouseButtonPress) dialog_->reject();
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tovran
