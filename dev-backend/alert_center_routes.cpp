/*
 * Answers the alert desk's requests: the combined view, the form options, filing a report and
 * moving one through its workflow. Handlers run behind asAlertUser, which settles who is calling,
 * and inScope then decides which barangays that account may see. Operational alerts are worked out
 * afresh for each read and worded here, while incident reports live in one in-memory IncidentArea
 * that lasts as long as the routes. The handlers that touch reports call seedIncidents first, so
 * the samples hold the lowest ids. Validation collects its failures and replies before anything is
 * stored.
 */
#include "alert_center_routes.h"

#include "backend_state.h"
#include "http_reply.h"
#include "idempotent_creates.h"
#include "network_alerts.h"
#include "request_validator.h"
#include "weather_model.h"

#include <QHttpServer>

#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace devbackend {
namespace {

// These codes are both the accepted input and the list sent to the form by incidentOptions, so a
// new type needs adding only here. Keep them lowercase, because input is lowercased before it is
// compared.
const char *const kIncidentTypes[] = {"flooding",          "river_overflow",     "landslide",
                                      "fallen_tree",       "road_blockage",      "damaged_structure",
                                      "power_concern",     "evacuation_concern", "medical_assistance",
                                      "fire_incident",     "weather_damage",     "other"};
const char *const kSeverities[] = {"critical", "warning", "watch", "normal"};
// A status added here is accepted by changeStatus at once. If it ends the workflow it must also go
// into isClosed, or such reports keep counting as open.
const char *const kStatuses[] = {"submitted", "new",      "under_review", "verified", "escalated",
                                 "responding", "resolved", "archived",     "rejected"};

// Taking the array by reference lets the compiler deduce N, so no length is passed that could
// drift from the list. The comparison is case-sensitive, and an empty word matches nothing in the
// lists above.
template <size_t N>
bool oneOf(const char *const (&words)[N], const QString &word) {
    for (const char *candidate : words)
        if (word == QLatin1String(candidate)) return true;
    return false;
}

// Closed is final: changeStatus refuses to move such a report, and alertCenter still lists it but
// leaves it out of the open count and the affected barangays.
bool isClosed(const QString &status) {
    return status == QLatin1String("resolved") || status == QLatin1String("archived") ||
           status == QLatin1String("rejected");
}

struct StatusChange {
    QString status;
    // Empty when the office gave no remarks; incidentJson then ends the evidence line with a full
    // stop instead of a colon and the text.
    std::optional<QString> remarks;
    QString byName;
    QDateTime at;
};

struct IncidentReport {
    // Serves as the lookup key for status changes and as the number in the displayed id, so it
    // must stay unique and unchanged once given.
    qint64 databaseId = 0;
    QString type;
    QString severity;
    QString status;
    QString source;  // "bdrrm" or "tovran"
    // Empty when office staff file without naming a barangay. Such a report is visible to office
    // users only, since inScope needs a value on both sides for a responder.
    std::optional<qint64> barangayId;
    QString title;
    QString locationText;
    QString description;
    QString recommendedAction;
    // The moment the reporter states, held in UTC for filed reports, unlike createdAt, which the
    // server sets itself.
    QDateTime observedAt;
    QDateTime createdAt;
    QString reporterName;
    QString reporterContact;
    // Latitude and longitude are set together or not at all: createIncident refuses a lone one,
    // and incidentJson sends null unless both are present.
    std::optional<double> latitude;
    std::optional<double> longitude;
    // Grows at the end only, so the evidence lines built from it read from the oldest change to
    // the newest. The starting status gets no entry.
    std::vector<StatusChange> history;
};

// The store behind the report routes. It has no lock, so the handlers that share it must run one
// after another on the same thread.
struct IncidentArea {
    bool seeded = false;
    qint64 nextId = 1;
    // Reports are appended with rising ids and never removed. alertCenter relies on that order
    // when it walks backwards to show the newest first.
    std::vector<IncidentReport> reports;
};
using IncidentAreaRef = std::shared_ptr<IncidentArea>;

// A few reports so a fresh server shows every state of the workflow; placed relative to the
// first request's "now" so they always look recent.
void seedIncidents(BackendState &state, IncidentArea &area) {
    // The flag makes repeated calls harmless, so each handler can call this before its work
    // without adding the samples twice.
    if (area.seeded) return;
    area.seeded = true;
    const QDateTime now = state.now();
    const auto add = [&](const char *type, const char *severity, const char *status, const char *source,
                         qint64 barangayId, const char *title, const char *location, const char *description,
                         const char *action, int minutesAgo, const char *reporter, std::optional<double> lat,
                         std::optional<double> lon) {
        IncidentReport report;
        // Uses the same counter as real filings. The three samples take 1 to 3, so the first
        // report filed by a user gets 4.
        report.databaseId = area.nextId++;
        report.type = QLatin1String(type);
        report.severity = QLatin1String(severity);
        report.status = QLatin1String(status);
        report.source = QLatin1String(source);
        report.barangayId = barangayId;
        report.title = QString::fromUtf8(title);
        report.locationText = QString::fromUtf8(location);
        report.description = QString::fromUtf8(description);
        report.recommendedAction = QString::fromUtf8(action);
        // Widening to 64 bits before multiplying keeps large ages from overflowing an int. For the
        // fallen tree, 140 minutes becomes 8400 seconds before now.
        report.createdAt = now.addSecs(-qint64(minutesAgo) * 60);
        report.observedAt = report.createdAt.addSecs(-10 * 60);
        report.reporterName = QString::fromUtf8(reporter);
        report.reporterContact = QStringLiteral("+63 917 555 01%1").arg(report.databaseId, 2, 10, QLatin1Char('0'));
        report.latitude = lat;
        report.longitude = lon;
        area.reports.push_back(std::move(report));
    };
    // May be null when no barangay has id 4; the flooding sample then goes without coordinates
    // instead of reading through a null pointer.
    const Barangay *fourth = state.barangay(4);
    // Oldest first, so the newest filing has the highest id.
    add("landslide", "critical", "resolved", "bdrrm", 4, "Small slope failure above the creek", "Sitio Ilaya trail",
        "Loose soil slid onto the trail after overnight rain; the trail was closed by barangay tanods.",
        "Keep the trail closed until the slope is inspected.", 60 * 26, "Lorna Villareal", std::nullopt,
        std::nullopt);
    // Must come directly after the landslide sample is added, because back() means the latest
    // report. The report is 26 hours old and the change 20 hours old, so the history stays later
    // than the filing.
    area.reports.back().history.push_back(
        {QStringLiteral("resolved"), QStringLiteral("Trail cleared and reopened after inspection."),
         QStringLiteral("Amelia Santos"), now.addSecs(-20 * 3600)});
    add("fallen_tree", "watch", "verified", "tovran", 2, "Fallen acacia blocking one lane", "Market street, Poblacion Sur",
        "A large branch fell across the southbound lane; no injuries reported.",
        "Coordinate with the city engineering office for clearing.", 140, "Rafael Dizon", std::nullopt,
        std::nullopt);
    add("flooding", "warning", "submitted", "bdrrm", 4, "Knee-deep flooding on the access road",
        "Purok 3 access road near the chapel",
        "Water has risen to knee level along the access road after continuous rain; tricycles are turning back.",
        "Validate the water level on site and prepare a rerouting advisory.", 35, "Lorna Villareal",
        fourth ? std::optional<double>(fourth->latitude) : std::nullopt,
        fourth ? std::optional<double>(fourth->longitude) : std::nullopt);
}

bool isOfficeUser(const Account &account) {
    return account.role == QLatin1String("tovran_admin") || account.role == QLatin1String("tovran_staff");
}

bool isResponder(const Account &account) { return account.role == QLatin1String("bdrrm"); }

// Office users see the city; a responder only the account's barangay (none without one).
bool inScope(const Account &account, std::optional<qint64> barangayId) {
    // For a responder both ids must be present and equal. An account without a barangay therefore
    // sees nothing, not even reports that have no barangay themselves.
    if (isOfficeUser(account)) return true;
    return account.barangayId && barangayId && *account.barangayId == *barangayId;
}

// Runs the handler only after two checks in this order: no valid login gives the unauthorized
// reply, and a known account with another role gives Forbidden. Handlers can thus assume an office
// user or a responder and need only test for differences between the two.
template <typename Handler>
QHttpServerResponse asAlertUser(BackendState &state, const QHttpServerRequest &request, Handler handle) {
    const auto caller = authenticate(request, state);
    if (!caller) return unauthorizedReply();
    if (!isOfficeUser(*caller->account) && !isResponder(*caller->account))
        return messageReply(QStringLiteral("This action is unauthorized."), Status::Forbidden);
    return handle(*caller->account);
}

QString utc(const QDateTime &moment) { return StationsState::utcText(moment); }

// Gives JSON null both for a missing id and for one that matches no barangay, so a stale id does
// not break the reply.
Json barangayRef(const BackendState &state, std::optional<qint64> id) {
    const Barangay *barangay = id ? state.barangay(*id) : nullptr;
    if (!barangay) return Json(nullptr);
    return Json{{"id", barangay->id}, {"name", toStd(barangay->name)}};
}

QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

// Shifts by a fixed city offset, so the wording does not depend on the time zone of the machine
// the server runs on.
QString localTime(const QDateTime &moment) {
    return moment.toOffsetFromUtc(kCityUtcOffsetSeconds).toString(QStringLiteral("h:mm AP"));
}

// The readable parts of one operational alert, filled by wordingOf and copied into the reply by
// operationalAlertJson.
struct AlertWording {
    QString title;
    QString description;
    QString valueLabel;
    QString action;
    QStringList evidence;
};

// The words of a measure's band, as the monitoring map names the same bands.
QString bandWord(const QString &level) {
    // Built once, on the first call, and only read afterwards.
    static const std::map<QString, QString> words{
        {QStringLiteral("torrential"), QStringLiteral("Torrential")},
        {QStringLiteral("intense"), QStringLiteral("Intense")},
        {QStringLiteral("heavy"), QStringLiteral("Heavy")},
        {QStringLiteral("moderate"), QStringLiteral("Moderate")},
        {QStringLiteral("extreme_danger"), QStringLiteral("Extreme danger")},
        {QStringLiteral("danger"), QStringLiteral("Danger")},
        {QStringLiteral("extreme_caution"), QStringLiteral("Extreme caution")},
        {QStringLiteral("caution"), QStringLiteral("Caution")},
        {QStringLiteral("storm"), QStringLiteral("Storm-force")},
        {QStringLiteral("gale"), QStringLiteral("Gale-force")},
        {QStringLiteral("strong"), QStringLiteral("Strong")}};
    // An unknown level is shown as its raw code, so a band added elsewhere still yields a title,
    // only a less polished one.
    const auto it = words.find(level);
    return it == words.end() ? level : it->second;
}

// Picks the text by alert type. The unit of alert.value depends on that type: mm/hr for rainfall,
// degrees for heat index, km/h for wind and minutes for offline or delayed stations. The value
// label is built before the description because the weather descriptions quote it.
AlertWording wordingOf(const OperationalAlert &alert, const WeatherStation &station) {
    // Stays empty when the station has no valid reading time; the offline wording and the evidence
    // test for that.
    const QString at = alert.observedAt.isValid() ? localTime(alert.observedAt) : QString();
    const QString where = station.stationName;
    AlertWording w;
    if (alert.type == QLatin1String("rainfall")) {
        w.title = QStringLiteral("%1 rainfall at %2").arg(bandWord(alert.level), where);
        w.valueLabel = oneDecimal(alert.value) + QStringLiteral(" mm/hr");
        w.description = QStringLiteral("Rainfall rate reached %1 at %2.").arg(w.valueLabel, at);
        w.action = QStringLiteral("Alert barangays in low-lying areas and watch for flooding reports.");
    } else if (alert.type == QLatin1String("heat_index")) {
        w.title = QStringLiteral("%1 heat index at %2").arg(bandWord(alert.level), where);
        w.valueLabel = oneDecimal(alert.value) + QStringLiteral(" \u00B0C");
        w.description = QStringLiteral("Heat index reached %1 at %2.").arg(w.valueLabel, at);
        w.action = QStringLiteral("Advise residents to limit outdoor activity and stay hydrated.");
    } else if (alert.type == QLatin1String("wind")) {
        w.title = QStringLiteral("%1 wind gusts at %2").arg(bandWord(alert.level), where);
        w.valueLabel = oneDecimal(alert.value) + QStringLiteral(" km/h");
        w.description = QStringLiteral("Wind gusts reached %1 at %2.").arg(w.valueLabel, at);
        w.action = QStringLiteral("Secure loose structures and watch for fallen trees and lines.");
    } else if (alert.type == QLatin1String("station_offline")) {
        w.title = QStringLiteral("%1 is offline").arg(where);
        const qint64 minutes = qint64(alert.value);
        // Whole hours are used from two hours on and the rest is dropped: 119 gives "119 min
        // silent", 120 gives "2 hr silent", and 179 still gives "2 hr silent".
        w.valueLabel = minutes >= 120 ? QStringLiteral("%1 hr silent").arg(minutes / 60)
                                      : QStringLiteral("%1 min silent").arg(minutes);
        w.description = at.isEmpty() ? QStringLiteral("The station has not reported any reading.")
                                     : QStringLiteral("No reading has arrived since %1.").arg(at);
        w.action = QStringLiteral("Check the station's power and connectivity on site.");
    } else if (alert.type == QLatin1String("station_delayed")) {
        w.title = QStringLiteral("%1 is reporting late").arg(where);
        w.valueLabel = QStringLiteral("%1 min late").arg(qint64(alert.value));
        w.description = QStringLiteral("The newest reading is from %1.").arg(at);
        w.action = QStringLiteral("Watch the station's upload link; readings may lag behind conditions.");
    } else {
        // The fallback for any type not matched above, so a new alert type gets the quality-check
        // wording until it has a branch of its own.
        w.title = QStringLiteral("Sensor quality check failed at %1").arg(where);
        w.valueLabel = QStringLiteral("QC failed");
        w.description = QStringLiteral("The reading at %1 failed the provider's quality check.").arg(at);
        w.action = QStringLiteral("Compare with neighbouring stations before relying on this station.");
    }
    // Passing both strings to one arg call fills them in together, so a station name that happens
    // to contain "%2" is not replaced in turn.
    w.evidence << QStringLiteral("Station %1 (%2).").arg(station.stationName, station.stationId);
    if (!at.isEmpty()) w.evidence << QStringLiteral("Reading time: %1.").arg(at);
    return w;
}

// Separates trouble with the equipment from weather alerts for the station_issues figure. It is
// independent of severity, so one alert can count in both places.
bool isStationIssue(const QString &type) {
    return type == QLatin1String("station_offline") || type == QLatin1String("station_delayed") ||
           type == QLatin1String("sensor_quality") || type == QLatin1String("system");
}

// Shapes an alert with the same main keys as incidentJson. Status, source and assignee are fixed
// values, because these alerts are recomputed on each read and keep no workflow. A station without
// a valid reading time takes now as created_at, so that time moves forward with each request.
Json operationalAlertJson(const BackendState &state, const OperationalAlert &alert, const WeatherStation &station,
                          const QDateTime &now) {
    const AlertWording w = wordingOf(alert, station);
    return Json{{"id", toStd(alert.id)},
                {"title", toStd(w.title)},
                {"description", toStd(w.description)},
                {"severity", toStd(alert.severity)},
                {"status", "new"},
                {"type", toStd(alert.type)},
                {"source", "system"},
                {"barangay", barangayRef(state, station.barangayId)},
                {"location", toStd(station.stationName)},
                {"value_label", toStd(w.valueLabel)},
                {"source_station", {{"station_name", toStd(station.stationName)}, {"station_id", toStd(station.stationId)}}},
                {"created_at", toStd(utc(alert.observedAt.isValid() ? alert.observedAt : now))},
                {"recommended_action", toStd(w.action)},
                {"assigned_to", "Monitoring Desk"},
                {"evidence", [&] {
                     // The lambda is called on the spot, because the list has to be built in a
                     // loop inside the initializer.
                     Json lines = Json::array();
                     for (const QString &line : w.evidence) lines.push_back(toStd(line));
                     return lines;
                 }()}};
}

// Turns a status code into display words, so "under_review" becomes "Under Review". It expects a
// non-empty code with single underscores, as in kStatuses, because the first letter of each piece
// is accessed directly.
QString statusLabel(const QString &status) {
    QString text = status;
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (text == QLatin1String("new")) return QStringLiteral("New");
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &word : words) word[0] = word[0].toUpper();
    return words.join(QLatin1Char(' '));
}

