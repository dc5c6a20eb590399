#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace tovran {

// Keeps the window system's idea of where an undecorated top-level window
// stands in step with where the window was put.
//
// Under X11 a window manager may place a new window while Qt reads its
// position halfway through the reparenting, and then send no further notice
// because nothing moved. Qt is left believing the window stands at the
// screen's corner (the widget may or may not have been told so too) while
// the screen shows it where it was put, and every list, menu and tooltip
// opened from it lands at that corner. Asking, once the window is exposed,
// for the position it was put at brings the two together. Elsewhere the two
// never differ and nothing is asked.
class WindowPositionSync : public QObject {
    Q_OBJECT
public:
    // Watches `window` from now on, each time it is shown; attaching it
    // again does nothing. Any top-level window may be attached: only an
    // undecorated one is ever moved. Only those were seen to drift, and a
    // decorated one may rightly stand elsewhere than it asked: where its
    // window manager placed its frame.
    static void attach(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowPositionSync(QWidget *window);
    void sync();

    QWidget *window_;
    // Where the program last put the window. The window system's own moves
    // do not count: one of them may be the false notice itself, and nobody
    // but the program moves an undecorated window (it has no title bar to
    // drag).
    QPoint placed_;
};

} // namespace tovran
