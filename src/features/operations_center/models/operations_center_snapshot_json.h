#pragma once

#include "core/json/json.h"
#include "features/alerts/models/alert_center_models.h"
#include "features/operations_center/models/operations_center_live_station.h"
#include "features/operations_center/models/operations_center_station_trend.h"

#include <QDateTime>
#include <QList>

namespace tovran {

// The main window's data as it travels to its detached windows. Each map has
// the shape the ordinary readers of that data accept, so the receiving window
// reads it with the very rules it would apply to the backend's answer.

// UTC with milliseconds and "Z"; null for a missing time.
Json operationsCenterUtcJson(const std::optional<QDateTime> &moment);

Json operationsCenterLiveStationJson(const OperationsCenterLiveStation &station);
Json operationsCenterStationTrendJson(const OperationsCenterStationTrend &trend);
Json operationsCenterOperationalAlertJson(const OperationalAlertModel &alert);

// The alert center's answer rebuilt from the operational alerts alone: the
// counters cover the active alerts only, the list keeps every alert, and
// `now` stands as the time of the last update.
Json operationsCenterAlertCenterJson(const QList<OperationalAlertModel> &alerts, const QDateTime &now);

} // namespace tovran
