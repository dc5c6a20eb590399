#pragma once

#include "core/json/json.h"
#include "features/alerts/models/alert_center_models.h"
#include "features/operations_center/models/operations_center_layout_item.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// The option "barangay_id": a whole number above 0, a real number cut to a
// whole one, or a text holding one; anything else means no barangay filter.
std::optional<qint64> configuredOperationsCenterAlertBarangayId(const Json &options);
// The option "alert_type", trimmed; none when blank or missing.
std::optional<QString> configuredOperationsCenterAlertType(const Json &options);

// An option key written for people: "heat_index" reads Heat Index.
QString operationsCenterHumanizedKey(const QString &key);

// Open alerts matching the filters, most severe first and newest first
// within a severity. The type compares with the wire value exactly.
QList<OperationalAlertModel> filterOperationsCenterActiveAlerts(const std::optional<QString> &alertType,
                                                               const QList<OperationalAlertModel> &alerts,
                                                               const std::optional<qint64> &barangayId);
bool compareOperationsCenterAlerts(const OperationalAlertModel &a, const OperationalAlertModel &b);
QString operationsCenterActiveAlertsSubtitle(const std::optional<QString> &alertType,
                                             const std::optional<qint64> &barangayId);

QColor operationsCenterAlertSeverityColor(AlertSeverity severity);
// "Rainfall · New"
QString operationsCenterAlertKindLine(const OperationalAlertModel &alert);
// Barangay, station, value and "MMM d, HH:mm", leaving out placeholders.
QString operationsCenterAlertDetailLine(const OperationalAlertModel &alert);

} // namespace tovran