// Used for the list and for the replies to filing and status changes, so a client gets the same
// shape from all three. The evidence is rebuilt from the reporter and the history each time
// instead of being stored.
Json incidentJson(const BackendState &state, const IncidentReport &report) {
    Json evidence = Json::array();
    evidence.push_back(toStd(QStringLiteral("Filed by %1.").arg(report.reporterName)));
    for (const StatusChange &change : report.history) {
        QString line = QStringLiteral("%1 by %2").arg(statusLabel(change.status), change.byName);
        line += change.remarks ? QStringLiteral(": %1").arg(*change.remarks) : QStringLiteral(".");
        evidence.push_back(toStd(line));
    }
    Json coordinates = Json(nullptr);
    // Half a position is of no use on a map, so the null stays unless both numbers exist.
    if (report.latitude && report.longitude)
        coordinates = Json{{"latitude", *report.latitude}, {"longitude", *report.longitude}};
    // Pads the number to at least four digits: 3 becomes "IR-0003", while 12345 stays whole as
    // "IR-12345". Status changes use the plain database_id in the path, not this text.
    return Json{{"id", toStd(QStringLiteral("IR-%1").arg(report.databaseId, 4, 10, QLatin1Char('0')))},
                {"database_id", report.databaseId},
                {"title", toStd(report.title)},
                {"description", toStd(report.description)},
                {"severity", toStd(report.severity)},
                {"status", toStd(report.status)},
                {"source", toStd(report.source)},
                {"type", toStd(report.type)},
                {"barangay", barangayRef(state, report.barangayId)},
                {"location", toStd(report.locationText)},
                {"reported_by", {{"name", toStd(report.reporterName)}, {"contact_number", toStd(report.reporterContact)}}},
                {"observed_at", toStd(utc(report.observedAt))},
                {"created_at", toStd(utc(report.createdAt))},
                {"coordinates", coordinates},
                {"recommended_action", toStd(report.recommendedAction)},
                {"evidence", evidence}};
}

