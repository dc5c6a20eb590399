#include "core/utils/decimal_text.h"

#include <QByteArray>

#include <cmath>
#include <cstdio>

namespace tovran {

QString decimalText(double value, int decimals) {
    if (!std::isfinite(value)) return QStringLiteral("--");
    char buffer[512];
    // A tie at the last kept decimal is a binary fraction with a short
    // expansion, so 30 further digits show whether it is exact.
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals + 30, std::fabs(value));
    const QByteArray exact(buffer);
    const qsizetype point = exact.indexOf('.');
    const QByteArray rest = exact.mid(point + 1 + decimals);
    const bool tie = rest.startsWith('5') && rest.mid(1).count('0') == rest.size() - 1;
    double magnitude = std::fabs(value);
    if (tie) magnitude += 0.5 * std::pow(10.0, -decimals);  // lands past the tie: rounds up below
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, magnitude);
    QString text = QString::fromLatin1(buffer);
    const bool zero = text.count(QLatin1Char('0')) + text.count(QLatin1Char('.')) == text.size();
    if (value < 0 && !zero) text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace tovran
