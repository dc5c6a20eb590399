#pragma once

#include "features/alerts/models/alert_center_vocabulary.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tovran {

// What the two kinds of entry of one alert list have in common. A list holds
// both kinds; code that needs more tests which one it holds (dynamic_cast).
// `id` is the key by which a selection is found again after a refresh.
struct AlertCenterItem {
    virtual ~AlertCenterItem() = 0;

    QString id;
    QString title;
    QString description;
    AlertSeverity severity = AlertSeverity::watch;
    AlertStatus status = AlertStatus::newAlert;
    AlertSource source = AlertSource::system;
    QString barangay;
    QString location;
    QString valueLabel;
    QDateTime createdAt;
    QString recommendedAction;
    QStringList evidence;

protected:
    AlertCenterItem() = default;
    AlertCenterItem(const AlertCenterItem &) = default;
    AlertCenterItem &operator=(const AlertCenterItem &) = default;
};

using AlertCenterItemPtr = std::shared_ptr<const AlertCenterItem>;

// An alert the backend computed from the stations' readings. The client only
// shows it; the backend raises and closes it.
struct OperationalAlertModel final : AlertCenterItem {
    OperationalAlertType type = OperationalAlertType::system;
    std::optional<qint64> barangayId;
    // The backend sends no trigger of its own: it is the description.
    QString trigger;
    QString sourceStationName;
    QString assignedTo;

    // Never fails on a field; `parsedAt` stands in for a missing creation time.
    static OperationalAlertModel fromJson(const Json &object, const QDateTime &parsedAt = QDateTime::currentDateTime());
};

// A field report filed by a barangay responder or the office.
struct IncidentReportModel final : AlertCenterItem {
    // The backend's key; only this addresses the report in a status change.
    std::optional<qint64> databaseId;
    IncidentType type = IncidentType::other;
    QString reporterName;
    QString reporterContactNumber;
    QDateTime observedAt;
    QString coordinateLabel;

    static IncidentReportModel fromJson(const Json &object, const QDateTime &parsedAt = QDateTime::currentDateTime());
};

// The backend's own counters, shown as they come and never recounted.
struct AlertCenterSummaryModel {
    qint64 criticalAlerts = 0;
    qint64 warnings = 0;
    qint64 stationIssues = 0;
    qint64 barangaysAffected = 0;
    qint64 incidentReports = 0;
    QDateTime lastUpdatedAt;

    static AlertCenterSummaryModel fromJson(const Json &object, const QDateTime &parsedAt = QDateTime::currentDateTime());
    static AlertCenterSummaryModel empty(const QDateTime &now = QDateTime::currentDateTime());
};

struct AlertCenterDataModel {
    AlertCenterSummaryModel summary;
    QList<OperationalAlertModel> operationalAlerts;
    QList<IncidentReportModel> incidentReports;

    // Throws std::runtime_error when a list element is not an object: a
    // half-read list would hide records without saying so.
    static AlertCenterDataModel fromJson(const Json &object, const QDateTime &parsedAt = QDateTime::currentDateTime());
    static AlertCenterDataModel empty(const QDateTime &now = QDateTime::currentDateTime());
};

} // namespace tovran
