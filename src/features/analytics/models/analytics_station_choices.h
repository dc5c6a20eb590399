#pragma once

#include "features/stations/models/station_management_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// The words every analytics request is made of, sent exactly as written.
namespace AnalyticsQuery {
inline const QString viewByKey = QStringLiteral("view_by");
inline const QString rangeKey = QStringLiteral("range");
inline const QString stationIdKey = QStringLiteral("station_id");

inline const QString citywide = QStringLiteral("citywide");
inline const QString station = QStringLiteral("station");

inline const QString oneHour = QStringLiteral("1h");
inline const QString oneDay = QStringLiteral("24h");
inline const QString sevenDays = QStringLiteral("7d");
inline const QString thirtyDays = QStringLiteral("30d");
inline const QString oneYear = QStringLiteral("1y");
} // namespace AnalyticsQuery

struct AnalyticsRangeOption {
    QString key;
    QString label;
};

// The ranges in the order the pages offer them, with their long labels.
const QList<AnalyticsRangeOption> &analyticsRangeOptions();
// The long label of a range word, or `fallback` for any other word.
QString analyticsRangeLabel(const QString &range, const QString &fallback = QString());

// A registry row may be offered as a station choice only when it carries a
// station ID: that ID is what the request sends.
bool isAnalyticsStationChoice(const StationManagementModel &row);
// The offered rows in name order, compared code unit by code unit (capitals
// before small letters), rows kept as they came.
QList<StationManagementModel> analyticsStationChoices(const QList<StationManagementModel> &rows);

// "<name> (<station ID>)"; with `idForBlankName`, a name that is blank after
// trimming is replaced by the station ID.
QString analyticsStationChoiceLabel(const StationManagementModel &choice, bool idForBlankName);

} // namespace tovran