// Builds both lists and the summary in one go, counting only what the caller may see. With the
// samples alone, an office user gets three incidents, two of them open, and a responder of
// barangay 4 gets two, one of them open.
QHttpServerResponse alertCenter(BackendState &state, IncidentArea &area, const Account &caller) {
    const QDateTime now = state.now();
    // Starting from an explicit array makes an empty result "[]" instead of null.
    Json alerts = Json::array();
    qint64 critical = 0, warnings = 0, stationIssues = 0;
    // A set, so a barangay with several alerts and open reports counts once. Both loops add to it.
    std::set<qint64> barangays;
    for (const OperationalAlert &alert : operationalAlerts(state)) {
        const WeatherStation *station = state.stations.stationByStationId(alert.stationId);
        // An alert whose station can no longer be found is skipped, since its name and barangay
        // come from the station.
        if (!station || !inScope(caller, station->barangayId)) continue;
        alerts.push_back(operationalAlertJson(state, alert, *station, now));
        if (alert.severity == QLatin1String("critical")) ++critical;
        else if (alert.severity == QLatin1String("warning")) ++warnings;
        if (isStationIssue(alert.type)) ++stationIssues;
        barangays.insert(station->barangayId);
    }
    Json incidents = Json::array();
    qint64 openIncidents = 0;
    // Newest filing first, as a desk reads them.
    for (auto it = area.reports.rbegin(); it != area.reports.rend(); ++it) {
        if (!inScope(caller, it->barangayId)) continue;
        incidents.push_back(incidentJson(state, *it));
        // The report is already in the list at this point; skipping here keeps closed ones out of
        // the figures only.
        if (isClosed(it->status)) continue;
        ++openIncidents;
        if (it->barangayId) barangays.insert(*it->barangayId);
    }
    return dataReply(Json{{"summary",
                           {{"critical_alerts", critical},
                            {"warnings", warnings},
                            {"station_issues", stationIssues},
                            {"barangays_affected", static_cast<qint64>(barangays.size())},
                            {"incident_reports", openIncidents},
                            {"last_updated_at", toStd(utc(now))}}},
                          {"operational_alerts", alerts},
                          {"incident_reports", incidents}});
}

