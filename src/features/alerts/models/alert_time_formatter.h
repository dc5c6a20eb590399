#pragma once

#include <QDateTime>
#include <QString>

namespace tovran {

// The alert screens' own time texts, in fixed English whatever the locale.
class AlertTimeFormatter {
public:
    // "Jun 3, 2025 • 2:05 PM", in local time.
    static QString dateTime(const QDateTime &moment);
    // "Just now", "5 min ago", "3 hr ago", "1 day ago", "4 days ago"; whole
    // units, cut down; a moment in the future is "Just now".
    static QString timeAgo(const QDateTime &moment, const QDateTime &now = QDateTime::currentDateTime());
};

} // namespace tovran
