#pragma once

#include <QList>
#include <QString>

namespace tovran {

// The order counts: the first six types are configured against a station,
// the last two against the configuration catalog.
enum class OperationsCenterWidgetType {
    stationStatus,
    temperature,
    humidity,
    wind,
    pressure,
    rainfall,
    liveMonitoringMap,
    activeAlerts,
};

const QList<OperationsCenterWidgetType> &operationsCenterWidgetTypes();

// The text that stands for the type in JSON.
QString operationsCenterWidgetTypeWireValue(OperationsCenterWidgetType type);

// The type whose wire value equals the trimmed text exactly; a format failure
// naming the text as given otherwise.
OperationsCenterWidgetType operationsCenterWidgetTypeFromSerializedValue(const QString &text);

} // namespace tovran
