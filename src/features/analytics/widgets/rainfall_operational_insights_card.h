#pragma once

#include "features/analytics/models/rainfall_analytics_model.h"

#include <QColor>
#include <QWidget>

#include <optional>


namespace tovran {

class AnalyticsLine;

// A painted tile of up to three lines: a caption, a figure and a note, on the
// theme's muted panel or on a tint of an accent colour.
class RainfallInsightTile : public QWidget {
    Q_OBJECT
public:
    enum class Kind { quality, window };
    explicit RainfallInsightTile(Kind kind, QWidget *parent = nullptr);

    void setTexts(const QString &top, const QString &figure, const QString &bottom);
    void setAccent(std::optional<QColor> accent);
    QStringList texts() const { return {top_, figure_, bottom_}; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind kind_;
    QString top_;
    QString figure_;
    QString bottom_;
    std::optional<QColor> accent_;
};

// Station freshness and the greatest complete rolling accumulations.
class RainfallOperationalInsightsCard : public QWidget {
    Q_OBJECT
public:
    explicit RainfallOperationalInsightsCard(QWidget *parent = nullptr);
    void setData(const RainfallSummaryModel &summary, const RainfallRollingAccumulationsModel &rolling);

    const QList<RainfallInsightTile *> &qualityTiles() const { return qualityTiles_; }
    const QList<RainfallInsightTile *> &windowTiles() const { return windowTiles_; }
    QString footer() const;

private:
    QList<RainfallInsightTile *> qualityTiles_;
    QList<RainfallInsightTile *> windowTiles_;
    AnalyticsLine *footer_;
};

} // namespace tovran
