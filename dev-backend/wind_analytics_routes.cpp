/*
 * Answers the wind analytics request with one JSON document about the station network.
 * windAnalytics reads the scope from the request and returns either the refusal it was given or a
 * function that builds the document when called. WindDocument takes the stations' current state
 * once and keeps pointers to the trusted ones, so its sections work from the same two lists and
 * agree with one another. Figures for the current wind come from trusted stations, while the
 * history goes through the readings of all listed stations and averages those that passed QC. The
 * history has to be built before the data quality section, which reports its totals.
 */
#include "wind_analytics_routes.h"

#include "analytics_observations.h"
#include "backend_state.h"
#include "http_reply.h"

#include <QHttpServer>

#include <algorithm>
#include <cmath>

namespace devbackend {
namespace {

// Gust speeds of the weather bureau's strong-wind and gale warnings.
constexpr double kStrongGustKph = 39;
// Both limits are inclusive lower bounds in decision() and are also sent out under "thresholds",
// so a change here moves the assessment and the published limits together.
constexpr double kSevereGustKph = 62;

// Clockwise from north in steps of 45 degrees. sectorOf() returns an index into this list and
// distribution() walks it in order, so the order and the eight entries must stay in step with
// both.
const char *const kSectors[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};

int sectorOf(double degrees) { return int(std::floor(std::fmod(degrees + 22.5 + 360, 360) / 45)) % 8; }

class WindDocument {
public:
    // The scope is held by reference and must outlive the document.
    explicit WindDocument(const AnalyticsScope &scope)
        : now_(scope.network->now), scope_(scope), stations_(analyticsStationsNow(*scope_.network)) {
        // trusted_ points into stations_, so stations_ must not be resized or reordered once this
        // loop has run.
        for (const AnalyticsStationNow &s : stations_)
            if (s.trusted) trusted_.push_back(&s);
    }

    // Meant to run once per document: history() adds to running totals, so a second call would
    // count every reading again.
    Json build() {
        // Built ahead of the other sections because quality() reads the totals this leaves in
        // historyReadings_ and historyPassed_, which are 0 until then.
        const Json historyJson = history();
        return Json{{"generated_at", toStd(StationsState::utcText(now_))},
                    {"timezone", "Asia/Manila"},
                    {"units_system", "metric"},
                    {"summary", summary()},
                    {"history", historyJson},
                    {"direction_distribution", distribution()},
                    {"station_rankings", rankings()},
                    {"decision_support", decision()},
                    {"data_quality", quality()},
                    {"thresholds", Json{{"strong_gust_kph", kStrongGustKph}, {"severe_gust_kph", kSevereGustKph}}},
                    {"methodology", Json::array({"Only fresh, QC-passed readings describe current conditions.",
                                                 "History buckets use QC-passed readings only."})}};
    }

private:
    qint64 countWith(TelemetryStatus status) const {
        return std::count_if(stations_.begin(), stations_.end(),
                             [status](const AnalyticsStationNow &s) { return s.telemetry.status == status; });
    }

    // Takes the member to compare, so one loop serves both speed and gust. Gives null when no
    // station is trusted. It reads telemetry.latest unchecked and so relies on a trusted station
    // having a latest reading.
    const AnalyticsStationNow *highest(double Observation::*field) const {
        const AnalyticsStationNow *best = nullptr;
        // The strict comparison keeps the earlier station on a tie.
        for (const AnalyticsStationNow *s : trusted_)
            if (!best || s->telemetry.latest->*field > best->telemetry.latest->*field) best = s;
        return best;
    }

    // A null station becomes JSON null, so the summary keeps the same keys when nothing is
    // trusted.
    Json stationField(const AnalyticsStationNow *s, bool name) const {
        if (!s) return nullptr;
        return toStd(name ? s->station->stationName : s->station->stationId);
    }

