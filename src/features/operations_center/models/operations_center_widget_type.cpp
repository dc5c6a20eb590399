/*
 * Ties each widget type to its text in JSON and back. The switch that writes the text is the
 * single table: reading walks the list of types and asks the switch for each one's text, so the
 * two directions cannot drift apart. A type left out of the list could still be written but would
 * be refused when read back.
 */
#include "features/operations_center/models/operations_center_widget_type.h"

#include "features/operations_center/models/operations_center_exception.h"

namespace tovran {

const QList<OperationsCenterWidgetType> &operationsCenterWidgetTypes() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const QList<OperationsCenterWidgetType> types{
        OperationsCenterWidgetType::stationStatus, OperationsCenterWidgetType::temperature,
        OperationsCenterWidgetType::humidity,      OperationsCenterWidgetType::wind,
        OperationsCenterWidgetType::pressure,      OperationsCenterWidgetType::rainfall,
        OperationsCenterWidgetType::liveMonitoringMap, OperationsCenterWidgetType::activeAlerts,
    };
    return types;
}

QString operationsCenterWidgetTypeWireValue(OperationsCenterWidgetType type) {
    switch (type) {
    case OperationsCenterWidgetType::stationStatus: return QStringLiteral("station_status");
    case OperationsCenterWidgetType::temperature: return QStringLiteral("temperature");
    case OperationsCenterWidgetType::humidity: return QStringLiteral("humidity");
    case OperationsCenterWidgetType::wind: return QStringLiteral("wind");
    case OperationsCenterWidgetType::pressure: return QStringLiteral("pressure");
    case OperationsCenterWidgetType::rainfall: return QStringLiteral("rainfall");
    case OperationsCenterWidgetType::liveMonitoringMap: return QStringLiteral("live_monitoring_map");
    case OperationsCenterWidgetType::activeAlerts: return QStringLiteral("active_alerts");
    }
    // Only a value cast from outside the enumeration gets here.
    return QString::number(static_cast<int>(type));
}

OperationsCenterWidgetType operationsCenterWidgetTypeFromSerializedValue(const QString &text) {
    const QString trimmed = text.trimmed();
    for (const auto type : operationsCenterWidgetTypes()) {
        // Case counts: " wind " gives wind, while "Wind" matches nothing and ends in the exception
        // below.
        if (operationsCenterWidgetTypeWireValue(type) == trimmed) return type;
    }
    throw OperationsCenterFormatException(QStringLiteral("Unsupported Operations Center widget type: ") + text);
}

} // namespace tovran
