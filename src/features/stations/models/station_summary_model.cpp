/*
 * Splits a summary reply into its four objects, read in turn; the first one that fails ends the
 * read, so no partly filled summary is returned.
 */
#include "features/stations/models/station_summary_model.h"

#include "core/json/strict_json_reader.h"

namespace tovran {

StationSummaryModel StationSummaryModel::fromJson(const Json &data) {
    StationSummaryModel summary;
    summary.station = strict::object(data, "station");
    summary.status = strict::object(data, "status");
    summary.currentConditions = strict::object(data, "current_conditions");
    summary.latestPoll = strict::object(data, "latest_poll");
    return summary;
}

} // namespace tovran
