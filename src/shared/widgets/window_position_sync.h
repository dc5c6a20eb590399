#pragma once

#include <QObject>

class QWidget;

namespace tovran {

// Keeps the window system's idea of where an undecorated top-level window
// stands in step with where the window was put.
//
// Under X11 a window manager may place a new window while Qt reads its
// position halfway through the reparenting, and then send no further notice
// because nothing moved. Qt is left believing the window stands at the
// screen's corner while the widget (and the screen) have it where it was
// put, and every list, menu and tooltip opened from it lands at that corner.
// Asking, once the window is exposed, for the position the widget already
// has brings the two together. Elsewhere the two never differ and nothing is
// asked.
class WindowPositionSync : public QObject {
    Q_OBJECT
public:
    // Watches `window` from now on, each time it is shown; attaching it
    // again does nothing. Any top-level window may be attached: only an
    // undecorated one is ever moved (see sync()).
    static void attach(QWidget *window);
    // Brings an undecorated `window`'s native position back to the widget's,
    // should the two have drifted apart. Only undecorated windows were seen
    // to drift, and a decorated one may rightly stand elsewhere than it
    // asked: where its window manager placed its frame.
    static void sync(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowPositionSync(QWidget *window);

    QWidget *window_;
};

} // namespace tovran
