/*
 * Watches the whole application's events while a dialog is open, and filters those meant for its
 * parent's window. The watch is a child of the dialog, so it goes with it at the latest.
 */
#include "shared/widgets/outside_press_dismissal.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace tovran {

void openDismissibleOutside(QDialog *dialog) {
    auto *watch = new OutsidePressDismissal(dialog);
    // deleteLater, because reject below can emit finished while this object's eventFilter is still
    // running.
    QObject::connect(dialog, &QDialog::finished, watch, &QObject::deleteLater);
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// A dialog without a parent has no owner window, and the filter then lets everything through.
OutsidePressDismissal::OutsidePressDismissal(QDialog *dialog)
    : QObject(dialog), dialog_(dialog),
      ownerWindow_(dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr) {
    qApp->installEventFilter(this);
}

OutsidePressDismissal::~OutsidePressDismissal() { qApp->removeEventFilter(this); }

bool OutsidePressDismissal::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *widget = qobject_cast<QWidget *>(watched);
        // The dialog's own widgets pass, since their window() is the dialog; a hidden dialog
        // blocks nothing.
        if (!widget || !dialog_ || !ownerWindow_ || !dialog_->isVisible() || widget->window() != ownerWindow_) break;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) dialog_->reject();
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tovran
