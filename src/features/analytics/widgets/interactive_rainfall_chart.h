#pragma once

#include "features/analytics/widgets/rainfall_chart_model.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;

namespace tovran {

struct RainfallChartColors {
    QColor grid;
    QColor line;
    QColor point;
    QColor axisText;
    QColor tooltipBackground;
    QColor tooltipBorder;
    QColor tooltipText;
    QColor tooltipSecondaryText;
};

// Draws the timeline's line, points, value and axis labels and the hover
// marker; a bucket without a value leaves a gap on both sides.
void paintRainfallLineChart(QPainter &painter, QSizeF size, const QList<RainfallChartPoint> &points,
                            const QString &range, const QString &unit, const RainfallChartColors &colors,
                            std::optional<int> hoveredIndex);

// The timeline chart with its hover read-out: the bucket nearest the pointer
// is marked and described in a tooltip kept inside the chart.
class InteractiveRainfallChart : public QWidget {
    Q_OBJECT
public:
    explicit InteractiveRainfallChart(QWidget *parent = nullptr);

    // A different count of points or a different range drops the hover.
    void setData(QList<RainfallChartPoint> points, QString range, QString unit,
                 std::optional<QString> secondaryMetric, std::optional<QString> secondaryUnit);

    std::optional<int> hoveredIndex() const { return hoveredIndex_; }
    const QList<RainfallChartPoint> &points() const { return points_; }
    RainfallChartGeometry geometry() const { return RainfallChartGeometry(size(), points_); }
    // The tooltip's lines for the hovered bucket, if one is hovered and shown.
    std::optional<RainfallChartText::Tooltip> hoveredTooltip() const;

    QSize sizeHint() const override { return {640, 320}; }
    QSize minimumSizeHint() const override { return {200, 180}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHoveredIndex(std::optional<int> index);
    void paintTooltip(QPainter &painter, const RainfallChartColors &colors);
    RainfallChartColors colors() const;

    QList<RainfallChartPoint> points_;
    QString range_;
    QString unit_;
    std::optional<QString> secondaryMetric_;
    std::optional<QString> secondaryUnit_;
    std::optional<int> hoveredIndex_;
};

} // namespace tovran
