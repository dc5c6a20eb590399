/*
 * Holds the fixed table of tile types and checks sizes and configuration keys against it. Both
 * validators go through resolve, so a type without an entry raises a state exception before its
 * size or keys are looked at. A refused size or key raises a format exception instead. The table
 * is built on first use and lives until the program ends, which keeps the references handed out by
 * definitions and resolve valid.
 */
#include "features/operations_center/models/operations_center_widget_registry.h"

#include "features/operations_center/models/operations_center_exception.h"

namespace tovran {

namespace {
using Type = OperationsCenterWidgetType;
} // namespace

const QList<OperationsCenterWidgetDefinition> &OperationsCenterWidgetRegistry::definitions() {
    // Shared by the temperature, humidity, wind, pressure and rainfall entries, so a key added
    // here is accepted by all five. It must stand before the table, whose initialiser reads it.
    static const QStringList kStationTrendKeys{QStringLiteral("station_id"), QStringLiteral("trend_window")};
    // The six numbers follow the field order of the size rules: minimum, default and maximum, each
    // as width then height. For station status, {3, 2, 4, 3, 12, 8} means 4x3 by default, 3 to 12
    // cells wide and 2 to 8 high. Entries are filled by position, so reordering the struct's
    // fields would change their meaning without a compile error where the types match.
    static const QList<OperationsCenterWidgetDefinition> table{
        {Type::stationStatus,
         QStringLiteral("Station Status"),
         QStringLiteral("Operational state and freshness of weather stations."),
         {3, 2, 4, 3, 12, 8},
         {QStringLiteral("station_id")},
         {QStringLiteral("weather_stations"), QStringLiteral("station_freshness")},
         true},
        {Type::temperature,
         QStringLiteral("Temperature"),
         QStringLiteral("Temperature observations for an approved station."),
         {2, 2, 3, 3, 6, 6},
         kStationTrendKeys,
         {QStringLiteral("station_observations")},
         true},
        {Type::humidity,
         QStringLiteral("Humidity"),
         QStringLiteral("Relative humidity observations."),
         {2, 2, 3, 3, 6, 6},
         kStationTrendKeys,
         {QStringLiteral("station_observations")},
         true},
        {Type::wind,
         QStringLiteral("Wind"),
         QStringLiteral("Wind speed and direction observations."),
         {3, 2, 4, 3, 8, 6},
         kStationTrendKeys,
         {QStringLiteral("station_observations")},
         true},
        {Type::pressure,
         QStringLiteral("Pressure"),
         QStringLiteral("Atmospheric pressure observations."),
         {2, 2, 3, 3, 6, 6},
         kStationTrendKeys,
         {QStringLiteral("station_observations")},
         true},
        {Type::rainfall,
         QStringLiteral("Rainfall"),
         QStringLiteral("Rainfall accumulation and recent rainfall status."),
         {3, 2, 4, 3, 8, 6},
         kStationTrendKeys,
         {QStringLiteral("station_observations"), QStringLiteral("rainfall_history")},
         true},
        {Type::liveMonitoringMap,
         QStringLiteral("Live Monitoring Map"),
         QStringLiteral("Operational map for weather stations and approved layers."),
         {6, 4, 8, 6, 12, 12},
         {QStringLiteral("station_id"), QStringLiteral("barangay_id"), QStringLiteral("layer")},
         {QStringLiteral("weather_stations"), QStringLiteral("station_observations"),
          QStringLiteral("approved_map_layers")},
         false},
        {Type::activeAlerts,
         QStringLiteral("Active Alerts"),
         QStringLiteral("Active operational warnings and alerts."),
         {3, 3, 4, 4, 8, 10},
         {QStringLiteral("barangay_id"), QStringLiteral("alert_type")},
         {QStringLiteral("active_alerts")},
         true},
    };
    return table;
}

// Searches by type rather than by index, so the result does not depend on the table's order.
const OperationsCenterWidgetDefinition &OperationsCenterWidgetRegistry::resolve(OperationsCenterWidgetType type) {
    for (const auto &definition : definitions()) {
        if (definition.type == type) return definition;
    }
    throw OperationsCenterStateException(
        QStringLiteral("No Operations Center widget definition is registered for %1.")
            .arg(operationsCenterWidgetTypeWireValue(type)));
}

void OperationsCenterWidgetRegistry::validateLayoutSize(OperationsCenterWidgetType type, int width, int height) {
    const auto &rules = resolve(type).sizeRules;
    // Width and height are judged separately and both bounds count. Temperature allows 2 to 6 each
    // way, so 6x2 passes and 7x3 fails.
    if (rules.allowsWidth(width) && rules.allowsHeight(height)) return;
    throw OperationsCenterFormatException(QStringLiteral("Invalid size %1x%2 for Operations Center widget %3.")
                                              .arg(width)
                                              .arg(height)
                                              .arg(operationsCenterWidgetTypeWireValue(type)));
}

void OperationsCenterWidgetRegistry::validateConfigurationKeys(const QStringList &keys,
                                                               OperationsCenterWidgetType type) {
    // An empty key list passes, provided the type has an entry. "trend_window" is accepted for
    // temperature but refused for station status, which takes "station_id" alone.
    const auto &allowed = resolve(type).allowedConfigurationKeys;
    for (const auto &key : keys) {
        if (!allowed.contains(key, Qt::CaseSensitive)) {
            throw OperationsCenterFormatException(
                QStringLiteral("Unsupported configuration parameter \"%1\" for %2.")
                    .arg(key, operationsCenterWidgetTypeWireValue(type)));
        }
    }
}

} // namespace tovran
