/*
 * Converts a station record between JSON and its model. Reading fills a Fields value and moves it
 * into the model; ids and texts go through the strict readers, while coordinates and the frequency
 * are lenient and lose only their own value when unreadable. Writing uses the same keys and turns
 * missing values into JSON null.
 */
#include "features/admin/models/stations/station_management_model.h"

#include "core/json/strict_json_reader.h"

#include <cmath>

namespace tovran {

namespace {
// A number or a numeric text; anything that does not read as a real is no value.
std::optional<double> lenientReal(const Json &object, const char *key) {
    const Json &value = jsonMember(object, key);
    if (value.is_null()) return std::nullopt;
    bool ok = false;
    const double number = jsonToText(value).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}

bool strictFlag(const Json &object, const char *key) {
    const Json &value = jsonMember(object, key);
    // Null reads as false, but any other non-boolean, such as 1 or "true", throws with the field's
    // name and the type found.
    if (value.is_null()) return false;
    if (!value.is_boolean())
        throw JsonFormatError(std::string("The field \"") + key + "\" must be a boolean, not " + value.type_name() +
                              ".");
    return value.get<bool>();
}

template <typename T>
Json nullable(const std::optional<T> &value) {
    // An empty optional is written as null, so its key stays in the document. The choice below is
    // made at compile time, so ss is applied only to text and numbers pass through unchanged.
    if (!value) return nullptr;
    if constexpr (std::is_same_v<T, QString>) return ss(*value);
    else return *value;
}
} // namespace

StationManagementModel StationManagementModel::fromJson(const Json &json) {
    // The model is built only after every field has been read, so an exception on the way leaves
    // no half-filled station behind.
    Fields f;
    f.id = strict::optionalInteger(json, "id");
    f.stationId = strict::text(json, "station_id");
    f.stationName = strict::text(json, "station_name");
    f.neighborhood = strict::text(json, "neighborhood");
    f.barangayId = strict::optionalInteger(json, "barangay_id");
    f.countryCode = strict::text(json, "country_code");
    f.latitude = lenientReal(json, "latitude");
    f.longitude = lenientReal(json, "longitude");
    f.softwareType = strict::text(json, "software_type");
    f.realtimeFrequencyMinutes = lenientReal(json, "realtime_frequency_minutes");
    f.lastObsTimeUtc = strict::optionalText(json, "last_obs_time_utc");
    f.lastEpoch = strict::optionalInteger(json, "last_epoch");
    f.lastApiPullAt = strict::optionalText(json, "last_api_pull_at");
    f.lastSuccessPullAt = strict::optionalText(json, "last_success_pull_at");
    f.isActive = strictFlag(json, "is_active");
    return StationManagementModel(std::move(f));
}

// The keys mirror those in fromJson, and a renamed one has to change in both places for a written
// station to read back.
Json StationManagementModel::toJson() const {
    return Json{{"id", nullable(f_.id)},
                {"station_id", ss(f_.stationId)},
                {"station_name", ss(f_.stationName)},
                {"neighborhood", ss(f_.neighborhood)},
                {"barangay_id", nullable(f_.barangayId)},
                {"country_code", ss(f_.countryCode)},
                {"latitude", nullable(f_.latitude)},
                {"longitude", nullable(f_.longitude)},
                {"software_type", ss(f_.softwareType)},
                {"realtime_frequency_minutes", nullable(f_.realtimeFrequencyMinutes)},
                {"last_obs_time_utc", nullable(f_.lastObsTimeUtc)},
                {"last_epoch", nullable(f_.lastEpoch)},
                {"last_api_pull_at", nullable(f_.lastApiPullAt)},
                {"last_success_pull_at", nullable(f_.lastSuccessPullAt)},
                {"is_active", f_.isActive}};
}

} // namespace tovran
