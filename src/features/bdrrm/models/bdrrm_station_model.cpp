/*
 * Turns one JSON station entry into a model and words its status, quality, values and age for
 * display. Fields are read one by one with a fallback for each, so one bad number does not cost
 * the rest of the entry. The texts are built on demand from the stored values, which stay
 * unrounded.
 */
#include "features/bdrrm/models/bdrrm_station_model.h"

#include "core/json/lenient_json_reader.h"
#include "core/utils/reading_age.h"

#include <cmath>

namespace tovran {

namespace {

QString trimmedText(const Json &json, const char *key) { return lenient::trimmedTextOr(json, key, QString()); }

} // namespace

BdrrmStationModel BdrrmStationModel::fromJson(const Json &json) {
    BdrrmStationModel model;
    model.stationId = trimmedText(json, "station_id");
    // Only a missing or null name falls back to the id; a name that is present but blank is not
    // replaced.
    model.stationName = jsonHas(json, "station_name") && !jsonMember(json, "station_name").is_null()
                            ? trimmedText(json, "station_name")
                            : model.stationId;
    model.neighborhood = trimmedText(json, "neighborhood");
    // A coordinate that cannot be read becomes 0, which makes hasCoordinates() false while the
    // station stays in the list.
    model.latitude = jsonToNumber(jsonMember(json, "latitude")).value_or(0);
    model.longitude = jsonToNumber(jsonMember(json, "longitude")).value_or(0);
    // Without a status the model keeps its "offline" default, so the label reads "Offline" rather
    // than "Unknown".
    if (jsonHas(json, "status") && !jsonMember(json, "status").is_null()) model.status = trimmedText(json, "status");
    const Json &reading = jsonMember(json, "latest_reading");
    const Json empty = Json::object();
    // `r` is a reference, so the empty object it may point to needs a name that lives until the
    // last reading field is read.
    const Json &r = reading.is_object() ? reading : empty;
    model.temperature = jsonToNumber(jsonMember(r, "temp"));
    model.heatIndex = jsonToNumber(jsonMember(r, "heat_index"));
    model.humidity = jsonToNumber(jsonMember(r, "humidity"));
    model.precipitationRate = jsonToNumber(jsonMember(r, "precip_rate"));
    model.precipitationTotal = jsonToNumber(jsonMember(r, "precip_total"));
    model.windSpeed = jsonToNumber(jsonMember(r, "wind_speed"));
    model.windGust = jsonToNumber(jsonMember(r, "wind_gust"));
    model.pressure = jsonToNumber(jsonMember(r, "pressure"));
    model.qcStatus = lenient::wholeNumber(jsonMember(r, "qc_status"));
    // Kept with its fraction, so that it is rounded once where it is shown;
    // a value no whole count of minutes could hold is none, as before.
    if (const auto minutes = jsonToNumber(jsonMember(json, "minutes_since_last_reading")); minutes && truncatedInteger(*minutes))
        model.minutesSinceLastReading = minutes;
    return model;
}

QString BdrrmStationModel::latestReadingText(const QDateTime &receivedAt, const QDateTime &now) const {
    if (!minutesSinceLastReading) return QString();
    // The time since arrival is added before rounding: 7.5 minutes from the server in a list
    // received 2 minutes ago goes into the rounding as 9.5.
    const auto minutes = wholeMinutesOfAge(readingAgeMinutesNow(*minutesSinceLastReading, receivedAt, now));
    if (!minutes) return QString();
    return QStringLiteral("Latest reading: %1 minute(s) ago").arg(*minutes);
}

QString BdrrmStationModel::statusLabel() const {
    // Case and outer spaces do not matter, so " ONLINE " gives "Online"; an empty status ends as
    // "Unknown".
    const QString key = status.trimmed().toLower();
    if (key == QLatin1String("online")) return QStringLiteral("Online");
    if (key == QLatin1String("delayed")) return QStringLiteral("Delayed");
    if (key == QLatin1String("offline")) return QStringLiteral("Offline");
    return QStringLiteral("Unknown");
}

QString BdrrmStationModel::qualityLabel(std::optional<qint64> qc) {
    // An absent value equals neither 1 nor 0, so it falls through to "QC Not Checked" like any
    // other number.
    if (qc == 1) return QStringLiteral("QC Passed");
    if (qc == 0) return QStringLiteral("QC Questionable");
    return QStringLiteral("QC Not Checked");
}

QString BdrrmStationModel::formatValue(std::optional<double> value, const QString &unit) {
    // NaN and infinity are shown as absent too. The unit is appended as given, so any space before
    // it must come from the caller.
    if (!value || !std::isfinite(*value)) return QStringLiteral("--");
    return QString::number(*value, 'f', 1) + unit;
}

} // namespace tovran
