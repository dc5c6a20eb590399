/*
 * Supplies the choices offered for an analytics request: a fixed table of range words with labels,
 * and the station rows that carry an ID, sorted and labelled. The label lookup scans the same
 * table that callers list, so a range added there serves both.
 */
#include "features/analytics/models/analytics_station_choices.h"

#include <algorithm>

namespace tovran {

const QList<AnalyticsRangeOption> &analyticsRangeOptions() {
    // Built on the first call and shared afterwards, so the returned reference does not dangle.
    static const QList<AnalyticsRangeOption> options{
        {AnalyticsQuery::oneHour, QStringLiteral("Last 1 Hour")},
        {AnalyticsQuery::oneDay, QStringLiteral("Last 24 Hours")},
        {AnalyticsQuery::sevenDays, QStringLiteral("Last 7 Days")},
        {AnalyticsQuery::thirtyDays, QStringLiteral("Last 30 Days")},
        {AnalyticsQuery::oneYear, QStringLiteral("Last 1 Year")},
    };
    return options;
}

QString analyticsRangeLabel(const QString &range, const QString &fallback) {
    // The match is exact: "24h" finds "Last 24 Hours", while "24H" gives the fallback.
    for (const auto &option : analyticsRangeOptions())
        if (option.key == range) return option.label;
    return fallback;
}

bool isAnalyticsStationChoice(const StationManagementModel &row) { return !row.stationId.trimmed().isEmpty(); }

QList<StationManagementModel> analyticsStationChoices(const QList<StationManagementModel> &rows) {
    QList<StationManagementModel> kept;
    for (const auto &row : rows)
        if (isAnalyticsStationChoice(row)) kept << row;
    // QString's operator< compares UTF-16 code units, which is the order wanted.
    std::stable_sort(kept.begin(), kept.end(), [](const StationManagementModel &a, const StationManagementModel &b) {
        return a.stationName < b.stationName;
    });
    return kept;
}

QString analyticsStationChoiceLabel(const StationManagementModel &choice, bool idForBlankName) {
    // For ID "S1" and an empty name, the flag gives "S1 (S1)"; without it the result is " (S1)".
    const QString name =
        idForBlankName && choice.stationName.trimmed().isEmpty() ? choice.stationId : choice.stationName;
    // The two-argument arg() fills both places in one pass, so a "%2" inside a station name is
    // left as it is.
    return QStringLiteral("%1 (%2)").arg(name, choice.stationId);
}

} // namespace tovran
