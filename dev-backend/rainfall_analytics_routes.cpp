/*
 * Builds the rainfall analytics reply: a summary, rolling windows, a timeline and a daily ranking,
 * all measured from one list of stations and one reference time. The handler checks the request
 * first and returns either a refusal or a piece of work. That work owns its scope, so it can run
 * later on another thread without the backend state. When it runs, it creates the document, which
 * takes its stations once and then derives the four views from them without changing them.
 */
#include "rainfall_analytics_routes.h"

#include "analytics_observations.h"

#include "backend_state.h"
#include "http_reply.h"
#include "request_validator.h"
#include "weather_model.h"

#include <QHttpServer>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>

namespace devbackend {
namespace {

// A window or bucket is trusted only when no two readings (nor its ends) lie further apart.
constexpr int kContinuityMinutes = 15;
// The key names the window inside a station's "windows" object; the minutes give both the window's
// start before now and the reported length.
struct RollingWindow {
    const char *key;
    int minutes;
};
constexpr RollingWindow kWindows[] = {{"1h", 60}, {"3h", 180}, {"6h", 360}, {"24h", 1440}};

// Empty text becomes JSON null, which is how the summary says that no station holds a highest
// figure.
Json optionalText(const QString &text) { return text.isEmpty() ? Json(nullptr) : Json(toStd(text)); }

// Gaps in (from, to]: between readings, before the first and after the last.
int gapCount(std::span<const Observation> readings, const QDateTime &from, const QDateTime &to) {
    // No readings count as one gap, so an empty window can never pass as complete. Otherwise the
    // readings must come in ascending time, because the first and last are measured against the
    // ends of the window.
    if (readings.empty()) return 1;
    // The comparisons are strict, so exactly 15 minutes still counts as continuous. Take a window
    // from 10:00 to 11:00 with readings at 10:05, 10:25 and 10:40: the 20 minutes after 10:05 and
    // the 20 after 10:40 are gaps, the 15 between 10:25 and 10:40 are not, which gives 2.
    const qint64 limit = qint64(kContinuityMinutes) * 60;
    int gaps = 0;
    if (from.secsTo(readings.front().obsTimeUtc) > limit) ++gaps;
    for (size_t i = 1; i < readings.size(); ++i)
        if (readings[i - 1].obsTimeUtc.secsTo(readings[i].obsTimeUtc) > limit) ++gaps;
    if (readings.back().obsTimeUtc.secsTo(to) > limit) ++gaps;
    return gaps;
}

// Holds the scope by reference, so the scope must outlive the document; in the handler the work's
// closure keeps it until the reply is built. The parts called by build() only read the members and
// do not depend on each other's order.
class RainfallDocument {
public:
    RainfallDocument(const AnalyticsScope &scope, QDate rankingDate)
        : now_(scope.network->now), scope_(scope), range_(scope_.range), rankingDate_(rankingDate),
          stations_(analyticsStationsNow(*scope_.network)) {}

