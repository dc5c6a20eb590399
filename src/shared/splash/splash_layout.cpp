/*
 * Derives the scale and the width of the splash credits from the window's width.
 */
#include "shared/splash/splash_layout.h"

#include <algorithm>

namespace tovran {

qreal SplashLayout::creditsScale(qreal windowWidth) {
    if (windowWidth < 430) return 0.7;
    if (windowWidth < 700) return 0.8;
    if (windowWidth < 1050) return 0.9;
    return 0.96;
}

qreal SplashLayout::creditsWidth(qreal windowWidth) {
    // A window 600 wide gives 552; one under 48 gives 0, not a negative width.
    return std::clamp(windowWidth - 2 * creditsSideMargin, 0.0, creditsMaxWidth);
}

} // namespace tovran
