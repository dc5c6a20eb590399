#include "shared/widgets/chart/chart_axis.h"

#include <algorithm>
#include <cmath>

namespace tovran {

ChartScale::ChartScale(double lower, double upper, qreal pixelStart, qreal pixelEnd)
    : lower_(lower), upper_(upper), pixelStart_(pixelStart), pixelEnd_(pixelEnd) {}

qreal ChartScale::map(double value) const {
    const double span = upper_ - lower_;
    if (span == 0 || !std::isfinite(span)) return pixelStart_;
    return pixelStart_ + (value - lower_) / span * (pixelEnd_ - pixelStart_);
}

double ChartScale::valueAt(qreal pixel) const {
    const qreal span = pixelEnd_ - pixelStart_;
    if (span == 0) return lower_;
    return lower_ + (pixel - pixelStart_) / span * (upper_ - lower_);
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

QList<double> chartAlignedTicks(double start, double end, double interval) {
    QList<double> ticks;
    if (!(interval > 0) || !(start < end)) return ticks;
    double tick = std::floor(start / interval) * interval;
    if (tick <= start) tick += interval;
    for (; tick < end; tick += interval) ticks << tick;
    return ticks;
}

QList<double> chartValueTicks(double lower, double upper, int count) {
    if (!(lower < upper)) return {lower};
    const double rough = (upper - lower) / std::max(1, count - 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough) break;
    }
    QList<double> ticks{lower};
    const double margin = step * 0.5;
    for (double tick = std::ceil(lower / step) * step; tick < upper; tick += step) {
        if (tick - lower < margin || upper - tick < margin) continue;
        // Round away the binary noise of repeated addition.
        ticks << std::round(tick / step) * step;
    }
    ticks << upper;
    return ticks;
}

qreal chartLabelLeft(qreal x, qreal textWidth, qreal left, qreal right) {
    return std::clamp(x - textWidth / 2, left, std::max(left, right - textWidth));
}

} // namespace tovran
