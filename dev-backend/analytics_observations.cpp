/*
 * Shared groundwork for the analytics endpoints: who may ask, which stations and period they mean,
 * and how that period is cut up. routeOfficeRead lets office users through to a prepare function,
 * which can call readAnalyticsScope to turn the query into a range and a network snapshot.
 * analyticsBuckets and analyticsStationsNow then work from a given moment, so passing the
 * snapshot's own time keeps the figures of one reply consistent. Days and hours follow the city's
 * clock, while bucket limits are in UTC.
 */
#include "analytics_observations.h"

#include "backend_state.h"
#include "http_reply.h"
#include "request_validator.h"
#include "weather_model.h"

#include <QHttpServer>
#include <QLocale>

#include <cmath>
#include <map>

namespace devbackend {
namespace {

constexpr qint64 kSlotSeconds = StationsState::observationMinutes * 60;


} // namespace

// A reading carries a rate, so it is taken to hold for one whole observation interval. If that
// interval were 5 minutes, 12 mm/hr would give 1 mm.
double rainfallMm(const Observation &reading) {
    return reading.precipRateMmPerHr * StationsState::observationMinutes / 60.0;
}

// Gives 0 for no readings, so dry and missing data look alike here. Each reading must appear once,
// or its rain is counted twice.
double rainfallMm(std::span<const Observation> readings) {
    double rain = 0;
    for (const Observation &reading : readings) rain += rainfallMm(reading);
    return rain;
}

Json optionalNumber(const std::optional<double> &value) { return value ? Json(*value) : Json(nullptr); }

QDateTime cityTime(const QDateTime &utc) { return utc.toOffsetFromUtc(kCityUtcOffsetSeconds); }

QDateTime cityMidnight(const QDate &day) {
    return QDateTime(day, QTime(0, 0), Qt::OffsetFromUTC, kCityUtcOffsetSeconds).toUTC();
}

// Returns either the scope or a finished failure reply, and the caller must test which one it
// holds. Blank parameters take their defaults, citywide and 24h.
std::variant<AnalyticsScope, QHttpServerResponse> readAnalyticsScope(BackendState &state,
                                                                     const QHttpServerRequest &request,
                                                                     const AnalyticsExtra &extra) {
    const auto query = queryValues(request);
    const std::function<QString(const char *)> value = [&](const char *key) {
        const auto it = query.find(QString::fromLatin1(key));
        return it == query.end() ? QString() : it->second.trimmed();
    };
    // The values come from the query, so the validator gets an empty object and serves only to
    // collect failures.
    RequestValidator validator(Json::object());
    const QString view = value("view_by").isEmpty() ? QStringLiteral("citywide") : value("view_by");
    AnalyticsScope scope;
    scope.range = value("range").isEmpty() ? QStringLiteral("24h") : value("range");
    if (view != QLatin1String("citywide") && view != QLatin1String("station"))
        validator.fail("view_by", QStringLiteral("The selected view by is invalid."));
    static const QStringList ranges{"1h", "24h", "7d", "30d", "1y"};
    if (!ranges.contains(scope.range)) validator.fail("range", QStringLiteral("The selected range is invalid."));
    // Runs before the verdict below, so an endpoint's own parameter failures are reported together
    // with the common ones.
    if (extra) extra(value, validator);
    // The station view without a station falls back to the whole network.
    std::vector<const WeatherStation *> stations;
    if (view == QLatin1String("station") && !value("station_id").isEmpty()) {
        const WeatherStation *station = state.stations.stationByStationId(value("station_id"));
        if (!station) validator.fail("station_id", QStringLiteral("The selected station id is invalid."));
        else {
            scope.station = true;
            stations = {station};
        }
    } else {
        stations = state.stations.activeStations();
    }
    if (!validator.passes()) return validator.failureReply();
    // One snapshot at one moment, shared as const, so later steps can keep it without seeing the
    // network change under them.
    scope.network = std::make_shared<const NetworkSnapshot>(NetworkSnapshot::take(state, stations, state.now()));
    return scope;
}

// Lists the buckets oldest first, each ending where the next begins. Except for 1h, the last one
// is cut off at now and may be only partly filled.
std::vector<AnalyticsBucket> analyticsBuckets(const QString &range, const QDateTime &now) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    std::vector<AnalyticsBucket> list;
    const QDateTime local = cityTime(now);
    if (range == QLatin1String("1h")) {
        const QDateTime last = StationsState::lastPollAt(now);
        // Twelve slots ending at the last poll, labelled by their end; the longer ranges label by
        // start.
        for (int k = 11; k >= 0; --k) {
            const QDateTime end = last.addSecs(-qint64(k) * kSlotSeconds);
            list.push_back({end.addSecs(-kSlotSeconds), end, english.toString(cityTime(end), QStringLiteral("h:mm AP"))});
        }
    } else if (range == QLatin1String("24h")) {
        // At 14:20 city time this is 14:00, so the list runs from 15:00 yesterday to a last bucket
        // of 14:00 to 14:20, labelled "2 PM".
        const QDateTime hour = QDateTime(local.date(), QTime(local.time().hour(), 0), Qt::OffsetFromUTC,
                                         kCityUtcOffsetSeconds).toUTC();
        for (int k = 23; k >= 0; --k) {
            const QDateTime start = hour.addSecs(-qint64(k) * 3600);
            list.push_back({start, std::min(start.addSecs(3600), now),
                            english.toString(cityTime(start), QStringLiteral("h AP"))});
        }
    } else if (range == QLatin1String("7d") || range == QLatin1String("30d")) {
        const int days = range == QLatin1String("7d") ? 7 : 30;
        for (int k = days - 1; k >= 0; --k) {
            const QDate day = local.date().addDays(-k);
            list.push_back({cityMidnight(day), std::min(cityMidnight(day.addDays(1)), now),
                            english.toString(day, QStringLiteral("MMM d"))});
        }
    } else {
        // Counting back from the first of the month avoids shortened dates: a month before 31
        // March would land on the last day of February.
        const QDate month(local.date().year(), local.date().month(), 1);
        for (int k = 11; k >= 0; --k) {
            const QDate first = month.addMonths(-k);
            list.push_back({cityMidnight(first), std::min(cityMidnight(first.addMonths(1)), now),
                            english.toString(first, QStringLiteral("MMM ''yy"))});
        }
    }
    return list;
}

