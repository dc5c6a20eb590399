/*
 * Turns one station's recent observations into a JSON trend with its units, window and telemetry
 * status. A request is checked in turn for its caller, the station, the caller's right to the
 * station's barangay and the window, and the first check that fails decides the reply. After them
 * a single clock value feeds both the telemetry and the series, so the status and the points
 * describe the same moment.
 */
#include "station_trend_routes.h"

#include "backend_state.h"
#include "http_reply.h"
#include "request_validator.h"

#include <QHttpServer>
#include <QUrlQuery>

#include <cmath>
#include <map>

namespace devbackend {
namespace {

// The trend windows and how many hours each looks back.
std::optional<int> windowHours(const QString &window) {
    // The map is built once, on the first call. The lookup is exact, so "2h" or "1H" finds nothing
    // and gives an empty optional.
    static const std::map<QString, int> hours{{"1h", 1}, {"3h", 3}, {"6h", 6}, {"12h", 12}, {"24h", 24}};
    const auto it = hours.find(window);
    return it == hours.end() ? std::nullopt : std::optional<int>(it->second);
}

// Derives the label from the key, "delayed" becoming "Delayed", so the two cannot drift apart.
QString statusLabel(TelemetryStatus status) {
    const QString key = StationsState::statusKey(status);
    return key.left(1).toUpper() + key.mid(1);
}

// The measurement names must match the keys of unitsJson, since the reply pairs a value with its
// unit by name alone. The time goes out twice, as UTC text and as epoch seconds.
Json observationJson(const WeatherStation &station, const Observation &o) {
    return Json{{"station_id", toStd(station.stationId)},
                {"obs_time_utc", toStd(StationsState::utcText(o.obsTimeUtc))},
                {"epoch", o.obsTimeUtc.toSecsSinceEpoch()},
                {"qc_status", o.qcStatus},
                {"temp", o.tempC},
                {"heat_index", o.heatIndexC},
                {"dew_point", o.dewPointC},
                {"humidity", o.humidityPercent},
                {"wind_dir", o.windDirectionDeg},
                {"wind_speed", o.windSpeedKph},
                {"wind_gust", o.windGustKph},
                {"pressure", o.pressureHpa},
                {"precip_rate", o.precipRateMmPerHr},
                {"precip_total", o.precipTotalMm},
                {"uv", o.uvIndex},
                {"solar_radiation", o.solarRadiation}};
}

// The provider's metric units of every measurement, and what the two rainfall figures mean.
const Json &unitsJson() {
    static const Json units{{"temp", "°C"},         {"heat_index", "°C"}, {"dew_point", "°C"},
                            {"humidity", "%"},      {"wind_dir", "°"},    {"wind_speed", "km/h"},
                            {"wind_gust", "km/h"},  {"pressure", "hPa"},  {"precip_rate", "mm/h"},
                            {"precip_total", "mm"}, {"uv", "index"},      {"solar_radiation", "W/m²"}};
    return units;
}

QHttpServerResponse trend(BackendState &state, const StationTrendRouteConfig &config, const QString &stationId,
                          const QHttpServerRequest &request) {
    Caller caller;
    // A filled optional is the finished reply, moved out because QHttpServerResponse cannot be
    // copied. The caller's account is read only after this check has let the request through.
    if (auto refusal = refuseNonStationReader(request, state, caller)) return std::move(*refusal);
    const WeatherStation *station = state.stations.stationByStationId(stationId);
    if (!station) return messageReply(QStringLiteral("The weather station was not found."), Status::NotFound);
    // Needs the station found above, as the right depends on its barangay: an unknown ID answers
    // not found, a known station outside the caller's reach answers forbidden.
    if (!readsStationsOf(*caller.account, station->barangayId))
        return messageReply(QStringLiteral("This action is unauthorized."), Status::Forbidden);

    const QUrlQuery query(request.url());
    // A missing parameter reads as empty text, so no window at all and "window=" both end in the
    // required message, while "2h" ends in the invalid one.
    const QString window = query.queryItemValue(QStringLiteral("window"), QUrl::FullyDecoded).trimmed();
    const auto hours = windowHours(window);
    if (!hours) {
        RequestValidator validator(Json::object());
        validator.fail("window", window.isEmpty() ? QStringLiteral("The window field is required.")
                                                  : QStringLiteral("The selected window is invalid."));
        return validator.failureReply();
    }

    const QDateTime now = state.now();
    // The start itself is excluded when the readings are picked: at 12:02 a 3h window starts at
    // 09:02 and covers the slots 09:05 to 12:00, 36 readings for a station without lag.
    const QDateTime start = now.addSecs(-qint64(*hours) * 3600);
    // What the station's record says is taken before the series is read again below.
    const StationTelemetry telemetry = state.stations.telemetry(*station, now);
    Json lastObservation = nullptr;
    if (telemetry.latest) lastObservation = toStd(StationsState::utcText(telemetry.latest->obsTimeUtc));
    Json minutes = nullptr;
    // Whole minutes only, so 2.2 goes out as 2. It stays null when the station has no reading.
    if (telemetry.minutesSinceLastReading) minutes = qint64(std::floor(*telemetry.minutesSinceLastReading));

    // The first `now` closes the window, the second is the moment the readings stand at, which
    // hides anything that had not arrived by then.
    std::vector<const Observation *> observations = state.stations.observationsBetween(*station, start, now, now);
    // A limit of zero or less becomes 1. Without that, a negative one would turn into a huge
    // unsigned number and switch the limit off.
    const std::size_t limit = std::size_t(std::max(config.pointLimit, 1));
    // A full 24h window holds 288 readings and fits the default of 500. With a limit of 10 and 36
    // readings, the 26 oldest are erased.
    const bool truncated = observations.size() > limit;
    // The newest readings are kept: the trend always ends where the map stands.
    if (truncated) observations.erase(observations.begin(), observations.end() - std::ptrdiff_t(limit));
    Json points = Json::array();
    for (const Observation *observation : observations) points.push_back(observationJson(*station, *observation));

    const Barangay *barangay = state.barangay(station->barangayId);
    return dataReply(
        Json{{"station",
              {{"station_id", toStd(station->stationId)},
               {"station_name", toStd(station->stationName)},
               {"neighborhood", barangay ? Json(toStd(barangay->name)) : Json(nullptr)},
               {"is_active", station->isActive},
               {"status", toStd(StationsState::statusKey(telemetry.status))},
               {"status_label", toStd(statusLabel(telemetry.status))},
               {"minutes_since_last_update", minutes},
               {"last_obs_time_utc", lastObservation}}},
             {"window",
              {{"value", toStd(window)},
               {"start_utc", toStd(StationsState::utcText(start))},
               {"end_utc", toStd(StationsState::utcText(now))}}},
             {"point_limit", qint64(limit)},
             {"point_count", qint64(points.size())},
             {"truncated", truncated},
             {"units_system", "metric"},
             {"source_units_code", "m"},
             {"units", unitsJson()},
             {"semantics", {{"precip_rate", "instantaneous_rate"}, {"precip_total", "station_accumulation_counter"}}},
             {"observations", points}});
}

} // namespace

void registerStationTrendRoutes(QHttpServer &server, BackendState &state,
                                std::shared_ptr<StationTrendRouteConfig> config) {
    // The config is captured as a shared pointer and dereferenced per request, so it stays alive
    // with the route and a changed limit counts from the next request. The state is only
    // referenced and must outlive the server.
    server.route("/api/stations/<arg>/readings/trend", QHttpServerRequest::Method::Get,
                 [&state, config](const QString &stationId, const QHttpServerRequest &request) {
                     return trend(state, *config, stationId, request);
                 });
}

} // namespace devbackend
