/*
 * Answers the admin list of weather stations with one JSON row per registered station, inactive
 * ones included. The handler first checks who is calling, then builds the rows in registry order
 * from the shared BackendState. Each row joins the station's own fields, the name of its barangay
 * and the newest reading that has arrived by the current clock. The handler keeps a reference to
 * the state, so the state must outlive the server.
 */
#include "station_registry_routes.h"

#include "backend_state.h"
#include "http_reply.h"

#include <QHttpServer>

namespace devbackend {
namespace {

Json stationRow(BackendState &state, const WeatherStation &station) {
    const QDateTime now = state.now();
    const Observation *latest = state.stations.latestObservation(station, now);
    const Barangay *barangay = state.barangay(station.barangayId);
    const Json lastObs = latest ? Json(toStd(StationsState::utcText(latest->obsTimeUtc))) : Json(nullptr);
    // The poll time is worked out from the clock, not recorded: at 13:07 UTC an active station
    // shows 13:05:00Z and an inactive one null.
    const Json lastPoll = station.isActive ? Json(toStd(StationsState::utcText(StationsState::lastPollAt(now))))
                                           : Json(nullptr);
    return Json{{"id", station.id},
                {"station_id", toStd(station.stationId)},
                {"station_name", toStd(station.stationName)},
                {"neighborhood", barangay ? Json(toStd(barangay->name)) : Json(nullptr)},
                {"barangay_id", station.barangayId},
                {"country_code", toStd(station.countryCode)},
                {"latitude", station.latitude},
                {"longitude", station.longitude},
                {"software_type", toStd(station.softwareType)},
                {"realtime_frequency_minutes", station.realtimeFrequencyMinutes},
                {"last_obs_time_utc", lastObs},
                {"last_epoch", latest ? Json(latest->obsTimeUtc.toSecsSinceEpoch()) : Json(nullptr)},
                {"last_api_pull_at", lastPoll},
                {"last_success_pull_at", latest ? lastPoll : Json(nullptr)},
                {"is_active", station.isActive}};
}

} // namespace

void registerStationRegistryRoutes(QHttpServer &server, BackendState &state) {
    server.route("/api/admin/weather-stations", QHttpServerRequest::Method::Get,
                 [&state](const QHttpServerRequest &request) {
                     // This must come first, because the role below is read through the caller.
                     // Without a caller the reply is the unauthorized one; a known caller with
                     // another role gets Forbidden instead.
                     const auto caller = authenticate(request, state);
                     if (!caller) return unauthorizedReply();
                     const QString role = caller->account->role;
                     if (role != QLatin1String("tovran_admin") && role != QLatin1String("tovran_staff"))
                         return messageReply(QStringLiteral("This action is unauthorized."), Status::Forbidden);
                     Json rows = Json::array();
                     for (const auto &station : state.stations.stations) rows.push_back(stationRow(state, station));
                     return dataReply(rows);
                 });
}

} // namespace devbackend