// Applies the same scope as the lists, so a responder is offered one barangay at most and an
// office user all of them.
QHttpServerResponse incidentOptions(BackendState &state, const Account &caller) {
    Json barangays = Json::array();
    for (const Barangay &barangay : state.barangays) {
        if (!inScope(caller, barangay.id)) continue;
        barangays.push_back(Json{{"id", barangay.id}, {"name", toStd(barangay.name)}, {"code", toStd(barangay.code)}});
    }
    Json types = Json::array();
    for (const char *type : kIncidentTypes) types.push_back(type);
    return dataReply(Json{{"barangays", barangays}, {"incident_types", types}});
}

// Reads an optional number. Absent and null both give an empty result without a failure, while a
// wrong type or range also records one, so the caller must ask the validator to tell them apart.
// The bound itself is allowed: with 90, both 90 and -90 pass and 90.5 fails.
std::optional<double> coordinate(RequestValidator &validator, const Json &body, const char *field, double bound) {
    const auto it = body.find(field);
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (!it->is_number()) {
        validator.fail(field, QStringLiteral("The %1 field must be a number.").arg(QLatin1String(field)));
        return std::nullopt;
    }
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < -bound || value > bound) {
        validator.fail(field, QStringLiteral("The %1 field must be between %2 and %3.")
                                  .arg(QLatin1String(field))
                                  .arg(-bound)
                                  .arg(bound));
        return std::nullopt;
    }
    return value;
}

