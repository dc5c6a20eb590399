/*
 * Turns the rainfall JSON document into value structs and answers which station leads a rolling
 * window. The top-level fromJson passes each section to its own reader, and arrays go through one
 * shared template that converts element by element. Two fields accept an alternative key, and
 * station names fall back to the ID. Several readers fill their struct by position, so the member
 * order in the header is part of how they work.
 */
#include "features/analytics/models/rainfall_analytics_model.h"

#include "core/json/lenient_json_reader.h"

namespace tovran {

namespace {
// Model needs a static fromJson taking a Json. One model is added per element, in document order,
// and none is skipped.
template <typename Model>
QList<Model> listOf(const Json &parent, const char *key) {
    QList<Model> models;
    for (const Json &element : lenient::list(parent, key)) models << Model::fromJson(lenient::asObject(element));
    return models;
}

// A name that falls back to the station ID when the backend sends none.
QString nameOrId(const Json &json) {
    // With no name and the ID "R4" the result is "R4"; when both are null it is "--".
    const Json &value = lenient::eitherOf(json, "station_name", "station_id");
    return value.is_null() ? QStringLiteral("--") : jsonToText(value);
}
} // namespace

RainfallSummaryModel RainfallSummaryModel::fromJson(const Json &json) {
    RainfallSummaryModel m;
    m.activeStationCount = lenient::integer(json, "active_station_count");
    // Null decides the key, not zero: a fresh count of 0 beside a reporting count of 5 gives 0,
    // while a null fresh count gives 5.
    const char *freshKey =
        jsonMember(json, "fresh_trusted_station_count").is_null() ? "reporting_station_count" : "fresh_trusted_station_count";
    m.freshTrustedStationCount = lenient::integer(json, freshKey);
    m.staleStationCount = lenient::integer(json, "stale_station_count");
    m.missingStationCount = lenient::integer(json, "missing_station_count");
    m.qcRejectedStationCount = lenient::integer(json, "qc_rejected_station_count");
    m.qcNotCheckedStationCount = lenient::integer(json, "qc_not_checked_station_count");
    m.stationsCurrentlyDetectingRain = lenient::integer(json, "stations_currently_detecting_rain");
    m.citywideCurrentRainRateMmHr = lenient::optionalReal(json, "citywide_current_rain_rate_mm_hr");
    m.highestCurrentRainRateMmHr = lenient::optionalReal(json, "highest_current_rain_rate_mm_hr");
    // Names in the summary stay optional and get no "--", so a caller can tell that there is no
    // leading station.
    m.highestRainRateStationName = lenient::text(json, "highest_rain_rate_station_name");
    m.highestStationAccumulation24hMm = lenient::optionalReal(json, "highest_station_accumulation_24h_mm");
    m.highestAccumulationStationName = lenient::text(json, "highest_accumulation_station_name");
    m.latestObservationTime = lenient::text(json, "latest_observation_time");
    return m;
}

RainfallRollingWindowModel RainfallRollingWindowModel::fromJson(const Json &json) {
    // Filled by position: accumulation first, completeness second, as declared in the struct.
    return {lenient::optionalReal(json, "accumulation_mm"), lenient::flag(json, "is_complete")};
}

RainfallRollingStationModel RainfallRollingStationModel::fromJson(const Json &json) {
    RainfallRollingStationModel m;
    m.stationName = nameOrId(json);
    // Held in a local so that begin() and end() below come from the same object and it outlives
    // the loop.
    const Json windows = lenient::object(json, "windows");
    // Window names are taken from the document as they are, so a new window needs no change here.
    for (auto it = windows.begin(); it != windows.end(); ++it)
        m.windows.insert(qs(it.key()), RainfallRollingWindowModel::fromJson(lenient::asObject(it.value())));
    return m;
}

RainfallRollingAccumulationsModel RainfallRollingAccumulationsModel::fromJson(const Json &json) {
    // The order follows the struct: the threshold, then the stations.
    return {lenient::integer(json, "continuity_threshold_minutes"),
            listOf<RainfallRollingStationModel>(json, "stations")};
}

std::optional<RainfallRollingStationModel>
RainfallRollingAccumulationsModel::highestCompleteStation(const QString &windowKey) const {
    // Points into the stations list, which this const method does not change, so only the winner
    // is copied, at the return.
    const RainfallRollingStationModel *best = nullptr;
    double bestMm = 0;
    for (const auto &station : stations) {
        const auto it = station.windows.constFind(windowKey);
        // A station drops out if it lacks the window, if the window is incomplete, or if it has no
        // amount. An incomplete total could understate the rain and would not compare fairly.
        if (it == station.windows.cend() || !it->isComplete || !it->accumulationMm) continue;
        // Strictly greater: on a tie the station sent first stays.
        if (!best || *it->accumulationMm > bestMm) {
            best = &station;
            bestMm = *it->accumulationMm;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

RainfallTimelineBucketModel RainfallTimelineBucketModel::fromJson(const Json &json) {
    RainfallTimelineBucketModel m;
    m.label = *lenient::text(json, "label", QStringLiteral("--"));
    // Stays empty when absent, so a gap in the timeline is not drawn as zero rain.
    m.primaryValue = lenient::optionalReal(json, "primary_value");
    m.primaryStationId = lenient::text(json, "primary_station_id");
    m.primaryStationName = lenient::text(json, "primary_station_name");
    m.secondaryValue = lenient::optionalReal(json, "secondary_value");
    m.reportingStationCount = lenient::integer(json, "reporting_station_count");
    m.expectedStationCount = lenient::integer(json, "expected_station_count");
    // Read as a plain number, not an optional, so absence cannot be seen in this field afterwards.
    m.coveragePercent = lenient::real(json, "coverage_percent");
    m.quality = *lenient::text(json, "quality", QStringLiteral("missing"));
    return m;
}

RainfallTimelineModel RainfallTimelineModel::fromJson(const Json &json) {
    // Filled by position; the first two members have the same type, so swapping them would compile
    // and exchange the metric with its unit.
    return {lenient::text(json, "secondary_metric"), lenient::text(json, "secondary_unit"),
            listOf<RainfallTimelineBucketModel>(json, "buckets")};
}

RainfallStationRankingModel RainfallStationRankingModel::fromJson(const Json &json) {
    RainfallStationRankingModel m;
    m.stationName = nameOrId(json);
    m.neighborhood = *lenient::text(json, "neighborhood", QStringLiteral("--"));
    // Falls back to the 24-hour total when the general accumulation is not sent, then reduces the
    // chosen value to a plain number.
    m.rainAccumulationMm = lenient::realValue(lenient::eitherOf(json, "rain_accumulation_mm", "total_24h_mm"));
    m.severity = *lenient::text(json, "severity", QStringLiteral("none"));
    return m;
}

RainfallAnalyticsModel RainfallAnalyticsModel::fromJson(const Json &json) {
    // The four sections must stay in the member order of RainfallAnalyticsModel.
    return {RainfallSummaryModel::fromJson(lenient::object(json, "summary")),
            RainfallRollingAccumulationsModel::fromJson(lenient::object(json, "rolling_accumulations")),
            RainfallTimelineModel::fromJson(lenient::object(json, "timeline")),
            listOf<RainfallStationRankingModel>(json, "station_rankings")};
}

} // namespace tovran
