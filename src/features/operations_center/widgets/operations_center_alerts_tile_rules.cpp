/*
 * Holds the rules the active alerts tile applies to its options and alerts, as free functions
 * without state. The option readers turn loosely typed JSON into optional filters, and an unusable
 * value means no filter rather than an error. The filter drops closed and non-matching alerts,
 * then sorts the rest with the comparison function. The other functions make the subtitle, the row
 * texts and the severity colours.
 */
#include "features/operations_center/widgets/operations_center_alerts_tile_rules.h"

#include "core/utils/app_time_formatter.h"

#include <algorithm>
#include <cmath>

namespace tovran {

namespace {
// Returns a string as it is and other values as their JSON form, so the number 7 reads "7". Null
// counts as missing.
std::optional<QString> optionText(const Json &options, const char *key) {
    if (!options.is_object()) return std::nullopt;
    const auto found = options.find(key);
    if (found == options.end() || found->is_null()) return std::nullopt;
    if (found->is_string()) return QString::fromStdString(found->get<std::string>());
    return QString::fromStdString(found->dump());
}

// Lower ranks sort first. The 4 after the switch puts a value outside the enum last.
int severityOrder(AlertSeverity severity) {
    switch (severity) {
    case AlertSeverity::critical: return 0;
    case AlertSeverity::warning: return 1;
    case AlertSeverity::watch: return 2;
    case AlertSeverity::normal: return 3;
    }
    return 4;
}
} // namespace

std::optional<qint64> configuredOperationsCenterAlertBarangayId(const Json &options) {
    if (!options.is_object()) return std::nullopt;
    const auto found = options.find("barangay_id");
    if (found == options.end() || found->is_null()) return std::nullopt;
    std::optional<qint64> id;
    if (found->is_number_integer()) {
        id = found->get<qint64>();
    } else if (found->is_number_float()) {
        const double value = found->get<double>();
        // Converting a double outside the range of qint64 is undefined, so finiteness and size are
        // checked first. 12.9 becomes 12, while 0.5 becomes 0 and is refused below.
        if (std::isfinite(value) && std::abs(value) < 9.0e18) id = qint64(std::trunc(value));
    } else {
        bool ok = false;
        // Text must be a whole number once trimmed: " 12 " gives 12, while "12.5" fails and leaves
        // the filter off.
        const qint64 parsed = optionText(options, "barangay_id").value_or(QString()).trimmed().toLongLong(&ok);
        if (ok) id = parsed;
    }
    if (id && *id > 0) return id;
    return std::nullopt;
}

std::optional<QString> configuredOperationsCenterAlertType(const Json &options) {
    const QString text = optionText(options, "alert_type").value_or(QString()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Empty parts are skipped and only first letters change, so "_heat__index" also reads "Heat
// Index".
QString operationsCenterHumanizedKey(const QString &key) {
    QStringList words = key.trimmed().split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (QString &word : words) word = word.left(1).toUpper() + word.mid(1);
    return words.join(QLatin1Char(' '));
}

// Alerts equal in severity and time compare false both ways, as sorting requires. The stable sort
// then keeps them in the source's order.
bool compareOperationsCenterAlerts(const OperationalAlertModel &a, const OperationalAlertModel &b) {
    const int left = severityOrder(a.severity);
    const int right = severityOrder(b.severity);
    if (left != right) return left < right;
    return a.createdAt > b.createdAt;
}

QList<OperationalAlertModel> filterOperationsCenterActiveAlerts(const std::optional<QString> &alertType,
                                                               const QList<OperationalAlertModel> &alerts,
                                                               const std::optional<qint64> &barangayId) {
    const std::optional<QString> type = alertType ? std::optional(alertType->trimmed()) : std::nullopt;
    QList<OperationalAlertModel> kept;
    for (const auto &alert : alerts) {
        if (isClosedStatus(alert.status)) continue;
        if (barangayId && alert.barangayId != barangayId) continue;
        // The filter is trimmed above but keeps its case, and a blank one lets all types through.
        if (type && !type->isEmpty() && wireValue(alert.type) != *type) continue;
        kept << alert;
    }
    std::stable_sort(kept.begin(), kept.end(), compareOperationsCenterAlerts);
    return kept;
}

// Type "heat_index" with barangay 7 gives "Operational alerts · Barangay 7 · Heat Index".
QString operationsCenterActiveAlertsSubtitle(const std::optional<QString> &alertType,
                                             const std::optional<qint64> &barangayId) {
    QStringList parts{QStringLiteral("Operational alerts")};
    if (barangayId) parts << QStringLiteral("Barangay %1").arg(*barangayId);
    const QString type = alertType.value_or(QString()).trimmed();
    parts << (type.isEmpty() ? QStringLiteral("All types") : operationsCenterHumanizedKey(type));
    return parts.join(QStringLiteral(" · "));
}

QColor operationsCenterAlertSeverityColor(AlertSeverity severity) {
    switch (severity) {
    case AlertSeverity::critical: return QColor::fromRgb(0xDC, 0x26, 0x26);
    case AlertSeverity::warning: return QColor::fromRgb(0xD9, 0x77, 0x06);
    case AlertSeverity::watch: return QColor::fromRgb(0xCA, 0x8A, 0x04);
    case AlertSeverity::normal: return QColor::fromRgb(0x16, 0xA3, 0x4A);
    }
    // A value outside the enum gets an invalid QColor.
    return {};
}

QString operationsCenterAlertKindLine(const OperationalAlertModel &alert) {
    return label(alert.type) + QStringLiteral(" · ") + label(alert.status);
}

QString operationsCenterAlertDetailLine(const OperationalAlertModel &alert) {
    QStringList parts;
    // Adds a field only if it says something: blank text and that field's own placeholder are left
    // out, so no stray separator appears. The placeholder match is exact and case-sensitive.
    auto add = [&](const QString &text, const QString &placeholder) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty() && trimmed != placeholder) parts << trimmed;
    };
    add(alert.barangay, QStringLiteral("Unassigned"));
    add(alert.sourceStationName, QStringLiteral("Unknown Station"));
    add(alert.valueLabel, QStringLiteral("--"));
    if (alert.createdAt.isValid()) parts << AppTimeFormatter::format(alert.createdAt, QStringLiteral("MMM d, HH:mm"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace tovran
