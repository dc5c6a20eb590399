/*
 * Ties the alert enumerations to the words the backend uses and the texts the screens show,
 * through constant tables. Writing and labelling index a table with the enumerator's number;
 * reading searches the same table for the wire word and turns the row number back into an
 * enumerator. The rows therefore have to keep the order and count of the enumerators declared in
 * the header. Tabs and colours have no table and are chosen by switch.
 */
#include "features/alerts/models/alert_center_vocabulary.h"

namespace tovran {

namespace {

// One row of a table; its position, not a stored value, says which enumerator it belongs to. Both
// texts are string literals, so the pointers stay valid for the whole run.
struct Entry {
    const char *wire;
    const char *label;
};

constexpr Entry kSeverity[] = {
    {"critical", "Critical"}, {"warning", "Warning"}, {"watch", "Watch"}, {"normal", "Normal"}};
// Row 1 holds "new" for AlertStatus::newAlert, whose C++ name differs from its wire word. A status
// inserted in the enumeration without a row at the same position would shift the words of those
// after it: with one added before verified, verified would be sent as "escalated".
constexpr Entry kStatus[] = {{"submitted", "Submitted"}, {"new", "New"},          {"under_review", "Under Review"},
                             {"verified", "Verified"},   {"escalated", "Escalated"}, {"responding", "Responding"},
                             {"resolved", "Resolved"},   {"archived", "Archived"}, {"rejected", "Rejected"}};
constexpr Entry kSource[] = {
    {"system", "System Generated"}, {"bdrrm", "BDRRM Report"}, {"tovran", "TOVRAN Manual Entry"}};
constexpr Entry kOperationalType[] = {{"rainfall", "Rainfall"},
                                      {"heat_index", "Heat Index"},
                                      {"wind", "Wind"},
                                      {"station_offline", "Station Offline"},
                                      {"station_delayed", "Station Delayed"},
                                      {"sensor_quality", "Sensor Quality"},
                                      {"system", "System"}};
constexpr Entry kIncidentType[] = {{"flooding", "Flooding"},
                                   {"river_overflow", "River / Creek Overflow"},
                                   {"landslide", "Landslide"},
                                   {"fallen_tree", "Fallen Tree"},
                                   {"road_blockage", "Road Blockage"},
                                   {"damaged_structure", "Damaged Structure"},
                                   {"power_concern", "Power / Utility Concern"},
                                   {"evacuation_concern", "Evacuation Concern"},
                                   {"medical_assistance", "Medical / Rescue Assistance"},
                                   {"fire_incident", "Fire Incident"},
                                   {"weather_damage", "Weather-Related Damage"},
                                   {"other", "Other Incident"}};

// E appears in no argument, so callers name it; N is deduced from the table. The rows are not
// read, just counted: kSeverity has four and gives the values 0 to 3, critical to normal.
template <typename E, size_t N>
QList<E> allOf(const Entry (&)[N]) {
    QList<E> out;
    for (size_t i = 0; i < N; ++i) out << static_cast<E>(i);
    return out;
}

// A null value becomes an empty text, which equals no wire word and so ends in the caller's
// fallback. Inner characters stay: " Under_Review " becomes "under_review" and matches, while
// "under review" matches nothing.
QString normalize(const Json &value) {
    if (value.is_null()) return QString();
    return jsonToText(value).trimmed().toLower();
}

// The row number is the result: "warning" is found at i = 1 and cast to AlertSeverity::warning.
template <typename E, size_t N>
E parse(const Entry (&table)[N], const Json &value, E fallback) {
    const QString text = normalize(value);
    for (size_t i = 0; i < N; ++i)
        if (text == QLatin1String(table[i].wire)) return static_cast<E>(i);
    return fallback;
}

// The index is unchecked, so the value must be a declared enumerator; a number cast from elsewhere
// could read past the table.
template <typename E, size_t N>
QString wireOf(const Entry (&table)[N], E value) {
    return QString::fromLatin1(table[static_cast<size_t>(value)].wire);
}

template <typename E, size_t N>
QString labelOf(const Entry (&table)[N], E value) {
    return QString::fromUtf8(table[static_cast<size_t>(value)].label);
}

} // namespace

QString wireValue(AlertSeverity value) { return wireOf(kSeverity, value); }
QString wireValue(AlertStatus value) { return wireOf(kStatus, value); }
QString wireValue(AlertSource value) { return wireOf(kSource, value); }
QString wireValue(OperationalAlertType value) { return wireOf(kOperationalType, value); }
QString wireValue(IncidentType value) { return wireOf(kIncidentType, value); }
QString label(AlertSeverity value) { return labelOf(kSeverity, value); }
QString label(AlertStatus value) { return labelOf(kStatus, value); }
QString label(AlertSource value) { return labelOf(kSource, value); }
QString label(OperationalAlertType value) { return labelOf(kOperationalType, value); }
QString label(IncidentType value) { return labelOf(kIncidentType, value); }

QString label(AlertCenterTab value) {
    switch (value) {
    case AlertCenterTab::active: return QStringLiteral("Active Alerts");
    case AlertCenterTab::incidents: return QStringLiteral("Incident Reports");
    case AlertCenterTab::stationIssues: return QStringLiteral("Station Issues");
    case AlertCenterTab::history: return QStringLiteral("History");
    }
    // Reached just for a number outside the enumeration. With no default case above, compilers can
    // warn when a new tab is left out of the switch.
    return QString();
}

QList<AlertSeverity> allAlertSeverities() { return allOf<AlertSeverity>(kSeverity); }
QList<AlertStatus> allAlertStatuses() { return allOf<AlertStatus>(kStatus); }
QList<OperationalAlertType> allOperationalAlertTypes() { return allOf<OperationalAlertType>(kOperationalType); }
QList<IncidentType> allIncidentTypes() { return allOf<IncidentType>(kIncidentType); }
QList<AlertCenterTab> allAlertCenterTabs() {
    return {AlertCenterTab::active, AlertCenterTab::incidents, AlertCenterTab::stationIssues, AlertCenterTab::history};
}

QColor severityAccent(AlertSeverity value) {
    switch (value) {
    case AlertSeverity::critical: return QColor(0xDC, 0x26, 0x26);
    case AlertSeverity::warning: return QColor(0xD9, 0x77, 0x06);
    case AlertSeverity::watch: return QColor(0x25, 0x63, 0xEB);
    case AlertSeverity::normal: return QColor(0x15, 0x80, 0x3D);
    }
    // A value outside the enumeration gets the watch colour, in line with the parser's fallback
    // for unknown severities; the two functions below do the same.
    return QColor(0x25, 0x63, 0xEB);
}

QColor severitySurface(AlertSeverity value) {
    switch (value) {
    case AlertSeverity::critical: return QColor(0xFE, 0xE2, 0xE2);
    case AlertSeverity::warning: return QColor(0xFE, 0xF3, 0xC7);
    case AlertSeverity::watch: return QColor(0xDB, 0xEA, 0xFE);
    case AlertSeverity::normal: return QColor(0xDC, 0xFC, 0xE7);
    }
    return QColor(0xDB, 0xEA, 0xFE);
}

QColor severityText(AlertSeverity value) {
    switch (value) {
    case AlertSeverity::critical: return QColor(0xB9, 0x1C, 0x1C);
    case AlertSeverity::warning: return QColor(0x92, 0x40, 0x0E);
    case AlertSeverity::watch: return QColor(0x1D, 0x4E, 0xD8);
    case AlertSeverity::normal: return QColor(0x16, 0x65, 0x34);
    }
    return QColor(0x1D, 0x4E, 0xD8);
}

bool isClosedStatus(AlertStatus value) {
    return value == AlertStatus::resolved || value == AlertStatus::archived || value == AlertStatus::rejected;
}

// Since operationalType() falls back to system, an alert with an unknown or missing type also
// counts as a station issue.
bool isStationIssue(OperationalAlertType value) {
    return value == OperationalAlertType::stationOffline || value == OperationalAlertType::stationDelayed ||
           value == OperationalAlertType::sensorQuality || value == OperationalAlertType::system;
}

AlertSeverity AlertCenterEnumParser::severity(const Json &value) {
    return parse(kSeverity, value, AlertSeverity::watch);
}

AlertStatus AlertCenterEnumParser::status(const Json &value) {
    // This alias has no row in kStatus, where a row stands for one enumerator and gives the word
    // to send; a status read as "new_alert" is written as "new".
    if (normalize(value) == QLatin1String("new_alert")) return AlertStatus::newAlert;
    return parse(kStatus, value, AlertStatus::newAlert);
}

AlertSource AlertCenterEnumParser::source(const Json &value) { return parse(kSource, value, AlertSource::system); }

OperationalAlertType AlertCenterEnumParser::operationalType(const Json &value) {
    return parse(kOperationalType, value, OperationalAlertType::system);
}

IncidentType AlertCenterEnumParser::incidentType(const Json &value) {
    return parse(kIncidentType, value, IncidentType::other);
}

} // namespace tovran
