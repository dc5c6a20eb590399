/*
 * Serves the office's weather station endpoints: listing, verifying, registering, changing and
 * deleting stations, and summarising one. Requests pass through asOffice, which checks the caller
 * before a handler runs. Handlers then validate the body and read or change the station list in
 * the shared BackendState. Verification and registration share one check of the station ID, and
 * registration and update share one check of the barangay, which keeps a barangay to a single
 * station. Replies build their station data from the current list and the time the state reports.
 */
#include "weather_station_routes.h"

#include "backend_state.h"
#include "http_reply.h"
#include "idempotent_creates.h"
#include "request_validator.h"

#include <QHttpServer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <variant>

namespace devbackend {
namespace {

// Stations the provider knows that the city has not registered yet. Each stands near a barangay
// that has no station of its own.
struct ProviderStation {
    // Plain character pointers let the catalogue be a compile-time constant; they are turned into
    // QString where they are used.
    const char *stationId;
    const char *name;
    const char *neighborhood;
    double latitude;
    double longitude;
    const char *softwareType;
};

// Lives for the whole run, so the pointers handed out by providerStation stay valid.
constexpr ProviderStation kProviderCatalog[] = {
    {"IVALMO21", "Masagana Hilltop", "Masagana", 14.258210, 121.144120, "EasyWeatherPro_V5.1.6"},
    {"IVALMO22", "Kalayaan Covered Court", "Kalayaan", 14.251170, 121.172960, "WS-2902 V4.5.8"},
    {"IVALMO23", "Mataas na Lupa Farm", "Mataas na Lupa", 14.160830, 121.196540, "EasyWeatherPro_V5.1.6"},
    {"IVALMO24", "Bulihan Riverside", "Bulihan", 14.236150, 121.088410, "meteobridge"},
    {"IVALMO25", "San Antonio Parish", "San Antonio", 14.137890, 121.178120, "EasyWeatherPro_V5.1.6"},
};

// Ignores case and returns null for an ID the catalogue lacks, which checkStationId turns into a
// refusal.
const ProviderStation *providerStation(const QString &stationId) {
    for (const auto &candidate : kProviderCatalog)
        if (stationId.compare(QLatin1String(candidate.stationId), Qt::CaseInsensitive) == 0) return &candidate;
    return nullptr;
}

QString providerRefusal(const QString &stationId) {
    return QStringLiteral("Weather Underground has no station %1, or it has not reported any observations.")
        .arg(stationId);
}

// Role names must match exactly, including case.
bool isOfficeUser(const Account &account) {
    return account.role == QLatin1String("tovran_admin") || account.role == QLatin1String("tovran_staff");
}

// Identity is checked before role: a caller who cannot be authenticated gets the unauthorized
// reply, a known caller without an office role gets Forbidden, and in neither case does the
// handler run. Handlers therefore do no permission checks of their own and must be reached through
// here.
template <typename Handler>
QHttpServerResponse asOffice(BackendState &state, const QHttpServerRequest &request, Handler handle) {
    const auto caller = authenticate(request, state);
    if (!caller) return unauthorizedReply();
    if (!isOfficeUser(*caller->account))
        return messageReply(QStringLiteral("This action is unauthorized."), Status::Forbidden);
    return handle();
}

QHttpServerResponse stationNotFound() {
    return messageReply(QStringLiteral("Weather station not found."), Status::NotFound);
}

// Returns a pointer into the live list, so writing through it changes the stored station. Do not
// keep it across a registration or deletion, which can move the elements. Null means that no
// station has the ID.
WeatherStation *stationById(BackendState &state, qint64 id) {
    const auto it = std::find_if(state.stations.stations.begin(), state.stations.stations.end(),
                                 [id](const WeatherStation &s) { return s.id == id; });
    return it == state.stations.stations.end() ? nullptr : &*it;
}

// The station that holds a barangay, other than `except`.
const WeatherStation *holderOf(const BackendState &state, qint64 barangayId, qint64 except = 0) {
    // An except of 0 leaves no one out among stations numbered by registerStation, as it counts
    // from 1.
    for (const auto &station : state.stations.stations)
        if (station.barangayId == barangayId && station.id != except) return &station;
    return nullptr;
}

QString neighborhoodOf(const BackendState &state, const WeatherStation &station) {
    const Barangay *barangay = state.barangay(station.barangayId);
    // A station whose barangay cannot be found gets an empty name instead of failing the whole
    // row.
    return barangay ? barangay->name : QString();
}

Json stationRow(BackendState &state, const WeatherStation &station) {
    // Read once, so the latest reading and the last poll in a row refer to the same moment.
    const QDateTime now = state.now();
    const Observation *latest = state.stations.latestObservation(station, now);
    // An inactive station is not polled, so its pull times are null. The same value fills both the
    // last pull and the last successful pull.
    const Json pulled = station.isActive ? Json(toStd(StationsState::utcText(StationsState::lastPollAt(now))))
                                         : Json(nullptr);
    return Json{{"id", station.id},
                {"station_id", toStd(station.stationId)},
                {"station_name", toStd(station.stationName)},
                {"neighborhood", toStd(neighborhoodOf(state, station))},
                {"barangay_id", station.barangayId},
                {"country_code", toStd(station.countryCode)},
                {"latitude", station.latitude},
                {"longitude", station.longitude},
                {"software_type", toStd(station.softwareType)},
                {"realtime_frequency_minutes", station.realtimeFrequencyMinutes},
                {"last_obs_time_utc", latest ? Json(toStd(StationsState::utcText(latest->obsTimeUtc))) : Json(nullptr)},
                {"last_epoch", latest ? Json(latest->obsTimeUtc.toSecsSinceEpoch()) : Json(nullptr)},
                {"last_api_pull_at", pulled},
                {"last_success_pull_at", pulled},
                {"is_active", station.isActive}};
}

QHttpServerResponse listStations(BackendState &state) {
    // Starts as an array so that an empty station list is sent as [] and not as null.
    Json rows = Json::array();
    for (const auto &station : state.stations.stations) rows.push_back(stationRow(state, station));
    return dataReply(rows);
}

QHttpServerResponse availableBarangays(BackendState &state, const QHttpServerRequest &request) {
    // The station being edited, if the caller names one. Its own barangay then counts as free, so
    // an edit form can still offer the current choice. At 0 no holder is passed over.
    qint64 own = 0;
    const QUrlQuery query = request.query();
    if (query.hasQueryItem(QStringLiteral("weather_station_id"))) {
        bool ok = false;
        own = query.queryItemValue(QStringLiteral("weather_station_id")).trimmed().toLongLong(&ok);
        // Present but not a whole number, which includes an empty value, is an error and not
        // treated as absent. The validator is created on an empty object just to give the reply
        // the same form as other field errors.
        if (!ok) {
            RequestValidator validator(Json::object());
            validator.fail("weather_station_id", QStringLiteral("The weather station id field must be an integer."));
            return validator.failureReply();
        }
    }
    // Points at the barangays in the state instead of copying them; the list is used up within
    // this request.
    std::vector<const Barangay *> free;
    for (const auto &barangay : state.barangays)
        if (!holderOf(state, barangay.id, own)) free.push_back(&barangay);
    // Compares by the locale's rules, so names appear in the order a reader expects and not by
    // character code.
    std::sort(free.begin(), free.end(), [](const Barangay *a, const Barangay *b) {
        return a->name.localeAwareCompare(b->name) < 0;
    });
    Json rows = Json::array();
    for (const Barangay *barangay : free)
        rows.push_back(Json{{"id", barangay->id}, {"code", toStd(barangay->code)}, {"name", toStd(barangay->name)}});
    return dataReply(rows);
}

// What the provider reports of a station it knows, as verification shows it.
Json providerJson(BackendState &state, const ProviderStation &provider) {
    // A stand-alone station that is never added to the list. It carries the ID and position,
    // letting latestObservation be asked about a station the city has not registered.
    WeatherStation probe;
    probe.stationId = QString::fromLatin1(provider.stationId);
    probe.latitude = provider.latitude;
    probe.longitude = provider.longitude;
    // Null when there is no reading, which the reply passes on as a null time.
    const Observation *latest = state.stations.latestObservation(probe, state.now());
    return Json{{"station_id", provider.stationId},
                {"neighborhood", provider.neighborhood},
                {"country_code", "PH"},
                {"software_type", provider.softwareType},
                {"latitude", provider.latitude},
                {"longitude", provider.longitude},
                {"realtime_frequency_minutes", 5},
                {"last_obs_time_utc",
                 latest ? Json(toStd(StationsState::utcText(latest->obsTimeUtc))) : Json(nullptr)}};
}

// The provider station behind a requested ID, or the reply that refuses it.
std::variant<const ProviderStation *, QHttpServerResponse> checkStationId(BackendState &state,
                                                                          RequestValidator &validator) {
    // The checks run from cheap to specific: the ID must be given, must not be registered yet, and
    // must be in the catalogue. The first that fails decides the reply.
    const auto stationId = validator.requiredText("station_id", 64);
    if (!stationId) return validator.failureReply();
    // Upper case matches the catalogue's spelling, so "ivalmo21" is looked up as "IVALMO21", and a
    // refusal quotes it that way too.
    const QString upper = stationId->toUpper();
    if (state.stations.stationByStationId(upper)) {
        validator.fail("station_id", QStringLiteral("The station id has already been registered."));
        return validator.failureReply();
    }
    const ProviderStation *provider = providerStation(upper);
    // This refusal is a plain message and is not recorded in the validator, so callers must look
    // at the returned variant and not rely on passes() alone.
    if (!provider) return messageReply(providerRefusal(upper), Status::UnprocessableEntity);
    return provider;
}

QHttpServerResponse verify(BackendState &state, const QHttpServerRequest &request) {
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    auto checked = checkStationId(state, validator);
    // The reply is moved out of the variant, which is why the variant is not const. Past this line
    // it holds a provider pointer.
    if (auto *refusal = std::get_if<QHttpServerResponse>(&checked)) return std::move(*refusal);
    return dataReply(providerJson(state, *std::get<const ProviderStation *>(checked)));
}

// Checks "barangay_id": an existing barangay that no other station holds.
std::optional<qint64> checkBarangay(BackendState &state, RequestValidator &validator, qint64 stationId) {
    // stationId is the station allowed to hold the barangay already: 0 when registering, the
    // station's own ID when updating, so that saving without changing the barangay is accepted.
    const auto barangayId = validator.requiredInteger("barangay_id");
    if (!barangayId) return std::nullopt;
    // Existence is checked before occupancy, so an unknown ID is reported as invalid and not taken
    // for a free barangay.
    if (!state.barangay(*barangayId)) {
        validator.fail("barangay_id", QStringLiteral("The selected barangay id is invalid."));
        return std::nullopt;
    }
    if (holderOf(state, *barangayId, stationId)) {
        validator.fail("barangay_id", QStringLiteral("The selected barangay already has a weather station."));
        return std::nullopt;
    }
    return barangayId;
}

QHttpServerResponse registerStation(BackendState &state, const QHttpServerRequest &request) {
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    auto checked = checkStationId(state, validator);
    const auto barangayId = checkBarangay(state, validator, 0);
    const auto name = validator.nullableText("station_name");
    // Comes before the validator's verdict because an unknown provider station leaves no error
    // there. After both tests the variant holds a provider and the barangay can be dereferenced.
    if (auto *refusal = std::get_if<QHttpServerResponse>(&checked)) return std::move(*refusal);
    if (!validator.passes()) return validator.failureReply();
    const ProviderStation &provider = *std::get<const ProviderStation *>(checked);

    WeatherStation station;
    // One above the highest ID in use, or 1 for an empty list. IDs 1, 2 and 5 give 6; gaps are not
    // filled.
    qint64 nextId = 1;
    for (const auto &existing : state.stations.stations) nextId = std::max(nextId, existing.id + 1);
    station.id = nextId;
    // Stores the catalogue's spelling of the ID, not the caller's. Position and software type also
    // come from the catalogue, so a request cannot set them.
    station.stationId = QString::fromLatin1(provider.stationId);
    // Without a name in the request the catalogue's name is used. An update treats a missing name
    // differently and clears it.
    station.stationName = name.value_or(QString::fromUtf8(provider.name));
    station.barangayId = *barangayId;
    station.latitude = provider.latitude;
    station.longitude = provider.longitude;
    station.isActive = true;
    station.provider = QStringLiteral("weather_underground");
    station.softwareType = QString::fromLatin1(provider.softwareType);
    state.stations.stations.push_back(std::move(station));
    // Reads the station back from the list, since the local one was moved from on the line before.
    return dataReply(stationRow(state, state.stations.stations.back()), Status::Created);
}

QHttpServerResponse updateStation(BackendState &state, const QHttpServerRequest &request, qint64 id) {
    // The station is looked up before the body is read, so an unknown ID is reported as not found
    // even when the body is invalid.
    WeatherStation *station = stationById(state, id);
    if (!station) return stationNotFound();
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    // Passing the station's own ID keeps it from counting as the holder that blocks its own
    // barangay.
    const auto barangayId = checkBarangay(state, validator, id);
    const auto name = validator.nullableText("station_name");
    // A missing key and an explicit null both end up as null and get the same "required" message.
    // The const reference extends the life of the temporary value to the end of the function.
    const Json &active = body->contains("is_active") ? (*body)["is_active"] : Json();
    if (active.is_null()) validator.fail("is_active", QStringLiteral("The is active field is required."));
    else if (!active.is_boolean())
        validator.fail("is_active", QStringLiteral("The is active field must be true or false."));
    // Nothing is written until the whole body has passed, so a refused update leaves the station
    // as it was.
    if (!validator.passes()) return validator.failureReply();
    station->barangayId = *barangayId;
    // An update replaces the name rather than merging it: leaving it out or sending null stores an
    // empty name.
    station->stationName = name.value_or(QString());
    station->isActive = active.get<bool>();
    return dataReply(stationRow(state, *station));
}

QHttpServerResponse deleteStation(BackendState &state, qint64 id) {
    // Checked first because erasing by condition simply removes nothing when the ID is unknown,
    // and the caller would be told that a station was deleted.
    if (!stationById(state, id)) return stationNotFound();
    // Also frees the barangay, since holderOf searches this list and no separate record of holders
    // is kept here.
    std::erase_if(state.stations.stations, [id](const WeatherStation &s) { return s.id == id; });
    return messageReply(QStringLiteral("Weather station deleted."));
}

// Keeps a missing number apart from 0 by sending null.
Json optionalNumber(const std::optional<double> &value) { return value ? Json(*value) : Json(nullptr); }

QHttpServerResponse summary(BackendState &state, const QString &stationId) {
    // Looks the station up by its text ID, such as "IVALMO21", unlike the update and delete
    // routes, which take the numeric one.
    const WeatherStation *station = state.stations.stationByStationId(stationId);
    if (!station) return stationNotFound();
    const QDateTime now = state.now();
    const StationTelemetry telemetry = state.stations.telemetry(*station, now);
    // Being switched off outweighs whatever the telemetry says, so a station with recent readings
    // still shows as inactive.
    const QString status = station->isActive ? StationsState::statusKey(telemetry.status) : QStringLiteral("inactive");
    // Stays an empty object, not null, when there is no reading, so clients can look up fields
    // without testing for null first.
    Json conditions = Json::object();
    if (const Observation *o = telemetry.latest) {
        conditions = Json{{"obs_time_utc", toStd(StationsState::utcText(o->obsTimeUtc))},
                          {"temp_c", o->tempC},
                          {"humidity_percent", o->humidityPercent},
                          {"wind_speed_kph", o->windSpeedKph},
                          {"wind_gust_kph", o->windGustKph},
                          {"wind_direction_deg", o->windDirectionDeg},
                          {"precip_rate_mm_hr", o->precipRateMmPerHr},
                          {"precip_total_mm", o->precipTotalMm},
                          {"pressure_hpa", o->pressureHpa},
                          {"feels_like_c", o->heatIndexC},
                          {"dew_point_c", o->dewPointC},
                          {"uv", o->uvIndex},
                          {"solar_radiation", o->solarRadiation},
                          {"qc_status", o->qcStatus}};
    }
    // A disabled station is not polled.
    Json poll = nullptr;
    // For an active station the result follows from whether a latest reading exists: "success" if
    // so, "no_data" if not.
    if (station->isActive) {
        poll = Json{{"polled_at", toStd(StationsState::utcText(StationsState::lastPollAt(now)))},
                    {"result", telemetry.latest ? "success" : "no_data"}};
    }
    // The nested braces under "status" form an object of its own, with the state, the active flag
    // and the age of the last reading.
    return dataReply(Json{{"station", stationRow(state, *station)},
                          {"status",
                           {{"status", toStd(status)},
                            {"is_active", station->isActive},
                            {"minutes_since_last_update", optionalNumber(telemetry.minutesSinceLastReading)}}},
                          {"current_conditions", conditions},
                          {"latest_poll", poll}});
}

} // namespace

// The handlers hold the state by reference, so it must outlive the server. They capture the
// request only for the duration of the call.
void registerWeatherStationRoutes(QHttpServer &server, BackendState &state) {
    using Method = QHttpServerRequest::Method;
    server.route("/api/admin/weather-stations", Method::Get, [&state](const QHttpServerRequest &request) {
        return asOffice(state, request, [&] { return listStations(state); });
    });
    server.route("/api/admin/weather-stations/available-barangays", Method::Get,
                 [&state](const QHttpServerRequest &request) {
                     return asOffice(state, request, [&] { return availableBarangays(state, request); });
                 });
    server.route("/api/admin/weather-stations/verify", Method::Post, [&state](const QHttpServerRequest &request) {
        return asOffice(state, request, [&] { return verify(state, request); });
    });
    // answerOnce wraps the whole handler, so the permission check runs inside it. Registration is
    // the one route here that adds a station, which is why repeats matter for it.
    server.route("/api/admin/weather-stations/register", Method::Post, [&state](const QHttpServerRequest &request) {
        return answerOnce(state, request,
                          [&] { return asOffice(state, request, [&] { return registerStation(state, request); }); });
    });
    // The numeric parameter type makes the route match whole numbers only, so text in that place
    // does not reach the handler.
    server.route("/api/admin/weather-stations/<arg>", Method::Put,
                 [&state](qint64 id, const QHttpServerRequest &request) {
                     return asOffice(state, request, [&] { return updateStation(state, request, id); });
                 });
    server.route("/api/admin/weather-stations/<arg>", Method::Delete,
                 [&state](qint64 id, const QHttpServerRequest &request) {
                     return asOffice(state, request, [&] { return deleteStation(state, id); });
                 });
    // Takes the ID as text and sits under a different path from the numeric station routes.
    server.route("/api/admin/stations/<arg>/summary", Method::Get,
                 [&state](const QString &stationId, const QHttpServerRequest &request) {
                     return asOffice(state, request, [&] { return summary(state, stationId); });
                 });
}

} // namespace devbackend
