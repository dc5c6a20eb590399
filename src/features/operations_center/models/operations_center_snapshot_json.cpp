/*
 * Builds the JSON that carries live stations, station trends and alerts from the main window to
 * its detached windows. Each public function maps one model onto the keys its reader looks up, so
 * a key renamed here must be renamed in that reader as well. Missing numbers and times travel as
 * null rather than being left out, through orNull and operationsCenterUtcJson. The alert center's
 * answer is put together from the single alert maps, with its counters worked out again from the
 * same list.
 */
#include "features/operations_center/models/operations_center_snapshot_json.h"

#include "core/utils/app_time_formatter.h"
#include "features/operations_center/models/operations_center_trend_window.h"

#include <QSet>

namespace tovran {

namespace {

// Keeps a missing value apart from a real zero: none becomes null, while 0 stays 0. T must be a
// type that Json can be built from.
template <typename T>
Json orNull(const std::optional<T> &value) {
    return value ? Json(*value) : Json(nullptr);
}

Json text(const QString &value) { return ss(value); }

// QMap walks its keys in sorted order, and an empty map gives an empty object, not null.
Json textMap(const QMap<QString, QString> &map) {
    Json object = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it) object[ss(it.key())] = ss(it.value());
    return object;
}

Json observationJson(const OperationsCenterTrendObservation &observation) {
    // A brace list makes a JSON object only while each entry is a pair that starts with a text;
    // one entry of another form would turn the whole into an array. The entries of leftOut are
    // applied afterwards and must use the key names written here: "uv" in leftOut replaces the
    // null of "uv" with the text "NaN", while an unknown name would add a new key.
    Json json{{"station_id", text(observation.stationId)},
              {"obs_time_utc", operationsCenterUtcJson(observation.observedAtUtc)},
              {"epoch", orNull(observation.epoch)},
              {"qc_status", observation.qcStatus},
              {"temp", orNull(observation.temp)},
              {"heat_index", orNull(observation.heatIndex)},
              {"dew_point", orNull(observation.dewPoint)},
              {"humidity", orNull(observation.humidity)},
              {"wind_dir", orNull(observation.windDirection)},
              {"wind_speed", orNull(observation.windSpeed)},
              {"wind_gust", orNull(observation.windGust)},
              {"pressure", orNull(observation.pressure)},
              {"precip_rate", orNull(observation.precipRate)},
              {"precip_total", orNull(observation.precipTotal)},
              {"uv", orNull(observation.uv)},
              {"solar_radiation", orNull(observation.solarRadiation)}};
    // Relayed as left out, so that a display says so as the main window does.
    for (const QString &key : observation.leftOut) json[ss(key)] = "NaN";
    return json;
}

} // namespace

Json operationsCenterUtcJson(const std::optional<QDateTime> &moment) {
    // An invalid QDateTime is treated like a missing one, since its text form would be empty
    // rather than null.
    if (!moment || !moment->isValid()) return nullptr;
    // The change to UTC must come before toString, which writes "Z" only for a UTC time. A moment
    // at 08:00 in a zone eight hours ahead is written as 00:00:00.000Z of the same day.
    return ss(moment->toUTC().toString(Qt::ISODateWithMs));
}

// The counterpart of OperationsCenterLiveStation::fromJson: it nests the flat fields again under
// "barangay" and "latest_reading", where that reader looks for them. The minutes keep their
// fraction, so 4.6 arrives as 4.6 and is rounded only where it is shown.
Json operationsCenterLiveStationJson(const OperationsCenterLiveStation &station) {
    Json barangay = nullptr;
    // An ID or a name that is not blank is enough for an object; with neither, the barangay is
    // null. ID 7 without a name gives an object with "id" 7 and "name" null, which the reader
    // takes as no name.
    if (station.barangayId || !station.barangayName.value_or(QString()).trimmed().isEmpty()) {
        barangay = Json{{"id", orNull(station.barangayId)},
                        {"name", station.barangayName ? text(*station.barangayName) : Json(nullptr)}};
    }
    // One time fills both places it is read from, the reading's and the station's, so the reader
    // gets the same moment from either.
    const Json observed = operationsCenterUtcJson(station.observedAt);
    return Json{{"station_id", text(station.stationId)},
                {"station_name", text(station.stationName)},
                {"neighborhood", text(station.neighborhood)},
                {"barangay", barangay},
                {"latitude", orNull(station.latitude)},
                {"longitude", orNull(station.longitude)},
                {"status", text(station.status)},
                {"minutes_since_last_reading", orNull(station.minutesSinceLastReading)},
                {"last_obs_time_utc", observed},
                {"latest_reading",
                 Json{{"obs_time_utc", observed},
                      {"temp", orNull(station.temperature)},
                      {"heat_index", orNull(station.heatIndex)},
                      {"humidity", orNull(station.humidity)},
                      {"wind_speed", orNull(station.windSpeed)},
                      {"wind_gust", orNull(station.windGust)},
                      {"wind_direction", orNull(station.windDirection)},
                      {"pressure", orNull(station.pressure)},
                      {"precip_rate", orNull(station.precipRate)},
                      {"precip_total", orNull(station.precipTotal)},
                      {"qc_status", orNull(station.qcStatus)}}}};
}

