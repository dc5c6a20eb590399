#pragma once

#include <QColor>

namespace tovran {

// WCAG relative luminance of an opaque colour (0 for black to 1 for white).
double relativeLuminance(const QColor &color);

// WCAG contrast ratio of two opaque colours (1 to 21).
double contrastRatio(const QColor &a, const QColor &b);

// `color` itself when it reads on `background` at `minimum` contrast;
// otherwise the same hue darkened (on light backgrounds) or lightened (on dark
// ones) just enough. Category colours keep their meaning and stay legible.
QColor readableOn(const QColor &color, const QColor &background, double minimum = 4.5);

} // namespace tovran
