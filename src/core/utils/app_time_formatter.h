#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace tovran {

// Reads the backend's date-times and shows them on the city's clock
// (Asia/Manila), one style everywhere, "--" where there is no usable value.
// The city's clock, not the machine's: an office laptop set to another zone
// must not show one card's times eight hours off another's.
class AppTimeFormatter {
public:
    // ISO-8601 date-times. A zone ("Z", "z" or a numeric offset) names the
    // moment; a text without one is the city's wall-clock time, and a bare
    // date is the city's midnight. The result is on the city's clock. A blank
    // between date and time counts as "T". Null, blank or unreadable texts
    // give none.
    static std::optional<QDateTime> parseApiDateTime(const QString &text);

    // "Jan 5, 2026 • 3:07 PM", or "--".
    static QString formatDateTime(const QString &text);
    // "3:07 PM", or "--".
    static QString formatTimeOnly(const QString &text);

    // The city's zone: Asia/Manila, or its fixed +08:00 where the system
    // knows no zone by that name (it has kept no daylight saving since 1978).
    static const QTimeZone &cityZone();
    // The same moment on the city's clock; an invalid one stays invalid.
    static QDateTime inCity(const QDateTime &moment);
    // Now, on the city's clock.
    static QDateTime cityNow();
    // `moment` on the city's clock, written with `pattern` in U.S. English.
    static QString format(const QDateTime &moment, const QString &pattern);

    static const QString emptyValue;
};

} // namespace tovran
