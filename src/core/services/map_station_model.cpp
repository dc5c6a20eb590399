/*
 * Builds a map station from one JSON row, with the measurements taken from its nested
 * latest_reading object. The helpers decide how strict each field is: numbers of the wrong kind
 * end in fail, which names the key, while texts take whatever jsonToText makes of the value. Only
 * latitude and longitude are required, and one bad value refuses the whole station.
 */
#include "core/services/map_station_model.h"

#include <cmath>
#include <string>

namespace tovran {

namespace {

// Does not return, so the code after each check can rely on the value having the right kind.
[[noreturn]] void fail(const char *key, const char *expected) {
    throw MapStationFormatError(std::string("\"") + key + "\" is not " + expected + ".");
}

double requiredNumber(const Json &object, const char *key) {
    const Json &value = jsonMember(object, key);
    // Null is not a number and is refused here, unlike in optionalNumber.
    if (!value.is_number()) fail(key, "a number");
    return value.get<double>();
}

std::optional<double> optionalNumber(const Json &object, const char *key) {
    const Json &value = jsonMember(object, key);
    if (value.is_null()) return std::nullopt;
    if (!value.is_number()) fail(key, "a number");
    return value.get<double>();
}

std::optional<qint64> optionalTruncatedInteger(const Json &object, const char *key) {
    const auto number = optionalNumber(object, key);
    if (!number) return std::nullopt;
    const auto whole = truncatedInteger(*number);
    // A number that truncatedInteger cannot convert is an error; only null leaves the field unset.
    if (!whole) fail(key, "a whole number in range");
    return whole;
}

std::optional<QString> optionalText(const Json &object, const char *key) {
    const Json &value = jsonMember(object, key);
    if (value.is_null()) return std::nullopt;
    return jsonToText(value);
}

} // namespace

MapStationModel MapStationModel::fromJson(const Json &object) {
    const Json &readingValue = jsonMember(object, "latest_reading");
    if (!readingValue.is_null() && !readingValue.is_object()) fail("latest_reading", "an object");
    // A null reading becomes an empty object, so a station that has not reported yet is still
    // built, with its measurements unset.
    const Json reading = readingValue.is_null() ? Json::object() : readingValue;

    MapStationModel station;
    const Json &id = jsonMember(object, "id");
    if (!id.is_null()) {
        // The JSON type must be an integer: 7 passes, while 7.0 and "7" are refused.
        if (!id.is_number_integer()) fail("id", "an integer");
        station.id = id.get<qint64>();
    }
    station.stationId = optionalText(object, "station_id").value_or(QString());
    // stationId must be set before this line, as it stands in for a null name. An empty name is
    // not replaced.
    station.stationName = optionalText(object, "station_name").value_or(station.stationId);
    station.neighborhood = optionalText(object, "neighborhood").value_or(QString());
    station.latitude = requiredNumber(object, "latitude");
    station.longitude = requiredNumber(object, "longitude");
    station.status = optionalText(object, "status").value_or(QStringLiteral("offline"));

    station.precipRate = optionalNumber(reading, "precip_rate");
    station.precipTotal = optionalNumber(reading, "precip_total");
    station.temp = optionalNumber(reading, "temp");
    station.heatIndex = optionalNumber(reading, "heat_index");
    station.dewPoint = optionalNumber(reading, "dew_point");
    station.humidity = optionalNumber(reading, "humidity");
    station.windSpeed = optionalNumber(reading, "wind_speed");
    station.windGust = optionalNumber(reading, "wind_gust");
    station.windDirection = optionalNumber(reading, "wind_direction");
    station.pressure = optionalNumber(reading, "pressure");
    station.uv = optionalNumber(reading, "uv");
    station.qcStatus = optionalTruncatedInteger(reading, "qc_status");
    station.minutesSinceLastReading = optionalTruncatedInteger(object, "minutes_since_last_reading");

    station.obsTimeUtc = optionalText(reading, "obs_time_utc");
    // The reading's own time takes precedence; the row's time serves only when the reading has
    // none.
    if (!station.obsTimeUtc) station.obsTimeUtc = optionalText(object, "last_obs_time_utc");
    return station;
}

} // namespace tovran
