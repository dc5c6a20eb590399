#pragma once

#include "core/config/api_config.h"
#include "core/json/json.h"

#include <QString>

#include <optional>

namespace tovran {

// The query every analytics request starts with: "view_by" and "range" as the
// page holds them, then "station_id" (trimmed) only for the station view with a
// station that is not blank.
QueryParameters analyticsQuery(const QString &viewBy, const QString &range, const std::optional<QString> &stationId);

// The object under the reply's "data"; anything else fails with an
// ApiException carrying only `invalidMessage`.
const Json &analyticsDocumentData(const Json &reply, const QString &invalidMessage);

} // namespace tovran
