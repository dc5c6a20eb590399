#pragma once

#include "core/map/map_polygon.h"
#include "core/services/barangay_geo_json_service.h"
#include "core/services/map_station_model.h"
#include "features/monitoring_map/models/weather_layer_legend_content.h"
#include "features/monitoring_map/models/weather_layer_option_model.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// The ten weather layer switches of the live map, in the layer order.
struct MapLayerFlags {
    bool rainfall = false;
    bool heatIndex = false;
    bool windDirection = false;
    bool temperature = false;
    bool humidity = false;
    bool dewPoint = false;
    bool windGust = false;
    bool pressure = false;
    bool uv = false;
    bool stationQuality = false;

    static MapLayerFlags fromLayers(const QList<WeatherLayerOptionModel> &layers);

    // The first value layer that is on; rainfall, heat index and wind direction
    // have none.
    std::optional<QString> activeValueLayerKey() const;
    bool hasActiveThematicLayer() const;
    // Which legend shows: "rainfall", "heat_index", or a value layer's id in
    // the legend's own order; none with every layer off.
    std::optional<QString> legendLayerKey() const;

    bool operator==(const MapLayerFlags &) const = default;
};

// How much the live map shows at a zoom: 0 dots only, 1 labels and markers,
// 2 station name cards as well.
int zoomTierFor(double zoom);

// A station on either zero line is unplaced: it is never drawn nor nearest.
bool isPlaced(const MapStationModel &station);

// The placed station nearest to a point by squared degrees; the earlier
// station wins a tie. -1 when none is placed.
qsizetype findNearestStation(const QList<MapStationModel> &stations, const LatLng &point);

// Whether a placed station lies within 0.00002 squared degrees (inclusive).
bool hasNearbyStationMarker(const QList<MapStationModel> &stations, const LatLng &point);

// Fill and border of a barangay by its nearest station under the active layer.
struct ThematicColors {
    QColor fill;
    QColor border;
};
ThematicColors barangayThematicColors(const MapLayerFlags &flags, const QList<MapStationModel> &stations,
                                      const std::optional<LatLng> &center);

// Every part of every barangay as one polygon, coloured by the layer and the
// selection (a normalised name; empty for none).
QList<MapPolygon> buildBoundaryPolygons(const QList<BarangayMapPolygon> &boundaries,
                                        const QList<MapStationModel> &stations, const MapLayerFlags &flags,
                                        const QString &normalizedSelection);

// The grey cover outside the city: one polygon whose holes are the barangays.
std::optional<MapPolygon> buildCityFocusMask(const QList<BarangayMapPolygon> &boundaries, const QColor &background);

RainfallCoverage buildRainfallCoverageSummary(const QList<BarangayMapPolygon> &boundaries,
                                              const QList<MapStationModel> &stations);

// What a value marker shows for a station, or none when its reading is absent.
struct WeatherMarkerData {
    QString icon;
    QString prefix;
    QString valueText;
    QColor color;

    QString text() const;
};
std::optional<WeatherMarkerData> weatherMarkerData(const QString &valueLayerKey, const MapStationModel &station);

// The station marker's status colour (not the stations panel's).
QColor stationMarkerStatusColor(const QString &status);

// Heat index, else temperature: what the heat layer reads.
std::optional<double> heatReading(const MapStationModel &station);

} // namespace tovran
