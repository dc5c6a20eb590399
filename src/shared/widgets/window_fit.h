#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace tovran {

// Below this the landing's and the console's layouts run out of room.
inline constexpr QSize mainWindowMinimumSize{960, 600};

// Room left around a window for a frame and title bar that window managers
// add outside the size we ask for.
inline constexpr QSize windowFrameAllowance{16, 64};

// Where a new window with `preferred` content size goes on a screen whose
// free area (without task bars) is `available`: as large as preferred or as
// that area allows with its frame, and centred in it.
QRect firstWindowGeometry(QSize preferred, const QRect &available);

// The minimum size of a main window, never more than the screen's free area.
QSize fittedMinimumSize(QSize minimum, const QRect &available);

// Sizes and places `window` for the screen it will open on.
void placeFirstWindow(QWidget *window, QSize preferred, QSize minimum = mainWindowMinimumSize);

} // namespace tovran
