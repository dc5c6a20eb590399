/*
 * Builds the heat and temperature analytics reply: current peaks, station rankings, bucketed
 * history, a trend and suggested actions. heatAnalytics reads the request's scope, passes a
 * refusal straight back, or returns a closure that runs a HeatDocument over the scope's snapshot.
 * HeatDocument works in stages that share fields: the history pass collects interval peaks and
 * reading counts, the summary pass finds the highest trusted values, and the trend, decision and
 * quality sections read those results. Current figures rest on trusted stations, while history
 * takes QC-passed readings from any active station.
 */
#include "heat_temperature_analytics_routes.h"

#include "analytics_observations.h"
#include "backend_state.h"
#include "http_reply.h"

#include <QHttpServer>
#include <QLocale>

#include <algorithm>

namespace devbackend {
namespace {

// One heat-index band. `minimum` is inclusive, and a higher `rank` means a more severe band.
struct HeatCategory {
    const char *key;
    const char *label;
    const char *rangeLabel;
    double minimum;
    int rank;
};

// The weather bureau's heat-index bands, hottest first.
constexpr HeatCategory kCategories[] = {
    {"extreme_danger", "Extreme Danger", "52°C and above", 52, 5},
    {"danger", "Danger", "42–51°C", 42, 4},
    {"extreme_caution", "Extreme Caution", "33–41°C", 33, 3},
    {"caution", "Caution", "27–32°C", 27, 2},
    {"not_hazardous", "Not Hazardous", "below 27°C", -1000, 1},
};

// Returns the first band whose minimum is reached, which is right only while the table runs from
// hottest to coolest. Bands meet at the minimums, not at the whole degrees in the labels: 41.6 is
// below 42 and so stays in Extreme Caution. The last band's -1000 catches ordinary low values. The
// result points into the static table, or is null when there is no heat index.
const HeatCategory *categoryOf(const std::optional<double> &heatIndex) {
    if (!heatIndex) return nullptr;
    for (const HeatCategory &category : kCategories)
        if (*heatIndex >= category.minimum) return &category;
    return nullptr;
}

// Null stands for no trusted reading and gets rank 0, below the lowest band's 1, so clients
// receive the same shape of object in both cases.
Json categoryJson(const HeatCategory *category) {
    if (!category)
        return Json{{"key", "no_trusted_data"}, {"label", "No Trusted Data"}, {"range_label", nullptr},
                    {"minimum_c", nullptr}, {"maximum_c", nullptr}, {"severity_rank", 0}};
    // The -1000 of the lowest band is an internal bound, so a negative minimum is sent as null
    // instead of as a temperature.
    return Json{{"key", category->key},
                {"label", category->label},
                {"range_label", category->rangeLabel},
                {"minimum_c", category->minimum < 0 ? Json(nullptr) : Json(category->minimum)},
                {"maximum_c", nullptr},
                {"severity_rank", category->rank}};
}

// The text pointers refer to string literals and need no owner; the actions are held by value.
struct Decision {
    const char *level;
    const char *label;
    QStringList actions;
};

// Chooses by the band's key, so a key renamed in kCategories must be renamed here too. Otherwise
// that band would drop through to routine monitoring.
Decision decisionFor(const HeatCategory *category) {
    const QString key = category ? QString::fromLatin1(category->key) : QString();
    if (key == QLatin1String("extreme_danger"))
        return {"urgent_coordination", "Urgent Coordination",
                {"Convene the heat response team and confirm cooling centres are open.",
                 "Coordinate with barangays to suspend outdoor work and school activities.",
                 "Deploy health teams to check on isolated elderly residents.",
                 "Issue a public heat advisory through every channel."}};
    if (key == QLatin1String("danger"))
        return {"operational_coordination", "Operational Coordination",
                {"Alert barangay health workers to watch for heat exhaustion.",
                 "Advise outdoor workers to rest in shade every hour.",
                 "Prepare cooling centres and drinking-water points.",
                 "Publish a heat advisory for the afternoon hours."}};
    if (key == QLatin1String("extreme_caution"))
        return {"heat_safety_actions", "Heat Safety Actions",
                {"Remind the public to drink water and avoid midday sun.",
                 "Ask schools to limit outdoor activities in the afternoon.",
                 "Keep watch on stations above 40°C."}};
    if (key == QLatin1String("caution"))
        return {"heightened_monitoring", "Heightened Monitoring",
                {"Watch the afternoon peak at the warmest stations.", "Share heat-safety reminders."}};
    // A band that matched none of the keys above, which leaves not_hazardous.
    if (category)
        return {"routine_monitoring", "Routine Monitoring", {"Continue routine monitoring of station readings."}};
    // No category at all means nothing trusted to judge by, so the advice is to check the stations
    // and not to carry on as if it were cool.
    return {"needs_verification", "Needs Verification",
            {"Check station connectivity and quality control before any heat decision.",
             "Use historical ranges to review recent heat conditions."}};
}

// Builds one reply from one scope and is meant for a single build(): the peaks and reading counts
// accumulate, so a second call would count the history twice.
class HeatDocument {
public:
    // The initialisers run in the order the fields are declared. `stations_` reads `scope_`, so it
    // has to stay declared after it.
    explicit HeatDocument(const AnalyticsScope &scope)
        : now_(scope.network->now), scope_(scope), stations_(analyticsStationsNow(*scope_.network)) {}

