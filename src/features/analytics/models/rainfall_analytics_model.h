/*
 * Holds the rainfall analytics as value structs: a summary, rolling accumulations per station, a
 * timeline of buckets and a station ranking. Some of these structs are filled by position in their
 * readers, so reordering or inserting members means changing the matching fromJson too. Optionals
 * mark figures and names that may be absent; plain numbers start at zero.
 */
#pragma once

#include "core/json/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace tovran {

// The rainfall analytics document as the backend computed it. Every part is
// read tolerantly: a malformed field falls back to its default.

struct RainfallSummaryModel {
    qint64 activeStationCount = 0;
    // May hold the reporting station count instead, when the document has no fresh trusted count.
    qint64 freshTrustedStationCount = 0;
    qint64 staleStationCount = 0;
    qint64 missingStationCount = 0;
    qint64 qcRejectedStationCount = 0;
    qint64 qcNotCheckedStationCount = 0;
    qint64 stationsCurrentlyDetectingRain = 0;
    // Empty means no rate is known, while 0 means that no rain is falling.
    std::optional<double> citywideCurrentRainRateMmHr;
    std::optional<double> highestCurrentRainRateMmHr;
    std::optional<QString> highestRainRateStationName;
    std::optional<double> highestStationAccumulation24hMm;
    std::optional<QString> highestAccumulationStationName;
    std::optional<QString> latestObservationTime;

    static RainfallSummaryModel fromJson(const Json &json);
};

struct RainfallRollingWindowModel {
    // An amount can be present while the window is incomplete, so check isComplete before
    // comparing totals.
    std::optional<double> accumulationMm;
    // False by default, which keeps a window with no flag out of the highest-station search.
    bool isComplete = false;

    static RainfallRollingWindowModel fromJson(const Json &json);
};

struct RainfallRollingStationModel {
    QString stationName = QStringLiteral("--");
    // Keyed by the document's window names. QMap orders keys as text, so "12h" comes before "3h";
    // do not rely on iteration for order of length.
    QMap<QString, RainfallRollingWindowModel> windows;

    static RainfallRollingStationModel fromJson(const Json &json);
};

struct RainfallRollingAccumulationsModel {
    qint64 continuityThresholdMinutes = 0;
    QList<RainfallRollingStationModel> stations;

    static RainfallRollingAccumulationsModel fromJson(const Json &json);

    // The station with the greatest accumulation over a complete window of
    // `windowKey`; the earlier station on a tie; none when no window qualifies.
    std::optional<RainfallRollingStationModel> highestCompleteStation(const QString &windowKey) const;
};

struct RainfallTimelineBucketModel {
    QString label = QStringLiteral("--");
    std::optional<double> primaryValue;  // none marks a gap
    std::optional<QString> primaryStationId;
    std::optional<QString> primaryStationName;
    std::optional<double> secondaryValue;
    // Read beside the coverage percentage, which is sent separately and not derived from these two
    // counts.
    qint64 reportingStationCount = 0;
    qint64 expectedStationCount = 0;
    double coveragePercent = 0;
    // A bucket that states no quality counts as missing, not as good.
    QString quality = QStringLiteral("missing");

    static RainfallTimelineBucketModel fromJson(const Json &json);
};

struct RainfallTimelineModel {
    // Metric and unit describe the secondaryValue of the buckets below; either may be absent.
    std::optional<QString> secondaryMetric;
    std::optional<QString> secondaryUnit;
    QList<RainfallTimelineBucketModel> buckets;

    static RainfallTimelineModel fromJson(const Json &json);
};

struct RainfallStationRankingModel {
    QString stationName = QStringLiteral("--");
    QString neighborhood = QStringLiteral("--");
    // Not optional: a station with no amount sent shows 0, the same as a dry one.
    double rainAccumulationMm = 0;
    QString severity = QStringLiteral("none");

    static RainfallStationRankingModel fromJson(const Json &json);
};

struct RainfallAnalyticsModel {
    RainfallSummaryModel summary;
    RainfallRollingAccumulationsModel rollingAccumulations;
    RainfallTimelineModel timeline;
    QList<RainfallStationRankingModel> stationRankings;

    static RainfallAnalyticsModel fromJson(const Json &json);
};

} // namespace tovran
