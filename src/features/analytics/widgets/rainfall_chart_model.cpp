/*
 * Prepares the rainfall timeline for drawing: buckets become points, a geometry object places
 * them, and text functions word the labels and tooltip. RainfallChartGeometry keeps only the size,
 * the point count and the value scale, so methods that take the points again must get the same
 * list it was built from. Hit testing and drawing share the same x mapping, and value labels and
 * the tooltip build on the same x and y functions. A bucket without a value stays in the list as a
 * gap, which keeps point indices equal to bucket indices.
 */
#include "features/analytics/widgets/rainfall_chart_model.h"

#include "shared/widgets/chart/chart_axis.h"
#include "shared/widgets/chart/chart_gaps.h"
#include "shared/widgets/dashboard_card_parts.h"
#include "features/analytics/models/analytics_station_choices.h"
#include "features/analytics/widgets/rainfall_card_texts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace tovran {

// Buckets without a value are kept too, so index i is the same bucket in both lists and gaps keep
// their place on the x axis.
QList<RainfallChartPoint> RainfallChartPoint::fromTimeline(const RainfallTimelineModel &timeline) {
    QList<RainfallChartPoint> points;
    for (const auto &bucket : timeline.buckets) points << RainfallChartPoint{bucket.label, bucket.primaryValue, bucket};
    return points;
}

RainfallChartGeometry::RainfallChartGeometry(QSizeF size, const QList<RainfallChartPoint> &points)
    : size_(size), count_(int(points.size())), scaleMaximum_(0) {
    // Starting from 0 means negative values never set the scale, and std::max keeps its first
    // argument when the second is NaN, so NaN is passed over.
    for (const auto &point : points)
        if (point.value) scaleMaximum_ = std::max<qreal>(scaleMaximum_, *point.value);
    // yOf divides by this, so a dry or empty timeline needs a scale above 0.
    if (!(scaleMaximum_ > 0)) scaleMaximum_ = 1;
}

// Must use the same count, inset and width as indexAt, or the pointer would pick a different
// bucket from the one drawn there.
qreal RainfallChartGeometry::xAt(int index) const { return chartIndexX(index, count_, insetLeft, plotWidth()); }

// Larger values sit higher, as y grows downwards. With a height of 248 the plot is 200 high; on a
// scale of 10, the value 10 lands at 14, 4 at 134 and 0 at 214.
qreal RainfallChartGeometry::yOf(qreal value) const {
    return insetTop + plotHeight() - value / scaleMaximum_ * plotHeight();
}

// The index must be valid for the list; at() does not tolerate one out of range.
qreal RainfallChartGeometry::yAt(int index, const QList<RainfallChartPoint> &points) const {
    const auto &value = points.at(index).value;
    return value ? yOf(*value) : insetTop + plotHeight() / 2;
}

std::optional<int> RainfallChartGeometry::indexAt(qreal x) const {
    return chartNearestIndex(x, count_, insetLeft, plotWidth());
}

QRectF RainfallChartGeometry::tooltipRect(int index, const QList<RainfallChartPoint> &points) const {
    const qreal w = width();
    // A chart 600 wide gives the full 250, one 200 wide gives 184, and one 100 wide still gets the
    // minimum of 120, wider than the chart itself.
    const qreal boxWidth = std::clamp<qreal>(w - 16, 120, 250);
    // Prefers 14 to the right of the point. At width 600 the limit is 342, so a point at 400 gets
    // 342 instead of 414. The inner max keeps the upper bound from falling below 8, which
    // std::clamp requires.
    const qreal left = std::clamp<qreal>(xAt(index) + 14, 8, std::max<qreal>(8, w - boxWidth - 8));
    const qreal pointY = yAt(index, points);
    // The box goes above the point if it fits, otherwise below. At height 248, a point at y 200
    // puts the top at 72; a point at y 100 would give -28, so the box moves down to 112, within
    // the limit of 124.
    qreal top = pointY - tooltipReservedHeight - 12;
    if (top < 8) top = std::clamp<qreal>(pointY + 12, 8, std::max<qreal>(8, height() - tooltipReservedHeight - 8));
    return {left, top, boxWidth, tooltipReservedHeight};
}

qreal RainfallChartGeometry::axisLabelLeft(qreal x, qreal textWidth) const {
    return chartLabelLeft(x, textWidth, 0, width());
}

