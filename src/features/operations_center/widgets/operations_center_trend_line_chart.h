#pragma once

#include "features/operations_center/widgets/operations_center_trend_chart_model.h"
#include "shared/widgets/kept_picture.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

class QVariantAnimation;

namespace tovran {

// One station's recent history as a quality-aware line chart: passed
// observations form the trusted line, the others stand apart as markers, and
// the line breaks at gaps. The chart is painted once per data, size and theme;
// the hover read-out is drawn over the kept picture. A change of data moves
// to the new state linearly.
class OperationsCenterTrendLineChart : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QDateTime windowStart;
        QDateTime windowEnd;
        QList<OperationsCenterTrendSeries> series;
        qreal lineWidth = 1.25;
        std::chrono::seconds maximumGap = OperationsCenterTrendChartModel::defaultMaximumGap;
        bool showLegend = false;
        int valueDecimals = 1;
        // The linear move from one data state to the next.
        int animationMs = 220;
        QString emptyMessage = QStringLiteral("No observations are available for this period.");

        bool operator==(const Inputs &) const = default;
    };

    explicit OperationsCenterTrendLineChart(QWidget *parent = nullptr);

    void setInputs(const Inputs &inputs);
    const Inputs &inputs() const { return inputs_; }
    // The state the chart shows once any change has run its course.
    const OperationsCenterTrendChartModel &model() const { return model_; }
    bool isAnimating() const;

    // Where the plot sits for the current size.
    QRectF plotRect() const;
    // The time labels under the plot, left to right, as room allows.
    QStringList shownTimeLabels() const;
    QPointF spotPosition(const QPointF &spot) const { return spotPosition(model_, spot); }
    // The read-out lines for a pointer at `position`: the nearest spot of each
    // drawn set within 10 px horizontally.
    QStringList readOutAt(QPointF position) const;
    const QStringList &hoveredReadOut() const { return readOut_; }
    int paintCount() const { return picture_.paintCount(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointF spotPosition(const OperationsCenterTrendChartModel &model, const QPointF &spot) const;
    QList<std::pair<QRectF, QString>> timeLabels(const OperationsCenterTrendChartModel &model) const;
    void paintChart(QPainter &painter) const;
    qreal legendHeight() const;
    qreal noteHeight() const;
    void updateAccessibleText();

    Inputs inputs_;
    OperationsCenterTrendChartModel model_;
    // What is drawn: the model itself, or a state on the way to it.
    OperationsCenterTrendChartModel shown_;
    OperationsCenterTrendChartModel from_;
    QVariantAnimation *animation_;
    KeptPicture picture_;
    // Counts the inputs: the kept picture is painted again for each new one.
    quint64 generation_ = 0;
    QStringList readOut_;
    QPointF readOutAnchor_;
};

} // namespace tovran
