#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace tovran {

// The latest moment the timeline offers: now, down to its five-minute step
// (seconds zero). A chosen time after it is brought back to it.
QDateTime latestTimelineChoice(const QDateTime &now);
QDateTime clampTimelineChoice(const QDateTime &time, const QDateTime &now);

} // namespace tovran