// Works greedily: points are visited from the highest value down, and a label is placed only if it
// clears those already placed. The caller supplies textWidth, so the layout can be computed
// without a painter.
QList<RainfallChartGeometry::ValueLabel> RainfallChartGeometry::valueLabels(
    const QList<RainfallChartPoint> &points, const QString &unit,
    const std::function<qreal(const QString &)> &textWidth, qreal textHeight) const {
    // Labels this close apart read as one.
    constexpr qreal gap = 4;
    // NaN ranks lowest because comparing it directly would break the strict ordering that the sort
    // relies on. The lambda dereferences the value, so only indices that have one may be passed.
    const auto rank = [&points](int index) {
        const double value = *points[index].value;
        return std::isnan(value) ? -std::numeric_limits<double>::infinity() : value;
    };
    QList<int> order;
    for (int i = 0; i < points.size(); ++i)
        if (points[i].value) order << i;
    // The sort has to be stable so that the earlier of two equal values is tried first and keeps
    // its label.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) > rank(b); });

    // Kept boxes by their left edge: a new box is checked only against those
    // that start within the widest label's reach, so thousands of points stay cheap.
    std::multimap<qreal, QRectF> kept;
    // Width of the widest label kept so far, which bounds how far left the search below must
    // begin.
    qreal widest = 0;
    QList<ValueLabel> labels;
    for (const int index : order) {
        const double value = *points[index].value;
        const QString text = RainfallChartText::measurement(value, unit);
        const qreal width = textWidth(text);
        const QRectF box(axisLabelLeft(xAt(index), width), valueLabelTop(yOf(value)), width, textHeight);
        const QRectF room = box.adjusted(-gap / 2, 0, gap / 2, 0);
        bool clear = true;
        // A kept box that starts before the lower bound ends left of this one, since none is wider
        // than widest. One that starts at or past the right edge cannot overlap, so the scan stops
        // there.
        for (auto it = kept.lower_bound(room.left() - widest - gap); it != kept.end() && it->first < room.right();
             ++it) {
            // Overlap is tested in both directions, so labels that share some x range may both
            // stay when their heights differ enough.
            if (it->second.intersects(room)) {
                clear = false;
                break;
            }
        }
        if (!clear) continue;
        kept.emplace(box.left(), box);
        widest = std::max(widest, width);
        labels << ValueLabel{index, text, box};
    }
    // Placement went by value; callers are promised point order.
    std::sort(labels.begin(), labels.end(), [](const auto &a, const auto &b) { return a.index < b.index; });
    return labels;
}

QList<int> RainfallChartGeometry::visibleLabelIndices(int count, const QString &range) {
    if (count < 1) return {};
    if (count == 1) return {0};
    const int wanted = range == QLatin1String("1h") ? 6 : range == QLatin1String("1y") ? 12 : 7;
    const int k = std::min(count, wanted);
    if (k <= 1) return {0};
    QList<int> indices;
    // The first and last points are always included. For 24 points and 7 labels the steps are 23 *
    // i / 6, giving 0, 4, 8, 12, 15, 19 and 23, where 11.5 rounds up to 12. At this point k is at
    // least 2, so the divisor is not zero.
    for (int i = 0; i < k; ++i) {
        // std::round takes halves away from zero.
        const int index = int(std::round(double(count - 1) * i / (k - 1)));
        if (!indices.contains(index)) indices << index;
    }
    std::sort(indices.begin(), indices.end());
    return indices;
}

QList<QPair<int, int>> RainfallChartGeometry::segments(const QList<RainfallChartPoint> &points) {
    QList<std::optional<double>> values;
    values.reserve(points.size());
    for (const auto &point : points) values << point.value;
    QList<QPair<int, int>> joined;
    // A run of indices 3, 4, 5 yields the pairs (3, 4) and (4, 5). A run of one index yields no
    // pair, so a lone value between gaps has no line.
    for (const QList<int> &run : chartValueRuns(values))
        for (int i = 1; i < run.size(); ++i) joined << qMakePair(run[i - 1], run[i]);
    return joined;
}

// A zero counts as a value, so a completely dry period still shows the chart; only a timeline made
// of gaps, or an empty one, does not.
bool RainfallChartGeometry::hasAnyValue(const QList<RainfallChartPoint> &points) {
    return std::any_of(points.begin(), points.end(), [](const auto &point) { return point.value.has_value(); });
}

