/*
 * Serves the station map: active stations with their status and latest reading, for now or for an
 * earlier moment. stationMap() checks the caller, settles the moment, selects the stations and
 * takes a snapshot. It then returns a function that captures only that snapshot and builds the
 * JSON rows from it. Refusals and input errors are returned at once as finished replies.
 */
#include "station_map_routes.h"

#include "backend_state.h"
#include "http_reply.h"
#include "network_snapshot.h"
#include "reply_workers.h"
#include "request_validator.h"

#include <QHttpServer>
#include <QUrlQuery>

namespace devbackend {
namespace {

// The map's own status words agree with the dashboard's: a delayed station is "warning".
const char *mapStatus(TelemetryStatus status) {
    switch (status) {
    case TelemetryStatus::online: return "online";
    case TelemetryStatus::delayed: return "warning";
    case TelemetryStatus::offline: return "offline";
    }
    // Reached only by a value outside the enumerators; it is shown as offline.
    return "offline";
}

// Values are passed on without conversion, and the keys do not mention the units that the member
// names carry.
Json readingJson(const Observation &reading) {
    return Json{{"obs_time_utc", toStd(StationsState::utcText(reading.obsTimeUtc))},
                {"temp", reading.tempC},
                {"heat_index", reading.heatIndexC},
                {"dew_point", reading.dewPointC},
                {"humidity", reading.humidityPercent},
                {"wind_speed", reading.windSpeedKph},
                {"wind_gust", reading.windGustKph},
                {"wind_direction", reading.windDirectionDeg},
                {"pressure", reading.pressureHpa},
                {"uv", reading.uvIndex},
                {"precip_rate", reading.precipRateMmPerHr},
                {"precip_total", reading.precipTotalMm},
                {"qc_status", reading.qcStatus}};
}

// The set of keys is the same for every station. One without a latest reading still gets its row,
// with null for both the reading and its time.
Json stationRow(const StationAtMoment &entry) {
    const WeatherStation &station = entry.station;
    const StationTelemetry &telemetry = entry.telemetry;
    // The same age, to a tenth of a minute, as the station records give it.
    const Json minutes =
        telemetry.minutesSinceLastReading ? Json(*telemetry.minutesSinceLastReading) : Json(nullptr);
    return Json{{"id", station.id},
                {"station_id", toStd(station.stationId)},
                {"station_name", toStd(station.stationName)},
                {"neighborhood", entry.barangayName ? Json(toStd(*entry.barangayName)) : Json(nullptr)},
                {"latitude", station.latitude},
                {"longitude", station.longitude},
                {"status", mapStatus(telemetry.status)},
                {"minutes_since_last_reading", minutes},
                {"last_obs_time_utc",
                 telemetry.latest ? Json(toStd(StationsState::utcText(telemetry.latest->obsTimeUtc))) : Json(nullptr)},
                {"latest_reading", telemetry.latest ? readingJson(*telemetry.latest) : Json(nullptr)}};
}

// ISO-8601 with or without milliseconds; a time without a zone is read as UTC.
std::optional<QDateTime> parseAsOf(const QString &text) {
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid()) return std::nullopt;
    // Replaces the zone but keeps the clock digits, so 08:00 becomes 08:00 UTC. Calling toUTC()
    // alone would shift it by the server's own zone. A text with an offset skips this: 08:00+08:00
    // becomes 00:00 UTC.
    if (moment.timeSpec() == Qt::LocalTime) moment.setTimeSpec(Qt::UTC);
    return moment.toUTC();
}

PreparedReply stationMap(BackendState &state, const QHttpServerRequest &request) {
    // Identity is settled first, then the role, and only then the query, so a caller without
    // access learns nothing about its parameters.
    const auto caller = authenticate(request, state);
    if (!caller) return unauthorizedReply();
    const Account &account = *caller->account;
    // Office roles see the active stations of all barangays, a responder a subset; any other role
    // is refused.
    const bool office =
        account.role == QLatin1String("tovran_admin") || account.role == QLatin1String("tovran_staff");
    const bool responder = account.role == QLatin1String("bdrrm");
    if (!office && !responder) return messageReply(QStringLiteral("This action is unauthorized."), Status::Forbidden);

    QDateTime at = state.now();
    const QUrlQuery query(request.url());
    if (query.hasQueryItem(QStringLiteral("as_of"))) {
        // Full decoding turns %3A and %2B back into the colon and plus sign that the time format
        // needs.
        const auto asOf = parseAsOf(query.queryItemValue(QStringLiteral("as_of"), QUrl::FullyDecoded));
        if (!asOf) {
            // The validator only shapes the error reply here. It keeps a reference to its body, so
            // the empty object needs a name that outlives it.
            const Json none = Json::object();
            RequestValidator validator(none);
            validator.fail("as_of", QStringLiteral("The as of field must be a valid date."));
            return validator.failureReply();
        }
        // Nothing has been observed after now; a later moment answers the present network.
        if (*asOf < at) at = *asOf;
    }

    std::vector<const WeatherStation *> stations;
    // A responder account without a barangay matches no station and gets an empty list, not an
    // error.
    for (const WeatherStation *station : state.stations.activeStations()) {
        // A responder sees the stations of the own barangay only.
        if (responder && (!account.barangayId || station->barangayId != *account.barangayId)) continue;
        stations.push_back(station);
    }
    // The snapshot is taken in the capture, while this function runs, not when the returned
    // function is called. The shared pointer lets that function be copied without copying the
    // network.
    return [network = std::make_shared<const NetworkSnapshot>(NetworkSnapshot::take(state, stations, at))] {
        // Starting from an array makes an empty selection come out as [] and not as null.
        Json rows = Json::array();
        for (const StationAtMoment &entry : network->stations) rows.push_back(stationRow(entry));
        return dataReply(rows);
    };
}

} // namespace

void registerStationMapRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers) {
    // The handler holds the state by reference, so the state must outlive the route.
    routeOffLoop(server, workers, QStringLiteral("/api/stations/map"),
                 [&state](const QHttpServerRequest &request) { return stationMap(state, request); });
}

} // namespace devbackend
