#pragma once

#include "core/json/json.h"
#include "core/map/lat_lng.h"
#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/models/operations_center_live_station.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// The configured station, trimmed; none when blank.
std::optional<QString> configuredOperationsCenterMapStationId(const OperationsCenterLayoutItem &item);
// The option "layer" as text, trimmed; none when blank.
std::optional<QString> configuredOperationsCenterMapLayer(const Json &options);

QList<OperationsCenterLiveStation> filterOperationsCenterMapStations(const std::optional<qint64> &barangayId,
                                                                    const std::optional<QString> &stationId,
                                                                    const QList<OperationsCenterLiveStation> &stations);
bool operationsCenterMapStationHasCoordinates(const OperationsCenterLiveStation &station);
// The mean position of the stations; none without any.
std::optional<LatLng> operationsCenterMapCenter(const QList<OperationsCenterLiveStation> &stations);
// 14 for a single station, 12 for more.
double operationsCenterMapInitialZoom(qsizetype mappableStations);
QString operationsCenterMapSubtitle(const std::optional<qint64> &barangayId, const std::optional<QString> &layer,
                                    const std::optional<QString> &stationId,
                                    const QList<OperationsCenterLiveStation> &filteredStations);
// The layer's value with its unit, or the status label without a layer.
QString operationsCenterMapMetricText(const OperationsCenterLiveStation &station, const std::optional<QString> &layer);
QString operationsCenterMapTooltipText(const OperationsCenterLiveStation &station, const std::optional<QString> &layer);
QColor operationsCenterMapStatusColor(const QString &status);

} // namespace tovran
