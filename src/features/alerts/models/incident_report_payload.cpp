/*
 * Turns the incident form's input into a request body and holds the checks that come before it. A
 * check returns a message on failure and nothing on success. Coordinates pass through the text
 * checks first, then parseOptionalDouble turns them into numbers, and coordinatePair judges the
 * two results together.
 */
#include "features/alerts/models/incident_report_payload.h"

#include "core/utils/app_time_formatter.h"

#include <cmath>

namespace tovran {

QString IncidentReportPayload::utcIsoText(const QDateTime &moment) {
    // The conversion has to come first, because the appended Z declares the text to be UTC: 14:30
    // at UTC+8 is written as 06:30.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

Json IncidentReportPayload::toJson() const {
    Json body = Json::object();
    body["incident_type"] = ss(wireValue(incidentType));
    body["severity"] = ss(wireValue(severity));
    body["title"] = ss(title.trimmed());
    body["location_text"] = ss(locationText.trimmed());
    body["description"] = ss(description.trimmed());
    body["observed_at"] = ss(utcIsoText(observedAt));
    body["recommended_action"] = ss(recommendedAction.trimmed());
    if (barangayId) body["barangay_id"] = *barangayId;
    if (latitude) body["latitude"] = *latitude;
    if (longitude) body["longitude"] = *longitude;
    return body;
}

namespace IncidentReportFormRules {

namespace {
std::optional<double> number(const QString &value) {
    bool ok = false;
    const double parsed = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(parsed)) return std::nullopt;
    return parsed;
}
} // namespace

std::optional<QString> requiredText(const QString &value, const QString &fieldLabel) {
    if (value.trimmed().isEmpty()) return fieldLabel + QStringLiteral(" is required.");
    return std::nullopt;
}

std::optional<QString> coordinate(const QString &value, const QString &fieldLabel, double lowerBound,
                                  double upperBound) {
    // Blank passes, since coordinates are optional; coordinatePair finds the case of one left out.
    if (value.trimmed().isEmpty()) return std::nullopt;
    const auto parsed = number(value);
    if (!parsed) return fieldLabel + QStringLiteral(" must be a valid number.");
    // The bounds themselves are allowed: 90 passes as a latitude, and 90.5 gives "Latitude must be
    // between -90.0 and 90.0."
    if (*parsed < lowerBound || *parsed > upperBound)
        return QStringLiteral("%1 must be between %2 and %3.")
            .arg(fieldLabel, QString::number(lowerBound, 'f', 1), QString::number(upperBound, 'f', 1));
    return std::nullopt;
}

std::optional<QString> latitude(const QString &value) {
    return coordinate(value, QStringLiteral("Latitude"), -90, 90);
}

std::optional<QString> longitude(const QString &value) {
    return coordinate(value, QStringLiteral("Longitude"), -180, 180);
}

std::optional<QString> barangay(bool isAdministrator, std::optional<qint64> selectedBarangayId) {
    // A user who is not an administrator passes without a choice; an absent id is then left out by
    // toJson.
    if (isAdministrator && !selectedBarangayId) return QStringLiteral("Select the affected barangay.");
    return std::nullopt;
}

std::optional<QString> coordinatePair(const std::optional<double> &latitude, const std::optional<double> &longitude) {
    if (latitude.has_value() != longitude.has_value())
        return QStringLiteral("Enter both latitude and longitude, or leave both blank.");
    return std::nullopt;
}

std::optional<double> parseOptionalDouble(const QString &value) {
    // Bad text also gives none, so without the earlier checks a typing error would pass for a
    // blank field.
    if (value.trimmed().isEmpty()) return std::nullopt;
    return number(value);
}

QString formatObservedAt(const QDateTime &moment) {
    return AppTimeFormatter::format(moment, QStringLiteral("ddd, MMM d")) + QStringLiteral(" \u2022 ") +
           AppTimeFormatter::format(moment, QStringLiteral("h:mm AP"));
}

} // namespace IncidentReportFormRules

} // namespace tovran
