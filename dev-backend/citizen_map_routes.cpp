#include "citizen_map_routes.h"

#include "backend_state.h"
#include "http_reply.h"
#include "network_snapshot.h"
#include "reply_workers.h"
#include "weather_model.h"

#include <QHttpServer>

#include <cmath>
#include <numbers>
#include <optional>

namespace devbackend {
namespace {

struct CitizenMapRow {
    Barangay barangay;
    std::size_t station = 0;  // index into the snapshot's stations
};

// Squared distance on a plane tangent at the city: the city is a few kilometres across, so this
// orders stations as the true distance does.
double squaredDistance(double lat1, double lng1, double lat2, double lng2) {
    const double east = (lng2 - lng1) * std::cos(kCityCentreLatitude * std::numbers::pi / 180.0);
    const double north = lat2 - lat1;
    return east * east + north * north;
}

// A station that has not gone silent: its newest reading is at most an hour old.
bool reporting(const StationAtMoment &station) { return station.telemetry.status != TelemetryStatus::offline; }

// The barangay's own reporting station first; the nearest reporting one otherwise (ties go to the
// first listed). A silent station's last values are not the barangay's weather now: they would
// read as current on the map. Only when no station reports at all does the barangay keep its own
// (or the nearest) station, whose status then says it is offline.
std::size_t stationFor(const Barangay &barangay, const NetworkSnapshot &network) {
    const auto nearest = [&](bool reportingOnly) -> std::optional<std::size_t> {
        std::optional<std::size_t> found;
        double best = INFINITY;
        for (std::size_t i = 0; i < network.stations.size(); ++i) {
            if (reportingOnly && !reporting(network.stations[i])) continue;
            const WeatherStation &station = network.stations[i].station;
            const double d = squaredDistance(barangay.latitude, barangay.longitude, station.latitude, station.longitude);
            if (d < best) {
                best = d;
                found = i;
            }
        }
        return found;
    };
    const auto own = [&](bool reportingOnly) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < network.stations.size(); ++i)
            if (network.stations[i].station.barangayId == barangay.id && (!reportingOnly || reporting(network.stations[i])))
                return i;
        return std::nullopt;
    };
    if (const auto station = own(true)) return *station;
    if (const auto station = nearest(true)) return *station;
    if (const auto station = own(false)) return *station;
    return nearest(false).value_or(0);
}

std::pair<const char *, const char *> statusWords(TelemetryStatus status) {
    switch (status) {
    case TelemetryStatus::online: return {"online", "Online"};
    case TelemetryStatus::delayed: return {"delayed", "Delayed"};
    case TelemetryStatus::offline: return {"offline", "Offline"};
    }
    return {"offline", "Offline"};
}

Json valuesJson(const Observation *reading) {
    if (!reading)
        return Json{{"temperature_c", nullptr},  {"heat_index_c", nullptr},       {"humidity_percent", nullptr},
                    {"rainfall_rate_mm_hr", nullptr}, {"rainfall_total_mm", nullptr}, {"wind_speed_kph", nullptr},
                    {"wind_gust_kph", nullptr},  {"wind_direction_deg", nullptr}, {"pressure_hpa", nullptr},
                    {"uv", nullptr}};
    return Json{{"temperature_c", reading->tempC},
                {"heat_index_c", reading->heatIndexC},
                {"humidity_percent", reading->humidityPercent},
                {"rainfall_rate_mm_hr", reading->precipRateMmPerHr},
                {"rainfall_total_mm", reading->precipTotalMm},
                {"wind_speed_kph", reading->windSpeedKph},
                {"wind_gust_kph", reading->windGustKph},
                {"wind_direction_deg", reading->windDirectionDeg},
                {"pressure_hpa", reading->pressureHpa},
                {"uv", reading->uvIndex}};
}

Json barangayJson(const Barangay &barangay) {
    return Json{{"id", barangay.id}, {"code", toStd(barangay.code)}, {"name", toStd(barangay.name)}};
}

PreparedReply citizenMapLayers(BackendState &state, const QHttpServerRequest &request) {
    const auto caller = authenticate(request, state);
    if (!caller) return unauthorizedReply();
    const Account &account = *caller->account;
    if (account.role != QLatin1String("citizen"))
        return messageReply(QStringLiteral("This action is unauthorized."), Status::Forbidden);

    // The same snapshot the station map takes: the same moment gives the same figures.
    auto network = std::make_shared<const NetworkSnapshot>(NetworkSnapshot::ofActiveStations(state));
    std::vector<CitizenMapRow> rows;
    if (!network->stations.empty()) {
        for (const Barangay &barangay : state.barangays) rows.push_back({barangay, stationFor(barangay, *network)});
    }
    Json userBarangay = nullptr;
    if (account.barangayId) {
        if (const Barangay *own = state.barangay(*account.barangayId)) userBarangay = barangayJson(*own);
    }
    return [network, rows = std::move(rows), userBarangay = std::move(userBarangay)] {
        Json layers = Json::array();
        for (const CitizenMapRow &row : rows) {
            const StationTelemetry &telemetry = network->stations[row.station].telemetry;
            const auto [status, label] = statusWords(telemetry.status);
            layers.push_back(Json{
                {"barangay", barangayJson(row.barangay)},
                {"status", status},
                {"status_label", label},
                {"observed_at",
                 telemetry.latest ? Json(toStd(StationsState::utcText(telemetry.latest->obsTimeUtc))) : Json(nullptr)},
                {"values", valuesJson(telemetry.latest)}});
        }
        return dataReply(Json{{"city",
                               {{"name", "Valmorant City"},
                                {"province", "Ardelune"},
                                {"country", "Philippines"},
                                {"latitude", kCityCentreLatitude},
                                {"longitude", kCityCentreLongitude}}},
                              {"user_barangay", userBarangay},
                              {"as_of_utc", toStd(StationsState::utcText(network->now))},
                              {"source_note",
                               "Barangay values come from the nearest reporting weather station. Exact station "
                               "locations are hidden."},
                              {"layers", layers}});
    };
}

} // namespace

void registerCitizenMapRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers) {
    routeOffLoop(server, workers, QStringLiteral("/api/citizen/map/layers"),
                 [&state](const QHttpServerRequest &request) { return citizenMapLayers(state, request); });
}

} // namespace devbackend
