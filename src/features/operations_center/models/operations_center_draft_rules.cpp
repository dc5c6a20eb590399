/*
 * Compares draft tiles with the tiles they rest on and makes identifiers for new ones. Comparison
 * goes from list to tile to configuration to option values, each level ending at the first
 * difference. The structural JSON comparison at the bottom also decides which option keys count as
 * changed.
 */
#include "features/operations_center/models/operations_center_draft_rules.h"

namespace tovran::operations_center_draft {

bool jsonDeepEquals(const Json &a, const Json &b) {
    if (a.is_object() && b.is_object()) {
        // Equal sizes plus every key of a found in b mean that b has no further keys, so one pass
        // over a is enough.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !jsonDeepEquals(it.value(), *other)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!jsonDeepEquals(a[i], b[i])) return false;
        }
        return true;
    }
    // Mixed kinds, such as an object against an array, also end here and compare unequal.
    return a == b;
}

bool sameConfiguration(const OperationsCenterWidgetConfig &a, const OperationsCenterWidgetConfig &b) {
    // The configuration stores its station trimmed and never blank.
    return a.stationId() == b.stationId() && jsonDeepEquals(a.options(), b.options());
}

bool sameItem(const OperationsCenterLayoutItem &a, const OperationsCenterLayoutItem &b) {
    return a.id().trimmed() == b.id().trimmed() && a.type() == b.type() && a.x() == b.x() && a.y() == b.y() &&
           a.width() == b.width() && a.height() == b.height() && a.isPinned() == b.isPinned() &&
           a.isLocked() == b.isLocked() && sameConfiguration(a.config(), b.config());
}

bool sameItems(const QList<OperationsCenterLayoutItem> &a, const QList<OperationsCenterLayoutItem> &b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameItem(a.at(i), b.at(i))) return false;
    }
    return true;
}

QStringList changedConfigurationKeys(const OperationsCenterWidgetConfig &current,
                                     const OperationsCenterWidgetConfig &wanted) {
    QStringList keys;
    // A station that is cleared adds no key, and neither does an option that only the current
    // configuration holds: the walk covers what is wanted, not what is dropped.
    if (wanted.stationId() && wanted.stationId() != current.stationId()) keys << QStringLiteral("station_id");
    const Json &held = current.options();
    for (auto it = wanted.options().begin(); it != wanted.options().end(); ++it) {
        const auto before = held.find(it.key());
        if (before == held.end() || !jsonDeepEquals(*before, it.value())) keys << qs(it.key());
    }
    return keys;
}

QString widgetInstanceId(std::array<quint8, 16> bytes) {
    // The masks keep the random low bits and fix the high ones: 0xFF becomes 0x4F in byte 6 and
    // 0xBF in byte 8.
    bytes[6] = quint8((bytes[6] & 0x0F) | 0x40);
    bytes[8] = quint8((bytes[8] & 0x3F) | 0x80);
    QString hex;
    hex.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) hex += QLatin1Char('-');
        // Two digits with a leading zero keep the length fixed: byte 5 gives "05", and 32 digits
        // with 4 dashes fill the 36 reserved.
        hex += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0'));
    }
    return hex;
}

} // namespace tovran::operations_center_draft
