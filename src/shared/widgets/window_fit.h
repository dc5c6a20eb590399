#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace tovran {

// Every window of the application goes down to this; below 900 the responder
// and citizen apps switch to their narrow layouts, and pages scroll rather
// than shrink.
inline constexpr QSize mainWindowMinimumSize{520, 340};

// The frame a window manager adds around a window (title bar above, borders
// round it), assumed until the real one is known once the window is shown.
inline constexpr QMargins assumedWindowFrame{8, 40, 8, 8};

// Where a window goes: the top-left corner of its frame, and its own size
// (without the frame), as QWidget::move and QWidget::resize take them.
struct WindowPlacement {
    QPoint framePosition;
    QSize size;
    friend bool operator==(const WindowPlacement &, const WindowPlacement &) = default;
};

// A new window with `preferred` content size on a screen whose free area
// (without task bars) is `available`: as large as preferred or as that area
// allows once `frame` is added round it, and centred in it frame and all.
WindowPlacement firstWindowPlacement(QSize preferred, const QRect &available, const QMargins &frame);

// The minimum size of a main window, never more than the screen's free area
// leaves inside the frame.
QSize fittedMinimumSize(QSize minimum, const QRect &available, const QMargins &frame = assumedWindowFrame);

// Sizes and places `window` for the screen it will open on; once shown, places
// it again by its real frame if that frame would not fit the free area.
void placeFirstWindow(QWidget *window, QSize preferred, QSize minimum = mainWindowMinimumSize);

} // namespace tovran
