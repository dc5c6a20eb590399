/*
 * Turns the wind JSON document into value structs. The top-level fromJson hands objects to their
 * section readers and walks three arrays, converting element by element in document order. Texts
 * are read through trimmedText, numbers mostly as optionals, and member initialisers serve as
 * fallbacks for texts. No figure is recomputed, so summary, ranking and quality sections may
 * disagree if the document does.
 */
#include "features/analytics/models/wind_analytics_model.h"

#include "core/json/lenient_json_reader.h"

namespace tovran {

using namespace lenient;

WindSummaryModel WindSummaryModel::fromJson(const Json &json) {
    WindSummaryModel m;
    m.activeStationCount = integer(json, "active_station_count");
    m.trustedStationCount = integer(json, "trusted_station_count");
    m.delayedStationCount = integer(json, "delayed_station_count");
    m.offlineStationCount = integer(json, "offline_station_count");
    m.highestTrustedWindSpeedKph = optionalReal(json, "highest_trusted_wind_speed_kph");
    // The speed leader and the gust leader below are separate pairs of ID and name, since
    // different stations may hold them.
    m.highestWindSpeedStationId = trimmedText(json, "highest_wind_speed_station_id");
    m.highestWindSpeedStationName = trimmedText(json, "highest_wind_speed_station_name");
    m.highestTrustedWindGustKph = optionalReal(json, "highest_trusted_wind_gust_kph");
    m.highestWindGustStationId = trimmedText(json, "highest_wind_gust_station_id");
    m.highestWindGustStationName = trimmedText(json, "highest_wind_gust_station_name");
    // The degrees and the label are read independently; neither is derived from the other, so one
    // can be present alone.
    m.dominantWindDirectionDeg = optionalReal(json, "dominant_wind_direction_deg");
    m.dominantWindDirectionLabel = trimmedText(json, "dominant_wind_direction_label");
    return m;
}

WindHistoryPointModel WindHistoryPointModel::fromJson(const Json &json) {
    WindHistoryPointModel m;
    // Optional, so a point without a usable time stays in the history and its label can still be
    // shown.
    m.bucketTime = dateTime(json, "bucket_time");
    // The empty fallback makes the dereference valid; a point with no label gets an empty text.
    m.label = *trimmedText(json, "label", QString());
    m.averageWindSpeedKph = optionalReal(json, "average_wind_speed_kph");
    m.maximumWindSpeedKph = optionalReal(json, "maximum_wind_speed_kph");
    m.maximumWindGustKph = optionalReal(json, "maximum_wind_gust_kph");
    // The counts show how much data stands behind the averages and maxima of this point; zero is
    // also the result when a count is absent.
    m.stationCount = integer(json, "station_count");
    m.readingCount = integer(json, "reading_count");
    m.qcPassedReadingCount = integer(json, "qc_passed_reading_count");
    return m;
}

WindDirectionSectorModel WindDirectionSectorModel::fromJson(const Json &json) {
    WindDirectionSectorModel m;
    m.direction = *trimmedText(json, "direction", m.direction);
    // An absent share becomes 0. Shares are not rescaled here, so they need not add up to 100.
    m.percentage = optionalReal(json, "percentage").value_or(0);
    return m;
}

WindStationRankingModel WindStationRankingModel::fromJson(const Json &json) {
    WindStationRankingModel m;
    m.stationId = *trimmedText(json, "station_id", QString());
    // The inner call runs first and gives the fallback for the outer one. With no name and the ID
    // "W3" the result is "W3"; with neither it is "Unknown station".
    m.stationName = *trimmedText(json, "station_name", trimmedText(json, "station_id", m.stationName));
    m.barangayName = trimmedText(json, "barangay_name");
    m.status = *trimmedText(json, "status", m.status);
    m.statusLabel = *trimmedText(json, "status_label", m.statusLabel);
    // Optional so that a row with no QC code is not read as having code 0.
    m.qcStatus = optionalInteger(json, "qc_status");
    // Read from its own field, not worked out from the QC status or the station status.
    m.trusted = truth(json, "trusted");
    m.windSpeedKph = optionalReal(json, "wind_speed_kph");
    m.windGustKph = optionalReal(json, "wind_gust_kph");
    m.windDirectionLabel = trimmedText(json, "wind_direction_label");
    return m;
}

WindDecisionSupportModel WindDecisionSupportModel::fromJson(const Json &json) {
    WindDecisionSupportModel m;
    m.levelLabel = *trimmedText(json, "level_label", m.levelLabel);
    // Label and severity sit one level down, inside "condition", while the level label and the
    // confidence belong to the section itself. Reading them from json would give the defaults.
    const Json condition = object(json, "condition");
    m.conditionLabel = *trimmedText(condition, "label", m.conditionLabel);
    m.conditionSeverity = *trimmedText(condition, "severity", m.conditionSeverity);
    m.dataConfidence = *trimmedText(json, "data_confidence", m.dataConfidence);
    m.situationSummary = *trimmedText(json, "situation_summary", QString());
    return m;
}

WindDataQualityModel WindDataQualityModel::fromJson(const Json &json) {
    WindDataQualityModel m;
    m.confidence = *trimmedText(json, "confidence", m.confidence);
    m.activeStationCount = integer(json, "active_station_count");
    m.trustedStationCount = integer(json, "trusted_station_count");
    m.freshStationCount = integer(json, "fresh_station_count");
    m.delayedStationCount = integer(json, "delayed_station_count");
    m.offlineStationCount = integer(json, "offline_station_count");
    // Both percentages in this section turn into 0 when absent, so pages cannot tell "unknown"
    // from "none" by the number alone; the confidence text helps there.
    m.currentTrustedCoveragePercent = optionalReal(json, "current_trusted_coverage_percent").value_or(0);
    m.historyReadingCount = integer(json, "history_reading_count");
    m.historyQcPassedReadingCount = integer(json, "history_qc_passed_reading_count");
    m.historyQcPassPercent = optionalReal(json, "history_qc_pass_percent").value_or(0);
    return m;
}

WindThresholdsModel WindThresholdsModel::fromJson(const Json &json) {
    // Both members have the same type and are filled by position, strong before severe; a swap
    // would compile unnoticed.
    return {optionalReal(json, "strong_gust_kph"), optionalReal(json, "severe_gust_kph")};
}

WindAnalyticsModel WindAnalyticsModel::fromJson(const Json &json) {
    WindAnalyticsModel m;
    m.summary = WindSummaryModel::fromJson(object(json, "summary"));
    // Points are appended as sent, without sorting by time, so a chart relies on the document's
    // order.
    for (const Json &e : list(json, "history")) m.history.append(WindHistoryPointModel::fromJson(asObject(e)));
    for (const Json &e : list(json, "direction_distribution"))
        m.directionDistribution.append(WindDirectionSectorModel::fromJson(asObject(e)));
    // One row is added per element, including rows that are not trusted; leaving those out is up
    // to the user of the list.
    for (const Json &e : list(json, "station_rankings"))
        m.stationRankings.append(WindStationRankingModel::fromJson(asObject(e)));
    m.decisionSupport = WindDecisionSupportModel::fromJson(object(json, "decision_support"));
    m.dataQuality = WindDataQualityModel::fromJson(object(json, "data_quality"));
    m.thresholds = WindThresholdsModel::fromJson(object(json, "thresholds"));
    return m;
}

} // namespace tovran
