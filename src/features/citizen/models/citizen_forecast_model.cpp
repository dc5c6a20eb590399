/*
 * Builds the forecast structs from the JSON under the reply's "data".
 * CitizenForecastModel::fromJson drives the read: it hands the location, the current weather and
 * each daily object to that struct's own fromJson. Single figures are read leniently and become
 * empty optionals when unusable, while a section of the wrong kind stops the whole read with an
 * exception.
 */
#include "features/citizen/models/citizen_forecast_model.h"

#include <limits>

namespace tovran {

namespace {

// The member when it is an object; an empty object when missing or null.
// Anything else means the reply is not a forecast.
Json objectMember(const Json &parent, const char *key) {
    // Null is tested before the object check, so a section left out reads as one with no members
    // instead of being refused.
    const Json &value = jsonMember(parent, key);
    if (value.is_null()) return Json::object();
    if (!value.is_object())
        throw CitizenForecastFormatError(std::string("The weather forecast's \"") + key + "\" is not an object.");
    return value;
}

} // namespace

std::optional<double> citizenForecastNumber(const Json &object, const char *key) {
    return jsonToNumber(jsonMember(object, key));
}

std::optional<int> citizenWeatherCode(const Json &object, const char *key) {
    const auto code = jsonToInteger(jsonMember(object, key));
    // The range is checked before the cast to int. A code of 3000000000 does not fit a 32-bit int
    // and becomes no value instead of a different number.
    if (!code || *code < std::numeric_limits<int>::min() || *code > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*code);
}

CitizenForecastLocation CitizenForecastLocation::fromJson(const Json &object) {
    CitizenForecastLocation location;
    // A missing or null name keeps the struct's default; any other value replaces it, converted to
    // text.
    if (const Json &province = jsonMember(object, "province"); !province.is_null())
        location.province = jsonToText(province);
    if (const Json &country = jsonMember(object, "country"); !country.is_null())
        location.country = jsonToText(country);
    return location;
}

CitizenCurrentWeather CitizenCurrentWeather::fromJson(const Json &object) {
    // Fields are filled independently, so one unusable figure leaves the others intact.
    CitizenCurrentWeather current;
    current.temperature = citizenForecastNumber(object, "temperature_c");
    current.humidity = citizenForecastNumber(object, "humidity_percent");
    current.apparentTemperature = citizenForecastNumber(object, "apparent_temperature_c");
    current.precipitation = citizenForecastNumber(object, "precipitation_mm");
    current.rain = citizenForecastNumber(object, "rain_mm");
    current.weatherCode = citizenWeatherCode(object, "weather_code");
    current.cloudCover = citizenForecastNumber(object, "cloud_cover_percent");
    current.windSpeed = citizenForecastNumber(object, "wind_speed_kph");
    return current;
}

CitizenDailyForecast CitizenDailyForecast::fromJson(const Json &object) {
    CitizenDailyForecast day;
    day.date = jsonToText(jsonMember(object, "date"));
    day.weatherCode = citizenWeatherCode(object, "weather_code");
    day.maxTemperature = citizenForecastNumber(object, "temperature_2m_max");
    day.minTemperature = citizenForecastNumber(object, "temperature_2m_min");
    day.precipitationSum = citizenForecastNumber(object, "precipitation_sum_mm");
    day.precipitationChance = citizenForecastNumber(object, "precipitation_probability_max");
    day.maxWindSpeed = citizenForecastNumber(object, "wind_speed_10m_max");
    return day;
}

CitizenForecastModel CitizenForecastModel::fromJson(const Json &object) {
    CitizenForecastModel forecast;
    // Both sections are read before the days, so a malformed one throws and no partly filled
    // forecast is returned.
    forecast.location = CitizenForecastLocation::fromJson(objectMember(object, "location"));
    forecast.current = CitizenCurrentWeather::fromJson(objectMember(object, "current"));
    const Json &daily = jsonMember(object, "daily");
    // Unlike the sections above, a "daily" that is missing or no array is tolerated: the list
    // stays empty and today() returns null.
    if (daily.is_array()) {
        for (const Json &entry : daily) {
            // Entries that are no objects are dropped and the rest keep their order. today() is
            // therefore the first object of the array, whatever its date says.
            if (entry.is_object()) forecast.daily.append(CitizenDailyForecast::fromJson(entry));
        }
    }
    return forecast;
}

} // namespace tovran
