#include "features/operations_center/models/operations_center_data_age.h"

#include "core/utils/reading_age.h"

#include <algorithm>

namespace tovran {

namespace {
// Two refresh intervals: one refresh may be late, not two.
constexpr int kMissedRefreshes = 2;
} // namespace

bool operationsCenterDataIsCurrent(const OperationsCenterDataAge &age) {
    if (age.failure) return false;
    if (!age.updatedAt || age.refreshInterval.count() <= 0 || !age.now.isValid()) return true;
    const qint64 limit = kMissedRefreshes * age.refreshInterval.count();
    // Relayed data is judged by its age when it came, against the relaying
    // window's beat, and by how long ago it came, against this one's: each
    // window refreshes on its own.
    if (age.receivedAt) {
        const qint64 sourceLimit = kMissedRefreshes * age.sourceRefreshInterval.count();
        const bool currentWhenRelayed = sourceLimit <= 0 || age.updatedAt->msecsTo(*age.receivedAt) <= sourceLimit;
        return currentWhenRelayed && age.receivedAt->msecsTo(age.now) <= limit;
    }
    return age.updatedAt->msecsTo(age.now) <= limit;
}

std::optional<qint64> operationsCenterMinutesSinceUpdate(const OperationsCenterDataAge &age) {
    if (!age.updatedAt || !age.now.isValid()) return std::nullopt;
    // A clock set back reads as just now, never as a negative age.
    return std::max<qint64>(0, age.updatedAt->secsTo(age.now) / 60);
}

std::optional<double> operationsCenterReadingAgeNow(const std::optional<double> &minutesWhenArrived,
                                                   const OperationsCenterDataAge &age) {
    if (!minutesWhenArrived || !age.updatedAt) return minutesWhenArrived;
    return readingAgeMinutesNow(*minutesWhenArrived, *age.updatedAt, age.now);
}

QString operationsCenterAgoText(qint64 minutes) {
    if (minutes < 1) return QStringLiteral("<1 min ago");
    if (minutes < 60) return QStringLiteral("%1 min ago").arg(minutes);
    return QStringLiteral("%1 h %2 min ago").arg(QString::number(minutes / 60), QString::number(minutes % 60));
}

std::optional<QString> operationsCenterNotCurrentNotice(const QString &what, const OperationsCenterDataAge &age,
                                                        const std::optional<double> &shownAgeMinutes) {
    if (operationsCenterDataIsCurrent(age)) return std::nullopt;
    // The alert tile's sentence, for every tile, and since when.
    QString notice = QStringLiteral("Showing last known ") + what + QStringLiteral(" data. ");
    notice += age.failure ? *age.failure : QStringLiteral("No newer data has arrived.");
    const auto shown = shownAgeMinutes ? wholeMinutesOfAge(*shownAgeMinutes) : std::nullopt;
    if (const auto minutes = shownAgeMinutes ? shown : operationsCenterMinutesSinceUpdate(age))
        notice += QStringLiteral(" Last updated ") + operationsCenterAgoText(*minutes) + QLatin1Char('.');
    return notice;
}

} // namespace tovran
