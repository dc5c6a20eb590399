/*
 * Turns a chart size and a wind history into positions, axis labels and wording, without painting
 * anything. The geometry's constructor settles the plot's size and the top of the y axis, and the
 * other methods only read them, so an object holds for just the size and history it was built
 * from. The text functions need no geometry; they format times and values and choose what to say
 * when one is missing.
 */
#include "features/analytics/widgets/wind_chart_model.h"

#include "core/utils/app_time_formatter.h"
#include "shared/widgets/chart/chart_axis.h"
#include "shared/widgets/chart/chart_gaps.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovran {

// The plot is kept at least 1 wide and high, so a widget smaller than its margins gives no zero or
// negative sizes. The y axis ends 15 percent above the largest value of the three series, but not
// below 10, which also keeps yOf from dividing by zero. A largest value of 20 gives 23; one of 5
// gives 5.75, so 10 is used.
WindChartGeometry::WindChartGeometry(QSizeF size, const QList<WindHistoryPointModel> &history)
    : width_(size.width()), pw_(std::max<qreal>(1, size.width() - left - right)),
      ph_(std::max<qreal>(1, size.height() - top - bottom)), count_(int(history.size())) {
    std::optional<double> largest;
    for (const WindHistoryPointModel &p : history)
        for (const auto &v : {p.averageWindSpeedKph, p.maximumWindSpeedKph, p.maximumWindGustKph})
            if (v) largest = std::max(largest.value_or(*v), *v);
    // Kept finite: 1.15 times the largest double is not.
    yMax_ = largest ? std::min(std::max(10.0, 1.15 * *largest), std::numeric_limits<double>::max()) : 10.0;
}

qreal WindChartGeometry::xAt(int index) const { return chartIndexX(index, count_, left, pw_); }

qreal WindChartGeometry::yOf(double value) const {
    return top + ph_ - std::clamp(value / yMax_, 0.0, 1.0) * ph_;
}

QStringList WindChartGeometry::axisLabels() const {
    QStringList labels;
    for (int i = 0; i <= 4; ++i) {
        // Index 0 is the top line. A yMax_ of 23 gives 23, 17.25, 11.5, 5.75 and 0, which round to
        // 23, 17, 12, 6 and 0.
        const double raw = (1 - i / 4.0) * yMax_;
        // 1.15 × 20 lands a hair below 23 in binary; settle that noise before rounding halves up.
        const double value = std::abs(raw) < 1e9 ? std::floor(std::round(raw * 1e6) / 1e6 + 0.5) : raw;
        labels << chartValueLabel(value, 0);
    }
    return labels;
}

// The box is 14 high and centred on its grid line, and it ends at 38, short of the plot's left
// edge at 42.
QRectF WindChartGeometry::axisLabelRect(int index) const {
    const qreal y = top + ph_ * index / 4;
    return {0, y - 7, 38, 14};
}

std::optional<int> WindChartGeometry::hoverIndexAt(qreal x, qreal y) const {
    // Sideways the zone reaches 10 beyond the plot at both ends: 42 - 10 = 32, and 42 + pw_ + 10.
    // The limits for y are fixed numbers and do not follow the chart's height.
    if (count_ == 0 || x < 32 || x > pw_ + 52 || y < 10 || y > 225) return std::nullopt;
    return chartNearestIndex(x, count_, left, pw_);
}

// The tooltip starts 12 to the right of the bucket and is pushed back where it would overrun the
// chart: at a width of 600 it starts at 352 at most. The inner max keeps the upper bound from
// falling below 0 on a narrow chart, as std::clamp needs ordered bounds.
qreal WindChartGeometry::tooltipLeft(int index) const {
    return std::clamp(xAt(index) + 12, 0.0, std::max<qreal>(0, width_ - tooltipWidth));
}

QList<QList<int>> WindChartGeometry::runs(const QList<std::optional<double>> &values) { return chartValueRuns(values); }

namespace WindText {

QString number(const std::optional<double> &value) {
    if (!value) return QStringLiteral("--");
    return QString::number(*value, 'f', std::abs(*value) >= 100 ? 0 : 1);
}

QString compactTime(const std::optional<QDateTime> &time) {
    if (!time) return QString();
    return AppTimeFormatter::format(*time, QStringLiteral("M/d HH:mm"));
}

QString hoverTime(const WindHistoryPointModel &point) {
    if (point.bucketTime) {
        // A fixed locale keeps the weekday and month names English whatever the system's language
        // is.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QDateTime local = AppTimeFormatter::inCity(*point.bucketTime);
        return english.toString(local, QStringLiteral("ddd, MMM d")) + QStringLiteral(" • ") +
               english.toString(local.time(), QLocale::ShortFormat);
    }
    if (!point.label.isEmpty()) return point.label;
    return QStringLiteral("Observation time unavailable");
}

QString hoverSpeed(const std::optional<double> &value) {
    return value ? QString::number(*value, 'f', 1) + QStringLiteral(" km/h") : QStringLiteral("Unavailable");
}

QString confidenceLabel(const QString &confidence) {
    // Case and outer spaces do not matter, so " HIGH " gives High. Other words, and an empty text,
    // end up as Unavailable.
    const QString key = confidence.trimmed().toLower();
    if (key == QLatin1String("high")) return QStringLiteral("High");
    if (key == QLatin1String("moderate")) return QStringLiteral("Moderate");
    if (key == QLatin1String("low")) return QStringLiteral("Low");
    return QStringLiteral("Unavailable");
}

QString axisTime(const WindHistoryPointModel &point) {
    return point.label.isEmpty() ? compactTime(point.bucketTime) : point.label;
}

} // namespace WindText

} // namespace tovran
