#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

#include <chrono>
#include <optional>

namespace tovran {

struct AppColorScheme;

struct OperationsCenterTrendPoint {
    QDateTime observedAtUtc;
    std::optional<double> value;
    // 1 passed, 0 questionable, -1 not checked; other codes pass through.
    qint64 qcStatus = -1;

    QDateTime normalizedObservedAtUtc() const { return observedAtUtc.toUTC(); }
    QString qcLabel() const { return qcLabelOf(qcStatus); }
    static QString qcLabelOf(qint64 qcStatus);

    bool operator==(const OperationsCenterTrendPoint &) const = default;
};

struct OperationsCenterTrendSeries {
    QString label;
    QString unit;
    QList<OperationsCenterTrendPoint> points;

    bool hasObservedValues() const;

    bool operator==(const OperationsCenterTrendSeries &) const = default;
};

// One drawn line or marker set of the chart. Spots are (epoch seconds, value);
// a missing spot breaks the line.
struct OperationsCenterTrendChartSet {
    enum class Kind { trusted, questionable, notChecked };
    Kind kind = Kind::trusted;
    // Position among the visible series: it picks the colour and the tooltip's series.
    int seriesIndex = 0;
    // "QC Questionable" or "QC Not Checked" for marker sets, none for a line.
    std::optional<QString> markerLabel;
    QList<std::optional<QPointF>> spots;
    bool showsDots = false;
    bool showsLine = true;
};

struct OperationsCenterTrendChartTick {
    double position = 0;
    QString label;
};

// What the trend chart shows for a window and its series: the quality-aware
// lines and markers, the value range and the ticks, worked out without
// pixels so the chart's rules are tested on their own.
class OperationsCenterTrendChartModel {
public:
    static constexpr std::chrono::seconds defaultMaximumGap{1500};

    static OperationsCenterTrendChartModel build(const QDateTime &windowStart, const QDateTime &windowEnd,
                                                 const QList<OperationsCenterTrendSeries> &series,
                                                 int valueDecimals = 1,
                                                 std::chrono::seconds maximumGap = defaultMaximumGap,
                                                 const QString &emptyMessage =
                                                     QStringLiteral("No observations are available for this period."));

    // Shown instead of the chart when there is nothing to draw.
    const std::optional<QString> &message() const { return message_; }
    const QList<OperationsCenterTrendSeries> &visibleSeries() const { return visible_; }
    // In drawing order.
    const QList<OperationsCenterTrendChartSet> &sets() const { return sets_; }
    double minX() const { return minX_; }
    double maxX() const { return maxX_; }
    double minY() const { return minY_; }
    double maxY() const { return maxY_; }
    const QList<OperationsCenterTrendChartTick> &timeTicks() const { return timeTicks_; }
    const QList<OperationsCenterTrendChartTick> &valueTicks() const { return valueTicks_; }
    bool showsQualityNote() const { return showsQualityNote_; }
    int valueDecimals() const { return valueDecimals_; }
    // "Wind speed (km/h)", one per visible series.
    QStringList legendLabels() const;

    // The read-out of one spot of one drawn set.
    QString tooltipText(int setIndex, int spotIndex) const;

    // The state `t` (0 to 1) of the way from `from` to `to`, linearly: the
    // range, the window and every spot move together. Charts of different
    // shape (another count of sets or spots, breaks elsewhere) give `to`.
    static OperationsCenterTrendChartModel interpolate(const OperationsCenterTrendChartModel &from,
                                                       const OperationsCenterTrendChartModel &to, double t);

    // Seconds between time labels for a window of this length.
    static qint64 timeTickInterval(qint64 windowSeconds);
    // The value range around the lowest and highest value.
    static std::pair<double, double> valueRange(double lowest, double highest);

private:
    std::optional<QString> message_;
    QList<OperationsCenterTrendSeries> visible_;
    QList<OperationsCenterTrendChartSet> sets_;
    double minX_ = 0;
    double maxX_ = 1;
    double minY_ = 0;
    double maxY_ = 1;
    QList<OperationsCenterTrendChartTick> timeTicks_;
    QList<OperationsCenterTrendChartTick> valueTicks_;
    bool showsQualityNote_ = false;
    int valueDecimals_ = 1;
};

inline bool operator==(const OperationsCenterTrendChartSet &a, const OperationsCenterTrendChartSet &b) {
    return a.kind == b.kind && a.seriesIndex == b.seriesIndex && a.markerLabel == b.markerLabel && a.spots == b.spots &&
           a.showsDots == b.showsDots && a.showsLine == b.showsLine;
}
inline bool operator==(const OperationsCenterTrendChartTick &a, const OperationsCenterTrendChartTick &b) {
    return a.position == b.position && a.label == b.label;
}

// The chart's colours: a palette of four for the series, then the colours of
// questionable and unchecked markers.
struct OperationsCenterTrendChartColors {
    QList<QColor> palette;
    QColor questionable;
    QColor notChecked;

    static OperationsCenterTrendChartColors of(const AppColorScheme &scheme);
    QColor seriesColor(int visibleIndex) const { return palette.at(visibleIndex % palette.size()); }
};

} // namespace tovran