    Json build() {
        return Json{{"summary", summary()},
                    {"rolling_accumulations", rolling()},
                    {"timeline", timeline()},
                    {"station_rankings", rankings()},
                    {"generated_at", toStd(StationsState::utcText(now_))}};
    }

private:
    // Sorts each station into fresh, stale or missing, and takes every rate and accumulation from
    // the fresh ones alone. A silent station therefore lowers the counts but does not pull the
    // means towards 0.
    Json summary() {
        qint64 fresh = 0, stale = 0, missing = 0, raining = 0;
        double rateSum = 0;
        std::optional<double> highestRate, highest24h;
        QString highestRateName, highest24hName;
        QDateTime latest;
        std::vector<double> accumulations;
        for (const AnalyticsStationNow &s : stations_) {
            if (!s.trusted) {
                // An offline station counts as missing even if it still has a last reading; stale
                // is left for those that are not offline and have one. Only fresh and stale
                // together make up the observed count.
                if (s.telemetry.status == TelemetryStatus::offline || !s.telemetry.latest) ++missing;
                else ++stale;
                continue;
            }
            ++fresh;
            // Rests on the rule that a trusted station has a latest reading.
            const Observation &reading = *s.telemetry.latest;
            rateSum += reading.precipRateMmPerHr;
            if (reading.precipRateMmPerHr > 0) ++raining;
            // Without rain the highest figure is 0 and names no station.
            if (!highestRate || reading.precipRateMmPerHr > *highestRate) {
                // The first fresh station sets the figure even at 0, so null is left to mean that
                // no station was fresh. On a tie the earlier station keeps its name: rates of 0,
                // 4.2 and 4.2 name the second station.
                highestRate = reading.precipRateMmPerHr;
                highestRateName = *highestRate > 0 ? s.station->stationName : QString();
            }
            // The last 86400 seconds are a sliding 24 hours, not the calendar day that the ranking
            // uses.
            const double day = rainfallMm(s.between(now_.addSecs(-86400), now_));
            accumulations.push_back(day);
            if (!highest24h || day > *highest24h) {
                highest24h = day;
                highest24hName = day > 0 ? s.station->stationName : QString();
            }
            if (!latest.isValid() || reading.obsTimeUtc > latest) latest = reading.obsTimeUtc;
        }
        // The citywide accumulation is a mean per fresh station, not a total: 12, 0 and 3 mm give
        // 5 mm.
        double accumulationSum = 0;
        for (double value : accumulations) accumulationSum += value;
        // Without a fresh station both means are null, and the same tests keep their divisors from
        // being zero.
        return Json{
            {"active_station_count", qint64(stations_.size())},
            {"observed_station_count", fresh + stale},
            {"fresh_trusted_station_count", fresh},
            {"reporting_station_count", fresh},
            {"stale_station_count", stale},
            {"missing_station_count", missing},
            {"qc_rejected_station_count", 0},
            {"qc_not_checked_station_count", 0},
            {"stations_currently_detecting_rain", raining},
            {"citywide_current_rain_rate_mm_hr", fresh ? Json(roundTo(rateSum / fresh, 1)) : Json(nullptr)},
            {"highest_current_rain_rate_mm_hr", optionalNumber(highestRate)},
            {"highest_rain_rate_station_name", optionalText(highestRateName)},
            {"highest_station_accumulation_24h_mm", highest24h ? Json(roundTo(*highest24h, 2)) : Json(nullptr)},
            {"highest_accumulation_station_name", optionalText(highest24hName)},
            {"citywide_accumulation_24h_mm",
             accumulations.empty() ? Json(nullptr) : Json(roundTo(accumulationSum / accumulations.size(), 2))},
            {"latest_observation_time", latest.isValid() ? Json(toStd(StationsState::utcText(latest))) : Json(nullptr)},
            {"freshness_threshold_minutes", kAnalyticsFreshMinutes},
            {"trusted_qc_status", "passed"}};
    }

    // Covers every station, trusted or not, unlike the summary; the gap count tells how far each
    // window can be relied on.
    Json rolling() {
        Json stations = Json::array();
        for (const AnalyticsStationNow &s : stations_) {
            Json windows = Json::object();
            for (const RollingWindow &window : kWindows) {
                const QDateTime from = now_.addSecs(-qint64(window.minutes) * 60);
                const auto readings = s.between(from, now_);
                const int gaps = gapCount(readings, from, now_);
                // A window with gaps still carries the sum of what was read and is only marked
                // incomplete. One without readings has a null accumulation, because 0 would claim
                // a dry period, and reports one gap.
                windows[window.key] = Json{{"window_minutes", window.minutes},
                                           {"accumulation_mm", readings.empty() ? Json(nullptr)
                                                                                : Json(roundTo(rainfallMm(readings), 2))},
                                           {"is_complete", gaps == 0},
                                           {"usable_interval_count", qint64(readings.size())},
                                           {"gap_count", gaps},
                                           {"anomaly_count", 0},
                                           {"reset_count", 0}};
            }
            stations.push_back(Json{{"station_id", toStd(s.station->stationId)},
                                    {"station_name", toStd(s.station->stationName)},
                                    {"neighborhood", barangayNameOf(s)},
                                    {"windows", windows}});
        }
        return Json{{"continuity_threshold_minutes", kContinuityMinutes},
                    {"reference_time_utc", toStd(StationsState::utcText(now_))},
                    {"station_count", qint64(stations_.size())},
                    {"stations", stations}};
    }

