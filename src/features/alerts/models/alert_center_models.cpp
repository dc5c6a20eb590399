/*
 * Builds the alert-center models from the JSON of one reply. AlertCenterDataModel reads the
 * summary and then both lists, handing the same parsedAt to every record so that missing dates in
 * one reply agree with each other. Single fields are read leniently and fall back to a default,
 * but a list entry that is not an object throws and fails the whole reply. The helpers at the top
 * hold these rules, and the fromJson methods choose the keys and defaults.
 */
#include "features/alerts/models/alert_center_models.h"

#include "core/json/lenient_json_reader.h"
#include "core/utils/app_time_formatter.h"

#include <stdexcept>

namespace tovran {

AlertCenterItem::~AlertCenterItem() = default;

namespace {

using lenient::asObject;
// Absent or null take the default; anything else its text form, untouched, so
// a blank text stays blank.
QString text(const Json &object, const char *key, const QString &fallback) {
    return lenient::textOr(object, key, fallback);
}

// Absent, null, blank and unreadable dates all end in the fallback, so a bad date never fails a
// record.
QDateTime date(const Json &object, const char *key, const QDateTime &fallback) {
    const Json &value = jsonMember(object, key);
    if (value.is_null()) return fallback;
    const QString raw = jsonToText(value);
    if (raw.trimmed().isEmpty()) return fallback;
    return AppTimeFormatter::parseApiDateTime(raw).value_or(fallback);
}

// Unlike lenient::textList, the lines are kept as they were sent (only blank
// ones are dropped): evidence is shown as the backend wrote it.
QStringList stringList(const Json &value) {
    // A value that is not an array gives an empty list. Blankness is tested on a trimmed copy
    // while the line itself is added with its spaces: "  12 mm" stays as it is and "   " is
    // dropped.
    QStringList out;
    if (!value.is_array()) return out;
    for (const Json &element : value) {
        const QString line = jsonToText(element);
        if (!line.trimmed().isEmpty()) out << line;
    }
    return out;
}

// The whole text has to be a base-ten number within 64 bits: "42" gives 42, while "42a", an empty
// text and a number too large give none.
std::optional<qint64> parseDecimal(const QString &text) {
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Unlike the barangay id (lenient::wholeNumber), a real is no key at all:
// 5.0 gives none.
std::optional<qint64> strictDatabaseId(const Json &value) {
    // A missing id stays distinct from 0. The number 42 and the text "42" both give 42.
    if (value.is_null()) return std::nullopt;
    if (value.is_number_integer()) return value.get<qint64>();
    return parseDecimal(jsonToText(value));
}

// Unlike lenient::integer, a real counts nothing: 5.7 gives 0, not 5.
qint64 counter(const Json &object, const char *key) {
    // The text "7" counts as 7. Missing or unreadable values count as 0, so a summary can be read
    // from an incomplete object.
    const Json &value = jsonMember(object, key);
    if (value.is_number_integer()) return value.get<qint64>();
    return parseDecimal(jsonToText(value)).value_or(0);
}

template <typename Record>
void readList(const Json &object, const char *key, const QDateTime &parsedAt, QList<Record> &out) {
    // A missing list, or a value that is not an array, leaves the output empty without an error.
    // The lenience ends at the entries, where one wrong element throws.
    const Json &list = jsonMember(object, key);
    if (!list.is_array()) return;
    for (const Json &element : list) {
        if (!element.is_object())
            throw std::runtime_error(std::string("Every \"") + key + "\" entry must be an object.");
        // Entries are appended in the reply's order, which the incident tab shows unchanged.
        out << Record::fromJson(element, parsedAt);
    }
}

} // namespace

OperationalAlertModel OperationalAlertModel::fromJson(const Json &object, const QDateTime &parsedAt) {
    OperationalAlertModel alert;
    alert.id = text(object, "id", QString());
    alert.title = text(object, "title", QStringLiteral("Operational Alert"));
    alert.description = text(object, "description", QString());
    alert.severity = AlertCenterEnumParser::severity(jsonMember(object, "severity"));
    alert.status = AlertCenterEnumParser::status(jsonMember(object, "status"));
    alert.type = AlertCenterEnumParser::operationalType(jsonMember(object, "type"));
    alert.source = AlertCenterEnumParser::source(jsonMember(object, "source"));
    const Json &barangay = asObject(jsonMember(object, "barangay"));
    alert.barangay = text(barangay, "name", QStringLiteral("Unassigned"));
    alert.barangayId = lenient::wholeNumber(jsonMember(barangay, "id"));
    alert.location = text(object, "location", QString());
    // No separate key is read for the trigger; it repeats the description, so it has to be set
    // after it.
    alert.trigger = alert.description;
    alert.valueLabel = text(object, "value_label", QStringLiteral("--"));
    const Json &station = asObject(jsonMember(object, "source_station"));
    // The name is tried first, then the station id, then the fixed text. With only "station_id":
    // "A7" the result is "A7". A name sent as an empty text is kept and does not fall through to
    // the id.
    alert.sourceStationName = text(station, "station_name", text(station, "station_id", QStringLiteral("Unknown Station")));
    // An alert without a readable date takes the time of parsing and therefore sorts as the newest
    // of its severity.
    alert.createdAt = date(object, "created_at", parsedAt);
    alert.recommendedAction = text(object, "recommended_action",
                                   QStringLiteral("Continue monitoring and validate with field reports."));
    alert.assignedTo = text(object, "assigned_to", QStringLiteral("Monitoring Desk"));
    alert.evidence = stringList(jsonMember(object, "evidence"));
    return alert;
}

IncidentReportModel IncidentReportModel::fromJson(const Json &object, const QDateTime &parsedAt) {
    IncidentReportModel report;
    report.id = text(object, "id", QString());
    // This is the id for changing the report on the backend, kept apart from the text id above. It
    // can be absent, so callers have to check it first.
    report.databaseId = strictDatabaseId(jsonMember(object, "database_id"));
    report.title = text(object, "title", QStringLiteral("Incident Report"));
    report.description = text(object, "description", QString());
    report.severity = AlertCenterEnumParser::severity(jsonMember(object, "severity"));
    report.status = AlertCenterEnumParser::status(jsonMember(object, "status"));
    report.source = AlertCenterEnumParser::source(jsonMember(object, "source"));
    report.type = AlertCenterEnumParser::incidentType(jsonMember(object, "type"));
    // The label comes from the parsed type, not from the reply as it does for operational alerts,
    // so the type has to be read first.
    report.valueLabel = label(report.type);
    report.barangay = text(asObject(jsonMember(object, "barangay")), "name", QStringLiteral("Unassigned"));
    report.location = text(object, "location", QString());
    const Json &reporter = asObject(jsonMember(object, "reported_by"));
    report.reporterName = text(reporter, "name", QStringLiteral("Unknown Reporter"));
    report.reporterContactNumber = text(reporter, "contact_number", QString());
    report.createdAt = date(object, "created_at", parsedAt);
    // A missing observation time falls back to the creation time, which must already be set. When
    // both are missing, both become parsedAt.
    report.observedAt = date(object, "observed_at", report.createdAt);
    const Json &coordinates = asObject(jsonMember(object, "coordinates"));
    const Json &latitude = jsonMember(coordinates, "latitude");
    const Json &longitude = jsonMember(coordinates, "longitude");
    // One missing coordinate is enough for the pending text, so half a position is never shown. A
    // coordinate of 0 is not null and still counts as present.
    report.coordinateLabel = latitude.is_null() || longitude.is_null()
                                 ? QStringLiteral("Map pin pending")
                                 : jsonToText(latitude) + QStringLiteral(", ") + jsonToText(longitude);
    report.recommendedAction =
        text(object, "recommended_action", QStringLiteral("Review and validate the reported incident."));
    report.evidence = stringList(jsonMember(object, "evidence"));
    return report;
}

AlertCenterSummaryModel AlertCenterSummaryModel::fromJson(const Json &object, const QDateTime &parsedAt) {
    AlertCenterSummaryModel summary;
    // The counts are taken as the backend sent them and are not checked against the lists, so the
    // two can differ.
    summary.criticalAlerts = counter(object, "critical_alerts");
    summary.warnings = counter(object, "warnings");
    summary.stationIssues = counter(object, "station_issues");
    summary.barangaysAffected = counter(object, "barangays_affected");
    summary.incidentReports = counter(object, "incident_reports");
    summary.lastUpdatedAt = date(object, "last_updated_at", parsedAt);
    return summary;
}

AlertCenterSummaryModel AlertCenterSummaryModel::empty(const QDateTime &now) {
    AlertCenterSummaryModel summary;
    summary.lastUpdatedAt = now;
    return summary;
}

AlertCenterDataModel AlertCenterDataModel::fromJson(const Json &object, const QDateTime &parsedAt) {
    AlertCenterDataModel data;
    // The summary is read before the lists, but it is never returned alone: a bad list entry
    // throws and the whole model is lost.
    data.summary = AlertCenterSummaryModel::fromJson(asObject(jsonMember(object, "summary")), parsedAt);
    readList(object, "operational_alerts", parsedAt, data.operationalAlerts);
    readList(object, "incident_reports", parsedAt, data.incidentReports);
    return data;
}

// Both lists stay empty, and only the summary's update time is filled in, with the time passed by
// the caller.
AlertCenterDataModel AlertCenterDataModel::empty(const QDateTime &now) {
    AlertCenterDataModel data;
    data.summary = AlertCenterSummaryModel::empty(now);
    return data;
}

} // namespace tovran