// Checks a field against a word list whose result the caller passes in as valid. The invalid
// message is added only when requiredText returned a text, so a missing field does not get both
// messages. The text comes back without being lowercased here.
std::optional<QString> word(RequestValidator &validator, const char *field, bool valid) {
    auto text = validator.requiredText(field, 64);
    if (text && !valid) {
        validator.fail(field, QStringLiteral("The selected %1 is invalid.").arg(RequestValidator::label(field)));
        return std::nullopt;
    }
    return text;
}

QHttpServerResponse createIncident(BackendState &state, IncidentArea &area, const QHttpServerRequest &request,
                                   const Account &caller) {
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    // Normalises the text for the list check, so " Flooding " matches "flooding". A missing or
    // non-string field becomes an empty string, which is in no list, and requiredText handles the
    // message.
    const auto textOf = [&](const char *field) {
        const auto it = body->find(field);
        return it != body->end() && it->is_string() ? fromStd(it->get<std::string>()).trimmed().toLower() : QString();
    };
    const auto type = word(validator, "incident_type", oneOf(kIncidentTypes, textOf("incident_type")));
    const auto severity = word(validator, "severity", oneOf(kSeverities, textOf("severity")));
    const auto title = validator.requiredText("title");
    const auto location = validator.requiredText("location_text");
    const auto description = validator.requiredText("description", 5000);
    const auto action = validator.requiredText("recommended_action", 2000);
    std::optional<QDateTime> observedAt;
    if (const auto observedText = validator.requiredText("observed_at")) {
        // A text without an offset is read as the server's local time, so clients should send one;
        // the comparison and the stored value use UTC.
        const QDateTime parsed = QDateTime::fromString(*observedText, Qt::ISODateWithMs);
        if (!parsed.isValid())
            validator.fail("observed_at", QStringLiteral("The observed at field must be a valid date."));
        else if (parsed.toUTC() > state.now().addDays(1))
            validator.fail("observed_at", QStringLiteral("The observed at field must not be more than a day ahead."));
        else observedAt = parsed.toUTC();
    }
    const auto latitude = coordinate(validator, *body, "latitude", 90);
    const auto longitude = coordinate(validator, *body, "longitude", 180);
    // Skipped when either number already failed, since an invalid value also comes back empty and
    // would look like a missing one. A latitude of 14.5 alone puts the failure on longitude, the
    // field still to be filled in.
    if (!validator.failed("latitude") && !validator.failed("longitude") && latitude.has_value() != longitude.has_value())
        validator.fail(latitude ? "longitude" : "latitude",
                       QStringLiteral("Latitude and longitude must be given together."));
    std::optional<qint64> barangayId;
    if (isResponder(caller)) {
        // A responder files for the account's own barangay, whatever the body says.
        if (!caller.barangayId)
            validator.fail("barangay_id", QStringLiteral("Your account has no assigned barangay."));
        barangayId = caller.barangayId;
    } else if (validator.has("barangay_id") || caller.role == QLatin1String("tovran_admin")) {
        barangayId = validator.requiredInteger("barangay_id");
        if (barangayId && !state.barangay(*barangayId)) {
            validator.fail("barangay_id", QStringLiteral("The selected barangay id is invalid."));
            barangayId.reset();
        }
    }
    // Nothing may be stored before this line. The optionals below are read without a check, which
    // relies on every required field that came back empty having recorded a failure.
    if (!validator.passes()) return validator.failureReply();

    IncidentReport report;
    // Taken only after validation, so a refused request uses up no number.
    report.databaseId = area.nextId++;
    // Lowercased again because word returns the text as typed, while isClosed, the counters and
    // the clients compare lowercase codes.
    report.type = type->toLower();
    report.severity = severity->toLower();
    report.source = isResponder(caller) ? QStringLiteral("bdrrm") : QStringLiteral("tovran");
    // A responder's report starts as submitted and an office one as new. changeStatus refuses both
    // as targets, so they occur only as starting points.
    report.status = isResponder(caller) ? QStringLiteral("submitted") : QStringLiteral("new");
    report.barangayId = barangayId;
    report.title = *title;
    report.locationText = *location;
    report.description = *description;
    report.recommendedAction = *action;
    report.observedAt = *observedAt;
    report.createdAt = state.now();
    report.reporterName = caller.name;
    report.reporterContact = caller.contactNumber.value_or(QString());
    report.latitude = latitude;
    report.longitude = longitude;
    area.reports.push_back(report);
    return dataReply(incidentJson(state, report), Status::Created);
}

