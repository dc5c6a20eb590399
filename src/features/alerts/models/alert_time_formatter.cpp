/*
 * Turns a moment into a full date and time text or into a rough age, with month names and AM/PM
 * fixed in the code so that the system locale cannot change them.
 */
#include "features/alerts/models/alert_time_formatter.h"

#include "core/utils/app_time_formatter.h"

namespace tovran {

QString AlertTimeFormatter::dateTime(const QDateTime &moment) {
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime local = AppTimeFormatter::inCity(moment);
    const QDate day = local.date();
    const QTime time = local.time();
    // Hours 0 and 12 both show as 12: 0:05 gives 12:05 AM, 12:05 gives 12:05 PM and 14:05 gives
    // 2:05 PM.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1 %2, %3 \u2022 %4:%5 %6")
        .arg(QLatin1String(months[day.month() - 1]))
        .arg(day.day())
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(hour12)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
}

QString AlertTimeFormatter::timeAgo(const QDateTime &moment, const QDateTime &now) {
    // Negative for a future moment, which the first test catches. The divisions cut down: 7199
    // seconds give 1 hr.
    const qint64 seconds = moment.secsTo(now);
    if (seconds < 60) return QStringLiteral("Just now");
    if (seconds < 3600) return QStringLiteral("%1 min ago").arg(seconds / 60);
    if (seconds < 86400) return QStringLiteral("%1 hr ago").arg(seconds / 3600);
    const qint64 days = seconds / 86400;
    return days == 1 ? QStringLiteral("1 day ago") : QStringLiteral("%1 days ago").arg(days);
}

} // namespace tovran
