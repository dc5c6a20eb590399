/*
 * Turns a time window and its series into drawable data in epoch seconds and values: lines with
 * breaks, marker sets, ranges and ticks. build() keeps the points inside the window, drops series
 * with nothing to plot, takes the value range from the rest, then adds for each series a line of
 * passed points followed by markers for the others. A set names its series by position in the
 * visible list, so the two must stay in step. interpolate() blends two finished models, while
 * tooltipText() and legendLabels() only read one. A model that carries a message has no sets and
 * no ticks.
 */
#include "features/operations_center/widgets/operations_center_trend_chart_model.h"

#include "core/utils/app_time_formatter.h"
#include "shared/theme/app_color_scheme.h"
#include "shared/widgets/chart/chart_axis.h"

#include <algorithm>
#include <cmath>

namespace tovran {

namespace {

// Milliseconds survive as a fraction: 1500 ms becomes 1.5. localText() reverses this.
double secondsOf(const QDateTime &time) { return double(time.toMSecsSinceEpoch()) / 1000.0; }

// A NaN or infinite value counts as missing: it has no place on an axis and could spoil the
// minimum and maximum in build().
bool isUsable(const std::optional<double> &value) { return value && std::isfinite(*value); }

// Rounds to the nearest millisecond, because a product such as 1799999.9999 would otherwise be cut
// to 1799999 and print the minute before the half hour.
QString localText(double seconds, const QString &format) {
    return AppTimeFormatter::format(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), Qt::UTC),
                                    format);
}

// The points of a series inside the window, oldest first.
QList<OperationsCenterTrendPoint> pointsInside(const OperationsCenterTrendSeries &series, const QDateTime &start,
                                               const QDateTime &end) {
    QList<OperationsCenterTrendPoint> inside;
    for (const auto &point : series.points) {
        // Both window ends are inclusive. A point with an invalid time is dropped here, so later
        // code can rely on valid, ordered times.
        const QDateTime time = point.normalizedObservedAtUtc();
        if (time.isValid() && time >= start && time <= end) inside << point;
    }
    // The stable sort keeps points with equal times in their input order.
    std::stable_sort(inside.begin(), inside.end(), [](const auto &a, const auto &b) {
        return a.normalizedObservedAtUtc() < b.normalizedObservedAtUtc();
    });
    return inside;
}

// Dereferences the value without a check, so callers must pass the point through isUsable() first.
QPointF spotOf(const OperationsCenterTrendPoint &point) {
    return QPointF(secondsOf(point.normalizedObservedAtUtc()), *point.value);
}

// Every point of the kind as a lone dot.
OperationsCenterTrendChartSet markerSet(const QList<OperationsCenterTrendPoint> &inside, int seriesIndex,
                                        OperationsCenterTrendChartSet::Kind kind, const QString &label,
                                        const std::function<bool(qint64)> &takes) {
    OperationsCenterTrendChartSet set;
    set.kind = kind;
    set.seriesIndex = seriesIndex;
    set.markerLabel = label;
    set.showsDots = true;
    set.showsLine = false;
    for (const auto &point : inside) {
        if (!isUsable(point.value) || !takes(point.qcStatus)) continue;
        // A break goes between neighbours, so no two markers are adjacent: two points give spot,
        // break, spot. Spot indexes therefore count the breaks too.
        if (!set.spots.isEmpty()) set.spots << std::nullopt;
        set.spots << spotOf(point);
    }
    return set;
}

} // namespace

QString OperationsCenterTrendPoint::qcLabelOf(qint64 qcStatus) {
    switch (qcStatus) {
    case 1: return QStringLiteral("QC Passed");
    case 0: return QStringLiteral("QC Questionable");
    case -1: return QStringLiteral("QC Not Checked");
    default: break;
    }
    // An unlisted code stays readable through its number: 7 gives "QC Unknown (7)".
    return QStringLiteral("QC Unknown (%1)").arg(qcStatus);
}

// Looser than isUsable(): a NaN value counts as observed here, although build() does not plot it.
bool OperationsCenterTrendSeries::hasObservedValues() const {
    return std::any_of(points.cbegin(), points.cend(), [](const auto &point) { return point.value.has_value(); });
}

// Upper bounds are inclusive: a window of exactly 3600 seconds gets a label every 1800, one of
// 3601 every 3600. A whole day falls through to eight hours.
qint64 OperationsCenterTrendChartModel::timeTickInterval(qint64 windowSeconds) {
    if (windowSeconds <= 3600) return 1800;
    if (windowSeconds <= 3 * 3600) return 3600;
    if (windowSeconds <= 6 * 3600) return 2 * 3600;
    if (windowSeconds <= 12 * 3600) return 4 * 3600;
    return 8 * 3600;
}

