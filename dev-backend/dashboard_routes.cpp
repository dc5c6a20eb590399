/*
 * Answers the dashboard's station totals, station health and rainfall peaks, plus the city's
 * public forecast, as JSON. Each request first takes a NetworkSnapshot of the active stations from
 * the live state, then returns a ReplyWork closure that builds the reply from what it captured.
 * The builders are handed no live state, and they measure ages and windows against the snapshot's
 * one `now`. The registered-station count travels beside the snapshot, because a snapshot of
 * active stations cannot tell how many are inactive.
 */
#include "dashboard_routes.h"

#include "analytics_observations.h"
#include "backend_state.h"
#include "city_weather.h"
#include "http_reply.h"
#include "network_alerts.h"
#include "network_snapshot.h"
#include "reply_workers.h"

#include <QHttpServer>

#include <cmath>

namespace devbackend {
namespace {

// Paired by index with kPeakWindowKeys, so an entry added to one array needs its partner at the
// same place in the other. windowStart treats the value 24 specially.
constexpr qint64 kPeakWindowsHours[] = {1, 3, 24};
constexpr const char *kPeakWindowKeys[] = {"last_1_hour", "last_3_hours", "last_24_hours"};

// The office reads, each built from a snapshot of the active stations.
void routeDashboardRead(QHttpServer &server, BackendState &state, ReplyWorkers &workers, const char *path,
                        std::function<QHttpServerResponse(const NetworkSnapshot &, qint64 registeredStations)> build) {
    // The live state is read here, before the work is handed on. The closure owns a shared pointer
    // to the snapshot, a plain count and a copy of `build`, so it stays valid after this handler
    // returns and does not reach back into `live`.
    routeOfficeRead(server, state, workers, path, [build](BackendState &live, const QHttpServerRequest &) {
        auto network = std::make_shared<const NetworkSnapshot>(NetworkSnapshot::ofActiveStations(live));
        const auto registered = static_cast<qint64>(live.stations.stations.size());
        return PreparedReply(ReplyWork([network, registered, build] { return build(*network, registered); }));
    });
}

// The dashboard's own status words: a delayed station is reported as "warning".
const char *dashboardStatus(TelemetryStatus status) {
    switch (status) {
    case TelemetryStatus::online: return "online";
    case TelemetryStatus::delayed: return "warning";
    case TelemetryStatus::offline: return "offline";
    }
    // Reached only by a value outside the cases above, which is then reported as the worst status.
    return "offline";
}

// The label keeps the word "Delayed" where the status key says "warning", so a client must not
// derive one from the other.
const char *dashboardStatusLabel(TelemetryStatus status) {
    switch (status) {
    case TelemetryStatus::online: return "Online";
    case TelemetryStatus::delayed: return "Delayed";
    case TelemetryStatus::offline: return "Offline";
    }
    return "Offline";
}

// A station without a barangay name yields JSON null, so the field is present either way.
Json neighborhoodOf(const StationAtMoment &station) {
    return station.barangayName ? Json(toStd(*station.barangayName)) : Json(nullptr);
}

// Active stations are counted from the snapshot and inactive ones are the remainder: 20 registered
// with 18 active gives 2 inactive. Online, warning and offline add up to the active count, not to
// the total.
QHttpServerResponse summary(const NetworkSnapshot &network, qint64 registeredStations) {
    const QDateTime &now = network.now;
    qint64 active = 0, online = 0, delayed = 0, offline = 0;
    for (const StationAtMoment &station : network.stations) {
        ++active;
        switch (station.telemetry.status) {
        case TelemetryStatus::online: ++online; break;
        case TelemetryStatus::delayed: ++delayed; break;
        case TelemetryStatus::offline: ++offline; break;
        }
    }
    // Any severity other than critical or warning falls into watch, so the three counts add up to
    // the number of alerts.
    qint64 critical = 0, warning = 0, watch = 0;
    const auto alerts = operationalAlerts(network);
    for (const auto &alert : alerts) {
        if (alert.severity == QLatin1String("critical")) ++critical;
        else if (alert.severity == QLatin1String("warning")) ++warning;
        else ++watch;
    }
    const qint64 total = registeredStations;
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

// Stations are listed in snapshot order. One that has no latest reading still gets a row, with a
// null observation time.
QHttpServerResponse stationHealth(const NetworkSnapshot &network) {
    const QDateTime &now = network.now;
    Json stations = Json::array();
    for (const StationAtMoment &entry : network.stations) {
        const WeatherStation *station = &entry.station;
        const StationTelemetry &telemetry = entry.telemetry;
        // Starts as an empty object, so a station with no reading sends {} here rather than null.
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
            {"neighborhood", neighborhoodOf(entry)},
            {"status", dashboardStatus(telemetry.status)},
            {"status_label", dashboardStatusLabel(telemetry.status)},
            {"minutes_since_last_update", optionalNumber(telemetry.minutesSinceLastReading)},
            {"last_obs_time_utc",
             telemetry.latest ? Json(toStd(StationsState::utcText(telemetry.latest->obsTimeUtc))) : Json(nullptr)},
            {"latest_reading", reading}});
    }
    return dataReply(Json{{"stations", stations}, {"generated_at", toStd(StationsState::utcText(now))}});
}

// The 24-hour window is the rainfall analytics' "24h" range, the current hour so far and the 23
// whole hours before it, so the dashboard and the rainfall page report the same peak for the same
// day. The shorter windows reach back from now (the last hour holds the readings of the
// analytics' "1h" range).
QDateTime windowStart(const QDateTime &now, qint64 hours) {
    if (hours == 24) return analyticsBuckets(QStringLiteral("24h"), now).front().start;
    // Rolls back from the exact moment: at 14:20 the 3-hour window starts at 11:20, not on the
    // hour.
    return now.addSecs(-hours * 3600);
}

// The highest rain rate any active station reported in the window: the most recent such reading
// on a tie, the station first in the registry after that.
Json peakInWindow(const NetworkSnapshot &network, qint64 hours) {
    // Works in two passes of comparison: the best reading within a station first, then that
    // reading against the best of the stations before it. The chosen pointers are used after the
    // loops, so the readings must belong to the snapshot and not to a temporary.
    const QDateTime &now = network.now;
    const QDateTime from = windowStart(now, hours);
    const StationAtMoment *peakStation = nullptr;
    const Observation *peak = nullptr;
    double peakStationRain = 0;
    for (const StationAtMoment &station : network.stations) {
        double rain = 0;
        const Observation *best = nullptr;
        for (const Observation &reading : station.readings.between(from, now)) {
            // Turns a rate into a depth by the share of an hour one observation covers. If that
            // were 15 minutes, a rate of 8 mm/hr would add 2 mm.
            rain += reading.precipRateMmPerHr * StationsState::observationMinutes / 60.0;
            // With readings in time order, >= lets a later equal rate replace an earlier one.
            if (!best || reading.precipRateMmPerHr >= best->precipRateMmPerHr) best = &reading;
        }
        if (!best) continue;
        // The time comparison is strict, so when rate and time both match, the station seen first
        // stays.
        const bool higher = !peak || best->precipRateMmPerHr > peak->precipRateMmPerHr ||
                            (best->precipRateMmPerHr == peak->precipRateMmPerHr && best->obsTimeUtc > peak->obsTimeUtc);
        if (higher) {
            peak = best;
            peakStation = &station;
            // The total kept is that of the peak station over the window, not a sum across the
            // network.
            peakStationRain = rain;
        }
    }
    // No reading in the window gives null, which a client can tell apart from a measured peak of
    // 0.
    if (!peak) return nullptr;
    return Json{{"station_id", toStd(peakStation->station.stationId)},
                {"station_name", toStd(peakStation->station.stationName)},
                {"neighborhood", neighborhoodOf(*peakStation)},
                {"precip_rate_mm_per_hr", peak->precipRateMmPerHr},
                {"precip_total_mm", roundTo(peakStationRain, 2)},
                {"obs_time_utc", toStd(StationsState::utcText(peak->obsTimeUtc))}};
}

QHttpServerResponse rainfallOverview(const NetworkSnapshot &network) {
    const QDateTime &now = network.now;
    Json peaks = Json::object();
    for (size_t i = 0; i < std::size(kPeakWindowsHours); ++i)
        peaks[kPeakWindowKeys[i]] = peakInWindow(network, kPeakWindowsHours[i]);
    return dataReply(Json{
        {"peak_intensity", peaks},
        {"meta",
         {{"note", "Peak intensity is the highest rain rate (mm/hr) an active station reported in each window; the "
                   "24-hour window is the current hour and the 23 hours before it."},
          {"generated_at", toStd(StationsState::utcText(now))}}}});
}

} // namespace

// The handlers keep a reference to `state`, so it must outlive the server's routes. `summary`
// already has the signature `build` expects, while the other two are wrapped to drop the station
// count they have no use for.
void registerDashboardRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers) {
    routeDashboardRead(server, state, workers, "/api/admin/dashboard/summary", summary);
    routeDashboardRead(server, state, workers, "/api/admin/dashboard/station-health",
                       [](const NetworkSnapshot &network, qint64) { return stationHealth(network); });
    routeDashboardRead(server, state, workers, "/api/admin/dashboard/rainfall-overview",
                       [](const NetworkSnapshot &network, qint64) { return rainfallOverview(network); });
    routeOffLoop(server, workers, QStringLiteral("/api/public/weather/valmorant/forecast"),
                 [&state](const QHttpServerRequest &) {
                     // As with the office reads, the snapshot is taken before the work starts, and
                     // the closure captures that alone, not `state`.
                     auto network = std::make_shared<const NetworkSnapshot>(NetworkSnapshot::ofActiveStations(state));
                     return PreparedReply(ReplyWork([network] { return dataReply(valmorantForecast(*network)); }));
                 });
}

} // namespace devbackend