// Nests the trend under "station", "window" and "observations", keeping the observations in their
// order. The point count, limit and truncated flag are passed on as the trend holds them, not
// worked out again from the list, so a shortened trend still says so. The two fields on the unit
// system are fixed texts and do not follow the trend; its own units travel in "units".
Json operationsCenterStationTrendJson(const OperationsCenterStationTrend &trend) {
    const auto &station = trend.station;
    Json observations = Json::array();
    for (const auto &observation : trend.observations) observations.push_back(observationJson(observation));
    return Json{{"station",
                 Json{{"station_id", text(station.stationId)},
                      {"station_name", text(station.stationName)},
                      {"neighborhood", text(station.neighborhood)},
                      {"is_active", station.isActive},
                      {"status", text(station.status)},
                      {"status_label", text(station.statusLabel)},
                      {"minutes_since_last_update", orNull(station.minutesSinceLastUpdate)},
                      {"last_obs_time_utc", operationsCenterUtcJson(station.lastObservedAtUtc)}}},
                {"window",
                 Json{{"value", text(operationsCenterTrendWindowApiValue(trend.window))},
                      {"start_utc", operationsCenterUtcJson(trend.windowStart)},
                      {"end_utc", operationsCenterUtcJson(trend.windowEnd)}}},
                {"point_limit", trend.pointLimit},
                {"point_count", trend.pointCount},
                {"truncated", trend.truncated},
                {"units_system", "metric"},
                {"source_units_code", "m"},
                {"units", textMap(trend.units)},
                {"semantics", textMap(trend.semantics)},
                {"observations", observations}};
}

// Unlike a live station's, the barangay here is an object even when ID and name are both missing:
// "id" is then null and "name" an empty text. The enum values are written as their wire values,
// not as numbers.
Json operationsCenterOperationalAlertJson(const OperationalAlertModel &alert) {
    Json evidence = Json::array();
    for (const QString &line : alert.evidence) evidence.push_back(ss(line));
    return Json{{"id", text(alert.id)},
                {"title", text(alert.title)},
                {"description", text(alert.description)},
                {"severity", text(wireValue(alert.severity))},
                {"status", text(wireValue(alert.status))},
                {"type", text(wireValue(alert.type))},
                {"source", text(wireValue(alert.source))},
                {"barangay", Json{{"id", orNull(alert.barangayId)}, {"name", text(alert.barangay)}}},
                {"location", text(alert.location)},
                {"value_label", text(alert.valueLabel)},
                {"source_station", Json{{"station_name", text(alert.sourceStationName)}}},
                {"created_at", operationsCenterUtcJson(alert.createdAt)},
                {"recommended_action", text(alert.recommendedAction)},
                {"assigned_to", text(alert.assignedTo)},
                {"evidence", evidence}};
}

// Walks the alerts once, building the list and the counters together. An alert can raise several
// counters: an open critical station issue in a named barangay adds to critical_alerts,
// station_issues and barangays_affected.
Json operationsCenterAlertCenterJson(const QList<OperationalAlertModel> &alerts, const QDateTime &now) {
    qint64 critical = 0;
    qint64 warnings = 0;
    qint64 stationIssues = 0;
    QSet<QString> barangays;
    Json list = Json::array();
    for (const auto &alert : alerts) {
        list.push_back(operationsCenterOperationalAlertJson(alert));
        // Stands after the push, so a closed alert stays in the list but leaves the counters and
        // the barangays alone.
        if (isClosedStatus(alert.status)) continue;
        if (alert.severity == AlertSeverity::critical) ++critical;
        if (alert.severity == AlertSeverity::warning) ++warnings;
        if (isStationIssue(alert.type)) ++stationIssues;
        // The set counts each barangay once however many alerts it has, and a blank name does not
        // count. Names are compared trimmed but with their case, so "North" and "north" would be
        // two.
        const QString barangay = alert.barangay.trimmed();
        if (!barangay.isEmpty()) barangays.insert(barangay);
    }
    // Incident reports are not part of the input, so their counter is 0 and their list empty,
    // which keeps the two in agreement. The last update is written in the city's time, unlike the
    // alerts' own times, which are in UTC.
    return Json{{"summary",
                 Json{{"critical_alerts", critical},
                      {"warnings", warnings},
                      {"station_issues", stationIssues},
                      {"barangays_affected", qint64(barangays.size())},
                      {"incident_reports", 0},
                      {"last_updated_at",
                       ss(AppTimeFormatter::inCity(now).toString(Qt::ISODateWithMs))}}},
                {"operational_alerts", list},
                {"incident_reports", Json::array()}};
}

} // namespace tovran
