#pragma once

#include "features/analytics/models/wind_analytics_model.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tovran {

// Where everything of the wind trend chart sits for a drawing area of a given
// size and a history; painting, hovering and the tooltip all read it.
class WindChartGeometry {
public:
    static constexpr qreal left = 42;
    static constexpr qreal right = 12;
    // Room above the top line's label for the unit's title.
    static constexpr qreal top = 24;
    static constexpr qreal bottom = 34;
    static constexpr qreal tooltipWidth = 248;

    WindChartGeometry(QSizeF size, const QList<WindHistoryPointModel> &history);

    qreal plotWidth() const { return pw_; }
    qreal plotHeight() const { return ph_; }
    qreal yMax() const { return yMax_; }
    int count() const { return count_; }
    qreal xAt(int index) const;
    qreal yOf(double value) const;
    // The five axis labels, top to bottom, and where each is drawn.
    QStringList axisLabels() const;
    QRectF axisLabelRect(int index) const;
    // Where the unit's title "km/h" is drawn, clear of the top label.
    static QRectF unitTitleRect() { return {2, 2, 40, 12}; }
    // The bucket under the pointer, or none outside the active zone.
    std::optional<int> hoverIndexAt(qreal x, qreal y) const;
    qreal tooltipLeft(int index) const;

    // The runs of consecutive buckets with a value, as bucket indices.
    static QList<QList<int>> runs(const QList<std::optional<double>> &values);

private:
    qreal width_;
    qreal pw_;
    qreal ph_;
    qreal yMax_;
    int count_;
};

namespace WindText {
// "--" for none; no decimals from 100 on, else one.
QString number(const std::optional<double> &value);
QString compactTime(const std::optional<QDateTime> &time);
QString hoverTime(const WindHistoryPointModel &point);
QString hoverSpeed(const std::optional<double> &value);
QString confidenceLabel(const QString &confidence);
// The time label under the axis: the bucket's label, else its compact time.
QString axisTime(const WindHistoryPointModel &point);
} // namespace WindText

} // namespace tovran