namespace RainfallChartText {

QString viewLabel(const QString &view) {
    if (view == QLatin1String("citywide")) return QStringLiteral("Citywide");
    if (view == QLatin1String("station")) return QStringLiteral("Station");
    return QStringLiteral("View");
}

QString rangeLabel(const QString &range) { return analyticsRangeLabel(range, QStringLiteral("Selected Range")); }

// Only "1h" is a rate. unit() splits the ranges in the same way, and the two must change together
// or the label and unit would disagree.
QString metricLabel(const QString &range) {
    return range == QLatin1String("1h") ? QStringLiteral("Rain rate") : QStringLiteral("Rain Accumulation");
}

QString unit(const QString &range) {
    return range == QLatin1String("1h") ? QStringLiteral("mm/hr") : QStringLiteral("mm");
}

QString stationChoiceLabel(const StationManagementModel &choice) { return analyticsStationChoiceLabel(choice, true); }

// Falls back to a general station text when the ID is blank or matches no choice, for instance
// when the choices do not hold the selected station.
QString scopeSummary(const QString &view, const std::optional<QString> &stationId,
                     const QList<StationManagementModel> &choices) {
    if (view != QLatin1String("station")) return QStringLiteral("Valmorant City rainfall overview");
    if (!stationId || stationId->trimmed().isEmpty()) return QStringLiteral("Station rainfall overview");
    for (const auto &choice : choices) {
        if (choice.stationId != *stationId) continue;
        const QString name = choice.stationName.trimmed().isEmpty() ? choice.stationId : choice.stationName;
        return QStringLiteral("Station: ") + name;
    }
    return QStringLiteral("Station rainfall overview");
}

// Known qualities match in any case. Others are made readable from their key: "low_confidence"
// becomes "Low Confidence", with letters after the first left as they are.
QString qualityLabel(const QString &quality) {
    const QString key = quality.toLower();
    if (key == QLatin1String("complete")) return QStringLiteral("Complete coverage");
    if (key == QLatin1String("partial")) return QStringLiteral("Partial coverage");
    if (key == QLatin1String("missing")) return QStringLiteral("Missing");
    QStringList words = QString(quality).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Skipping empty parts above guarantees that each word has a first character to change.
    for (QString &word : words) word[0] = word[0].toUpper();
    return words.join(QLatin1Char(' '));
}

QString measurement(double value, const QString &unit) { return dashboardFixed(value, 1) + QLatin1Char(' ') + unit; }

Tooltip tooltip(const RainfallChartPoint &point, const QString &unit, const std::optional<QString> &secondaryMetric,
                const std::optional<QString> &secondaryUnit) {
    const RainfallTimelineBucketModel &bucket = point.bucket;
    Tooltip t;
    t.title = point.label;
    t.rainfall = QStringLiteral("Rainfall: ") +
                 (point.value ? measurement(*point.value, unit) : QStringLiteral("Unavailable"));
    // Without a secondary value the optional line stays unset, even if a metric name was given.
    if (bucket.secondaryValue) {
        QString name = secondaryMetric.value_or(QString()).replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
        if (name.isEmpty()) name = QStringLiteral("Secondary");
        t.secondary = name + QStringLiteral(": ") + measurement(*bucket.secondaryValue, secondaryUnit.value_or(QString()).trimmed());
    }
    // The source is the station's name, then its ID if the name is blank. The no-rain text below
    // may replace either, so that check has to come after both.
    QString source = bucket.primaryStationName.value_or(QString()).trimmed();
    if (source.isEmpty()) source = bucket.primaryStationId.value_or(QString()).trimmed();
    // The highest of zeros is no station's rain.
    if (point.value && !(*point.value > 0) && bucket.reportingStationCount > 0)
        source = RainfallCardText::noRainCaption();
    // Reached with an empty source only when neither name nor ID is present and the no-rain case
    // did not apply.
    if (source.isEmpty()) source = QStringLiteral("No contributing station");
    t.source = QStringLiteral("Source: ") + source;
    // The last percent sign is literal text: 6 of 8 stations at 75 percent reads "Coverage: 6/8
    // (75%)".
    t.coverage = QStringLiteral("Coverage: %1/%2 (%3%)")
                     .arg(bucket.reportingStationCount)
                     .arg(bucket.expectedStationCount)
                     .arg(dashboardFixed(bucket.coveragePercent, 0));
    t.quality = QStringLiteral("Quality: ") + qualityLabel(bucket.quality);
    return t;
}

} // namespace RainfallChartText

} // namespace tovran