    std::optional<double> dominantDirection() const {
        // Speed-weighted vector mean of the trusted current directions.
        double east = 0, north = 0;
        // Averaging the angles themselves would fail around north, where 350 and 10 would give
        // 180. Summing east and north parts gives 0 instead. The floor of 0.1 lets a calm station
        // still count a little, and keeps a network of only calm stations from summing to nothing.
        for (const AnalyticsStationNow *s : trusted_) {
            const double radians = s->telemetry.latest->windDirectionDeg * M_PI / 180;
            east += std::sin(radians) * std::max(0.1, s->telemetry.latest->windSpeedKph);
            north += std::cos(radians) * std::max(0.1, s->telemetry.latest->windSpeedKph);
        }
        if (trusted_.empty()) return std::nullopt;
        // With east as the first argument the angle runs clockwise from north, as a compass does.
        // atan2 gives -180 to 180, so 360 is added and wrapped after rounding: -90 becomes 270,
        // and -0.3 rounds to zero and stays 0 rather than 360.
        return std::fmod(std::round(std::atan2(east, north) * 180 / M_PI) + 360, 360);
    }

    Json summary() const {
        // The fastest wind and the strongest gust are looked up separately and may belong to
        // different stations.
        const AnalyticsStationNow *speed = highest(&Observation::windSpeedKph);
        const AnalyticsStationNow *gust = highest(&Observation::windGustKph);
        const auto barangay = [](const AnalyticsStationNow *s) { return s ? barangayNameOf(*s) : Json(nullptr); };
        const std::optional<double> direction = dominantDirection();
        return Json{{"active_station_count", qint64(stations_.size())},
                    {"trusted_station_count", qint64(trusted_.size())},
                    {"fresh_station_count", countWith(TelemetryStatus::online)},
                    {"delayed_station_count", countWith(TelemetryStatus::delayed)},
                    {"offline_station_count", countWith(TelemetryStatus::offline)},
                    {"highest_trusted_wind_speed_kph", speed ? Json(speed->telemetry.latest->windSpeedKph) : Json(nullptr)},
                    {"highest_wind_speed_station_id", stationField(speed, false)},
                    {"highest_wind_speed_station_name", stationField(speed, true)},
                    {"highest_wind_speed_barangay_name", barangay(speed)},
                    {"highest_trusted_wind_gust_kph", gust ? Json(gust->telemetry.latest->windGustKph) : Json(nullptr)},
                    {"highest_wind_gust_station_id", stationField(gust, false)},
                    {"highest_wind_gust_station_name", stationField(gust, true)},
                    {"highest_wind_gust_barangay_name", barangay(gust)},
                    {"dominant_wind_direction_deg", optionalNumber(direction)},
                    {"dominant_wind_direction_label", direction ? Json(kSectors[sectorOf(*direction)]) : Json(nullptr)}};
    }

    // Fills one row per bucket and adds to the totals for quality(). A bucket without a passed
    // reading keeps its row, with null for the average and both maxima, so a gap cannot be taken
    // for calm wind.
    Json history() {
        Json list = Json::array();
        for (const AnalyticsBucket &bucket : analyticsBuckets(scope_.range, now_)) {
            std::optional<double> maxSpeed, maxGust;
            double sum = 0;
            qint64 readings = 0, passed = 0, stations = 0;
            for (const AnalyticsStationNow &s : stations_) {
                bool counted = false;
                for (const Observation &reading : s.between(bucket.start, bucket.end)) {
                    ++readings;
                    // Failed readings count in reading_count only. With passed speeds of 10 and 20
                    // and a failed one of 90, the row shows three readings, two passed, an average
                    // of 15 and a maximum of 20.
                    if (reading.qcStatus != 1) continue;
                    ++passed;
                    counted = true;
                    // The sum runs over readings, not stations, so a station that reports more
                    // often weighs more in the average.
                    sum += reading.windSpeedKph;
                    maxSpeed = std::max(maxSpeed.value_or(reading.windSpeedKph), reading.windSpeedKph);
                    maxGust = std::max(maxGust.value_or(reading.windGustKph), reading.windGustKph);
                }
                // A station counts once per bucket, and only if at least one of its readings
                // passed.
                if (counted) ++stations;
            }
            historyReadings_ += readings;
            historyPassed_ += passed;
            list.push_back(Json{{"bucket_time", toStd(StationsState::utcText(bucket.start))},
                                {"label", toStd(bucket.label)},
                                {"average_wind_speed_kph", passed ? Json(roundTo(sum / passed, 1)) : Json(nullptr)},
                                {"maximum_wind_speed_kph", optionalNumber(maxSpeed)},
                                {"maximum_wind_gust_kph", optionalNumber(maxGust)},
                                {"station_count", stations},
                                {"reading_count", readings},
                                {"qc_passed_reading_count", passed}});
        }
        return list;
    }

