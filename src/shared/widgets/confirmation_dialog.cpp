#include "shared/widgets/confirmation_dialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace tovran {

namespace {

bool takesText(const QWidget *widget) {
    if (!widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus)) return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(widget)) return !line->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget)) return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget)) return !rich->isReadOnly();
    return false;
}

} // namespace

ConfirmationDialog::ConfirmationDialog(QWidget *parent) : ValueDialog(parent) {}

void ConfirmationDialog::setAnswerButtons(QPushButton *confirm, QPushButton *cancel, Kind kind) {
    defaultAnswer_ = kind == Kind::destructive ? cancel : confirm;
    for (QPushButton *button : {confirm, cancel}) {
        if (!button) continue;
        // A focused button still answers Enter itself; only the start differs.
        button->setAutoDefault(true);
        button->setDefault(button == defaultAnswer_);
    }
}

void ConfirmationDialog::showEvent(QShowEvent *event) {
    ValueDialog::showEvent(event);
    // Focus follows the tab order, which starts at whatever the dialog built
    // first (often "Cancel"); an autoDefault button with focus would take Enter.
    QWidget *start = nullptr;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w->window() == this && takesText(w)) {
            start = w;
            break;
        }
    }
    if (!start) start = defaultAnswer_;
    if (start) start->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace tovran
