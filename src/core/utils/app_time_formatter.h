#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tovran {

// Reads the backend's date-times and shows them in local time, one style
// everywhere, "--" where there is no usable value.
class AppTimeFormatter {
public:
    // ISO-8601 date-times. A zone ("Z", "z" or a numeric offset) is converted to
    // the local time zone; a text without one is local wall-clock time, and a
    // bare date is local midnight. A blank between date and time counts as "T".
    // Null, blank or unreadable texts give none.
    static std::optional<QDateTime> parseApiDateTime(const QString &text);

    // "Jan 5, 2026 • 3:07 PM", or "--".
    static QString formatDateTime(const QString &text);
    // "3:07 PM", or "--".
    static QString formatTimeOnly(const QString &text);

    static const QString emptyValue;
};

} // namespace tovran
