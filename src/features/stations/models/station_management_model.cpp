/*
 * Turns one station record from JSON into a struct and back. Identifiers and text go through the
 * strict readers, coordinates and the polling interval through the lenient one, so a record either
 * comes back whole or the read ends in an exception. Writing turns each empty optional into a JSON
 * null, so the set of keys is the same whatever is unknown.
 */
#include "features/stations/models/station_management_model.h"

#include "core/json/lenient_json_reader.h"
#include "core/json/strict_json_reader.h"

namespace tovran {

namespace {
// The test is whether a value is present, not what it is: a latitude of 0 is written as a number
// and an empty text as a string.
Json optional(const std::optional<QString> &text) { return text ? Json(ss(*text)) : Json(nullptr); }
// A separate overload for integers keeps IDs and the epoch from being widened to double on the way
// out.
Json optional(const std::optional<qint64> &number) { return number ? Json(*number) : Json(nullptr); }
Json optional(const std::optional<double> &number) { return number ? Json(*number) : Json(nullptr); }
} // namespace

StationManagementModel StationManagementModel::fromJson(const Json &object) {
    if (!object.is_object()) throw JsonFormatError("A station entry must be an object.");
    StationManagementModel station;
    // The registry's record is read strictly, but coordinates and the polling
    // interval arrive as numbers or numeric text: those are read tolerantly,
    // and anything that does not read as a number is simply unknown.
    station.id = strict::optionalInteger(object, "id");
    station.stationId = strict::text(object, "station_id");
    station.stationName = strict::text(object, "station_name");
    station.neighborhood = strict::text(object, "neighborhood");
    station.barangayId = strict::optionalInteger(object, "barangay_id");
    station.countryCode = strict::text(object, "country_code");
    station.latitude = lenient::optionalReal(object, "latitude");
    station.longitude = lenient::optionalReal(object, "longitude");
    station.softwareType = strict::text(object, "software_type");
    station.realtimeFrequencyMinutes = lenient::optionalReal(object, "realtime_frequency_minutes");
    station.lastObsTimeUtc = strict::optionalText(object, "last_obs_time_utc");
    station.lastEpoch = strict::optionalInteger(object, "last_epoch");
    station.lastApiPullAt = strict::optionalText(object, "last_api_pull_at");
    station.lastSuccessPullAt = strict::optionalText(object, "last_success_pull_at");
    const Json &active = jsonMember(object, "is_active");
    // A null flag passes and ends up as inactive, but the text "true" or the number 1 is refused
    // rather than converted.
    if (!active.is_null() && !active.is_boolean())
        throw JsonFormatError(std::string("The field \"is_active\" must be a boolean, not ") + active.type_name() + ".");
    station.isActive = active.is_boolean() && active.get<bool>();
    return station;
}

Json StationManagementModel::toJson() const {
    // Writing back need not reproduce the input: a null "is_active" comes out as false, and a
    // latitude that arrived as numeric text comes out as a number.
    return Json{{"id", optional(id)},
                {"station_id", ss(stationId)},
                {"station_name", ss(stationName)},
                {"neighborhood", ss(neighborhood)},
                {"barangay_id", optional(barangayId)},
                {"country_code", ss(countryCode)},
                {"latitude", optional(latitude)},
                {"longitude", optional(longitude)},
                {"software_type", ss(softwareType)},
                {"realtime_frequency_minutes", optional(realtimeFrequencyMinutes)},
                {"last_obs_time_utc", optional(lastObsTimeUtc)},
                {"last_epoch", optional(lastEpoch)},
                {"last_api_pull_at", optional(lastApiPullAt)},
                {"last_success_pull_at", optional(lastSuccessPullAt)},
                {"is_active", isActive}};
}

QString StationManagementModel::displayName() const {
    // Trimming serves only the test. A name of spaces gives the station ID, while " Main " is
    // returned with its spaces.
    return stationName.trimmed().isEmpty() ? stationId : stationName;
}

} // namespace tovran