// Finds the report, checks the role, validates, then changes status and history together. Apart
// from the two starting statuses, an open report may move to any listed one in any order;
// repeating the current status is accepted and adds another history entry.
QHttpServerResponse changeStatus(BackendState &state, IncidentArea &area, const QHttpServerRequest &request,
                                 const Account &caller, qint64 id) {
    auto it = std::find_if(area.reports.begin(), area.reports.end(),
                           [id](const IncidentReport &report) { return report.databaseId == id; });
    if (it == area.reports.end()) return notFoundReply();
    // Responders file reports; moving them through the workflow is the office's decision.
    if (!isOfficeUser(caller))
        return messageReply(QStringLiteral("This action is unauthorized."), Status::Forbidden);
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    const auto statusIt = body->find("status");
    const QString wanted = statusIt != body->end() && statusIt->is_string()
                               ? fromStd(statusIt->get<std::string>()).trimmed().toLower()
                               : QString();
    const auto status = word(validator, "status", oneOf(kStatuses, wanted));
    const auto remarks = validator.nullableText("remarks", 1000);
    // The two rules are chained so that one status gets one message, and both wait for a valid
    // word, so an unknown status reports only that.
    if (status && (wanted == QLatin1String("submitted") || wanted == QLatin1String("new")))
        validator.fail("status", QStringLiteral("A report cannot be returned to %1.").arg(statusLabel(wanted)));
    else if (status && isClosed(it->status))
        validator.fail("status", QStringLiteral("This report is already %1 and cannot change status.")
                                     .arg(statusLabel(it->status).toLower()));
    if (!validator.passes()) return validator.failureReply();
    // Stores the normalised text that was checked against the list, not the text as typed. History
    // gets the same value, so its last entry matches the current status.
    it->status = wanted;
    it->history.push_back({wanted, remarks, caller.name, state.now()});
    return dataReply(incidentJson(state, *it));
}

} // namespace

