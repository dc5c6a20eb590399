/*
 * Turns display data into the short texts that the display chooser and the topology panel share,
 * so both word a display alike; the functions keep no state.
 */
#include "features/operations_center/widgets/operations_center_display_rules.h"

#include <cmath>

namespace tovran {

QString operationsCenterDisplayTitle(int position, bool primary) {
    const QString title = QStringLiteral("Display %1").arg(position);
    return primary ? title + QStringLiteral(" \u2014 Primary") : title;
}

QString operationsCenterDisplayChoiceLine(const WindowsDisplayInfo &display) {
    return QStringLiteral("%1 \u00d7 %2 \u2022 %3")
        .arg(qRound64(display.width()))
        .arg(qRound64(display.height()))
        .arg(display.effectiveName());
}

QString operationsCenterDisplayNumber(double value) {
    // The finite test comes first because casting infinity or NaN to qint64 is undefined. 1536.0
    // gives "1536", while 1706.67 falls through to the line below and gives "1706.7".
    if (std::isfinite(value) && value == std::trunc(value)) return QString::number(qint64(value));
    return QString::number(value, 'f', 1);
}

QString operationsCenterDisplayScale(const std::optional<double> &scaleFactor) {
    if (!scaleFactor) return QStringLiteral("Unknown");
    return QStringLiteral("%1%").arg(qRound64(*scaleFactor * 100));
}

QString operationsCenterDisplayCountLine(qsizetype count) {
    return QStringLiteral("%1 %2 detected").arg(count).arg(count == 1 ? QStringLiteral("display") : QStringLiteral("displays"));
}

} // namespace tovran
