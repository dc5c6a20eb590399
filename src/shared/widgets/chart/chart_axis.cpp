#include "shared/widgets/chart/chart_axis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovran {

ChartScale::ChartScale(double lower, double upper, qreal pixelStart, qreal pixelEnd)
    : lower_(lower), upper_(upper), pixelStart_(pixelStart), pixelEnd_(pixelEnd) {}

qreal ChartScale::map(double value) const {
    if (!std::isfinite(lower_) || !std::isfinite(upper_) || !(upper_ != lower_)) return pixelStart_;
    const double span = upper_ - lower_;
    // Ends far apart (-1e308 to 1e308) overflow their difference: halved, the
    // same fraction stays finite.
    const double fraction =
        std::isfinite(span) ? (value - lower_) / span : (value / 2 - lower_ / 2) / (upper_ / 2 - lower_ / 2);
    return pixelStart_ + fraction * (pixelEnd_ - pixelStart_);
}

double ChartScale::valueAt(qreal pixel) const {
    const qreal span = pixelEnd_ - pixelStart_;
    if (span == 0) return lower_;
    const double fraction = (pixel - pixelStart_) / span;
    // Weighted ends rather than their difference, which may overflow.
    return lower_ * (1 - fraction) + upper_ * fraction;
}

qreal chartIndexX(int index, int count, qreal left, qreal width) {
    if (count <= 1) return left + width / 2;
    return left + index * width / (count - 1);
}

std::optional<int> chartNearestIndex(qreal x, int count, qreal left, qreal width) {
    if (count <= 0 || !(width > 0)) return std::nullopt;
    if (count == 1) return 0;
    const qreal offset = std::clamp<qreal>(x - left, 0, width);
    return std::clamp(int(std::round(offset / width * (count - 1))), 0, count - 1);
}

namespace {
// The whole multiples of `step` strictly between `lower` and `upper`, each
// worked out from its index rather than by adding steps, so neither a step
// that does not move a large value nor a count beyond chartMostTicks can keep
// the loop going. Empty when there would be more than that.
QList<double> multiplesBetween(double lower, double upper, double step) {
    if (!(step > 0) || !std::isfinite(step)) return {};
    const double first = std::floor(lower / step) + 1;
    const double last = std::ceil(upper / step) - 1;
    if (!std::isfinite(first) || !std::isfinite(last)) return {};
    if (last < first) return {};
    if (!(last - first < chartMostTicks)) return {};
    QList<double> ticks;
    for (int index = 0; index <= int(last - first); ++index) {
        const double tick = (first + index) * step;
        // Indices past the values' resolution land on a multiple already taken.
        if (!(tick > lower && tick < upper)) continue;
        if (!ticks.isEmpty() && !(tick > ticks.last())) continue;
        ticks << tick;
    }
    return ticks;
}
} // namespace

QList<double> chartAlignedTicks(double start, double end, double interval) {
    if (!(start < end)) return {};
    return multiplesBetween(start, end, interval);
}

QList<double> chartValueTicks(double lower, double upper, int count) {
    if (!std::isfinite(lower) || !std::isfinite(upper)) return {};
    if (!(lower < upper)) return {lower};
    const int parts = std::clamp(count, 2, chartMostTicks) - 1;
    // The span of two far-apart finite values may not be finite: then divided first.
    const double span = upper - lower;
    const double rough = std::isfinite(span) ? span / parts : upper / parts - lower / parts;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough) break;
    }
    QList<double> ticks{lower};
    const double margin = step * 0.5;
    for (const double tick : multiplesBetween(lower, upper, step)) {
        if (tick - lower < margin || upper - tick < margin) continue;
        ticks << tick;
    }
    ticks << upper;
    return ticks;
}

std::pair<double, double> chartPaddedRange(double lowest, double highest, double fraction, double flatPadding) {
    if (!std::isfinite(lowest) || !std::isfinite(highest)) return {-1, 1};
    if (highest < lowest) std::swap(lowest, highest);
    constexpr double biggest = std::numeric_limits<double>::max();
    // Half the span, which stays finite for any two finite values.
    const double halfSpan = highest / 2 - lowest / 2;
    // Values apart by less than a billionth of their size read as one value:
    // a range that narrow would blow their rounding up into a shape.
    const bool apart = halfSpan > std::max(std::abs(lowest), std::abs(highest)) * 0.5e-9;
    double padding = apart ? halfSpan * 2 * fraction : flatPadding;
    if (!std::isfinite(padding)) padding = biggest;
    const double lower = std::max(-biggest, lowest - padding);
    const double upper = std::min(biggest, highest + padding);
    if (lower < upper) return {lower, upper};
    // Padding below the values' resolution: the nearest values either side.
    return {std::max(-biggest, std::nextafter(lowest, -biggest)), std::min(biggest, std::nextafter(highest, biggest))};
}

QString chartValueLabel(double value, int decimals) {
    if (!std::isfinite(value)) return QStringLiteral("\u2014");
    // Fixed notation stays within a dozen characters below a billion.
    if (std::abs(value) < 1e9) return QString::number(value, 'f', std::max(decimals, 0));
    return QString::number(value, 'g', 3);
}

qreal chartLabelLeft(qreal x, qreal textWidth, qreal left, qreal right) {
    return std::clamp(x - textWidth / 2, left, std::max(left, right - textWidth));
}

} // namespace tovran