void registerAlertCenterRoutes(QHttpServer &server, BackendState &state) {
    using Method = QHttpServerRequest::Method;
    // The handlers hold the area through copies of this pointer, which keeps it alive after this
    // function returns. The state is captured by reference and must outlive the server. Reports
    // are lost when the process ends.
    const IncidentAreaRef area = std::make_shared<IncidentArea>();
    server.route("/api/alert-center", Method::Get, [&state, area](const QHttpServerRequest &request) {
        return asAlertUser(state, request, [&](const Account &caller) {
            seedIncidents(state, *area);
            return alertCenter(state, *area, caller);
        });
    });
    // Reads no reports, so it needs neither the area nor the seeding.
    server.route("/api/incident-reports/options", Method::Get, [&state](const QHttpServerRequest &request) {
        return asAlertUser(state, request, [&](const Account &caller) { return incidentOptions(state, caller); });
    });
    server.route("/api/incident-reports", Method::Post, [&state, area](const QHttpServerRequest &request) {
        // The login check, the seeding and the filing are handed over as one piece of work, so the
        // reply answerOnce receives is the complete one, refusals included.
        return answerOnce(state, request, [&] {
            return asAlertUser(state, request, [&](const Account &caller) {
                seedIncidents(state, *area);
                return createIncident(state, *area, request, caller);
            });
        });
    });
    // The qint64 parameter makes the router accept only a whole number here, so the displayed
    // "IR-0003" form does not match this route.
    server.route("/api/incident-reports/<arg>/status", Method::Patch,
                 [&state, area](qint64 id, const QHttpServerRequest &request) {
                     return asAlertUser(state, request, [&](const Account &caller) {
                         seedIncidents(state, *area);
                         return changeStatus(state, *area, request, caller, id);
                     });
                 });
}

} // namespace devbackend
