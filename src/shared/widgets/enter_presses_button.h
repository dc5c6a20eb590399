#pragma once

#include <QObject>

namespace tovran {

// Enter on a push or tool button that has the keyboard focus presses it, as
// Space does, in every window: Qt leaves Enter to a dialog's default button
// only, so on a screen such as the landing page a focused button ignored it.
// One filter on the application covers every window.
class EnterPressesButton : public QObject {
    Q_OBJECT
public:
    // Once per process; calling it again does nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace tovran
