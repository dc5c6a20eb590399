#pragma once

#include "features/analytics/models/rainfall_analytics_model.h"
#include "features/stations/models/station_management_model.h"

#include <QList>
#include <QPair>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace tovran {

// One plotted bucket: its label, its value (none for a gap) and the bucket.
struct RainfallChartPoint {
    QString label;
    std::optional<double> value;
    RainfallTimelineBucketModel bucket;

    static QList<RainfallChartPoint> fromTimeline(const RainfallTimelineModel &timeline);
};

// Where everything of the timeline chart sits, for a chart of a given size
// over a given list of points. Painting, hovering and the tooltip all read
// their positions from here, so they always agree.
class RainfallChartGeometry {
public:
    static constexpr qreal insetLeft = 14;
    static constexpr qreal insetRight = 14;
    static constexpr qreal insetTop = 14;
    static constexpr qreal insetBottom = 34;
    static constexpr qreal tooltipReservedHeight = 116;

    RainfallChartGeometry(QSizeF size, const QList<RainfallChartPoint> &points);

    qreal width() const { return size_.width(); }
    qreal height() const { return size_.height(); }
    qreal plotWidth() const { return size_.width() - insetLeft - insetRight; }
    qreal plotHeight() const { return size_.height() - insetTop - insetBottom; }
    bool hasPlotArea() const { return plotWidth() > 0 && plotHeight() > 0; }
    int count() const { return count_; }
    // The greatest of 0 and every value; 1 when that is not above 0.
    qreal scaleMaximum() const { return scaleMaximum_; }

    qreal xAt(int index) const;
    qreal yOf(qreal value) const;
    // The y of a point's value, or the plot's middle for a gap.
    qreal yAt(int index, const QList<RainfallChartPoint> &points) const;

    // The bucket under a pointer at `x`; none without points or plot width.
    std::optional<int> indexAt(qreal x) const;

    // The tooltip's box for a hovered point (its height is the reserved one).
    QRectF tooltipRect(int index, const QList<RainfallChartPoint> &points) const;
    // Left edge of an axis label `textWidth` wide, centred on `x` but kept inside the chart.
    qreal axisLabelLeft(qreal x, qreal textWidth) const;
    // Top of a value label: 20 above the point, never above the chart.
    static qreal valueLabelTop(qreal pointY) { return std::max<qreal>(0, pointY - 20); }

    struct ValueLabel {
        int index = 0;
        QString text;
        QRectF box;
    };
    // The value labels drawn, in point order: each point with a value gets
    // its value and unit centred on it (kept inside the chart) at
    // valueLabelTop. Labels that would touch are never both drawn: the higher
    // value keeps its label (the earlier of equal ones) and the other is left
    // out, so a day of "0.0 mm" does not print over itself.
    QList<ValueLabel> valueLabels(const QList<RainfallChartPoint> &points, const QString &unit,
                                  const std::function<qreal(const QString &)> &textWidth, qreal textHeight) const;

    // The indices of the axis labels: at most 6 for "1h", 12 for "1y", 7 otherwise, spread evenly.
    static QList<int> visibleLabelIndices(int count, const QString &range);
    // The pairs of neighbouring indices that a line joins: both must have a value.
    static QList<QPair<int, int>> segments(const QList<RainfallChartPoint> &points);
    static bool hasAnyValue(const QList<RainfallChartPoint> &points);

private:
    QSizeF size_;
    int count_;
    qreal scaleMaximum_;
};

// The texts of the timeline card and its tooltip.
namespace RainfallChartText {
QString viewLabel(const QString &view);
QString rangeLabel(const QString &range);
QString metricLabel(const QString &range);
QString unit(const QString &range);
QString scopeSummary(const QString &view, const std::optional<QString> &stationId,
                     const QList<StationManagementModel> &choices);
// The station choice as the rainfall page labels it: a blank name reads as the ID.
QString stationChoiceLabel(const StationManagementModel &choice);
QString qualityLabel(const QString &quality);
// A value with one decimal and its unit.
QString measurement(double value, const QString &unit);

struct Tooltip {
    QString title;
    QString rainfall;
    std::optional<QString> secondary;
    QString source;
    QString coverage;
    QString quality;
};
Tooltip tooltip(const RainfallChartPoint &point, const QString &unit, const std::optional<QString> &secondaryMetric,
                const std::optional<QString> &secondaryUnit);
} // namespace RainfallChartText

} // namespace tovran
