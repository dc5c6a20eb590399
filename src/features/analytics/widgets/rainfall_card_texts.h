#pragma once

#include "features/analytics/models/rainfall_analytics_model.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// What the rainfall page's cards say, decided apart from their widgets.
namespace RainfallCardText {

struct SummaryCard {
    QString title;
    QString value;
    QString caption;
    QString icon;
};
// The four headline cards of the summary strip, in order.
QList<SummaryCard> summaryCards(const RainfallSummaryModel &summary);

// A value with one decimal and its unit, or "Unavailable".
QString measurement(const std::optional<double> &value, const QString &unit);
// The name trimmed, or "No trusted station available".
QString stationName(const std::optional<QString> &name);
// What names the station behind a highest figure: while trusted stations
// report and the figure is zero, none of them has rain, and naming one (the
// first of many zeros) would say it had the most: "No rain at any trusted
// station". Otherwise the station's name as above.
QString highestStationCaption(const std::optional<double> &value, const std::optional<QString> &name,
                              qint64 trustedStationCount);
// The same where the figure comes with its station: a zero names none.
QString noRainCaption();

struct QualityTile {
    QString label;
    qint64 count;
    QColor color;
};
QList<QualityTile> qualityTiles(const RainfallSummaryModel &summary);

struct WindowTile {
    QString label;
    QString windowKey;
    QString value;    // "4.5 mm" or "Unavailable"
    QString caption;  // the station's name or "Insufficient continuity"
};
QList<WindowTile> windowTiles(const RainfallRollingAccumulationsModel &rolling);
QString continuityFooter(const RainfallRollingAccumulationsModel &rolling);

// The rows the ranking card lists: rain above 0, in the order sent, at most six.
QList<RainfallStationRankingModel> rankedRows(const QList<RainfallStationRankingModel> &rankings);
QColor severityColor(const QString &severity);
// A ranking row's neighbourhood, "--" when blank.
QString neighborhood(const QString &text);
// Year-month-day with month and day in two digits; the year as it is.
QString rankingDateText(QDate date);
// The same with the year in four digits, as the request sends it.
QString rankingDateParam(QDate date);

} // namespace RainfallCardText

} // namespace tovran
