/*
 * Holds the wind analytics as value structs, gathered in WindAnalyticsModel: current summary,
 * history points, direction shares, station ranking, decision support, data quality and gust
 * thresholds. The initialisers give the state of an empty document, and the readers reuse the text
 * ones as fallbacks. Optionals keep "not sent" apart from a calm 0 km/h or a bearing of 0 degrees.
 */
#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// The wind analytics document as the backend computed it (speeds and gusts in
// km/h, directions in degrees, shares in percent). Reading never fails for an
// object: every malformed value falls back to its default.

struct WindSummaryModel {
    qint64 activeStationCount = 0;
    qint64 trustedStationCount = 0;
    qint64 delayedStationCount = 0;
    qint64 offlineStationCount = 0;
    // Speed and gust each carry their own station ID and name, and each of those may be empty even
    // when the figure is present.
    std::optional<double> highestTrustedWindSpeedKph;
    std::optional<QString> highestWindSpeedStationId;
    std::optional<QString> highestWindSpeedStationName;
    std::optional<double> highestTrustedWindGustKph;
    std::optional<QString> highestWindGustStationId;
    std::optional<QString> highestWindGustStationName;
    // 0 is a valid bearing, north, so absence needs the optional.
    std::optional<double> dominantWindDirectionDeg;
    std::optional<QString> dominantWindDirectionLabel;

    static WindSummaryModel fromJson(const Json &json);
};

struct WindHistoryPointModel {
    // Empty when the time is missing; check it before placing the point on a time axis.
    std::optional<QDateTime> bucketTime;
    QString label;
    // Empty marks a bucket without a value, which differs from an average of 0.
    std::optional<double> averageWindSpeedKph;
    std::optional<double> maximumWindSpeedKph;
    std::optional<double> maximumWindGustKph;
    qint64 stationCount = 0;
    qint64 readingCount = 0;
    qint64 qcPassedReadingCount = 0;

    static WindHistoryPointModel fromJson(const Json &json);
};

struct WindDirectionSectorModel {
    // Shown in place of a sector name when none is sent.
    QString direction = QStringLiteral("--");
    double percentage = 0;

    static WindDirectionSectorModel fromJson(const Json &json);
};

struct WindStationRankingModel {
    QString stationId;
    // Used when the row has neither a name nor a station ID.
    QString stationName = QStringLiteral("Unknown station");
    std::optional<QString> barangayName;
    // The word is meant for comparing and the label for display; they are read separately.
    QString status = QStringLiteral("unknown");
    QString statusLabel = QStringLiteral("Unknown");
    std::optional<qint64> qcStatus;
    // A row must say that it is trusted; silence counts as no.
    bool trusted = false;
    std::optional<double> windSpeedKph;
    std::optional<double> windGustKph;
    std::optional<QString> windDirectionLabel;

    static WindStationRankingModel fromJson(const Json &json);
};

struct WindDecisionSupportModel {
    QString levelLabel = QStringLiteral("Needs Verification");
    // Default of the nested condition label, which also applies when the whole condition object is
    // absent.
    QString conditionLabel = QStringLiteral("Wind Condition");
    QString conditionSeverity = QStringLiteral("neutral");
    QString dataConfidence = QStringLiteral("unavailable");
    QString situationSummary;

    static WindDecisionSupportModel fromJson(const Json &json);
};

struct WindDataQualityModel {
    QString confidence = QStringLiteral("unavailable");
    qint64 activeStationCount = 0;
    qint64 trustedStationCount = 0;
    qint64 freshStationCount = 0;
    qint64 delayedStationCount = 0;
    qint64 offlineStationCount = 0;
    // Zero covers both no coverage and no figure sent, as does the history percentage below.
    double currentTrustedCoveragePercent = 0;
    qint64 historyReadingCount = 0;
    qint64 historyQcPassedReadingCount = 0;
    double historyQcPassPercent = 0;

    static WindDataQualityModel fromJson(const Json &json);
};

struct WindThresholdsModel {
    // Either limit may be empty, in which case there is nothing to compare a gust with; do not
    // treat that as a limit of 0, which any gust would reach.
    std::optional<double> strongGustKph;
    std::optional<double> severeGustKph;

    static WindThresholdsModel fromJson(const Json &json);
};

// Filled member by member in fromJson, so unlike WindThresholdsModel its member order can change
// without touching the reader.
struct WindAnalyticsModel {
    WindSummaryModel summary;
    QList<WindHistoryPointModel> history;
    QList<WindDirectionSectorModel> directionDistribution;
    QList<WindStationRankingModel> stationRankings;
    WindDecisionSupportModel decisionSupport;
    WindDataQualityModel dataQuality;
    WindThresholdsModel thresholds;

    static WindAnalyticsModel fromJson(const Json &json);
};

} // namespace tovran
