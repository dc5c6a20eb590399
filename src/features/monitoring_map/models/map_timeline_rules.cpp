/*
 * Rounds a moment down to the timeline's five-minute step and caps chosen times there: at 14:07:42
 * the latest choice is 14:05:00.
 */
#include "features/monitoring_map/models/map_timeline_rules.h"

namespace tovran {

QDateTime latestTimelineChoice(const QDateTime &now) {
    const QTime time = now.time();
    return QDateTime(now.date(), QTime(time.hour(), time.minute() - time.minute() % 5), now.timeZone());
}

QDateTime clampTimelineChoice(const QDateTime &time, const QDateTime &now) {
    const QDateTime latest = latestTimelineChoice(now);
    return time > latest ? latest : time;
}

} // namespace tovran
