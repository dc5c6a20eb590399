/*
 * Turns the raw JSON values of a station summary into the texts, status key and colour that
 * describe it. The functions keep no state; the current time reaches resolveStatus as an argument.
 * The labels for age, quality and update interval have a fixed wording for values that cannot be
 * read. The key from resolveStatus is what statusColor expects, and the title falls back step by
 * step from the summary to the station record.
 */
#include "features/stations/widgets/station_details_rules.h"

#include "core/json/lenient_json_reader.h"
#include "core/utils/app_time_formatter.h"
#include "core/utils/decimal_format.h"
#include "shared/theme/app_ui_theme.h"

#include <cmath>

namespace tovran::station_details {

namespace {

// A number rounded to the nearest whole one, or a text holding a whole number.
std::optional<qint64> wholeMinutes(const Json &value) {
    // Rounding comes first because truncation alone would turn 59.6 into 59 instead of 60.
    if (value.is_number()) return truncatedInteger(std::round(value.get<double>()));
    return jsonToInteger(value);
}

QString plural(qint64 count, const char *unit) {
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(unit) + (count == 1 ? "" : "s");
}

} // namespace

QString formatNumber(const Json &value, const QString &suffix) {
    if (value.is_null()) return QStringLiteral("--");
    if (value.is_number()) return formatFixed(value.get<double>(), 1) + suffix;
    return jsonToText(value) + suffix;
}

// A negative age reads "Just now". Larger units are cut, not rounded: 60 stays "60 minutes ago",
// 61 gives 61 / 60 = 1 and "Over 1 hour ago", and 1440 gives 24 hours, so it falls through to
// "Over 1 day ago".
QString dataAgeLabel(const Json &minutes) {
    const auto count = wholeMinutes(minutes);
    if (!count) return QStringLiteral("No observation");
    const qint64 n = *count;
    if (n < 1) return QStringLiteral("Just now");
    if (n <= 60) return plural(n, "minute") + QStringLiteral(" ago");
    const qint64 hours = n / 60;
    if (hours < 24) return QStringLiteral("Over ") + plural(hours, "hour") + QStringLiteral(" ago");
    return QStringLiteral("Over ") + plural(n / 1440, "day") + QStringLiteral(" ago");
}

QString dataQualityLabel(const Json &qcStatus) {
    // An empty optional equals neither 1 nor 0, so an unreadable flag is reported like an unknown
    // number.
    const std::optional<qint64> flag = lenient::wholeNumber(qcStatus);
    if (flag == 1) return QStringLiteral("Trusted");
    if (flag == 0) return QStringLiteral("Needs verification");
    return QStringLiteral("Unavailable");
}

QString expectedUpdateLabel(const Json &frequencyMinutes) {
    const auto minutes = jsonToNumber(frequencyMinutes);
    // The finite check stops infinity, which would pass the comparison with zero.
    if (!minutes || !std::isfinite(*minutes) || *minutes <= 0) return QStringLiteral("Not reported");
    const bool whole = std::floor(*minutes) == *minutes;
    return QStringLiteral("Every ") + formatFixed(*minutes, whole ? 0 : 1) + QStringLiteral(" min");
}

Status resolveStatus(const Json &station, const QDateTime &now) {
    const auto observed = AppTimeFormatter::parseApiDateTime(jsonToText(jsonMember(station, "last_obs_time_utc")));
    if (observed) {
        // Whole minutes, truncated toward zero: a reading from the future counts as fresh.
        const qint64 minutes = observed->msecsTo(now) / 60000;
        // With seconds dropped, 15 min 59 s still counts as 15 and online, and delayed lasts until
        // just before 61 minutes. A time that does not parse skips both limits and is offline.
        if (minutes <= 15) return {QStringLiteral("online"), QStringLiteral("Online")};
        if (minutes <= 60) return {QStringLiteral("warning"), QStringLiteral("Delayed")};
    }
    return {QStringLiteral("offline"), QStringLiteral("Offline")};
}

QColor statusColor(const QString &key, const AppUiTheme &ui) {
    if (key == QLatin1String("online")) return ui.success;
    if (key == QLatin1String("warning")) return ui.warning;
    return ui.danger;
}

QString title(const StationSummaryModel &summary, const StationManagementModel &record) {
    const Json &name = jsonMember(summary.station, "station_name");
    // A null name takes the record's. A name that is present but blank does not, and goes on to
    // the ID below.
    QString text = name.is_null() ? record.stationName : jsonToText(name);
    // A station without a local name is known by its ID.
    if (text.trimmed().isEmpty()) {
        const QString id = jsonToText(jsonMember(summary.station, "station_id"));
        text = id.trimmed().isEmpty() ? record.stationId : id;
    }
    return text;
}

QString subtitle(const StationSummaryModel &summary) {
    const Json &neighborhood = jsonMember(summary.station, "neighborhood");
    return jsonToText(jsonMember(summary.station, "station_id")) + QStringLiteral(" • ") +
           (neighborhood.is_null() ? QStringLiteral("--") : jsonToText(neighborhood));
}

QString lastObservationText(const StationSummaryModel &summary) {
    const QString current = jsonToText(jsonMember(summary.currentConditions, "obs_time_utc"));
    if (!current.isEmpty()) return AppTimeFormatter::formatDateTime(current);
    return AppTimeFormatter::formatDateTime(jsonToText(jsonMember(summary.station, "last_obs_time_utc")));
}

QString coordinateText(const Json &value) {
    return value.is_null() ? QStringLiteral("--") : jsonToText(value);
}

} // namespace tovran::station_details