// The last argument is 5% of the lowest value's size but at least 1: a lowest of 100 gives 5,
// while 10 gives 1 rather than 0.5. It thus stays positive when the lowest value is 0.
std::pair<double, double> OperationsCenterTrendChartModel::valueRange(double lowest, double highest) {
    return chartPaddedRange(lowest, highest, 0.08, std::max(std::abs(lowest) * 0.05, 1.0));
}

OperationsCenterTrendChartModel OperationsCenterTrendChartModel::build(const QDateTime &windowStart,
                                                                       const QDateTime &windowEnd,
                                                                       const QList<OperationsCenterTrendSeries> &series,
                                                                       int valueDecimals, std::chrono::seconds maximumGap,
                                                                       const QString &emptyMessage) {
    OperationsCenterTrendChartModel model;
    model.valueDecimals_ = valueDecimals;
    const QDateTime start = windowStart.toUTC();
    const QDateTime end = windowEnd.toUTC();
    // The strict comparison also refuses a window of zero length, so minX_ lies below maxX_ from
    // here on.
    if (!start.isValid() || !end.isValid() || !(start < end)) {
        model.message_ = QStringLiteral("The chart time window is invalid.");
        return model;
    }
    model.minX_ = secondsOf(start);
    model.maxX_ = secondsOf(end);

    // Runs parallel to model.visible_: both are appended together below and share one index.
    QList<QList<OperationsCenterTrendPoint>> insideBySeries;
    std::optional<double> lowest;
    std::optional<double> highest;
    for (const auto &one : series) {
        auto inside = pointsInside(one, start, end);
        bool any = false;
        for (const auto &point : inside) {
            if (!isUsable(point.value)) continue;
            any = true;
            // value_or() seeds the range with the first usable value. Points of every QC status
            // count, so markers fit the range as well as lines.
            lowest = std::min(lowest.value_or(*point.value), *point.value);
            highest = std::max(highest.value_or(*point.value), *point.value);
        }
        if (!any) continue;
        // The whole series is stored, including points outside the window; the filtered points go
        // to insideBySeries.
        model.visible_ << one;
        insideBySeries << inside;
    }
    if (model.visible_.isEmpty() || !lowest) {
        model.message_ = emptyMessage;
        return model;
    }
    std::tie(model.minY_, model.maxY_) = valueRange(*lowest, *highest);

    const double gap = double(maximumGap.count());
    for (int index = 0; index < model.visible_.size(); ++index) {
        const auto &inside = insideBySeries.at(index);
        OperationsCenterTrendChartSet line;
        line.seriesIndex = index;
        bool pendingBreak = false;
        std::optional<double> previous;
        for (const auto &point : inside) {
            // A point without a usable value or without a pass is left out of the line and also
            // cuts it, so the line never bridges a doubtful reading.
            if (!isUsable(point.value) || point.qcStatus != 1) {
                pendingBreak = true;
                continue;
            }
            const QPointF spot = spotOf(point);
            // A break needs a spot before it, so a line never starts with one. With a gap of 1500,
            // passed points at 0, 1500 and 3100 seconds give spot, spot, break, spot: a distance
            // of exactly 1500 still joins, 1600 does not.
            if (!line.spots.isEmpty() && line.spots.last().has_value() &&
                (pendingBreak || (previous && spot.x() - *previous > gap)))
                line.spots << std::nullopt;
            line.spots << spot;
            previous = spot.x();
            pendingBreak = false;
        }
        // A path with one point strokes nothing, so a line holding a single spot is shown as a
        // dot.
        line.showsDots = line.spots.size() == 1;
        if (!line.spots.isEmpty()) model.sets_ << line;
        auto questionable = markerSet(inside, index, OperationsCenterTrendChartSet::Kind::questionable,
                                      QStringLiteral("QC Questionable"), [](qint64 qc) { return qc == 0; });
        if (!questionable.spots.isEmpty()) model.sets_ << questionable;
        // Takes unlisted codes as well as -1. The set's label is then only a fallback, as
        // tooltipText() looks up the point's own code.
        auto unchecked = markerSet(inside, index, OperationsCenterTrendChartSet::Kind::notChecked,
                                   QStringLiteral("QC Not Checked"), [](qint64 qc) { return qc != 0 && qc != 1; });
        if (!unchecked.spots.isEmpty()) model.sets_ << unchecked;
        for (const auto &point : inside)
            if (point.value && point.qcStatus != 1) model.showsQualityNote_ = true;
    }
    if (model.sets_.isEmpty()) {
        model.message_ = emptyMessage;
        return model;
    }

    const qint64 interval = timeTickInterval(qint64(model.maxX_ - model.minX_));
    for (const double tick : chartAlignedTicks(model.minX_, model.maxX_, double(interval)))
        model.timeTicks_ << OperationsCenterTrendChartTick{tick, localText(tick, QStringLiteral("h:mm AP"))};
    for (const double tick : chartValueTicks(model.minY_, model.maxY_))
        model.valueTicks_ << OperationsCenterTrendChartTick{tick, chartValueLabel(tick, valueDecimals)};
    return model;
}