    Json build() {
        // Must come before trend() and quality(), which read the peaks, the counts and the number
        // of buckets gathered here.
        collectHistory();
        // Run ahead of the reply because it also sets the highest heat index and its station,
        // which decision() reads. Skipped or moved later, it would make the decision report that
        // no data is available.
        const Json summaryJson = summary();
        return Json{{"generated_at", toStd(StationsState::utcText(now_))},
                    {"timezone", "Asia/Manila"},
                    {"summary", summaryJson},
                    {"station_rankings", rankings()},
                    {"heat_index_history", heatHistory_},
                    {"trend_analysis", trend()},
                    {"decision_support", decision()},
                    {"data_quality", quality()},
                    {"methodology", Json::array({"Heat index from air temperature and relative humidity "
                                                 "(Rothfusz regression, never below the air temperature).",
                                                 "Only fresh, QC-passed readings count as current."})}};
    }

private:
    // The yearly range is reviewed from archived monthly aggregates, which carry no current assessment.
    bool currentAssessed() const { return scope_.range != QLatin1String("1y"); }

    // Fills one history entry per bucket of the range, including buckets with no readings, so the
    // time axis has no gaps. Stations take part whether or not they are trusted now, since an
    // offline station may still have good past readings.
    void collectHistory() {
        heatHistory_ = Json::array();
        for (const AnalyticsBucket &bucket : analyticsBuckets(scope_.range, now_)) {
            // Stays empty unless a reading passes, so an interval without usable data shows null
            // instead of a false 0.
            std::optional<double> peak;
            double sum = 0;
            qint64 readings = 0, passed = 0, stations = 0;
            for (const AnalyticsStationNow &s : stations_) {
                bool counted = false;
                for (const Observation &reading : s.between(bucket.start, bucket.end)) {
                    ++readings;
                    // A reading that did not pass QC counts toward the total but not toward the
                    // peak, the average or the station count. With 40.0 and 38.0 passed and 45.0
                    // not, the bucket has 3 readings, 2 passed, a peak of 40.0 and an average of
                    // 39.0.
                    if (reading.qcStatus != 1) continue;
                    ++passed;
                    counted = true;
                    sum += reading.heatIndexC;
                    // value_or supplies the reading itself the first time, so the first passed
                    // value becomes the peak even when it is negative.
                    peak = std::max(peak.value_or(reading.heatIndexC), reading.heatIndexC);
                }
                // A station counts once per bucket, however many of its readings passed. The
                // average, by contrast, weighs readings equally, so a station that reports more
                // often pulls it further.
                if (counted) ++stations;
            }
            historyReadings_ += readings;
            historyPassed_ += passed;
            // Buckets without a peak are left out, so neighbours in `peaks_` may lie more than one
            // interval apart.
            if (peak) peaks_.push_back(*peak);
            heatHistory_.push_back(Json{{"bucket_time", toStd(StationsState::utcText(bucket.start))},
                                        {"label", toStd(bucket.label)},
                                        {"max_heat_index_c", optionalNumber(peak)},
                                        {"average_heat_index_c", passed ? Json(roundTo(sum / passed, 1)) : Json(nullptr)},
                                        {"station_count", stations},
                                        {"reading_count", readings},
                                        {"qc_passed_reading_count", passed}});
        }
    }

    qint64 countWith(TelemetryStatus status) const {
        return std::count_if(stations_.begin(), stations_.end(),
                             [status](const AnalyticsStationNow &s) { return s.telemetry.status == status; });
    }
    qint64 trustedCount() const {
        return std::count_if(stations_.begin(), stations_.end(), [](const AnalyticsStationNow &s) { return s.trusted; });
    }

