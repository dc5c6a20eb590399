/*
 * Turns the rainfall summary, rolling-window and ranking models into ready-to-draw text, colours
 * and rows, with no widgets or state involved. Each function depends only on its arguments, so the
 * functions can be called in any order. Figures pass through measurement, which separates a
 * missing value from a zero, and the captions beside them come from highestStationCaption or
 * noRainCaption, so that a zero maximum is not credited to a station.
 * RainfallOperationalInsightsCard reads the quality and window tiles by position, so their number
 * and order matter.
 */
#include "features/analytics/widgets/rainfall_card_texts.h"

#include "core/utils/app_time_formatter.h"
#include "shared/widgets/dashboard_card_parts.h"

namespace tovran::RainfallCardText {

QString measurement(const std::optional<double> &value, const QString &unit) {
    if (!value) return QStringLiteral("Unavailable");
    return dashboardFixed(*value, 1) + QLatin1Char(' ') + unit;
}

QString stationName(const std::optional<QString> &name) {
    const QString trimmed = name.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("No trusted station available") : trimmed;
}

QString noRainCaption() { return QStringLiteral("No rain at any trusted station"); }

QString highestStationCaption(const std::optional<double> &value, const std::optional<QString> &name,
                              qint64 trustedStationCount) {
    // The negated comparison also catches NaN and negative figures. With a trusted count of 0 the
    // test fails and stationName decides, because a zero that no trusted station backs cannot show
    // that it is dry.
    if (value && !(*value > 0) && trustedStationCount > 0) return noRainCaption();
    return stationName(name);
}

QList<SummaryCard> summaryCards(const RainfallSummaryModel &s) {
    // This becomes the caption of the last card, the coverage one.
    const QString updated = s.latestObservationTime
                                ? QStringLiteral("Updated ") + AppTimeFormatter::formatTimeOnly(*s.latestObservationTime)
                                : QStringLiteral("No fresh trusted update");
    return {
        {QStringLiteral("Current Citywide Rate"), measurement(s.citywideCurrentRainRateMmHr, QStringLiteral("mm/hr")),
         QString::number(s.stationsCurrentlyDetectingRain) + QStringLiteral(" station(s) detecting rain"),
         QStringLiteral("grain")},
        {QStringLiteral("Highest Current Rate"), measurement(s.highestCurrentRainRateMmHr, QStringLiteral("mm/hr")),
         highestStationCaption(s.highestCurrentRainRateMmHr, s.highestRainRateStationName, s.freshTrustedStationCount),
         QStringLiteral("speed")},
        {QStringLiteral("Highest 24H Accumulation"), measurement(s.highestStationAccumulation24hMm, QStringLiteral("mm")),
         highestStationCaption(s.highestStationAccumulation24hMm, s.highestAccumulationStationName,
                               s.freshTrustedStationCount),
         QStringLiteral("water_drop")},
        {QStringLiteral("Trusted Coverage"),
         QStringLiteral("%1 / %2").arg(s.freshTrustedStationCount).arg(s.activeStationCount), updated,
         QStringLiteral("verified")},
    };
}

QList<QualityTile> qualityTiles(const RainfallSummaryModel &s) {
    // The last tile adds two counts: 2 rejected and 3 unchecked stations show as 5. The insights
    // card fills four fixed tiles by index, so keep at least four entries here, in the order they
    // should appear.
    return {{QStringLiteral("Fresh"), s.freshTrustedStationCount, QColor(0xFF22C55E)},
            {QStringLiteral("Stale"), s.staleStationCount, QColor(0xFFF59E0B)},
            {QStringLiteral("Missing"), s.missingStationCount, QColor(0xFF64748B)},
            {QStringLiteral("QC issue"), s.qcRejectedStationCount + s.qcNotCheckedStationCount, QColor(0xFFEF4444)}};
}

QList<WindowTile> windowTiles(const RainfallRollingAccumulationsModel &rolling) {
    // Each pair holds the label shown and the key used to look the window up in the model.
    const QPair<QString, QString> windows[] = {{QStringLiteral("1 Hour"), QStringLiteral("1h")},
                                               {QStringLiteral("3 Hours"), QStringLiteral("3h")},
                                               {QStringLiteral("6 Hours"), QStringLiteral("6h")},
                                               {QStringLiteral("24 Hours"), QStringLiteral("24h")}};
    QList<WindowTile> tiles;
    for (const auto &[label, key] : windows) {
        // A window for which no station is returned still gets a tile, so the result has four
        // entries whatever the data holds.
        const auto best = rolling.highestCompleteStation(key);
        if (best) {
            // With 4.5 the tile reads "4.5 mm" over the station's name; with 0 it reads "0.0 mm"
            // over the no-rain caption.
            const std::optional<double> amount = best->windows.value(key).accumulationMm;
            tiles << WindowTile{label, key, measurement(amount, QStringLiteral("mm")),
                                amount && *amount > 0 ? best->stationName : noRainCaption()};
        } else {
            tiles << WindowTile{label, key, QStringLiteral("Unavailable"), QStringLiteral("Insufficient continuity")};
        }
    }
    return tiles;
}

QString continuityFooter(const RainfallRollingAccumulationsModel &rolling) {
    return QStringLiteral("Complete only • %1-minute continuity limit").arg(rolling.continuityThresholdMinutes);
}

QList<RainfallStationRankingModel> rankedRows(const QList<RainfallStationRankingModel> &rankings) {
    QList<RainfallStationRankingModel> rows;
    for (const auto &row : rankings) {
        // Skips instead of stopping, since the input is not assumed to be sorted: amounts 5, 0, 3
        // give the rows 5 and 3. NaN fails the comparison too and is dropped.
        if (!(row.rainAccumulationMm > 0)) continue;
        rows << row;
        // The limit counts rows kept, not rows looked at, so dry rows do not use up places.
        if (rows.size() == 6) break;
    }
    return rows;
}

// Matching ignores case. An empty or unknown severity falls through to the last colour, the green
// one.
QColor severityColor(const QString &severity) {
    const QString key = severity.toLower();
    if (key == QLatin1String("critical")) return QColor(0xFFDC2626);
    if (key == QLatin1String("high")) return QColor(0xFFF59E0B);
    if (key == QLatin1String("moderate")) return QColor(0xFF2563EB);
    return QColor(0xFF16A34A);
}

// Trimming is only for the blank test; other text is returned with its surrounding spaces intact.
QString neighborhood(const QString &text) {
    return text.trimmed().isEmpty() ? QStringLiteral("--") : text;
}

// The year is not padded, so 5 March 987 reads "987-03-05". An invalid QDate has zero for all
// three parts and gives "0-00-00".
QString rankingDateText(QDate date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Padding the year keeps the result ten characters long for years up to 9999: 5 March 987 becomes
// "0987-03-05".
QString rankingDateParam(QDate date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace tovran::RainfallCardText