OperationsCenterTrendChartModel OperationsCenterTrendChartModel::interpolate(const OperationsCenterTrendChartModel &from,
                                                                             const OperationsCenterTrendChartModel &to,
                                                                             double t) {
    // From t = 1 on the target itself is returned, free of rounding. Models that differ in shape
    // cannot be paired spot by spot.
    if (t >= 1 || from.message_ || to.message_ || from.sets_.size() != to.sets_.size()) return to;
    for (int s = 0; s < to.sets_.size(); ++s) {
        const auto &a = from.sets_.at(s).spots;
        const auto &b = to.sets_.at(s).spots;
        if (a.size() != b.size()) return to;
        // Breaks must sit at the same indexes, because the blend below dereferences the old spot
        // wherever the new one exists.
        for (int i = 0; i < a.size(); ++i)
            if (a.at(i).has_value() != b.at(i).has_value()) return to;
    }
    // Weighted ends rather than their difference, which may overflow.
    const auto mix = [t](double a, double b) { return a * (1 - t) + b * t; };
    // Starting from a copy of the target means that ticks, labels and series are the new ones even
    // at t = 0; only ranges and spots are blended. A minimum going from 0 to 10 is 2.5 at t =
    // 0.25.
    OperationsCenterTrendChartModel state = to;
    state.minX_ = mix(from.minX_, to.minX_);
    state.maxX_ = mix(from.maxX_, to.maxX_);
    state.minY_ = mix(from.minY_, to.minY_);
    state.maxY_ = mix(from.maxY_, to.maxY_);
    for (int s = 0; s < state.sets_.size(); ++s) {
        auto &spots = state.sets_[s].spots;
        const auto &a = from.sets_.at(s).spots;
        for (int i = 0; i < spots.size(); ++i)
            if (spots[i]) spots[i] = QPointF(mix(a.at(i)->x(), spots[i]->x()), mix(a.at(i)->y(), spots[i]->y()));
    }
    return state;
}

QStringList OperationsCenterTrendChartModel::legendLabels() const {
    QStringList labels;
    for (const auto &series : visible_) {
        const QString unit = series.unit.trimmed();
        labels << (unit.isEmpty() ? series.label : series.label + QStringLiteral(" (") + unit + QLatin1Char(')'));
    }
    return labels;
}

QString OperationsCenterTrendChartModel::tooltipText(int setIndex, int spotIndex) const {
    if (setIndex < 0 || setIndex >= sets_.size()) return QString();
    const auto &set = sets_.at(setIndex);
    // A break has an index of its own but nothing to describe, so it gives an empty text like an
    // index out of range.
    if (spotIndex < 0 || spotIndex >= set.spots.size() || !set.spots.at(spotIndex)) return QString();
    const QPointF spot = *set.spots.at(spotIndex);
    const auto &series = visible_.at(set.seriesIndex);
    QString qc = set.markerLabel.value_or(QStringLiteral("QC Unknown"));
    for (const auto &point : series.points) {
        // Spots carry no QC code, so the point is found again by time, within a millisecond to
        // absorb rounding. The first match in input order decides the label.
        if (std::abs(secondsOf(point.normalizedObservedAtUtc()) - spot.x()) <= 0.001) {
            qc = point.qcLabel();
            break;
        }
    }
    const QString unit = series.unit.trimmed();
    QString text = series.label + QStringLiteral(": ") + chartValueLabel(spot.y(), valueDecimals_);
    if (!unit.isEmpty()) text += QLatin1Char(' ') + unit;
    return text + QLatin1Char('\n') + localText(spot.x(), QStringLiteral("MMM d, h:mm AP")) + QStringLiteral(" - ") + qc;
}

OperationsCenterTrendChartColors OperationsCenterTrendChartColors::of(const AppColorScheme &scheme) {
    OperationsCenterTrendChartColors colors;
    const QColor green = scheme.isDark ? QColor::fromRgb(0x4A, 0xDE, 0x80) : QColor::fromRgb(0x16, 0xA3, 0x4A);
    // A missing tertiary colour is replaced by the secondary one, which keeps four entries and
    // leaves green at index 3. A fifth visible series wraps round to the first colour.
    colors.palette = {scheme.primary, scheme.secondary, scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary,
                      green};
    colors.questionable = scheme.isDark ? QColor::fromRgb(0xFB, 0xBF, 0x24) : QColor::fromRgb(0xD9, 0x77, 0x06);
    colors.notChecked = scheme.onSurfaceVariant;
    return colors;
}

} // namespace tovran