    // Does two jobs: returns the summary section and records the highest trusted heat index and
    // temperature for decision(). The station counts ignore the range, so a yearly request still
    // reports trusted stations while its highest values are null and current_data_available is
    // false.
    Json summary() {
        QDateTime latest;
        for (const AnalyticsStationNow &s : stations_) {
            // Taken from any station with a reading, trusted or not, so this time can be later
            // than that of the reading behind the highest value.
            if (s.telemetry.latest && (!latest.isValid() || s.telemetry.latest->obsTimeUtc > latest))
                latest = s.telemetry.latest->obsTimeUtc;
            if (!s.trusted || !currentAssessed()) continue;
            // Relies on a trusted station having a latest reading; a change to what counts as
            // trusted must keep that true.
            const Observation &reading = *s.telemetry.latest;
            // The strict comparison keeps the earlier station on a tie.
            if (!highestHeat_ || reading.heatIndexC > *highestHeat_) {
                highestHeat_ = reading.heatIndexC;
                highestHeatStation_ = s.station;
            }
            // Tracked apart from the heat index, because humidity can make a cooler station feel
            // hotter: the two highest values may come from different stations.
            if (!highestTemp_ || reading.tempC > *highestTemp_) {
                highestTemp_ = reading.tempC;
                highestTempStation_ = s.station;
            }
        }
        const auto name = [](const WeatherStation *station) {
            return station ? Json(toStd(station->stationName)) : Json(nullptr);
        };
        return Json{{"active_station_count", qint64(stations_.size())},
                    {"fresh_station_count", countWith(TelemetryStatus::online)},
                    {"delayed_station_count", countWith(TelemetryStatus::delayed)},
                    {"offline_station_count", countWith(TelemetryStatus::offline)},
                    {"trusted_heat_station_count", trustedCount()},
                    {"current_data_available", highestHeat_.has_value()},
                    {"highest_trusted_heat_index_c", optionalNumber(highestHeat_)},
                    {"highest_heat_index_category", categoryJson(categoryOf(highestHeat_))},
                    {"highest_heat_station_id",
                     highestHeatStation_ ? Json(toStd(highestHeatStation_->stationId)) : Json(nullptr)},
                    {"highest_heat_station_name", name(highestHeatStation_)},
                    {"highest_trusted_temperature_c", optionalNumber(highestTemp_)},
                    {"highest_temperature_station_name", name(highestTempStation_)},
                    {"latest_observation_time",
                     latest.isValid() ? Json(toStd(StationsState::utcText(latest))) : Json(nullptr)}};
    }

    // Lists trusted stations first and, within each group, the higher heat index first. A trusted
    // station at 36 therefore ranks above an untrusted one at 44. The rows are pointers into
    // `stations_`, which must not change while they are in use.
    Json rankings() {
        std::vector<const AnalyticsStationNow *> rows;
        for (const AnalyticsStationNow &s : stations_) rows.push_back(&s);
        const auto heatOf = [](const AnalyticsStationNow *s) {
            // Places a station without a reading below those with ordinary values in its group.
            return s->telemetry.latest ? s->telemetry.latest->heatIndexC : -1000.0;
        };
        // A stable sort keeps equal rows in station order, so repeated requests on the same data
        // give the same ranking. Tied stations still receive consecutive ranks, not a shared one.
        std::stable_sort(rows.begin(), rows.end(), [&](const AnalyticsStationNow *a, const AnalyticsStationNow *b) {
            if (a->trusted != b->trusted) return a->trusted;
            return heatOf(a) > heatOf(b);
        });
        Json list = Json::array();
        qint64 rank = 0;
        for (const AnalyticsStationNow *s : rows) {
            const Observation *latest = s->telemetry.latest;
            // An untrusted station still shows its last heat index, but its category is sent as no
            // trusted data, so an old or unchecked value is not presented as a current hazard.
            const std::optional<double> heat = latest ? std::optional(latest->heatIndexC) : std::nullopt;
            list.push_back(Json{
                {"rank", ++rank},
                {"station_id", toStd(s->station->stationId)},
                {"station_name", toStd(s->station->stationName)},
                {"barangay_name", barangayNameOf(*s)},
                {"heat_index_c", optionalNumber(heat)},
                {"temperature_c", latest ? Json(latest->tempC) : Json(nullptr)},
                {"humidity_percent", latest ? Json(latest->humidityPercent) : Json(nullptr)},
                {"heat_index_category", categoryJson(s->trusted ? categoryOf(heat) : nullptr)},
                {"freshness_status", toStd(StationsState::statusKey(s->telemetry.status))},
                {"qc_status", latest ? Json(latest->qcStatus) : Json(nullptr)},
                {"trusted_for_operations", s->trusted},
                {"observation_time", latest ? Json(toStd(StationsState::utcText(latest->obsTimeUtc))) : Json(nullptr)}});
        }
        return list;
    }

