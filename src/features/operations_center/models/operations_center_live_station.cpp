/*
 * Reads one station of the station map into a flat OperationsCenterLiveStation and builds the name
 * it is shown by. Fields come from three places: the station object, its "latest_reading" and its
 * "barangay". The helpers real and dateTime turn unusable values into none, so one bad measurement
 * does not cost the whole station; a blank station_id alone is thrown on here.
 */
#include "features/operations_center/models/operations_center_live_station.h"

#include "core/json/lenient_json_reader.h"
#include "core/utils/app_time_formatter.h"
#include "features/operations_center/models/operations_center_exception.h"

#include <cmath>

namespace tovran {

namespace {

// A number, or a text holding a decimal number; anything else is no value.
std::optional<double> real(const Json &value) {
    const auto number = jsonToNumber(value);
    // NaN and infinity count as no value, so the measurements kept are finite.
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

// An unreadable time gives none, like an absent one. The result is turned to UTC, which is what
// observedAt promises.
std::optional<QDateTime> dateTime(const Json &value) {
    if (value.is_null()) return std::nullopt;
    const auto parsed = AppTimeFormatter::parseApiDateTime(jsonToText(value));
    if (!parsed) return std::nullopt;
    return parsed->toUTC();
}

} // namespace

OperationsCenterLiveStation OperationsCenterLiveStation::fromJson(const Json &object) {
    const Json &reading = lenient::asObject(jsonMember(object, "latest_reading"));
    const Json &barangay = lenient::asObject(jsonMember(object, "barangay"));

    OperationsCenterLiveStation station;
    // Read first because the name falls back to it and a station without it is refused. Trimming
    // comes before the test, so an ID of blanks is missing too.
    station.stationId = jsonToText(jsonMember(object, "station_id")).trimmed();
    if (station.stationId.isEmpty()) {
        throw OperationsCenterFormatException(QStringLiteral("Operations Center live station is missing station_id."));
    }
    const Json &name = jsonMember(object, "station_name");
    // Only a null name is replaced by the ID. A blank one stays blank, and displayName then shows
    // the ID alone.
    station.stationName = name.is_null() ? station.stationId : jsonToText(name).trimmed();
    station.neighborhood = jsonToText(jsonMember(object, "neighborhood")).trimmed();
    station.barangayId = lenient::wholeNumber(jsonMember(barangay, "id"));
    if (const Json &barangayName = jsonMember(barangay, "name"); !barangayName.is_null()) {
        station.barangayName = jsonToText(barangayName).trimmed();
    }
    station.latitude = real(jsonMember(object, "latitude"));
    station.longitude = real(jsonMember(object, "longitude"));
    station.heatIndex = real(jsonMember(reading, "heat_index"));
    station.status = jsonToText(jsonMember(object, "status")).trimmed().toLower();
    // Tested after trimming, so a status of blanks is offline as well, while " Online " becomes
    // "online".
    if (station.status.isEmpty()) station.status = QStringLiteral("offline");
    const Json &readingTime = jsonMember(reading, "obs_time_utc");
    // The station's own time is used only when the reading has none. A reading time that is
    // present but cannot be parsed gives no time at all, not the fallback.
    station.observedAt = dateTime(readingTime.is_null() ? jsonMember(object, "last_obs_time_utc") : readingTime);
    // A value no whole count of minutes could hold is none.
    if (const auto minutes = real(jsonMember(object, "minutes_since_last_reading")); minutes && truncatedInteger(*minutes))
        station.minutesSinceLastReading = minutes;
    station.temperature = real(jsonMember(reading, "temp"));
    station.humidity = real(jsonMember(reading, "humidity"));
    station.windSpeed = real(jsonMember(reading, "wind_speed"));
    station.windGust = real(jsonMember(reading, "wind_gust"));
    // The wind direction may come under either of two keys.
    station.windDirection = real(lenient::eitherOf(reading, "wind_direction", "wind_dir"));
    station.pressure = real(jsonMember(reading, "pressure"));
    station.precipRate = real(jsonMember(reading, "precip_rate"));
    station.precipTotal = real(jsonMember(reading, "precip_total"));
    station.qcStatus = lenient::wholeNumber(jsonMember(reading, "qc_status"));
    return station;
}

QString OperationsCenterLiveStation::displayName() const {
    const QString id = stationId.trimmed().toUpper();
    const QString name = stationName.trimmed();
    // Compared in upper case, so the name "ab12" with the ID "AB12" gives just "AB12", and "City
    // Hall" gives both, joined by a dash.
    if (name.isEmpty() || name.toUpper() == id) return id;
    return QStringLiteral("%1 \u2014 %2").arg(name, id);
}

} // namespace tovran
