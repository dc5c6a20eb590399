#include "core/utils/reading_age.h"

#include <algorithm>
#include <cmath>

namespace tovran {

std::optional<qint64> wholeMinutesOfAge(double minutes) {
    if (!std::isfinite(minutes)) return std::nullopt;
    // std::round takes a half away from zero, which for ages is up.
    const double rounded = std::round(std::max(0.0, minutes));
    // Converting a real past 64 bits is undefined.
    if (rounded >= 0x1p63) return std::nullopt;
    return qint64(rounded);
}

double readingAgeMinutesNow(double minutesWhenReceived, const QDateTime &receivedAt, const QDateTime &now) {
    if (!receivedAt.isValid() || !now.isValid()) return minutesWhenReceived;
    return minutesWhenReceived + double(std::max<qint64>(0, receivedAt.msecsTo(now))) / 60000.0;
}

} // namespace tovran
