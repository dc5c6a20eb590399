#pragma once

#include <QDateTime>

#include <optional>

namespace tovran {

// How many minutes old a reading reads, wherever an app shows it: the
// nearest whole minute, a half rounding up. A reading from the future (a
// clock ahead of the server's) is 0 minutes old. None for an age that is not
// a finite number or lies beyond any count of minutes.
std::optional<qint64> wholeMinutesOfAge(double minutes);

// A reading's age in minutes now: its age when the list carrying it arrived
// at `receivedAt`, and the time since, so that a list held past a failed
// refresh does not pass for a fresh one. A clock set back adds nothing.
double readingAgeMinutesNow(double minutesWhenReceived, const QDateTime &receivedAt, const QDateTime &now);

} // namespace tovran
