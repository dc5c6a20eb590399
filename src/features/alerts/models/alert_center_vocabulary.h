#pragma once

#include "core/json/json.h"

#include <QColor>
#include <QList>
#include <QString>

namespace tovran {

// The declaration order of every enumeration here is meaningful: severity
// order is the sort order of every alert list, and the others are offered in
// this order wherever users pick from them.
enum class AlertSeverity { critical, warning, watch, normal };
enum class AlertStatus { submitted, newAlert, underReview, verified, escalated, responding, resolved, archived, rejected };
enum class AlertSource { system, bdrrm, tovran };
enum class OperationalAlertType { rainfall, heatIndex, wind, stationOffline, stationDelayed, sensorQuality, system };
enum class IncidentType {
    flooding,
    riverOverflow,
    landslide,
    fallenTree,
    roadBlockage,
    damagedStructure,
    powerConcern,
    evacuationConcern,
    medicalAssistance,
    fireIncident,
    weatherDamage,
    other
};
// The four lists of the command center; never sent to the backend.
enum class AlertCenterTab { active, incidents, stationIssues, history };

// Wire values are what requests send; labels are what screens show.
QString wireValue(AlertSeverity value);
QString wireValue(AlertStatus value);
QString wireValue(AlertSource value);
QString wireValue(OperationalAlertType value);
QString wireValue(IncidentType value);
QString label(AlertSeverity value);
QString label(AlertStatus value);
QString label(AlertSource value);
QString label(OperationalAlertType value);
QString label(IncidentType value);
QString label(AlertCenterTab value);

QList<AlertSeverity> allAlertSeverities();
QList<AlertStatus> allAlertStatuses();
QList<OperationalAlertType> allOperationalAlertTypes();
QList<IncidentType> allIncidentTypes();
QList<AlertCenterTab> allAlertCenterTabs();

// The severity palette of cards, chips and icons, the same in both themes.
QColor severityAccent(AlertSeverity value);
QColor severitySurface(AlertSeverity value);
// A darker shade of the accent for text on the surface colour: the accent
// itself is too light there to read comfortably.
QColor severityText(AlertSeverity value);

// Resolved, archived and rejected records are closed: they leave the active
// list and take no further workflow step.
bool isClosedStatus(AlertStatus value);
// Alerts about the network itself rather than the weather.
bool isStationIssue(OperationalAlertType value);

// Reads the wire words leniently: case and surrounding blanks do not matter,
// and anything unknown (or missing) falls back to a safe value, never failing.
class AlertCenterEnumParser {
public:
    static AlertSeverity severity(const Json &value);  // fallback watch
    static AlertStatus status(const Json &value);      // fallback newAlert; "new_alert" also reads as new
    static AlertSource source(const Json &value);      // fallback system
    static OperationalAlertType operationalType(const Json &value);  // fallback system
    static IncidentType incidentType(const Json &value);             // fallback other
};

} // namespace tovran
