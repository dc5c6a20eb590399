#pragma once

#include <QObject>

namespace tovran {

// The rule that a drop-down changes only when the user opens it or uses its
// keys: the wheel over it scrolls the page around it, focused or not. A spin
// box takes the wheel only once the user moved focus into it. One filter on
// the application covers every window, whatever style paints it.
class DropDownWheelGuard : public QObject {
    Q_OBJECT
public:
    // Once per process; calling it again does nothing.
    static void install();
    static bool isInstalled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace tovran
