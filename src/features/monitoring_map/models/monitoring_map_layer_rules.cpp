/*
 * Decides what the map draws for the layers that are switched on: the legend key, the colours and
 * outlines of each barangay, the mask around the city and the text on station markers. The enabled
 * layers become a set of flags, and buildBoundaryPolygons passes those with each barangay's centre
 * to barangayThematicColors, which colours it from the nearest placed station through the severity
 * helpers. The functions keep no state between calls. Distances here are squared degrees, good for
 * ranking and for one fixed cut-off but not a length in metres.
 */
#include "features/monitoring_map/models/monitoring_map_layer_rules.h"

#include "core/utils/decimal_text.h"
#include "features/monitoring_map/models/weather_layer_severity_level.h"

#include <QPolygonF>

#include <algorithm>

namespace tovran {

// Several flags may be set at once; the order of the tests in the functions below decides which
// one wins. An id that is missing from the list or not enabled leaves its flag false.
MapLayerFlags MapLayerFlags::fromLayers(const QList<WeatherLayerOptionModel> &layers) {
    MapLayerFlags flags;
    const auto on = [&layers](const char *id) {
        return std::any_of(layers.begin(), layers.end(), [id](const WeatherLayerOptionModel &layer) {
            return layer.enabled && layer.id == QLatin1String(id);
        });
    };
    flags.rainfall = on("rainfall");
    flags.heatIndex = on("heat_index");
    flags.windDirection = on("wind_direction");
    flags.temperature = on("temperature");
    flags.humidity = on("humidity");
    flags.dewPoint = on("dew_point");
    flags.windGust = on("wind_gust");
    flags.pressure = on("pressure");
    flags.uv = on("uv");
    flags.stationQuality = on("station_quality");
    return flags;
}

// The order of the tests is the precedence: with temperature and uv both on, the result is
// "temperature". Rainfall, heat index and wind direction are not looked at, so with only those on
// there is no key.
std::optional<QString> MapLayerFlags::activeValueLayerKey() const {
    if (temperature) return QStringLiteral("temperature");
    if (humidity) return QStringLiteral("humidity");
    if (dewPoint) return QStringLiteral("dew_point");
    if (windGust) return QStringLiteral("wind_gust");
    if (pressure) return QStringLiteral("pressure");
    if (uv) return QStringLiteral("uv");
    if (stationQuality) return QStringLiteral("station_quality");
    return std::nullopt;
}

// The three flags tested here are the ones activeValueLayerKey leaves out. A new layer must be
// added to one of the two places, or a selected barangay will be filled as if no layer were on.
bool MapLayerFlags::hasActiveThematicLayer() const {
    return rainfall || heatIndex || windDirection || activeValueLayerKey().has_value();
}

// Unlike activeValueLayerKey this covers all ten flags. One legend is chosen, by the first flag
// set: heat index and humidity together give "heat_index".
std::optional<QString> MapLayerFlags::legendLayerKey() const {
    if (rainfall) return QStringLiteral("rainfall");
    if (heatIndex) return QStringLiteral("heat_index");
    if (temperature) return QStringLiteral("temperature");
    if (humidity) return QStringLiteral("humidity");
    if (dewPoint) return QStringLiteral("dew_point");
    if (windDirection) return QStringLiteral("wind_direction");
    if (windGust) return QStringLiteral("wind_gust");
    if (pressure) return QStringLiteral("pressure");
    if (uv) return QStringLiteral("uv");
    if (stationQuality) return QStringLiteral("station_quality");
    return std::nullopt;
}

// Each bound belongs to the tier above it: 11.2 gives 1 and 11.75 gives 2.
int zoomTierFor(double zoom) {
    if (zoom < 11.2) return 0;
    if (zoom < 11.75) return 1;
    return 2;
}

// A zero in either coordinate counts as no position, which keeps stations with unset coordinates
// from being picked as nearest.
bool isPlaced(const MapStationModel &station) { return station.latitude != 0 && station.longitude != 0; }

namespace {
// The root is left out because it would not change which station is nearest. A degree of longitude
// counts the same as one of latitude.
double squaredDistance(const MapStationModel &station, const LatLng &point) {
    const double dLat = station.latitude - point.latitude;
    const double dLng = station.longitude - point.longitude;
    return dLat * dLat + dLng * dLng;
}

// The colours are written as 0xAARRGGBB: the fill has alpha 0x33, about 20 percent, and the border
// is opaque.
const QColor defaultFill = QColor::fromRgba(0x331565C0);
const QColor defaultBorder = QColor::fromRgba(0xFF1565C0);
} // namespace

// Returns an index into stations, or -1 when the list is empty or holds no placed station, so
// callers must test it before indexing.
qsizetype findNearestStation(const QList<MapStationModel> &stations, const LatLng &point) {
    qsizetype best = -1;
    double bestDistance = 0;
    for (qsizetype i = 0; i < stations.size(); ++i) {
        if (!isPlaced(stations[i])) continue;
        const double distance = squaredDistance(stations[i], point);
        // The test for best < 0 admits the first placed station, since bestDistance starts at 0
        // and nothing could be below it. On a tie the earlier station stays.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

bool hasNearbyStationMarker(const QList<MapStationModel> &stations, const LatLng &point) {
    return std::any_of(stations.begin(), stations.end(), [&point](const MapStationModel &station) {
        // The limit is in squared degrees: its root is about 0.0045 degrees, roughly 500 metres of
        // latitude.
        return isPlaced(station) && squaredDistance(station, point) <= 0.00002;
    });
}

// The result is still empty when the station has neither reading.
std::optional<double> heatReading(const MapStationModel &station) {
    return station.heatIndex ? station.heatIndex : station.temp;
}

// The nearest station is chosen by position alone. If it lacks the reading, the helper receives an
// empty value; the next station is not tried.
ThematicColors barangayThematicColors(const MapLayerFlags &flags, const QList<MapStationModel> &stations,
                                      const std::optional<LatLng> &center) {
    const ThematicColors fallback{defaultFill, defaultBorder};
    if (!center) return fallback;
    const qsizetype nearest = findNearestStation(stations, *center);
    if (nearest < 0) return fallback;
    const MapStationModel &station = stations[nearest];
    if (flags.rainfall)
        return {RainfallSeverityHelper::mapFillColor(station.precipRate),
                RainfallSeverityHelper::mapBorderColor(station.precipRate)};
    if (flags.heatIndex)
        return {HeatIndexSeverityHelper::mapFillColor(heatReading(station)),
                HeatIndexSeverityHelper::mapBorderColor(heatReading(station))};
    // The helper object is passed only for its type, through which the static colour functions are
    // called.
    const auto numeric = [](auto helper, std::optional<double> value) {
        return ThematicColors{decltype(helper)::mapFillColor(value), decltype(helper)::mapBorderColor(value)};
    };
    // The wind direction layer is coloured by wind speed, not by bearing, and gusts below use the
    // same scale.
    if (flags.windDirection) return numeric(WindSpeedSeverityHelper(), station.windSpeed);
    if (flags.temperature) return numeric(TemperatureSeverityHelper(), station.temp);
    if (flags.humidity) return numeric(HumiditySeverityHelper(), station.humidity);
    if (flags.dewPoint) return numeric(DewPointSeverityHelper(), station.dewPoint);
    if (flags.windGust) return numeric(WindSpeedSeverityHelper(), station.windGust);
    if (flags.pressure) return numeric(PressureSeverityHelper(), station.pressure);
    if (flags.uv) return numeric(UvIndexSeverityHelper(), station.uv);
    if (flags.stationQuality)
        return {StationQualitySeverityHelper::mapFillColor(station), StationQualitySeverityHelper::mapBorderColor(station)};
    return fallback;
}

// normalizedSelection must already have gone through normalizeName, as only the barangay names are
// normalised here. A raw name may match nothing.
QList<MapPolygon> buildBoundaryPolygons(const QList<BarangayMapPolygon> &boundaries,
                                        const QList<MapStationModel> &stations, const MapLayerFlags &flags,
                                        const QString &normalizedSelection) {
    // A selection that matches no boundary counts as none, so the whole map keeps its normal
    // colours instead of every barangay being dimmed.
    const bool anySelected =
        !normalizedSelection.isEmpty() &&
        std::any_of(boundaries.begin(), boundaries.end(), [&](const BarangayMapPolygon &barangay) {
            return BarangayGeoJsonService::normalizeName(barangay.name) == normalizedSelection;
        });
    const bool thematic = flags.hasActiveThematicLayer();
    QList<MapPolygon> polygons;
    for (const auto &barangay : boundaries) {
        // The colours depend only on the barangay, so every part shares them.
        const ThematicColors colors = barangayThematicColors(flags, stations, barangay.center());
        const bool selected =
            anySelected && BarangayGeoJsonService::normalizeName(barangay.name) == normalizedSelection;
        for (const auto &part : barangay.polygons) {
            MapPolygon polygon;
            polygon.points = part.points;  // outer ring only: holes of the source are not drawn
            if (!anySelected) {
                polygon.fillColor = colors.fill;
                polygon.borderColor = colors.border;
                polygon.borderWidth = 1.5;
            } else if (selected) {
                // With no thematic layer on, the fill would be the pale default, so the selected
                // barangay gets a stronger blue with alpha 0x55, about 33 percent.
                polygon.fillColor = thematic ? colors.fill : QColor::fromRgba(0x551D4ED8);
                polygon.borderColor = colors.border;
                polygon.borderWidth = 4;
            } else {
                // While one barangay is selected the others lose their thematic colours, which
                // makes the selected one stand out.
                polygon.fillColor = QColor::fromRgba(0x111565C0);
                polygon.borderColor = QColor::fromRgba(0xFF94A3B8);
                polygon.borderWidth = 1;
            }
            polygons.append(std::move(polygon));
        }
    }
    return polygons;
}

// The mask is a large rectangle with the city's barangays cut out of it, so only the surroundings
// are covered.
std::optional<MapPolygon> buildCityFocusMask(const QList<BarangayMapPolygon> &boundaries, const QColor &background) {
    std::optional<LatLngBounds> bounds;
    QList<QList<LatLng>> holes;
    for (const auto &barangay : boundaries) {
        if (const auto own = barangay.bounds()) {
            if (bounds) bounds->extend(*own);
            else bounds = own;
        }
        // Fewer than three points enclose no area and cannot form a hole.
        for (const auto &part : barangay.polygons)
            if (part.points.size() >= 3) holes.append(part.points);
    }
    // A barangay lying inside another's hole would be a hole within a hole,
    // which an even-odd fill covers again: leave it to the ring around it.
    const auto ringPolygon = [](const QList<LatLng> &ring) {
        QPolygonF polygon;
        for (const auto &point : ring) polygon << QPointF(point.longitude, point.latitude);
        return polygon;
    };
    QList<QPolygonF> rings;
    // rings[i] is the same ring as holes[i]; the loop below relies on the shared index, so holes
    // must not change until it is done.
    for (const auto &hole : std::as_const(holes)) rings << ringPolygon(hole);
    QList<QList<LatLng>> outermost;
    for (qsizetype i = 0; i < holes.size(); ++i) {
        // Neighbours share edges, so a shared vertex says nothing: a ring is
        // nested when its box lies within another's and its mean point inside it.
        const QRectF box = rings[i].boundingRect();
        QPointF mean;
        for (const QPointF &point : std::as_const(rings[i])) mean += point;
        // The size cannot be zero, because only rings of three or more points were kept.
        mean /= qreal(rings[i].size());
        bool nested = false;
        // Rings with equal boxes are never nested in each other. Without that test two copies of
        // one ring would each rule out the other, and the area would lose its hole.
        for (qsizetype j = 0; j < rings.size() && !nested; ++j)
            nested = j != i && box != rings[j].boundingRect() && rings[j].boundingRect().contains(box) &&
                     rings[j].containsPoint(mean, Qt::OddEvenFill);
        if (!nested) outermost.append(holes[i]);
    }
    holes = std::move(outermost);
    // With no holes the rectangle would cover the city itself, so no mask is returned.
    if (!bounds || holes.isEmpty()) return std::nullopt;
    // The margin is 20 degrees on each side: a northern edge at 14.8 becomes 34.8, while one at 70
    // stops at 85, close to where Web Mercator maps end.
    const double north = std::clamp(bounds->northEast.latitude + 20, -85.0, 85.0);
    const double south = std::clamp(bounds->southWest.latitude - 20, -85.0, 85.0);
    const double east = std::clamp(bounds->northEast.longitude + 20, -180.0, 180.0);
    const double west = std::clamp(bounds->southWest.longitude - 20, -180.0, 180.0);
    MapPolygon mask;
    mask.points = {{north, west}, {north, east}, {south, east}, {south, west}};
    mask.holes = std::move(holes);
    QColor fill = background;
    // This replaces whatever alpha the background colour came with.
    fill.setAlphaF(0.9f);
    mask.fillColor = fill;
    mask.borderColor = Qt::transparent;
    mask.borderWidth = 0;
    return mask;
}

// Barangays are counted, not stations: two that share a nearest station both add its rainfall
// class.
RainfallCoverage buildRainfallCoverageSummary(const QList<BarangayMapPolygon> &boundaries,
                                              const QList<MapStationModel> &stations) {
    RainfallCoverage coverage;
    for (const auto &barangay : boundaries) {
        std::optional<double> rate;
        if (const auto center = barangay.center()) {
            const qsizetype nearest = findNearestStation(stations, *center);
            if (nearest >= 0) rate = stations[nearest].precipRate;
        }
        // A barangay without a centre, a placed station or a rate is still added, with the class
        // for an empty rate, so each boundary counts once.
        coverage.add(RainfallSeverityHelper::classKey(rate));
    }
    return coverage;
}

// Trimming only decides whether there is a prefix; the prefix itself is joined untrimmed.
QString WeatherMarkerData::text() const {
    return prefix.trimmed().isEmpty() ? valueText : prefix + QLatin1Char(' ') + valueText;
}

// No marker results from a missing reading or from a key not listed, which includes "rainfall",
// "heat_index" and "wind_direction".
std::optional<WeatherMarkerData> weatherMarkerData(const QString &key, const MapStationModel &station) {
    // The colour is an argument, so it is worked out before the value is tested, and the helpers
    // are called with empty readings too.
    const auto make = [](const std::optional<double> &value, int decimals, const char *suffix, const char *prefix,
                         const char *icon, QColor color) -> std::optional<WeatherMarkerData> {
        if (!value) return std::nullopt;
        return WeatherMarkerData{QString::fromLatin1(icon), QString::fromUtf8(prefix),
                                 decimalText(*value, decimals) + QString::fromUtf8(suffix), color};
    };
    if (key == QLatin1String("temperature"))
        return make(station.temp, 1, "°C", "", "device_thermostat", TemperatureSeverityHelper::color(station.temp));
    if (key == QLatin1String("humidity"))
        return make(station.humidity, 0, "%", "", "water_drop", HumiditySeverityHelper::color(station.humidity));
    if (key == QLatin1String("dew_point"))
        return make(station.dewPoint, 1, "°C", "Dew", "opacity", DewPointSeverityHelper::color(station.dewPoint));
    if (key == QLatin1String("wind_gust"))
        return make(station.windGust, 0, " kph", "Gust", "air", WindSpeedSeverityHelper::color(station.windGust));
    if (key == QLatin1String("pressure"))
        return make(station.pressure, 0, " mb", "", "speed", PressureSeverityHelper::color(station.pressure));
    if (key == QLatin1String("uv"))
        return make(station.uv, 1, "", "UV", "wb_sunny", UvIndexSeverityHelper::color(station.uv));
    // Quality is judged from the station as a whole, so this marker exists even when every reading
    // is missing.
    if (key == QLatin1String("station_quality"))
        return WeatherMarkerData{QStringLiteral("verified"), QString(),
                                 StationQualitySeverityHelper::classify(station).labelText(),
                                 StationQualitySeverityHelper::color(station)};
    return std::nullopt;
}

// Red is the fallback for any word not tested here, an empty one included.
QColor stationMarkerStatusColor(const QString &status) {
    const QString word = status.toLower();
    if (word == QLatin1String("online")) return QColor::fromRgba(0xFF16A34A);
    if (word == QLatin1String("stale") || word == QLatin1String("warning")) return QColor::fromRgba(0xFF2563EB);
    return QColor::fromRgba(0xFFDC2626);
}

} // namespace tovran