    // Compares the first and last interval peaks and ignores the path between them, so a rise that
    // has fallen back again reads as stable.
    Json trend() {
        // One peak cannot show a change. It is then sent as both the earliest and the latest
        // value, and with none both are null.
        if (peaks_.size() < 2)
            return Json{{"direction", "insufficient_data"},
                        {"direction_label", "Insufficient Data"},
                        {"earliest_value_c", peaks_.empty() ? Json(nullptr) : Json(peaks_.front())},
                        {"latest_value_c", peaks_.empty() ? Json(nullptr) : Json(peaks_.back())},
                        {"change_c", nullptr},
                        {"points_analyzed", qint64(peaks_.size())},
                        {"summary", "Too few QC-passed intervals to describe a trend."},
                        {"analysis_basis", "Peak heat index per interval of the selected range."},
                        {"is_forecast", false}};
        // Rounded before the thresholds are applied, so the direction agrees with the figure
        // shown: 34.0 to 36.96 is 2.96, which becomes 3.0 and counts as rapidly rising.
        const double change = roundTo(peaks_.back() - peaks_.front(), 1);
        // The larger limits are tested first on each side; in the other order a change of 4 would
        // stop at "rising".
        const char *direction = change >= 3    ? "rapidly_rising"
                                : change >= 1  ? "rising"
                                : change <= -3 ? "rapidly_falling"
                                : change <= -1 ? "falling"
                                               : "stable";
        // Needs an entry for each direction above, because at() throws on a missing key.
        static const std::map<std::string, const char *> labels{{"rapidly_rising", "Rapidly Rising"},
                                                                {"rising", "Rising"},
                                                                {"stable", "Stable"},
                                                                {"falling", "Falling"},
                                                                {"rapidly_falling", "Rapidly Falling"}};
        const QString summary = QStringLiteral("The peak heat index moved from %1°C to %2°C over %3 intervals.")
                                    .arg(peaks_.front(), 0, 'f', 1)
                                    .arg(peaks_.back(), 0, 'f', 1)
                                    .arg(peaks_.size());
        // The average divides by the steps between peaks, not by the peaks: a change of 3.0 over 5
        // peaks is 0.75. The check for two peaks above keeps that divisor at 1 or more.
        return Json{{"direction", direction},
                    {"direction_label", labels.at(direction)},
                    {"earliest_value_c", peaks_.front()},
                    {"latest_value_c", peaks_.back()},
                    {"change_c", change},
                    {"average_change_per_interval_c", roundTo(change / double(peaks_.size() - 1), 2)},
                    {"points_analyzed", qint64(peaks_.size())},
                    {"summary", toStd(summary)},
                    {"analysis_basis", "Earliest and latest QC-passed peak heat index of the selected range; "
                                       "observed values only, not a forecast."},
                    {"is_forecast", false}};
    }

    // Turns the highest trusted heat index into a level, a sentence and actions. Since the yearly
    // range leaves that value empty, it gets the verification advice even when stations are
    // trusted now.
    Json decision() {
        const HeatCategory *category = categoryOf(highestHeat_);
        const Decision d = decisionFor(category);
        QString situation;
        // An empty value has two causes, and the text tells them apart. In the last branch the
        // band and the station are both set, because the station is stored together with the value
        // and the lowest band takes ordinary readings. The two strings are filled in by one call,
        // so a percent sign in a station name is not taken as a placeholder.
        if (!highestHeat_)
            situation = currentAssessed()
                            ? QStringLiteral("No fresh, QC-passed heat observation is available for a current assessment.")
                            : QStringLiteral("The yearly review is built from archived aggregates and carries no "
                                             "current assessment.");
        else
            situation = QStringLiteral("The highest trusted heat index is %1°C (%2) at %3.")
                            .arg(*highestHeat_, 0, 'f', 1)
                            .arg(QString::fromLatin1(category->label), highestHeatStation_->stationName);
        Json actions = Json::array();
        for (const QString &action : d.actions) actions.push_back(toStd(action));
        return Json{{"level", d.level},
                    {"level_label", d.label},
                    {"heat_index_category", categoryJson(category)},
                    {"basis_heat_index_c", optionalNumber(highestHeat_)},
                    {"situation_summary", toStd(situation)},
                    {"recommended_actions", actions},
                    {"vulnerable_groups", Json::array({"Older adults", "Young children", "Outdoor workers",
                                                       "People with chronic illness", "Pregnant women"})},
                    {"data_confidence", confidence()},
                    {"trusted_station_count", trustedCount()},
                    {"active_station_count", qint64(stations_.size())},
                    {"human_confirmation_required", true},
                    {"automatic_action_allowed", false},
                    {"authority_note", "Decision support only: the city disaster risk reduction office confirms "
                                       "every advisory before it is issued."}};
    }

