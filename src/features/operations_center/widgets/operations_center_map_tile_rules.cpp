/*
 * Turns a tile's configuration and the live stations into what a map tile shows: which stations
 * remain, where the map is centred and how far it is zoomed, and the subtitle, measurement,
 * tooltip and colour. The functions hold no state and depend only on their arguments. Stations are
 * meant to pass the configured filter, then the coordinate check, before the centre is computed,
 * because the mean itself does not reject a missing position. The tooltip reuses the measurement
 * text, so both show the same value for a layer.
 */
#include "features/operations_center/widgets/operations_center_map_tile_rules.h"

#include "features/operations_center/widgets/operations_center_alerts_tile_rules.h"
#include "features/operations_center/widgets/operations_center_station_tile_rules.h"

#include <cmath>

namespace tovran {

namespace {

// The map has no word for stale data of its own: it is as unknown as any other.
QString mapStatusLabel(const QString &status) {
    // The check is on the label, not the raw status, so every status that the shared rules label
    // "Stale" reads "Unknown" on the map.
    const QString label = operationsCenterStationStatusLabel(status);
    return label == QLatin1String("Stale") ? QStringLiteral("Unknown") : label;
}

// Whole numbers without decimals, others with one.
QString mapNumber(double value) { return QString::number(value, 'f', value == std::trunc(value) ? 0 : 1); }

// A missing, NaN or infinite value gives "N/A" without a unit. Otherwise 27.0 gives "27 °C" and
// 27.46 gives "27.5 °C", while 26.97 gives "27.0 °C" because wholeness is tested before rounding.
QString mapMeasurement(const std::optional<double> &value, const QString &unit) {
    if (!value || !std::isfinite(*value)) return QStringLiteral("N/A");
    return mapNumber(*value) + QLatin1Char(' ') + unit;
}

} // namespace

std::optional<QString> configuredOperationsCenterMapStationId(const OperationsCenterLayoutItem &item) {
    const QString id = item.config().stationId().value_or(QString()).trimmed();
    if (id.isEmpty()) return std::nullopt;
    return id;
}

std::optional<QString> configuredOperationsCenterMapLayer(const Json &options) {
    if (!options.is_object()) return std::nullopt;
    const auto found = options.find("layer");
    // A JSON null counts as no layer here; further down it would be dumped as the text "null".
    if (found == options.end() || found->is_null()) return std::nullopt;
    // Values that are not strings are taken as their JSON text, so a layer of 5 becomes "5".
    const QString text =
        (found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString::fromStdString(found->dump()))
            .trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// A station must meet both criteria, and a criterion that is absent lets all stations through. Ids
// are compared trimmed and in upper case, so " ab-1 " finds "AB-1", and a blank id filters
// nothing. The input order is kept.
QList<OperationsCenterLiveStation> filterOperationsCenterMapStations(const std::optional<qint64> &barangayId,
                                                                    const std::optional<QString> &stationId,
                                                                    const QList<OperationsCenterLiveStation> &stations) {
    const QString wanted = stationId.value_or(QString()).trimmed().toUpper();
    QList<OperationsCenterLiveStation> kept;
    for (const auto &station : stations) {
        if (!wanted.isEmpty() && station.stationId.trimmed().toUpper() != wanted) continue;
        if (barangayId && station.barangayId != barangayId) continue;
        kept << station;
    }
    return kept;
}

// Both coordinates must be present, with the limits included. NaN fails too, since its comparisons
// are false.
bool operationsCenterMapStationHasCoordinates(const OperationsCenterLiveStation &station) {
    return station.latitude && station.longitude && *station.latitude >= -90 && *station.latitude <= 90 &&
           *station.longitude >= -180 && *station.longitude <= 180;
}

// A missing coordinate counts as 0 and still adds to the divisor: latitudes 10 and none give 5.
// Pass only stations accepted by operationsCenterMapStationHasCoordinates. The early return also
// prevents a division by zero.
std::optional<LatLng> operationsCenterMapCenter(const QList<OperationsCenterLiveStation> &stations) {
    if (stations.isEmpty()) return std::nullopt;
    double latitude = 0;
    double longitude = 0;
    for (const auto &station : stations) {
        latitude += station.latitude.value_or(0);
        longitude += station.longitude.value_or(0);
    }
    return LatLng{latitude / double(stations.size()), longitude / double(stations.size())};
}

// Zero stations also give 12.
double operationsCenterMapInitialZoom(qsizetype mappableStations) { return mappableStations == 1 ? 14 : 12; }

QString operationsCenterMapSubtitle(const std::optional<qint64> &barangayId, const std::optional<QString> &layer,
                                    const std::optional<QString> &stationId,
                                    const QList<OperationsCenterLiveStation> &filteredStations) {
    QStringList parts;
    const QString id = stationId.value_or(QString()).trimmed();
    parts << (id.isEmpty() ? QStringLiteral("All matching stations") : QStringLiteral("Station ") + id);
    if (barangayId) {
        // The name comes from the first filtered station of that barangay whose name is not blank.
        // When none has one, or the filter left no stations, the number is shown, as in "Barangay
        // 7".
        QString name;
        for (const auto &station : filteredStations) {
            if (station.barangayId == barangayId && station.barangayName && !station.barangayName->trimmed().isEmpty()) {
                name = station.barangayName->trimmed();
                break;
            }
        }
        parts << QStringLiteral("Barangay ") + (name.isEmpty() ? QString::number(*barangayId) : name);
    }
    const QString shownLayer = layer.value_or(QString()).trimmed();
    parts << (shownLayer.isEmpty() ? QStringLiteral("Station status") : operationsCenterHumanizedKey(shownLayer));
    return parts.join(QStringLiteral(" · "));
}

// The layer is trimmed but compared with its case, so "Rainfall" is not "rainfall". An
// unrecognised layer falls through to the status label, just as a blank one does.
QString operationsCenterMapMetricText(const OperationsCenterLiveStation &station, const std::optional<QString> &layer) {
    const QString key = layer.value_or(QString()).trimmed();
    if (key == QLatin1String("rainfall")) return mapMeasurement(station.precipRate, QStringLiteral("mm/h"));
    if (key == QLatin1String("heat_index")) return mapMeasurement(station.heatIndex, QStringLiteral("°C"));
    if (key == QLatin1String("temperature")) return mapMeasurement(station.temperature, QStringLiteral("°C"));
    if (key == QLatin1String("humidity")) return mapMeasurement(station.humidity, QStringLiteral("%"));
    if (key == QLatin1String("wind")) return mapMeasurement(station.windSpeed, QStringLiteral("km/h"));
    return mapStatusLabel(station.status);
}

QString operationsCenterMapTooltipText(const OperationsCenterLiveStation &station, const std::optional<QString> &layer) {
    QStringList lines{station.displayName(), operationsCenterMapMetricText(station, layer)};
    // The total belongs to the rainfall layer only. If it is missing or not finite the line is
    // left out, unlike the measurement above it, which then reads "N/A".
    if (layer.value_or(QString()).trimmed() == QLatin1String("rainfall") && station.precipTotal &&
        std::isfinite(*station.precipTotal)) {
        lines << QStringLiteral("Since local midnight: ") + mapNumber(*station.precipTotal) + QStringLiteral(" mm");
    }
    const QString barangay = station.barangayName.value_or(QString()).trimmed();
    if (!barangay.isEmpty()) lines << QStringLiteral("Barangay: ") + barangay;
    lines << QStringLiteral("Status: ") + mapStatusLabel(station.status);
    return lines.join(QLatin1Char('\n'));
}

// Works on the raw status, ignoring case and outer spaces, not on the label. Any status not named
// here, an empty one included, gets the grey of the last line.
QColor operationsCenterMapStatusColor(const QString &status) {
    const QString word = status.trimmed().toLower();
    if (word == QLatin1String("online")) return QColor::fromRgb(0x16, 0xA3, 0x4A);
    if (word == QLatin1String("warning") || word == QLatin1String("delayed")) return QColor::fromRgb(0xF5, 0x9E, 0x0B);
    if (word == QLatin1String("offline")) return QColor::fromRgb(0xDC, 0x26, 0x26);
    return QColor::fromRgb(0x64, 0x74, 0x8B);
}

} // namespace tovran
