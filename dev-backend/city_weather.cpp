/*
 * Builds the city's public weather document from a station snapshot and the weather model. Current
 * readings are averages over the online stations, while cloud cover and the daily outlook are
 * sampled from WeatherModel at fixed places in the city. The snapshot's own time sets both the
 * current moment and the first forecast day, so the parts of one document agree with each other.
 * Each outlook day is computed once and then copied under a second set of keys for the other
 * reader.
 */
#include "city_weather.h"

#include "network_snapshot.h"
#include "weather_model.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace devbackend {
namespace {

// Must stay at least 1: valmorantForecast takes the first day of the outlook as today's summary.
constexpr int kForecastDays = 7;

// Gives 0 for an empty list instead of dividing by zero, so a caller that must tell "no data" from
// zero has to check first, as currentConditions does.
double average(const std::vector<double> &values) {
    double sum = 0;
    for (double value : values) sum += value;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// The centre and four points around it: a day's rain counts wherever in the city it falls.
struct Place {
    double latitude;
    double longitude;
};
// An offset of 0.04 degrees of latitude is about 4.4 km. The length of this list also divides the
// rain sum in forecastDay, so a place can be added here without touching the average.
constexpr Place kForecastPlaces[] = {{kCityCentreLatitude, kCityCentreLongitude},
                                     {kCityCentreLatitude + 0.04, kCityCentreLongitude - 0.04},
                                     {kCityCentreLatitude + 0.04, kCityCentreLongitude + 0.04},
                                     {kCityCentreLatitude - 0.04, kCityCentreLongitude - 0.04},
                                     {kCityCentreLatitude - 0.04, kCityCentreLongitude + 0.04}};

// Steps through the local day in half hours, 48 samples a place. Rain is taken at all the places,
// but temperature, wind and cloud at the centre alone.
Json forecastDay(const QDate &day) {
    constexpr qint64 stepSeconds = 30 * 60;
    // Local midnight as UTC seconds. The loops stop before start + 86400, so the next midnight
    // belongs to the following day and is not counted twice.
    const qint64 start = QDateTime(day, QTime(0, 0), Qt::OffsetFromUTC, kCityUtcOffsetSeconds).toSecsSinceEpoch();
    const quint64 centreSeed = WeatherModel::seedFor(QStringLiteral("Valmorant City"));
    // The temperature extremes start far outside real weather so that the first sample replaces
    // both.
    double maxTemp = -100, minTemp = 100, maxWind = 0, maxRate = 0, cloudSum = 0, rainSum = 0, wettest = 0;
    int samples = 0;
    for (const Place &place : kForecastPlaces) {
        double placeSum = 0;
        for (qint64 t = start; t < start + 86400; t += stepSeconds) {
            const double rate = WeatherModel::rainRate(place.latitude, place.longitude, t);
            // A rate in mm per hour times half an hour: 4 mm/h adds 2 mm for the step.
            placeSum += rate * stepSeconds / 3600.0;
            maxRate = std::max(maxRate, rate);
        }
        rainSum += placeSum;
        wettest = std::max(wettest, placeSum);
    }
    for (qint64 t = start; t < start + 86400; t += stepSeconds) {
        const WeatherSample s = WeatherModel::sample(kCityCentreLatitude, kCityCentreLongitude, centreSeed, t);
        maxTemp = std::max(maxTemp, s.tempC);
        minTemp = std::min(minTemp, s.tempC);
        maxWind = std::max(maxWind, s.windSpeedKph);
        cloudSum += s.cloudCoverPercent;
        ++samples;
    }
    // The amount is the city's average; the chance counts rain anywhere in it.
    const double precipitation = roundTo(rainSum / std::size(kForecastPlaces), 1);
    // The chance rises with the wettest place's total and levels off below 100: 0 mm gives 0, 6 mm
    // gives 63, 18 mm gives 95. With 10 mm at one place and none at the other four, the amount is
    // 2 mm but the chance is 81.
    const double probability = std::round(100 * (1 - std::exp(-wettest / 6)));
    const WeatherCode code = dailyWeatherCodeFor(precipitation, maxRate, cloudSum / samples);
    // A fixed locale keeps the day names English whatever the host's settings.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return Json{{"date", toStd(day.toString(Qt::ISODate))},
                {"day_name", toStd(english.toString(day, QStringLiteral("ddd")))},
                {"weather_code", code.code},
                {"weather_label", toStd(code.label)},
                {"temp_max_c", roundTo(maxTemp, 1)},
                {"temp_min_c", roundTo(minTemp, 1)},
                {"precipitation_sum_mm", precipitation},
                {"precipitation_probability_percent", probability},
                {"wind_speed_max_kph", roundTo(maxWind, 1)}};
}

// The same day under the keys of the citizen app's reader.
Json citizenDay(const Json &day) {
    // Reads the keys forecastDay writes, so a key renamed there has to be renamed here too.
    return Json{{"date", day["date"]},
                {"weather_code", day["weather_code"]},
                {"temperature_2m_max", day["temp_max_c"]},
                {"temperature_2m_min", day["temp_min_c"]},
                {"precipitation_sum_mm", day["precipitation_sum_mm"]},
                {"precipitation_probability_max", day["precipitation_probability_percent"]},
                {"wind_speed_10m_max", day["wind_speed_max_kph"]}};
}

// Averages the online stations; delayed and offline ones are left out, so old readings do not mix
// into the present figures.
Json currentConditions(const NetworkSnapshot &network) {
    const QDateTime &now = network.now;
    std::vector<double> temps, humidities, apparent, rainLastHour, rates, winds;
    double east = 0, north = 0;
    for (const StationAtMoment &station : network.stations) {
        const StationTelemetry &telemetry = station.telemetry;
        if (telemetry.status != TelemetryStatus::online) continue;
        // Relies on an online station having a latest reading.
        const Observation &latest = *telemetry.latest;
        temps.push_back(latest.tempC);
        humidities.push_back(latest.humidityPercent);
        apparent.push_back(latest.heatIndexC);
        rates.push_back(latest.precipRateMmPerHr);
        winds.push_back(latest.windSpeedKph);
        // Directions are summed as vectors weighted by speed, because plain averaging fails around
        // north: 350 and 10 degrees at equal speed must give 0, not 180.
        const double radians = latest.windDirectionDeg * std::numbers::pi / 180;
        east += std::sin(radians) * latest.windSpeedKph;
        north += std::cos(radians) * latest.windSpeedKph;
        double rain = 0;
        // Rebuilds the past hour's rain from rates, letting a reading stand for
        // observationMinutes: 12 mm/h adds 0.2 mm for each of those minutes.
        for (const Observation &o : station.readings.between(now.addSecs(-3600), now))
            rain += o.precipRateMmPerHr * StationsState::observationMinutes / 60.0;
        rainLastHour.push_back(rain);
    }
    const quint64 centreSeed = WeatherModel::seedFor(QStringLiteral("Valmorant City"));
    const WeatherSample sky =
        WeatherModel::sample(kCityCentreLatitude, kCityCentreLongitude, centreSeed, now.toSecsSinceEpoch());
    const Json local = toStd(now.toOffsetFromUtc(kCityUtcOffsetSeconds).toString(Qt::ISODate));
    // The lists grow together, so one empty list means they all are. Without this return,
    // average() would publish zeros as if they were measured.
    if (temps.empty()) {
        // No station is reporting: publish what is known without inventing readings.
        return Json{{"time", local},
                    {"temperature_c", nullptr},
                    {"humidity_percent", nullptr},
                    {"apparent_temperature_c", nullptr},
                    {"precipitation_mm", nullptr},
                    {"rain_mm", nullptr},
                    {"weather_code", nullptr},
                    {"weather_label", "Unknown"},
                    {"cloud_cover_percent", sky.cloudCoverPercent},
                    {"wind_speed_kph", nullptr},
                    {"wind_direction_deg", nullptr},
                    {"wind_direction_degrees", nullptr}};
    }
    const double rain = roundTo(average(rainLastHour), 1);
    const WeatherCode code = weatherCodeFor(average(rates), sky.cloudCoverPercent);
    // East comes first in atan2 so that the angle runs clockwise from north. A west wind gives
    // -90, which the next line turns into 270.
    double direction = std::atan2(east, north) * 180 / std::numbers::pi;
    if (direction < 0) direction += 360;
    return Json{{"time", local},
                {"temperature_c", roundTo(average(temps), 1)},
                {"humidity_percent", roundTo(average(humidities), 0)},
                {"apparent_temperature_c", roundTo(average(apparent), 1)},
                {"precipitation_mm", rain},
                {"rain_mm", rain},
                {"weather_code", code.code},
                {"weather_label", toStd(code.label)},
                {"cloud_cover_percent", sky.cloudCoverPercent},
                {"wind_speed_kph", roundTo(average(winds), 1)},
                {"wind_direction_deg", std::round(direction)},
                {"wind_direction_degrees", std::round(direction)}};
}

} // namespace

// The date is taken after shifting to the city's offset, since the UTC date can still be the day
// before.
Json valmorantForecast(const NetworkSnapshot &network) {
    const QDateTime &now = network.now;
    const QDate today = now.toOffsetFromUtc(kCityUtcOffsetSeconds).date();
    Json days = Json::array();
    Json citizenDays = Json::array();
    for (int i = 0; i < kForecastDays; ++i) {
        days.push_back(forecastDay(today.addDays(i)));
        citizenDays.push_back(citizenDay(days.back()));
    }
    return Json{{"location",
                 {{"name", "Valmorant City"},
                  {"province", "Ardelune"},
                  {"country", "Philippines"},
                  {"latitude", kCityCentreLatitude},
                  {"longitude", kCityCentreLongitude},
                  {"timezone", "Asia/Manila"}}},
                {"current", currentConditions(network)},
                {"today_summary", days.front()},
                {"daily_forecast", days},
                {"daily", citizenDays}};
}

} // namespace devbackend
