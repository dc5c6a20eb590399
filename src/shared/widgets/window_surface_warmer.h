#pragma once

#include <QObject>

namespace tovran {

// A window's first paint is the first touch of its surface: at 1920x1080 some
// 8 MB of fresh memory, which the system hands out a page at a time. On a
// virtual machine that alone held the UI thread for 25 to 75 ms, before any of
// the window's own drawing. When a large window is shown, its surface is sized
// at once and its pages are brought in on a worker thread, and the window
// paints once they are in: the first frame comes no later, and the UI thread
// stays free meanwhile.
class WindowSurfaceWarmer : public QObject {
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
