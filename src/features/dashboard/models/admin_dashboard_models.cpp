/*
 * Turns the `data` objects of the dashboard replies into model structs through the strict readers.
 * Each fromJson reads its object key by key, and the rainfall and weather models call the fromJson
 * of smaller models for their parts. Several reads drop their result: they are there so that a
 * field the models do not keep is still checked. An exception from a reader leaves through
 * fromJson, so no half-filled model is handed back.
 */
#include "features/dashboard/models/admin_dashboard_models.h"

#include "core/json/strict_json_reader.h"

namespace tovran {

DashboardSummaryModel DashboardSummaryModel::fromJson(const Json &data) {
    const Json totals = strict::object(data, "totals");
    const Json alerts = strict::object(data, "alerts");
    const Json system = strict::object(data, "system");
    DashboardSummaryModel model;
    model.totalStations = strict::integer(totals, "stations");
    model.activeStations = strict::integer(totals, "active_stations");
    model.onlineStations = strict::integer(totals, "online");
    model.warningStations = strict::integer(totals, "warning");
    model.offlineStations = strict::integer(totals, "offline");
    model.activeAlerts = strict::integer(alerts, "active");
    model.criticalAlerts = strict::integer(alerts, "critical");
    // The only optional value in this summary; the counts and `generated_at` go into plain fields.
    model.lastSuccessPullAt = strict::optionalText(system, "last_success_pull_at");
    model.generatedAt = strict::text(system, "generated_at");
    return model;
}

StationHealthItemModel StationHealthItemModel::fromJson(const Json &object) {
    StationHealthItemModel model;
    // Checked and dropped: the model identifies a station by `station_id`.
    strict::integer(object, "weather_station_id");
    model.stationId = strict::text(object, "station_id");
    model.stationName = strict::optionalText(object, "station_name");
    strict::optionalText(object, "neighborhood");
    // The third argument is the same text the field starts with in the struct.
    model.status = strict::text(object, "status", QStringLiteral("offline"));
    strict::text(object, "status_label", QStringLiteral("Offline"));
    model.minutesSinceLastUpdate = strict::real(object, "minutes_since_last_update");
    strict::optionalText(object, "last_obs_time_utc");
    const Json latest = strict::object(object, "latest_reading");
    // The readings are checked one by one and none is kept; a reading that real() rejects fails
    // the station, and with it the whole list that fetchStationHealth builds.
    for (const char *key : {"temp_c", "humidity_percent", "wind_speed", "precip_rate", "precip_total"}) {
        strict::real(latest, key);
    }
    return model;
}

RainfallPeakModel RainfallPeakModel::fromJson(const Json &object) {
    RainfallPeakModel model;
    model.stationId = strict::optionalText(object, "station_id");
    model.stationName = strict::optionalText(object, "station_name");
    strict::optionalText(object, "neighborhood");
    model.precipRateMmPerHr = strict::real(object, "precip_rate_mm_per_hr");
    strict::real(object, "precip_total_mm");
    strict::optionalText(object, "obs_time_utc");
    return model;
}

RainfallOverviewModel RainfallOverviewModel::fromJson(const Json &data) {
    const Json peaks = strict::object(data, "peak_intensity");
    // Gives an empty optional when optionalObject finds no object under the key, so one period can
    // lack a peak while the others have theirs. It captures `peaks` by reference and is used only
    // within this method.
    const auto peak = [&peaks](const char *key) -> std::optional<RainfallPeakModel> {
        const auto object = strict::optionalObject(peaks, key);
        if (!object) return std::nullopt;
        return RainfallPeakModel::fromJson(*object);
    };
    RainfallOverviewModel model;
    model.lastHour = peak("last_1_hour");
    model.last3Hours = peak("last_3_hours");
    model.last24Hours = peak("last_24_hours");
    const Json meta = strict::object(data, "meta");
    // Both texts are checked only; the model has no field for them.
    strict::text(meta, "note");
    strict::text(meta, "generated_at");
    return model;
}

ForecastDayModel ForecastDayModel::fromJson(const Json &object) {
    ForecastDayModel model;
    model.date = strict::text(object, "date");
    model.dayName = strict::text(object, "day_name");
    model.weatherLabel = strict::text(object, "weather_label", QStringLiteral("Unknown"));
    model.tempMaxC = strict::real(object, "temp_max_c");
    model.tempMinC = strict::real(object, "temp_min_c");
    model.precipitationSumMm = strict::real(object, "precipitation_sum_mm");
    strict::real(object, "precipitation_probability_percent");
    strict::real(object, "wind_speed_max_kph");
    return model;
}

CurrentWeatherModel CurrentWeatherModel::fromJson(const Json &data) {
    const Json location = strict::object(data, "location");
    const Json current = strict::object(data, "current");
    CurrentWeatherModel model;
    model.locationName = strict::text(location, "name", QStringLiteral("Valmorant City"));
    strict::text(location, "timezone", QStringLiteral("Asia/Manila"));
    model.temperatureC = strict::real(current, "temperature_c");
    model.humidityPercent = strict::real(current, "humidity_percent");
    model.apparentTemperatureC = strict::real(current, "apparent_temperature_c");
    model.rainMm = strict::real(current, "rain_mm");
    model.weatherLabel = strict::text(current, "weather_label", QStringLiteral("Unknown"));
    model.cloudCoverPercent = strict::real(current, "cloud_cover_percent");
    model.windSpeedKph = strict::real(current, "wind_speed_kph");
    strict::optionalText(current, "time");
    strict::real(current, "precipitation_mm");
    strict::real(current, "wind_direction_deg");
    // Days keep the order of the reply. An entry that is not an object fails the whole forecast,
    // and an empty list leaves dailyForecast empty.
    for (const auto &day : strict::list(data, "daily_forecast")) {
        if (!day.is_object()) throw JsonFormatError("Every \"daily_forecast\" entry must be an object.");
        model.dailyForecast << ForecastDayModel::fromJson(day);
    }
    // Parsed just for its checks: a malformed summary fails the read, while an absent one is
    // passed over.
    if (const auto today = strict::optionalObject(data, "today_summary")) ForecastDayModel::fromJson(*today);
    return model;
}

} // namespace tovran