    // Gives each bucket the highest station value as its primary figure. The secondary figure is
    // the mean rate in the hour view and the highest single rate in the longer ranges.
    Json timeline() {
        const bool rate = range_ == QLatin1String("1h");
        const auto expected = qint64(stations_.size());
        Json list = Json::array();
        int index = 0;
        for (const AnalyticsBucket &bucket : analyticsBuckets(range_, now_)) {
            qint64 reporting = 0;
            bool everyoneComplete = expected > 0;
            std::optional<double> primary, secondary;
            const WeatherStation *primaryStation = nullptr;
            const WeatherStation *secondaryStation = nullptr;
            double secondarySum = 0;
            for (const AnalyticsStationNow &s : stations_) {
                const auto readings = s.between(bucket.start, bucket.end);
                if (readings.empty()) {
                    // One silent station is enough to keep the bucket from being complete, but it
                    // adds nothing to the figures or to the reporting count.
                    everyoneComplete = false;
                    continue;
                }
                ++reporting;
                if (gapCount(readings, bucket.start, bucket.end) > 0) everyoneComplete = false;
                // The hour view plots rates; longer ranges plot what fell in each bucket.
                const double value = rate ? readings.back().precipRateMmPerHr : rainfallMm(readings);
                // Strictly greater, so the first of several equal stations is the one named.
                if (!primary || value > *primary) {
                    primary = value;
                    primaryStation = s.station;
                }
                // The peak matters only for the longer ranges, where the primary value is an
                // amount of rain and says nothing about how hard it fell.
                double peak = 0;
                for (const Observation &reading : readings) peak = std::max(peak, reading.precipRateMmPerHr);
                // A mean belongs to no single station, so in the hour view the secondary station
                // stays null.
                if (rate) {
                    secondarySum += value;
                } else if (!secondary || peak > *secondary) {
                    secondary = peak;
                    secondaryStation = s.station;
                }
            }
            // Divides by the stations that reported, not by those expected: rates of 2, 0 and 4
            // from three stations out of four give 2.
            if (rate && reporting > 0) secondary = secondarySum / reporting;
            // As in the summary: without rain the highest figure is 0 and names no station.
            if (primary && !(*primary > 0)) primaryStation = nullptr;
            if (secondary && !(*secondary > 0)) secondaryStation = nullptr;
            // The missing case must be tested first, since a bucket without any reading also fails
            // the completeness test and would otherwise be called partial.
            const QString quality = reporting == 0 ? QStringLiteral("missing")
                                    : everyoneComplete ? QStringLiteral("complete")
                                                       : QStringLiteral("partial");
            // The flag is_partial marks a bucket that ends at the reference time, outside the hour
            // view, while quality speaks of the readings. Coverage counts stations with at least
            // one reading: 4 of 5 give 80.0, and even 100 can go with "partial" when one of them
            // has a gap.
            list.push_back(Json{
                {"index", index++},
                {"label", toStd(bucket.label)},
                {"start_utc", toStd(StationsState::utcText(bucket.start))},
                {"end_utc", toStd(StationsState::utcText(bucket.end))},
                {"is_partial", bucket.end == now_ && !rate},
                {"primary_value", primary ? Json(roundTo(*primary, 2)) : Json(nullptr)},
                {"primary_station_id", primaryStation ? Json(toStd(primaryStation->stationId)) : Json(nullptr)},
                {"primary_station_name", primaryStation ? Json(toStd(primaryStation->stationName)) : Json(nullptr)},
                {"secondary_value", secondary ? Json(roundTo(*secondary, 2)) : Json(nullptr)},
                {"secondary_station_id", secondaryStation ? Json(toStd(secondaryStation->stationId)) : Json(nullptr)},
                {"secondary_station_name", secondaryStation ? Json(toStd(secondaryStation->stationName)) : Json(nullptr)},
                {"reporting_station_count", reporting},
                {"expected_station_count", expected},
                {"coverage_percent", expected ? roundTo(100.0 * reporting / expected, 1) : 0.0},
                {"quality", toStd(quality)}});
        }
        return Json{{"range", toStd(range_)},
                    {"timezone", "Asia/Manila"},
                    {"reference_time_utc", toStd(StationsState::utcText(now_))},
                    {"bucket_count", qint64(list.size())},
                    {"primary_metric", rate ? "rain_rate" : "rain_accumulation"},
                    {"primary_unit", rate ? "mm/hr" : "mm"},
                    {"secondary_metric", rate ? "mean_rain_rate" : "peak_rain_rate"},
                    {"secondary_unit", "mm/hr"},
                    {"scope", scope_.station ? "station" : "citywide"},
                    {"aggregation", rate ? "highest_station_rate" : "highest_station_accumulation"},
                    {"expected_station_count", expected},
                    {"continuity_threshold_minutes", kContinuityMinutes},
                    {"trusted_qc_status", "passed"},
                    {"buckets", list}};
    }

