#include "dashboard_routes.h"

#include "backend_state.h"
#include "city_weather.h"
#include "http_reply.h"
#include "network_alerts.h"

#include <QHttpServer>

#include <cmath>

namespace devbackend {
namespace {

constexpr qint64 kPeakWindowsHours[] = {1, 3, 24};
constexpr const char *kPeakWindowKeys[] = {"last_1_hour", "last_3_hours", "last_24_hours"};

double round(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

bool isOfficeUser(const Account &account) {
    return account.role == QLatin1String("tovran_admin") || account.role == QLatin1String("tovran_staff");
}

// The office reads: 401 without a valid token, 403 for any other role.
template <typename Handler>
QHttpServerResponse officeRead(BackendState &state, const QHttpServerRequest &request, Handler handle) {
    const auto caller = authenticate(request, state);
    if (!caller) return unauthorizedReply();
    if (!isOfficeUser(*caller->account))
        return messageReply(QStringLiteral("This action is unauthorized."), Status::Forbidden);
    return handle();
}

// The dashboard's own status words: a delayed station is reported as "warning".
const char *dashboardStatus(TelemetryStatus status) {
    switch (status) {
    case TelemetryStatus::online: return "online";
    case TelemetryStatus::delayed: return "warning";
    case TelemetryStatus::offline: return "offline";
    }
    return "offline";
}

const char *dashboardStatusLabel(TelemetryStatus status) {
    switch (status) {
    case TelemetryStatus::online: return "Online";
    case TelemetryStatus::delayed: return "Delayed";
    case TelemetryStatus::offline: return "Offline";
    }
    return "Offline";
}

Json optionalNumber(const std::optional<double> &value) { return value ? Json(*value) : Json(nullptr); }

Json neighborhoodOf(const BackendState &state, const WeatherStation &station) {
    const Barangay *barangay = state.barangay(station.barangayId);
    return barangay ? Json(toStd(barangay->name)) : Json(nullptr);
}

QHttpServerResponse summary(BackendState &state) {
    const QDateTime now = state.now();
    qint64 active = 0, online = 0, delayed = 0, offline = 0;
    for (const WeatherStation *station : state.stations.activeStations()) {
        ++active;
        switch (state.stations.telemetry(*station, now).status) {
        case TelemetryStatus::online: ++online; break;
        case TelemetryStatus::delayed: ++delayed; break;
        case TelemetryStatus::offline: ++offline; break;
        }
    }
    qint64 critical = 0, warning = 0, watch = 0;
    const auto alerts = operationalAlerts(state);
    for (const auto &alert : alerts) {
        if (alert.severity == QLatin1String("critical")) ++critical;
        else if (alert.severity == QLatin1String("warning")) ++warning;
        else ++watch;
    }
    const auto total = static_cast<qint64>(state.stations.stations.size());
    // No active station means nothing was pulled.
    const Json lastPull = active > 0 ? Json(toStd(StationsState::utcText(StationsState::lastPollAt(now))))
                                     : Json(nullptr);
    return dataReply(Json{{"totals",
                           {{"stations", total},
                            {"active_stations", active},
                            {"inactive_stations", total - active},
                            {"online", online},
                            {"warning", delayed},
                            {"offline", offline}}},
                          {"alerts",
                           {{"active", static_cast<qint64>(alerts.size())},
                            {"critical", critical},
                            {"warning", warning},
                            {"watch", watch}}},
                          {"system",
                           {{"last_success_pull_at", lastPull},
                            {"last_api_pull_at", lastPull},
                            {"generated_at", toStd(StationsState::utcText(now))}}}});
}

QHttpServerResponse stationHealth(BackendState &state) {
    const QDateTime now = state.now();
    Json stations = Json::array();
    for (const WeatherStation *station : state.stations.activeStations()) {
        const StationTelemetry telemetry = state.stations.telemetry(*station, now);
        Json reading = Json::object();
        if (const Observation *latest = telemetry.latest) {
            reading = Json{{"temp_c", latest->tempC},
                           {"humidity_percent", latest->humidityPercent},
                           {"wind_speed", latest->windSpeedKph},
                           {"precip_rate", latest->precipRateMmPerHr},
                           {"precip_total", latest->precipTotalMm}};
        }
        stations.push_back(Json{
            {"weather_station_id", station->id},
            {"station_id", toStd(station->stationId)},
            {"station_name", toStd(station->stationName)},
            {"neighborhood", neighborhoodOf(state, *station)},
            {"status", dashboardStatus(telemetry.status)},
            {"status_label", dashboardStatusLabel(telemetry.status)},
            {"minutes_since_last_update", optionalNumber(telemetry.minutesSinceLastReading)},
            {"last_obs_time_utc",
             telemetry.latest ? Json(toStd(StationsState::utcText(telemetry.latest->obsTimeUtc))) : Json(nullptr)},
            {"latest_reading", reading}});
    }
    return dataReply(Json{{"stations", stations}, {"generated_at", toStd(StationsState::utcText(now))}});
}

// The highest rain rate any active station reported in the window: the most recent such reading
// on a tie, the station first in the registry after that.
Json peakInWindow(BackendState &state, const QDateTime &now, qint64 hours) {
    const QDateTime from = now.addSecs(-hours * 3600);
    const WeatherStation *peakStation = nullptr;
    const Observation *peak = nullptr;
    double peakStationRain = 0;
    for (const WeatherStation *station : state.stations.activeStations()) {
        const auto readings = state.stations.observationsBetween(*station, from, now, now);
        double rain = 0;
        const Observation *best = nullptr;
        for (const Observation *reading : readings) {
            rain += reading->precipRateMmPerHr * StationsState::observationMinutes / 60.0;
            if (!best || reading->precipRateMmPerHr >= best->precipRateMmPerHr) best = reading;
        }
        if (!best) continue;
        const bool higher = !peak || best->precipRateMmPerHr > peak->precipRateMmPerHr ||
                            (best->precipRateMmPerHr == peak->precipRateMmPerHr && best->obsTimeUtc > peak->obsTimeUtc);
        if (higher) {
            peak = best;
            peakStation = station;
            peakStationRain = rain;
        }
    }
    if (!peak) return nullptr;
    return Json{{"station_id", toStd(peakStation->stationId)},
                {"station_name", toStd(peakStation->stationName)},
                {"neighborhood", neighborhoodOf(state, *peakStation)},
                {"precip_rate_mm_per_hr", peak->precipRateMmPerHr},
                {"precip_total_mm", round(peakStationRain, 2)},
                {"obs_time_utc", toStd(StationsState::utcText(peak->obsTimeUtc))}};
}

QHttpServerResponse rainfallOverview(BackendState &state) {
    const QDateTime now = state.now();
    Json peaks = Json::object();
    for (size_t i = 0; i < std::size(kPeakWindowsHours); ++i)
        peaks[kPeakWindowKeys[i]] = peakInWindow(state, now, kPeakWindowsHours[i]);
    return dataReply(Json{
        {"peak_intensity", peaks},
        {"meta",
         {{"note", "Peak intensity is the highest rain rate an active station reported in each window."},
          {"generated_at", toStd(StationsState::utcText(now))}}}});
}

} // namespace

void registerDashboardRoutes(QHttpServer &server, BackendState &state) {
    server.route("/api/admin/dashboard/summary", QHttpServerRequest::Method::Get,
                 [&state](const QHttpServerRequest &request) {
                     return officeRead(state, request, [&] { return summary(state); });
                 });
    server.route("/api/admin/dashboard/station-health", QHttpServerRequest::Method::Get,
                 [&state](const QHttpServerRequest &request) {
                     return officeRead(state, request, [&] { return stationHealth(state); });
                 });
    server.route("/api/admin/dashboard/rainfall-overview", QHttpServerRequest::Method::Get,
                 [&state](const QHttpServerRequest &request) {
                     return officeRead(state, request, [&] { return rainfallOverview(state); });
                 });
    server.route("/api/public/weather/valmorant/forecast", QHttpServerRequest::Method::Get,
                 [&state](const QHttpServerRequest &) { return dataReply(valmorantForecast(state)); });
}

} // namespace devbackend
