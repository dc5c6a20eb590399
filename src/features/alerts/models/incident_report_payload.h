#pragma once

#include "features/alerts/models/alert_center_vocabulary.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tovran {

// A new field incident as the form collected it. Texts are kept as typed;
// toJson trims them.
struct IncidentReportPayload {
    IncidentType incidentType = IncidentType::flooding;
    AlertSeverity severity = AlertSeverity::warning;
    std::optional<qint64> barangayId;
    QString title;
    QString locationText;
    QString description;
    QDateTime observedAt;
    QString recommendedAction;
    std::optional<double> latitude;
    std::optional<double> longitude;

    // The body of a new report. Optional values that are absent leave their
    // key out rather than sending null.
    Json toJson() const;
    // UTC with milliseconds: "2026-03-07T06:30:00.000Z".
    static QString utcIsoText(const QDateTime &moment);
};

// The checks of the incident form, run when it is submitted. Each gives the
// message to show under its field, or none.
namespace IncidentReportFormRules {
std::optional<QString> requiredText(const QString &value, const QString &fieldLabel);
std::optional<QString> coordinate(const QString &value, const QString &fieldLabel, double lowerBound,
                                  double upperBound);
std::optional<QString> latitude(const QString &value);
std::optional<QString> longitude(const QString &value);
std::optional<QString> barangay(bool isAdministrator, std::optional<qint64> selectedBarangayId);
// One coordinate without the other cannot place a pin.
std::optional<QString> coordinatePair(const std::optional<double> &latitude, const std::optional<double> &longitude);
// Blank gives none; otherwise the number (call after the field checks passed).
std::optional<double> parseOptionalDouble(const QString &value);
// "Fri, Jul 21 • 9:05 AM"
QString formatObservedAt(const QDateTime &moment);
} // namespace IncidentReportFormRules

} // namespace tovran
