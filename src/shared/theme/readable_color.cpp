/*
 * Measures the contrast of two colours and shifts one until it reads on the other.
 */
#include "shared/theme/readable_color.h"

#include <algorithm>
#include <cmath>

namespace tovran {

namespace {
// Turns one gamma-encoded sRGB component, 0 to 1, into linear light.
double channel(double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

QColor mix(const QColor &from, const QColor &to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t), from.alphaF());
}
} // namespace

double relativeLuminance(const QColor &color) {
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrastRatio(const QColor &a, const QColor &b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The lighter colour goes on top, so argument order does not matter. White and black give 1.05
    // / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &color, const QColor &background, double minimum) {
    if (contrastRatio(color, background) >= minimum) return color;
    // At luminance 0.18 black gives 0.23 / 0.05 = 4.6 and white 1.05 / 0.23 = 4.57, so the chosen
    // target meets the default 4.5 on any background.
    const QColor target = relativeLuminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    // Smallest step towards black or white that reaches the contrast.
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = mix(color, target, step / 20.0);
        if (contrastRatio(candidate, background) >= minimum) return candidate;
    }
    // Reached when even pure black or white misses the requested minimum.
    return target;
}

} // namespace tovran
