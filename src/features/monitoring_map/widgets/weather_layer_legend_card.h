#pragma once

#include "core/services/map_station_model.h"
#include "features/monitoring_map/models/weather_layer_legend_content.h"

#include <QWidget>

namespace tovran {

// The legend of one value layer: title, station count, the scale's levels.
class WeatherLayerLegendCard : public QWidget {
    Q_OBJECT
public:
    explicit WeatherLayerLegendCard(WeatherLayerLegendContent content, QWidget *parent = nullptr);

    const WeatherLayerLegendContent &content() const { return content_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal paintContent(QPainter *painter) const;

    WeatherLayerLegendContent content_;
};

// The heat-index and rainfall legends: a title, a count and five colour ranges.
class LegendRangeCard : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString countText;
        QString heading;
        QString basis;  // empty: no line
    };
    enum class Style { heatIndex, rainfall };

    LegendRangeCard(Style style, Texts texts, QList<LegendRange> ranges, QWidget *parent = nullptr);

    static LegendRangeCard *heatIndex(const QList<MapStationModel> &stations, QWidget *parent = nullptr);
    static LegendRangeCard *rainfall(const QList<MapStationModel> &stations, QWidget *parent = nullptr);

    const Texts &texts() const { return texts_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal paintContent(QPainter *painter) const;

    Style style_;
    Texts texts_;
    QList<LegendRange> ranges_;
};

// Barangays per rainfall class with each class's share.
class RainfallCoverageCard : public QWidget {
    Q_OBJECT
public:
    explicit RainfallCoverageCard(const RainfallCoverage &coverage, QWidget *parent = nullptr);

    const RainfallCoverage &coverage() const { return coverage_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal paintContent(QPainter *painter) const;

    RainfallCoverage coverage_;
};

} // namespace tovran