    // The share of active stations that are trusted, in percent; with no stations it is 0, which
    // avoids dividing by zero.
    double coverage() const {
        return stations_.empty() ? 0.0 : roundTo(100.0 * trustedCount() / double(stations_.size()), 1);
    }
    const char *confidence() const {
        // Comes before the percentage test, so having no trusted station reads as unavailable and
        // not as low.
        if (!currentAssessed() || trustedCount() == 0) return "unavailable";
        const double c = coverage();
        // Both limits are inclusive: 3 of 4 stations is 75 and high, 2 of 5 is 40 and moderate, 1
        // of 3 is 33.3 and low.
        return c >= 75 ? "high" : c >= 40 ? "moderate" : "low";
    }

    // Reports how far the other sections can be relied on. The pass rate covers the readings of
    // the whole selected range and is null when there were none, while the coverage looks at the
    // stations as they stand now.
    Json quality() {
        Json notes = Json::array();
        // Notes on offline and delayed stations appear only when there are some, so the list may
        // hold just the general note on how the heat index is computed.
        if (countWith(TelemetryStatus::offline) > 0)
            notes.push_back(toStd(QStringLiteral("%1 station(s) offline are left out of the current assessment.")
                                      .arg(countWith(TelemetryStatus::offline))));
        if (countWith(TelemetryStatus::delayed) > 0)
            notes.push_back(toStd(QStringLiteral("%1 delayed station(s) count only toward history.")
                                      .arg(countWith(TelemetryStatus::delayed))));
        notes.push_back("Heat index is computed from temperature and humidity at each station.");
        return Json{{"data_confidence", confidence()},
                    {"trusted_station_coverage_percent", coverage()},
                    {"active_station_count", qint64(stations_.size())},
                    {"fresh_station_count", countWith(TelemetryStatus::online)},
                    {"delayed_station_count", countWith(TelemetryStatus::delayed)},
                    {"offline_station_count", countWith(TelemetryStatus::offline)},
                    {"trusted_heat_station_count", trustedCount()},
                    {"questionable_fresh_station_count", 0},
                    {"unchecked_fresh_station_count", 0},
                    {"history_reading_count", historyReadings_},
                    {"history_qc_passed_reading_count", historyPassed_},
                    {"history_qc_pass_rate_percent",
                     historyReadings_ ? Json(roundTo(100.0 * historyPassed_ / double(historyReadings_), 1))
                                      : Json(nullptr)},
                    {"history_bucket_count", qint64(heatHistory_.size())},
                    {"notes", notes}};
    }

    // Copied from the snapshot instead of read from the clock, so the buckets and the generated
    // time refer to the same moment as the data.
    QDateTime now_;
    // A reference, so the scope must outlive this object. The closure in heatAnalytics owns the
    // scope while it builds.
    const AnalyticsScope &scope_;
    std::vector<AnalyticsStationNow> stations_;
    Json heatHistory_;
    // Passed peaks in bucket order; trend() depends on that order to tell the earliest from the
    // latest.
    std::vector<double> peaks_;
    qint64 historyReadings_ = 0;
    qint64 historyPassed_ = 0;
    // Empty until summary() has run, and afterwards too when no station is trusted or the range is
    // yearly. The station pointer below is set together with it.
    std::optional<double> highestHeat_;
    const WeatherStation *highestHeatStation_ = nullptr;
    std::optional<double> highestTemp_;
    const WeatherStation *highestTempStation_ = nullptr;
};

// Reads the state and the request here, before the work is handed on.
PreparedReply heatAnalytics(BackendState &state, const QHttpServerRequest &request) {
    auto scope = readAnalyticsScope(state, request);
    // A refused scope is already a finished response, so it goes back as it is and no work is
    // queued for it.
    if (auto *refused = std::get_if<QHttpServerResponse>(&scope)) return std::move(*refused);
    // The scope is moved into the closure, which keeps it alive until the document is built.
    // Capturing it by reference would leave it dangling once this function returns.
    return [scope = std::get<AnalyticsScope>(std::move(scope))] { return dataReply(HeatDocument(scope).build()); };
}

} // namespace

void registerHeatTemperatureAnalyticsRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers) {
    routeOfficeRead(server, state, workers, "/api/admin/heat-temperature-analytics", heatAnalytics);
}

} // namespace devbackend
