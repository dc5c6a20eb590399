#pragma once

#include "core/json/json.h"

namespace tovran {

// The live summary of one station, kept as the backend's four objects; each
// is empty when the reply left it out. Its readers pick the keys they show.
struct StationSummaryModel {
    Json station = Json::object();
    Json status = Json::object();
    Json currentConditions = Json::object();
    Json latestPoll = Json::object();

    // Throws JsonFormatError when one of the four is present but not an object.
    static StationSummaryModel fromJson(const Json &data);
};

} // namespace tovran
