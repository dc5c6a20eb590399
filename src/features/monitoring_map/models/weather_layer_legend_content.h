#pragma once

#include "core/services/map_station_model.h"
#include "features/monitoring_map/models/weather_layer_severity_level.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// What the legend card of one value layer shows.
struct WeatherLayerLegendContent {
    QString title;
    QString countText;
    QString subtitle;
    QString note;
    QList<WeatherLayerSeverityLevel> levels;
};

// The legend of a value layer ("temperature", "humidity", "dew_point",
// "wind_direction", "wind_gust", "pressure", "uv", "station_quality") over the
// stations; none for rainfall, heat index and unknown ids, which have cards of
// their own.
std::optional<WeatherLayerLegendContent> weatherLayerLegendContent(const QString &layerId,
                                                                   const QList<MapStationModel> &stations);

// Stations with a heat index or a temperature.
int heatIndexStationCount(const QList<MapStationModel> &stations);
// Stations whose rain rate or daily total is above 0 (absent counts as 0).
int rainSignalStationCount(const QList<MapStationModel> &stations);

// One colour row of the heat-index and rainfall legend cards.
struct LegendRange {
    QRgb color;
    QString label;
    QString range;
};
const QList<LegendRange> &heatIndexLegendRanges();
const QList<LegendRange> &rainfallLegendRanges();

// Barangays per rainfall class; the six counts add up to `total`.
struct RainfallCoverage {
    int total = 0;
    int noRain = 0;
    int light = 0;
    int moderate = 0;
    int heavy = 0;
    int intense = 0;
    int torrential = 0;

    void add(const QString &classKey);
    bool operator==(const RainfallCoverage &) const = default;
};

// count ÷ total as a percentage with one decimal and "%"; "0.0%" for no total.
QString coverageShareText(int count, int total);

// The stations panel's tile rules: its own status colours, not the markers'.
QString stationDisplayName(const MapStationModel &station);
QString stationSubtitle(const MapStationModel &station);
QColor stationTileStatusColor(const QString &status);
QColor stationTileStatusSoftColor(const QString &status);

} // namespace tovran
