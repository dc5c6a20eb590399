#pragma once

#include <QObject>

namespace tovran {

// The rule that a drop-down (or a spin box) changes only when the user opened
// it or moved focus into it: the wheel over an unfocused one scrolls the page
// around it instead. One filter on the application covers every window,
// whatever style paints it.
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
