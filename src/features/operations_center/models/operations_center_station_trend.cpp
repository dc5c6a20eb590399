/*
 * Turns the JSON of one station's trend into checked values and throws a format exception at the
 * first broken rule. fromJson works in a fixed order: window, point bounds, units, semantics,
 * observations, then the station, whose ID the observations are matched against. Several value
 * helpers come in pairs, where the optional one passes absence back and the required one turns it
 * into a failure. Measurements take a softer path: an unusable number travels as NaN and ends as a
 * key in the observation's leftOut list.
 */
#include "features/operations_center/models/operations_center_station_trend.h"

#include "core/utils/app_time_formatter.h"
#include "features/operations_center/models/operations_center_exception.h"

#include <cmath>
#include <limits>

namespace tovran {

namespace {

// Being noreturn, it lets a caller end on a failure without a return value of its own, as
// requiredBoolean does.
[[noreturn]] void fail(const QString &message) { throw OperationsCenterFormatException(message); }

// The label "trend point_limit" with the ending "must be an integer." gives "Operations Center
// trend point_limit must be an integer."
[[noreturn]] void failLabel(const QString &label, const char *ending) {
    fail(QStringLiteral("Operations Center ") + label + QLatin1Char(' ') + QLatin1String(ending));
}

// The value rules of the trend document. Each failure names the field by its
// label, such as "trend point_limit" or "trend observation temp".

QString requiredText(const Json &value, const QString &label) {
    // Trimming comes before the test, so text made of blanks alone counts as missing.
    const QString text = jsonToText(value).trimmed();
    if (text.isEmpty()) failLabel(label, "is required.");
    return text;
}

// Only null counts as absent. A value of the wrong kind fails instead of passing for none.
std::optional<qint64> optionalInteger(const Json &value, const QString &label) {
    if (value.is_null()) return std::nullopt;
    // Unsigned has to be tested first, because the JSON library also answers yes to
    // is_number_integer for it. 9223372036854775808 is one past the largest qint64 and would not
    // survive the cast, so it is refused.
    if (value.is_number_unsigned()) {
        if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max())) failLabel(label, "must be an integer.");
        return qint64(value.get<quint64>());
    }
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_number_float()) {
        // Comparing the truncated value with the original admits whole floats only: 12.0 gives 12,
        // while 12.5 truncates to 12, differs and is refused.
        const double number = value.get<double>();
        const auto whole = truncatedInteger(number);
        if (!whole || double(*whole) != number) failLabel(label, "must be an integer.");
        return whole;
    }
    // Booleans, lists and objects get no conversion and fail here together with text that
    // jsonToInteger cannot read.
    const auto parsed = value.is_string() ? jsonToInteger(value) : std::nullopt;
    if (!parsed) failLabel(label, "must be an integer.");
    return parsed;
}

// Null gets the same message as a value of the wrong kind, whereas requiredText and
// requiredDateTime say "is required."
qint64 requiredInteger(const Json &value, const QString &label) {
    const auto integer = optionalInteger(value, label);
    if (!integer) failLabel(label, "must be an integer.");
    return *integer;
}

// Blank text means no time, but text that is present and unreadable fails rather than passing as
// absent. The result is converted to UTC, so the fields holding it share one time base.
std::optional<QDateTime> optionalDateTime(const Json &value, const QString &label) {
    const QString text = jsonToText(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    const auto parsed = AppTimeFormatter::parseApiDateTime(text);
    if (!parsed) failLabel(label, "must be a timestamp.");
    return parsed->toUTC();
}

QDateTime requiredDateTime(const Json &value, const QString &label) {
    const auto moment = optionalDateTime(value, label);
    if (!moment) failLabel(label, "is required.");
    return *moment;
}

// Accepts true, the number 1 and the texts "true" and "1" in any case, and the matching forms for
// false. A number such as 2 leaves its branch without a return and reaches the failure at the end,
// as null and lists do.
bool requiredBoolean(const Json &value, const QString &label) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) {
        const double number = value.get<double>();
        if (number == 1.0 || number == 0.0) return number == 1.0;
    } else if (value.is_string()) {
        const QString text = jsonToText(value).trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
        if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
    }
    failLabel(label, "must be a boolean.");
}

// A measurement: a number, or a text holding one, as the backend may send
// either. Whatever is no finite number ("NaN", "-nan", 1e999, "", "N/A",
// true, a list) comes back as NaN for the caller to leave out, so one bad
// point never costs the rest of the trend.
std::optional<double> optionalMeasurement(const Json &value) {
    // Null stays apart from NaN so that observationNumber can tell a value not given from one
    // given but unusable.
    if (value.is_null()) return std::nullopt;
    return jsonToNumber(value).value_or(std::numeric_limits<double>::quiet_NaN());
}

