#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>
#include <utility>

namespace tovran {

// A linear map from data values to pixels along one side of a plot. A range
// of zero length maps everything to its start, never divides by zero; a range
// between finite ends wider than the largest double still maps linearly.
class ChartScale {
public:
    ChartScale() = default;
    ChartScale(double lower, double upper, qreal pixelStart, qreal pixelEnd);

    double lower() const { return lower_; }
    double upper() const { return upper_; }
    qreal map(double value) const;
    double valueAt(qreal pixel) const;

private:
    double lower_ = 0;
    double upper_ = 1;
    qreal pixelStart_ = 0;
    qreal pixelEnd_ = 1;
};

// Evenly spaced entries across a plot: the x of entry `index` of `count`
// (a lone entry sits in the middle), and the entry nearest to `x`.
qreal chartIndexX(int index, int count, qreal left, qreal width);
std::optional<int> chartNearestIndex(qreal x, int count, qreal left, qreal width);

// The most ticks an axis helper returns. The bounds come from outside data:
// a step below a value's floating-point resolution never moves a tick, and a
// tiny step over a wide range would ask for billions of them.
constexpr int chartMostTicks = 1000;

// The whole multiples of `interval` counted from zero that lie strictly
// between `start` and `end`: time ticks counted from the epoch fall on the
// same clock times whatever window is shown. None when that would take more
// than chartMostTicks or the values cannot be told apart.
QList<double> chartAlignedTicks(double start, double end, double interval);

// Value ticks for an axis from `lower` to `upper`: both ends and the round
// steps (1, 2 or 5 times a power of ten) between them, about `count` in all.
// A step within half a step of an end would crowd its label and is left out.
// Only the ends when the range cannot be split at the values' resolution;
// `lower` alone for an empty or reversed range; none for a bound that is
// not finite.
QList<double> chartValueTicks(double lower, double upper, int count = 5);

// The range a chart shows around its lowest and highest value: `fraction` of
// their span added at each end, or `flatPadding` around a lone value (or
// values apart by less than a billionth of their size). Always
// finite and ascending, whatever the values: ends past the largest double
// stay at it, and a range narrower than the values' resolution widens to the
// nearest values apart. (-1, 1) when either value is not finite.
std::pair<double, double> chartPaddedRange(double lowest, double highest, double fraction, double flatPadding);

// A value's label on an axis or in a read-out: fixed with `decimals` while
// that is short, otherwise short scientific form ("1.5e+300"), so a huge
// value never takes the plot's room; "—" for a value that is not finite.
QString chartValueLabel(double value, int decimals);

// Left edge of a label `textWidth` wide centred on `x`, kept within [left, right].
qreal chartLabelLeft(qreal x, qreal textWidth, qreal left, qreal right);

} // namespace tovran