    Json distribution() const {
        // Without trusted stations the list is empty rather than eight zero rows, and the division
        // below never meets a zero.
        if (trusted_.empty()) return Json::array();
        qint64 counts[8] = {};
        for (const AnalyticsStationNow *s : trusted_) ++counts[sectorOf(s->telemetry.latest->windDirectionDeg)];
        Json list = Json::array();
        // Sectors without a station are listed with 0. Each share is rounded on its own, so three
        // stations in three sectors give 33.3 each and 99.9 in total.
        for (int i = 0; i < 8; ++i)
            list.push_back(Json{{"direction", kSectors[i]},
                                {"station_count", counts[i]},
                                {"percentage", roundTo(100.0 * counts[i] / double(trusted_.size()), 1)}});
        return list;
    }

    // Lists untrusted stations too, with their latest figures and the trusted flag to tell them
    // apart.
    Json rankings() const {
        std::vector<const AnalyticsStationNow *> rows;
        for (const AnalyticsStationNow &s : stations_) rows.push_back(&s);
        const auto speedOf = [](const AnalyticsStationNow *s) {
            // A station without a reading sorts as -1, below a calm one at 0.
            return s->telemetry.latest ? s->telemetry.latest->windSpeedKph : -1.0;
        };
        // Trust comes before speed, so a trusted station at 5 km/h ranks above an untrusted one at
        // 80. Equal rows keep the order of stations_.
        std::stable_sort(rows.begin(), rows.end(), [&](const AnalyticsStationNow *a, const AnalyticsStationNow *b) {
            if (a->trusted != b->trusted) return a->trusted;
            return speedOf(a) > speedOf(b);
        });
        Json list = Json::array();
        for (const AnalyticsStationNow *s : rows) {
            const Observation *latest = s->telemetry.latest;
            const QString status = StationsState::statusKey(s->telemetry.status);
            list.push_back(Json{
                {"weather_station_id", s->station->id},
                {"station_id", toStd(s->station->stationId)},
                {"station_name", toStd(s->station->stationName)},
                {"barangay_name", barangayNameOf(*s)},
                {"status", toStd(status)},
                {"status_label", toStd(status.left(1).toUpper() + status.mid(1))},
                {"minutes_since_last_update",
                 s->telemetry.minutesSinceLastReading ? Json(qint64(*s->telemetry.minutesSinceLastReading))
                                                      : Json(nullptr)},
                {"qc_status", latest ? Json(latest->qcStatus) : Json(nullptr)},
                {"trusted", s->trusted},
                {"wind_speed_kph", latest ? Json(latest->windSpeedKph) : Json(nullptr)},
                {"wind_gust_kph", latest ? Json(latest->windGustKph) : Json(nullptr)},
                {"wind_direction_deg", latest ? Json(latest->windDirectionDeg) : Json(nullptr)},
                {"wind_direction_label", latest ? Json(kSectors[sectorOf(latest->windDirectionDeg)]) : Json(nullptr)}});
        }
        return list;
    }

    // Rates the share of trusted stations: 3 of 4 is 75.0 and high, 2 of 5 is 40.0 and moderate, 1
    // of 3 is 33.3 and low.
    const char *confidence() const {
        if (trusted_.empty()) return "unavailable";
        const double c = coverage();
        return c >= 75 ? "high" : c >= 40 ? "moderate" : "low";
    }
    double coverage() const {
        return stations_.empty() ? 0.0 : roundTo(100.0 * trusted_.size() / double(stations_.size()), 1);
    }