QMap<QString, QString> requiredTextMap(const Json &value, const QString &label) {
    if (!value.is_object()) failLabel(label, "must be an object.");
    QMap<QString, QString> map;
    for (auto it = value.begin(); it != value.end(); ++it) {
        // Keys are trimmed before the insert, so "temp" and " temp " share one entry and the one
        // read last wins. An empty object passes and yields an empty map; which keys must exist is
        // for the caller to check.
        const QString key = qs(it.key()).trimmed();
        const QString text = jsonToText(it.value()).trimmed();
        if (key.isEmpty() || text.isEmpty()) failLabel(label, "contains an invalid value.");
        map.insert(key, text);
    }
    return map;
}

QString observationLabel(const char *key) { return QStringLiteral("trend observation ") + QLatin1String(key); }

std::optional<double> observationNumber(const Json &object, const char *key, QStringList &leftOut) {
    const auto number = optionalMeasurement(jsonMember(object, key));
    // An absent value returns here unmarked. NaN and infinity both fail isfinite, so either one is
    // recorded by its key and then handed back as absent.
    if (!number || std::isfinite(*number)) return number;
    leftOut << QLatin1String(key);
    return std::nullopt;
}

// A bad station ID, time, epoch or quality flag throws and so refuses the whole trend, while a
// measurement that is no finite number only adds its key to leftOut. Keys land there in the order
// of the calls below, and that order counts when two observations are compared.
OperationsCenterTrendObservation readObservation(const Json &object) {
    OperationsCenterTrendObservation observation;
    observation.stationId = requiredText(jsonMember(object, "station_id"), observationLabel("station_id"));
    observation.observedAtUtc = requiredDateTime(jsonMember(object, "obs_time_utc"), observationLabel("obs_time_utc"));
    observation.epoch = optionalInteger(jsonMember(object, "epoch"), observationLabel("epoch"));
    observation.qcStatus = optionalInteger(jsonMember(object, "qc_status"), observationLabel("qc_status")).value_or(-1);
    observation.temp = observationNumber(object, "temp", observation.leftOut);
    observation.heatIndex = observationNumber(object, "heat_index", observation.leftOut);
    observation.dewPoint = observationNumber(object, "dew_point", observation.leftOut);
    observation.humidity = observationNumber(object, "humidity", observation.leftOut);
    observation.windDirection = observationNumber(object, "wind_dir", observation.leftOut);
    observation.windSpeed = observationNumber(object, "wind_speed", observation.leftOut);
    observation.windGust = observationNumber(object, "wind_gust", observation.leftOut);
    observation.pressure = observationNumber(object, "pressure", observation.leftOut);
    observation.precipRate = observationNumber(object, "precip_rate", observation.leftOut);
    observation.precipTotal = observationNumber(object, "precip_total", observation.leftOut);
    observation.uv = observationNumber(object, "uv", observation.leftOut);
    observation.solarRadiation = observationNumber(object, "solar_radiation", observation.leftOut);
    return observation;
}

QString stationLabel(const char *key) { return QStringLiteral("trend station ") + QLatin1String(key); }

// The name falls back on the ID and the label on the status, so those two must be read first. A
// station sent as "Online" without a label gets the label "online", because the status is
// lower-cased by then.
OperationsCenterTrendStation readStation(const Json &object) {
    OperationsCenterTrendStation station;
    station.status = requiredText(jsonMember(object, "status"), stationLabel("status")).toLower();
    station.stationId = requiredText(jsonMember(object, "station_id"), stationLabel("station_id"));
    station.stationName = jsonToText(jsonMember(object, "station_name")).trimmed();
    if (station.stationName.isEmpty()) station.stationName = station.stationId;
    station.neighborhood = jsonToText(jsonMember(object, "neighborhood")).trimmed();
    station.isActive = requiredBoolean(jsonMember(object, "is_active"), stationLabel("is_active"));
    station.statusLabel = jsonToText(jsonMember(object, "status_label")).trimmed();
    if (station.statusLabel.isEmpty()) station.statusLabel = station.status;
    station.minutesSinceLastUpdate =
        optionalInteger(jsonMember(object, "minutes_since_last_update"), stationLabel("minutes_since_last_update"));
    station.lastObservedAtUtc =
        optionalDateTime(jsonMember(object, "last_obs_time_utc"), stationLabel("last_obs_time_utc"));
    return station;
}

} // namespace

// These are the same keys that readObservation reads as measurements, so each number has a unit.
// Adding a key here makes fromJson refuse documents that do not name a unit for it.
const QStringList &OperationsCenterStationTrend::requiredUnitKeys() {
    static const QStringList keys{"temp",        "heat_index",   "dew_point", "humidity",
                                  "wind_dir",    "wind_speed",   "wind_gust", "pressure",
                                  "precip_rate", "precip_total", "uv",        "solar_radiation"};
    return keys;
}