// The entries point into the given snapshot, so it must outlive the list.
std::vector<AnalyticsStationNow> analyticsStationsNow(const NetworkSnapshot &network) {
    std::vector<AnalyticsStationNow> list;
    for (const StationAtMoment &station : network.stations) {
        const StationTelemetry &telemetry = station.telemetry;
        // Needs a latest reading with qcStatus 1 that is recent enough. Dividing drops the
        // seconds, so a reading still passes up to 59 seconds beyond the limit.
        const bool trusted = telemetry.latest && telemetry.latest->qcStatus == 1 &&
                             telemetry.latest->obsTimeUtc.secsTo(network.now) / 60 <= kAnalyticsFreshMinutes;
        list.push_back({&station, &station.station, telemetry, trusted});
    }
    return list;
}

Json barangayNameOf(const AnalyticsStationNow &station) {
    const auto &name = station.source->barangayName;
    return name ? Json(toStd(*name)) : Json(nullptr);
}

void routeOfficeRead(QHttpServer &server, BackendState &state, ReplyWorkers &workers, const char *path,
                     std::function<PreparedReply(BackendState &, const QHttpServerRequest &)> prepare) {
    // Copies prepare into the handler but refers to state, which must outlive the server. A
    // refusal is returned before prepare runs.
    routeOffLoop(server, workers, QString::fromLatin1(path), [&state, prepare](const QHttpServerRequest &request) {
        Caller caller;
        if (auto refusal = refuseNonOfficeUser(request, state, caller)) return PreparedReply(std::move(*refusal));
        return prepare(state, request);
    });
}

} // namespace devbackend
