#include "features/operations_center/models/operations_center_live_station.h"

#include "core/utils/app_time_formatter.h"
#include "features/operations_center/models/operations_center_exception.h"

#include <cmath>

namespace tovran {

namespace {

// A number, or a text holding a decimal number; anything else is no value.
std::optional<double> real(const Json &value) {
    const auto number = jsonToNumber(value);
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

// A number cut toward zero, or a text holding a whole number (a fraction in a
// text is no value).
std::optional<qint64> integer(const Json &value) {
    if (value.is_number_float()) return truncatedInteger(value.get<double>());
    return jsonToInteger(value);
}

std::optional<QDateTime> dateTime(const Json &value) {
    if (value.is_null()) return std::nullopt;
    const auto parsed = AppTimeFormatter::parseApiDateTime(jsonToText(value));
    if (!parsed) return std::nullopt;
    return parsed->toUTC();
}

// An object member, or the empty object when it is missing or no object.
const Json &objectMember(const Json &object, const char *key) {
    static const Json empty = Json::object();
    const Json &value = jsonMember(object, key);
    return value.is_object() ? value : empty;
}

// The first key's value, or the second key's when the first is missing or null.
const Json &memberOr(const Json &object, const char *key, const char *fallbackKey) {
    const Json &value = jsonMember(object, key);
    return value.is_null() ? jsonMember(object, fallbackKey) : value;
}

} // namespace

OperationsCenterLiveStation OperationsCenterLiveStation::fromJson(const Json &object) {
    const Json &reading = objectMember(object, "latest_reading");
    const Json &barangay = objectMember(object, "barangay");

    OperationsCenterLiveStation station;
    station.stationId = jsonToText(jsonMember(object, "station_id")).trimmed();
    if (station.stationId.isEmpty()) {
        throw OperationsCenterFormatException(QStringLiteral("Operations Center live station is missing station_id."));
    }
    const Json &name = jsonMember(object, "station_name");
    station.stationName = name.is_null() ? station.stationId : jsonToText(name).trimmed();
    station.neighborhood = jsonToText(jsonMember(object, "neighborhood")).trimmed();
    station.barangayId = integer(jsonMember(barangay, "id"));
    if (const Json &barangayName = jsonMember(barangay, "name"); !barangayName.is_null()) {
        station.barangayName = jsonToText(barangayName).trimmed();
    }
    station.latitude = real(jsonMember(object, "latitude"));
    station.longitude = real(jsonMember(object, "longitude"));
    station.heatIndex = real(jsonMember(reading, "heat_index"));
    station.status = jsonToText(jsonMember(object, "status")).trimmed().toLower();
    if (station.status.isEmpty()) station.status = QStringLiteral("offline");
    const Json &readingTime = jsonMember(reading, "obs_time_utc");
    station.observedAt = dateTime(readingTime.is_null() ? jsonMember(object, "last_obs_time_utc") : readingTime);
    station.minutesSinceLastReading = integer(jsonMember(object, "minutes_since_last_reading"));
    station.temperature = real(jsonMember(reading, "temp"));
    station.humidity = real(jsonMember(reading, "humidity"));
    station.windSpeed = real(jsonMember(reading, "wind_speed"));
    station.windGust = real(jsonMember(reading, "wind_gust"));
    station.windDirection = real(memberOr(reading, "wind_direction", "wind_dir"));
    station.pressure = real(jsonMember(reading, "pressure"));
    station.precipRate = real(jsonMember(reading, "precip_rate"));
    station.precipTotal = real(jsonMember(reading, "precip_total"));
    station.qcStatus = integer(jsonMember(reading, "qc_status"));
    return station;
}

QString OperationsCenterLiveStation::displayName() const {
    const QString id = stationId.trimmed().toUpper();
    const QString name = stationName.trimmed();
    if (name.isEmpty() || name.toUpper() == id) return id;
    return QStringLiteral("%1 \u2014 %2").arg(name, id);
}

} // namespace tovran
