#pragma once

#include <QtGlobal>

namespace tovran {

// Sizes of the splash that depend on the window's width.
class SplashLayout {
public:
    static constexpr qreal compactBelow = 700;
    static constexpr qreal creditsSideMargin = 24;
    static constexpr qreal creditsBottomMargin = 138;
    static constexpr qreal creditsMaxWidth = 900;
    static constexpr qreal creditsOneRowFrom = 700;

    static bool isCompactBranding(qreal windowWidth) { return windowWidth < compactBelow; }
    // The partner logos' scale.
    static qreal creditsScale(qreal windowWidth);
    // The width the credits get: the window less its side margins, at most 900.
    static qreal creditsWidth(qreal windowWidth);
    static bool creditsInOneRow(qreal creditsWidth) { return creditsWidth >= creditsOneRowFrom; }
};

} // namespace tovran
