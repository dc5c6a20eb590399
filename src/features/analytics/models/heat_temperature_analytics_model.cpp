/*
 * Turns the heat and temperature JSON document into plain structs. The top-level fromJson picks
 * out each section and hands it to that section's own fromJson, and ranking rows are converted one
 * by one in document order. Nothing is computed or cross-checked here: counts, changes and
 * categories are copied as sent. Defaults mostly come from the member initialisers in the header,
 * which are passed back in as the fallback for a text.
 */
#include "features/analytics/models/heat_temperature_analytics_model.h"

#include "core/json/lenient_json_reader.h"

namespace tovran {

using namespace lenient;

HeatIndexCategoryModel HeatIndexCategoryModel::fromJson(const Json &json) {
    HeatIndexCategoryModel m;
    // Passing the member's present value as fallback keeps the default text in one place, the
    // header. The dereference needs that fallback: without one, text gives an optional that may be
    // empty.
    m.label = *text(json, "label", m.label);
    return m;
}

HeatTemperatureSummaryModel HeatTemperatureSummaryModel::fromJson(const Json &json) {
    HeatTemperatureSummaryModel m;
    m.activeStationCount = integer(json, "active_station_count");
    m.freshStationCount = integer(json, "fresh_station_count");
    m.delayedStationCount = integer(json, "delayed_station_count");
    m.offlineStationCount = integer(json, "offline_station_count");
    m.trustedHeatStationCount = integer(json, "trusted_heat_station_count");
    m.currentDataAvailable = truth(json, "current_data_available");
    // Kept optional so that a missing reading is not mistaken for a real 0 °C.
    m.highestTrustedHeatIndexC = optionalReal(json, "highest_trusted_heat_index_c");
    // The category is a nested object with its own label, so it goes through its own reader
    // instead of being read as text.
    m.highestHeatIndexCategory = HeatIndexCategoryModel::fromJson(object(json, "highest_heat_index_category"));
    m.highestHeatStationName = *text(json, "highest_heat_station_name", m.highestHeatStationName);
    m.highestTrustedTemperatureC = optionalReal(json, "highest_trusted_temperature_c");
    m.highestTemperatureStationName = *text(json, "highest_temperature_station_name", m.highestTemperatureStationName);
    // No fallback and no dereference here: an absent time stays empty, and the code that shows it
    // must handle that.
    m.latestObservationTime = text(json, "latest_observation_time");
    return m;
}

HeatStationRankingModel HeatStationRankingModel::fromJson(const Json &json) {
    HeatStationRankingModel m;
    // The rank is taken from the row, not from its position in the list, so the two can differ if
    // the document is not sorted.
    m.rank = integer(json, "rank");
    m.stationId = *text(json, "station_id", QString());
    // The name falls back to the station ID: a row with only the ID "S7" is named "S7". When both
    // are null the "--" default stays, because the assignment is skipped.
    const Json &name = eitherOf(json, "station_name", "station_id");
    if (!name.is_null()) m.stationName = jsonToText(name);
    m.heatIndexC = optionalReal(json, "heat_index_c");
    m.temperatureC = optionalReal(json, "temperature_c");
    m.freshnessStatus = *text(json, "freshness_status", m.freshnessStatus);
    m.trustedForOperations = truth(json, "trusted_for_operations");
    return m;
}

HeatTrendAnalysisModel HeatTrendAnalysisModel::fromJson(const Json &json) {
    HeatTrendAnalysisModel m;
    m.direction = *text(json, "direction", m.direction);
    m.directionLabel = *text(json, "direction_label", m.directionLabel);
    m.earliestValueC = optionalReal(json, "earliest_value_c");
    m.latestValueC = optionalReal(json, "latest_value_c");
    // The change is read as its own field, not worked out from the earliest and latest values, so
    // it can be present when either of them is empty.
    m.changeC = optionalReal(json, "change_c");
    m.pointsAnalyzed = integer(json, "points_analyzed");
    m.summary = *text(json, "summary", QString());
    m.analysisBasis = *text(json, "analysis_basis", QString());
    return m;
}

HeatDecisionSupportModel HeatDecisionSupportModel::fromJson(const Json &json) {
    HeatDecisionSupportModel m;
    m.level = *text(json, "level", m.level);
    m.levelLabel = *text(json, "level_label", m.levelLabel);
    m.situationSummary = *text(json, "situation_summary", QString());
    // Both lists keep the document's order, which is the order a page would show them in.
    m.recommendedActions = textList(json, "recommended_actions");
    m.vulnerableGroups = textList(json, "vulnerable_groups");
    m.authorityNote = *text(json, "authority_note", QString());
    return m;
}

HeatDataQualityModel HeatDataQualityModel::fromJson(const Json &json) {
    HeatDataQualityModel m;
    m.dataConfidence = *text(json, "data_confidence", m.dataConfidence);
    // A missing coverage becomes 0 here, so it cannot be told apart from a true 0 percent. The
    // history pass rate below stays optional and does keep that difference.
    m.trustedStationCoveragePercent = optionalReal(json, "trusted_station_coverage_percent").value_or(0);
    m.activeStationCount = integer(json, "active_station_count");
    m.offlineStationCount = integer(json, "offline_station_count");
    m.questionableFreshStationCount = integer(json, "questionable_fresh_station_count");
    m.uncheckedFreshStationCount = integer(json, "unchecked_fresh_station_count");
    m.historyReadingCount = integer(json, "history_reading_count");
    m.historyQcPassedReadingCount = integer(json, "history_qc_passed_reading_count");
    m.historyQcPassRatePercent = optionalReal(json, "history_qc_pass_rate_percent");
    m.notes = textList(json, "notes");
    return m;
}

HeatTemperatureAnalyticsModel HeatTemperatureAnalyticsModel::fromJson(const Json &json) {
    HeatTemperatureAnalyticsModel m;
    m.summary = HeatTemperatureSummaryModel::fromJson(object(json, "summary"));
    // One model is appended for each element and none is filtered out, so an element without
    // usable fields still takes a place in the list.
    for (const Json &row : list(json, "station_rankings"))
        m.stationRankings.append(HeatStationRankingModel::fromJson(asObject(row)));
    m.trendAnalysis = HeatTrendAnalysisModel::fromJson(object(json, "trend_analysis"));
    m.decisionSupport = HeatDecisionSupportModel::fromJson(object(json, "decision_support"));
    m.dataQuality = HeatDataQualityModel::fromJson(object(json, "data_quality"));
    return m;
}

} // namespace tovran