    Json decision() const {
        const AnalyticsStationNow *gust = highest(&Observation::windGustKph);
        struct Condition {
            const char *key, *label, *severity, *level, *levelLabel;
        };
        // Stands when no station is trusted, so missing data reads as unverified and not as light
        // winds.
        Condition c{"unknown", "Wind Condition Unverified", "neutral", "needs_verification", "Needs Verification"};
        QString summary = QStringLiteral("No fresh, QC-passed wind observation is available for a current assessment.");
        if (gust) {
            // The limits are tested from the highest down and the first match wins: 62 is severe,
            // 39 is strong, 38.9 is breezy and 19.9 is light.
            const double g = gust->telemetry.latest->windGustKph;
            if (g >= kSevereGustKph)
                c = {"severe_gusts", "Severe Gusts", "severe", "urgent_coordination", "Urgent Coordination"};
            else if (g >= kStrongGustKph)
                c = {"strong_gusts", "Strong Gusts", "warning", "heightened_monitoring", "Heightened Monitoring"};
            else if (g >= 20)
                c = {"breezy", "Breezy", "normal", "routine_monitoring", "Routine Monitoring"};
            else
                c = {"light_winds", "Light Winds", "normal", "routine_monitoring", "Routine Monitoring"};
            // Each arg() fills the lowest-numbered marker left, so the gust has to be given before
            // the station name.
            summary = QStringLiteral("The strongest trusted gust is %1 km/h at %2.")
                          .arg(g, 0, 'f', 1)
                          .arg(gust->station->stationName);
        }
        return Json{{"level", c.level},
                    {"level_label", c.levelLabel},
                    {"condition", Json{{"key", c.key}, {"label", c.label}, {"severity", c.severity}}},
                    {"basis_wind_gust_kph", gust ? Json(gust->telemetry.latest->windGustKph) : Json(nullptr)},
                    {"data_confidence", confidence()},
                    {"trusted_station_count", qint64(trusted_.size())},
                    {"active_station_count", qint64(stations_.size())},
                    {"human_confirmation_required", true},
                    {"automatic_action_allowed", false},
                    {"situation_summary", toStd(summary)},
                    {"authority_note", "Wind warnings are issued by the weather bureau; this is decision support only."},
                    {"recommended_actions", Json::array({"Secure loose outdoor structures when gusts rise."})}};
    }

    // Valid only after history() has run. With no readings at all the pass percentage is 0.0,
    // which avoids dividing by zero.
    Json quality() const {
        return Json{{"confidence", confidence()},
                    {"active_station_count", qint64(stations_.size())},
                    {"trusted_station_count", qint64(trusted_.size())},
                    {"fresh_station_count", countWith(TelemetryStatus::online)},
                    {"delayed_station_count", countWith(TelemetryStatus::delayed)},
                    {"offline_station_count", countWith(TelemetryStatus::offline)},
                    {"current_trusted_coverage_percent", coverage()},
                    {"history_reading_count", historyReadings_},
                    {"history_qc_passed_reading_count", historyPassed_},
                    {"history_qc_pass_percent",
                     historyReadings_ ? roundTo(100.0 * historyPassed_ / double(historyReadings_), 1) : 0.0}};
    }

    QDateTime now_;
    // Members are initialised in the order they are declared, and stations_ is read through
    // scope_, so scope_ must stay above it.
    const AnalyticsScope &scope_;
    std::vector<AnalyticsStationNow> stations_;
    std::vector<const AnalyticsStationNow *> trusted_;
    qint64 historyReadings_ = 0;
    qint64 historyPassed_ = 0;
};

PreparedReply windAnalytics(BackendState &state, const QHttpServerRequest &request) {
    auto scope = readAnalyticsScope(state, request);
    // The refusal is moved out of the variant because a QHttpServerResponse cannot be copied.
    if (auto *refused = std::get_if<QHttpServerResponse>(&scope)) return std::move(*refused);
    // The returned function owns the scope, which keeps it alive for the document's reference to
    // it. It captures neither state nor request.
    return [scope = std::get<AnalyticsScope>(std::move(scope))] { return dataReply(WindDocument(scope).build()); };
}

} // namespace

void registerWindAnalyticsRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers) {
    routeOfficeRead(server, state, workers, "/api/admin/wind-analytics", windAnalytics);
}

} // namespace devbackend
