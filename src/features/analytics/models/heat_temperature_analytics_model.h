/*
 * Holds the heat and temperature analytics as value structs, one per section of the document,
 * gathered in HeatTemperatureAnalyticsModel. The member initialisers are more than placeholders:
 * the readers use most of the texts as the fallback for missing fields, so changing one changes
 * what an incomplete document yields. Optional members mark values whose absence has to stay
 * distinct from zero or an empty text.
 */
#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovran {

// The heat-index and temperature document as the backend computed it. The
// backend decides every category, level, direction and confidence; reading
// never fails, a malformed part gives its defaults.

struct HeatIndexCategoryModel {
    // Also the label of a document that carries no category at all.
    QString label = QStringLiteral("No Trusted Data");

    static HeatIndexCategoryModel fromJson(const Json &json);
};

struct HeatTemperatureSummaryModel {
    qint64 activeStationCount = 0;
    qint64 freshStationCount = 0;
    qint64 delayedStationCount = 0;
    qint64 offlineStationCount = 0;
    qint64 trustedHeatStationCount = 0;
    bool currentDataAvailable = false;
    // Empty means no value was sent; test it before use, since 0 is a valid temperature.
    std::optional<double> highestTrustedHeatIndexC;
    HeatIndexCategoryModel highestHeatIndexCategory;
    // Stays "--" when no name is sent, so it can be shown without a check, unlike the optional
    // members.
    QString highestHeatStationName = QStringLiteral("--");
    std::optional<double> highestTrustedTemperatureC;
    QString highestTemperatureStationName = QStringLiteral("--");
    std::optional<QString> latestObservationTime;

    static HeatTemperatureSummaryModel fromJson(const Json &json);
};

struct HeatStationRankingModel {
    qint64 rank = 0;
    // Empty when the row has no ID; the name below then has no ID to fall back to either.
    QString stationId;
    QString stationName = QStringLiteral("--");
    std::optional<double> heatIndexC;
    std::optional<double> temperatureC;
    // A row that sends no status counts as offline rather than fresh.
    QString freshnessStatus = QStringLiteral("offline");
    bool trustedForOperations = false;

    static HeatStationRankingModel fromJson(const Json &json);
};

struct HeatTrendAnalysisModel {
    // The word is for code to compare and the label is for display; they are read separately, so
    // one may be sent while the other keeps its default.
    QString direction = QStringLiteral("insufficient_data");
    QString directionLabel = QStringLiteral("Insufficient Data");
    std::optional<double> earliestValueC;
    std::optional<double> latestValueC;
    std::optional<double> changeC;
    qint64 pointsAnalyzed = 0;
    QString summary;
    QString analysisBasis;

    static HeatTrendAnalysisModel fromJson(const Json &json);
};

struct HeatDecisionSupportModel {
    // With no level sent, the section asks for verification instead of suggesting that conditions
    // are normal.
    QString level = QStringLiteral("needs_verification");
    QString levelLabel = QStringLiteral("Needs Verification");
    QString situationSummary;
    QStringList recommendedActions;
    QStringList vulnerableGroups;
    QString authorityNote;

    static HeatDecisionSupportModel fromJson(const Json &json);
};

struct HeatDataQualityModel {
    QString dataConfidence = QStringLiteral("unavailable");
    // Zero stands for both a missing value and a real 0 percent.
    double trustedStationCoveragePercent = 0;
    qint64 activeStationCount = 0;
    qint64 offlineStationCount = 0;
    qint64 questionableFreshStationCount = 0;
    qint64 uncheckedFreshStationCount = 0;
    qint64 historyReadingCount = 0;
    qint64 historyQcPassedReadingCount = 0;
    // Empty when no rate was sent, which differs from a rate of 0.
    std::optional<double> historyQcPassRatePercent;
    QStringList notes;

    static HeatDataQualityModel fromJson(const Json &json);
};

struct HeatTemperatureAnalyticsModel {
    HeatTemperatureSummaryModel summary;
    QList<HeatStationRankingModel> stationRankings;
    HeatTrendAnalysisModel trendAnalysis;
    HeatDecisionSupportModel decisionSupport;
    HeatDataQualityModel dataQuality;

    static HeatTemperatureAnalyticsModel fromJson(const Json &json);
};

} // namespace tovran