// The station and window shapes are checked before any field is read, but the station's own fields
// come near the end. A document with a bad observation and a bad station therefore reports the
// observation.
OperationsCenterStationTrend OperationsCenterStationTrend::fromJson(const Json &object) {
    const Json &stationJson = jsonMember(object, "station");
    if (!stationJson.is_object()) fail(QStringLiteral("Operations Center trend station payload is invalid."));
    const Json &windowJson = jsonMember(object, "window");
    if (!windowJson.is_object()) fail(QStringLiteral("Operations Center trend window payload is invalid."));

    OperationsCenterStationTrend trend;
    trend.window = operationsCenterTrendWindowFromApiValue(
        requiredText(jsonMember(windowJson, "value"), QStringLiteral("trend window value")));
    trend.windowStart = requiredDateTime(jsonMember(windowJson, "start_utc"), QStringLiteral("trend window start_utc"));
    trend.windowEnd = requiredDateTime(jsonMember(windowJson, "end_utc"), QStringLiteral("trend window end_utc"));
    // Equal ends are refused too, so the window has a length above zero.
    if (!(trend.windowStart < trend.windowEnd))
        fail(QStringLiteral("Operations Center trend window is not chronological."));

    trend.pointLimit = requiredInteger(jsonMember(object, "point_limit"), QStringLiteral("trend point_limit"));
    trend.pointCount = requiredInteger(jsonMember(object, "point_count"), QStringLiteral("trend point_count"));
    // With a limit of 100, counts from 0 to 100 pass and 101 fails. An empty trend is valid, a
    // limit of 0 is not.
    if (trend.pointLimit < 1 || trend.pointCount < 0 || trend.pointCount > trend.pointLimit) {
        fail(QStringLiteral("Operations Center trend point bounds are invalid."));
    }

    const QString unitsSystem = requiredText(jsonMember(object, "units_system"), QStringLiteral("trend units_system"));
    const QString unitsCode =
        requiredText(jsonMember(object, "source_units_code"), QStringLiteral("trend source_units_code"));
    // Both fields must agree on metric, in any case: "Metric" with "M" passes, "metric" with
    // another code fails.
    if (unitsSystem.toLower() != QLatin1String("metric") || unitsCode.toLower() != QLatin1String("m")) {
        fail(QStringLiteral("Operations Center trend payload is not metric."));
    }

    trend.units = requiredTextMap(jsonMember(object, "units"), QStringLiteral("trend units"));
    // Unit keys compare exactly, and further ones stay in the map without failing. The first
    // missing key in list order is the one named.
    for (const QString &key : requiredUnitKeys()) {
        if (!trend.units.contains(key))
            fail(QStringLiteral("Operations Center trend unit \"%1\" is missing.").arg(key));
    }
    trend.semantics = requiredTextMap(jsonMember(object, "semantics"), QStringLiteral("trend semantics"));
    // The two rainfall keys mean different things, a rate at one moment and a running counter, so
    // each must state exactly its own meaning. A missing entry fails the same test, and other
    // entries are kept unchecked.
    if (trend.semantics.value(QStringLiteral("precip_rate")) != QLatin1String("instantaneous_rate") ||
        trend.semantics.value(QStringLiteral("precip_total")) != QLatin1String("station_accumulation_counter")) {
        fail(QStringLiteral("Operations Center rainfall trend semantics are invalid."));
    }

    const Json &observations = jsonMember(object, "observations");
    if (!observations.is_array()) fail(QStringLiteral("Operations Center trend observations payload is invalid."));
    trend.observations.reserve(qsizetype(observations.size()));
    for (const auto &element : observations) {
        if (!element.is_object()) fail(QStringLiteral("An Operations Center trend observation is invalid."));
        trend.observations << readObservation(element);
    }
    // An observation with left-out measurements still counts as one point, so dropping bad numbers
    // does not upset this comparison.
    if (trend.observations.size() != trend.pointCount) {
        fail(QStringLiteral("Operations Center trend point_count does not match observations."));
    }
    // Starting at 1 gives each item a predecessor and lets lists of none or one pass. Equal times
    // are allowed: 10:00, 10:00, 10:05 passes, while 10:05, 10:00 fails.
    for (qsizetype i = 1; i < trend.observations.size(); ++i) {
        if (trend.observations.at(i).observedAtUtc < trend.observations.at(i - 1).observedAtUtc) {
            fail(QStringLiteral("Operations Center trend observations are not chronological."));
        }
    }

    trend.station = readStation(stationJson);
    // Both sides are trimmed and upper-cased, so "st-01" in an observation matches the station
    // "ST-01". One foreign observation refuses the whole trend.
    const QString stationId = trend.station.normalizedStationId();
    for (const auto &observation : trend.observations) {
        if (observation.stationId.trimmed().toUpper() != stationId) {
            fail(QStringLiteral("Operations Center trend observation station does not match."));
        }
    }
    trend.truncated = requiredBoolean(jsonMember(object, "truncated"), QStringLiteral("trend truncated"));
    return trend;
}

} // namespace tovran