    // Each bound belongs to the higher level, and the tests must run from the top down: 25 is
    // "high", 24.99 "moderate" and 7.49 "none". The ranking passes an amount already rounded to
    // two decimals, so 7.496 arrives as 7.5 and is "moderate".
    static const char *severityOf(double dailyMm) {
        if (dailyMm >= 50) return "critical";
        if (dailyMm >= 25) return "high";
        if (dailyMm >= 7.5) return "moderate";
        return "none";
    }

    // Ranks every station, trusted or not, by its rain on the ranking date. The 24-hour total
    // beside it always runs back from now, so for an earlier date the two figures cover different
    // times.
    Json rankings() {
        struct Row {
            const AnalyticsStationNow *station;
            double day;
            double last24h;
        };
        // The day runs between two midnights of the city's calendar, not of UTC.
        const QDateTime from = cityMidnight(rankingDate_);
        const QDateTime to = cityMidnight(rankingDate_.addDays(1));
        std::vector<Row> rows;
        for (const AnalyticsStationNow &s : stations_) {
            // Amounts are rounded before sorting, so stations that show the same figure really
            // tie. The row points into stations_, which does not change while the rows exist.
            rows.push_back({&s, roundTo(rainfallMm(s.between(from, to)), 2),
                            roundTo(rainfallMm(s.between(now_.addSecs(-86400), now_)), 2)});
        }
        // Wettest first; the stable sort leaves tied stations in their list order, so 3.001 and
        // 3.004 mm, both 3.00 here, do not swap.
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.day > b.day; });
        Json list = Json::array();
        for (const Row &row : rows) {
            // This is the station's current latest reading, whatever the ranking date, and it is
            // null for a station that has none.
            const Observation *latest = row.station->telemetry.latest;
            list.push_back(Json{{"station_id", toStd(row.station->station->stationId)},
                                {"station_name", toStd(row.station->station->stationName)},
                                {"neighborhood", barangayNameOf(*row.station)},
                                {"rain_accumulation_mm", row.day},
                                {"total_24h_mm", row.last24h},
                                {"severity", severityOf(row.day)},
                                {"latest_obs_time_utc",
                                 latest ? Json(toStd(StationsState::utcText(latest->obsTimeUtc))) : Json(nullptr)}});
        }
        return list;
    }

    // Members are initialised in this order, whatever the constructor's list says: scope_ must
    // stay ahead of range_ and stations_, which are both read through it.
    QDateTime now_;
    const AnalyticsScope &scope_;
    QString range_;
    QDate rankingDate_;
    std::vector<AnalyticsStationNow> stations_;
};

// Without a ranking date in the request, today in city time applies, so shortly after local
// midnight the ranking already covers the new day.
PreparedReply rainfallAnalytics(BackendState &state, const QHttpServerRequest &request) {
    QDate rankingDate = cityTime(state.now()).date();
    auto scope = readAnalyticsScope(state, request, [&](const auto &value, RequestValidator &validator) {
        if (value("ranking_date").isEmpty()) return;
        rankingDate = QDate::fromString(value("ranking_date"), QStringLiteral("yyyy-MM-dd"));
        if (!rankingDate.isValid())
            validator.fail("ranking_date", QStringLiteral("The ranking date must be a date in the format Y-m-d."));
    });
    // A refusal goes back as a finished reply, so no work is queued for it.
    if (auto *refused = std::get_if<QHttpServerResponse>(&scope)) return std::move(*refused);
    // Both values are captured by copy or move because this function has returned by the time the
    // work runs. The state is deliberately not captured: the work may read only what it holds.
    return [scope = std::get<AnalyticsScope>(std::move(scope)), rankingDate] {
        return dataReply(RainfallDocument(scope, rankingDate).build());
    };
}

} // namespace

void registerRainfallAnalyticsRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers) {
    routeOfficeRead(server, state, workers, "/api/admin/rainfall-analytics", rainfallAnalytics);
}

} // namespace devbackend
