#include "shared/widgets/enter_presses_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace tovran {

namespace {
QPointer<EnterPressesButton> installedPresser;

bool isEnter(const QKeyEvent *key) {
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}
} // namespace

void EnterPressesButton::install() {
    if (installedPresser || !qApp) return;
    installedPresser = new EnterPressesButton(qApp);
    qApp->installEventFilter(installedPresser);
}

bool EnterPressesButton::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent *>(event))) return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled()) return false;
    // A tool button that opens a menu keeps Qt's own keys for it.
    if (auto *tool = qobject_cast<QToolButton *>(button); tool && tool->menu()) return false;
    if (!qobject_cast<QPushButton *>(button) && !qobject_cast<QToolButton *>(button)) return false;
    // Taken here, so a dialog's own handling of Enter does not press it again.
    button->click();
    return true;
}

} // namespace tovran
