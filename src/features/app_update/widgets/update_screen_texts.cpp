/*
 * Turns versions, download fractions and optional messages into display text or simple answers,
 * without holding state.
 */
#include "features/app_update/widgets/update_screen_texts.h"

#include <QtGlobal>

#include <cmath>

namespace tovran {

QString UpdateScreenTexts::versionWithBuild(const QString &version, qint64 build) {
    return version + QStringLiteral(" (") + QString::number(build) + QStringLiteral(")");
}

int UpdateScreenTexts::percent(double progress) {
    // lround() has no defined result for NaN, so it is answered here.
    if (std::isnan(progress)) return 0;
    // Rounding to nearest shows 0.996 as 100 and 0.004 as 0.
    return int(std::lround(qBound(0.0, progress, 1.0) * 100.0));
}

QString UpdateScreenTexts::progressLabel(std::optional<double> progress) {
    if (!progress) return QStringLiteral("Preparing update...");
    return QStringLiteral("Downloading update ") + QString::number(percent(*progress)) + QStringLiteral("%");
}

bool UpdateScreenTexts::hasMessage(const std::optional<QString> &message) {
    return message && !message->trimmed().isEmpty();
}

} // namespace tovran
