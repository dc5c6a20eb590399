/*
 * Parses date-time texts with one regular expression and formats them in the city's zone. Parsing
 * checks the shape first, then the calendar and clock values, and finally places the result in the
 * zone, either as wall-clock time or converted from an offset. The text formatters go through that
 * parser and show the placeholder when it gives none.
 */
#include "core/utils/app_time_formatter.h"

#include <QLocale>
#include <QRegularExpression>

namespace tovran {

const QString AppTimeFormatter::emptyValue = QStringLiteral("--");

namespace {

// Date, optional time (minutes, seconds and a fraction each optional, colons
// optional as in ISO-8601 basic form) and an optional zone.
const QRegularExpression &isoPattern() {
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, 9 to 11 the
    // offset's sign, hours and minutes. The parser uses these numbers, so a new group shifts them.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-?(\d{2})-?(\d{2})(?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d{2})(?::?(\d{2}))?)?)?$)"));
    return pattern;
}

int capturedInt(const QRegularExpressionMatch &match, int group) {
    const QString text = match.captured(group);
    // Parts left out count as zero: "2026-01-05T15" is 15:00:00.
    return text.isEmpty() ? 0 : text.toInt();
}

const QLocale &usEnglish() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString formatText(const QString &text, const QString &pattern) {
    const auto parsed = AppTimeFormatter::parseApiDateTime(text);
    if (!parsed) return AppTimeFormatter::emptyValue;
    return AppTimeFormatter::format(*parsed, pattern);
}

constexpr int cityUtcOffsetSeconds = 8 * 3600;

} // namespace

std::optional<QDateTime> AppTimeFormatter::parseApiDateTime(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;

    const auto match = isoPattern().match(trimmed);
    if (!match.hasMatch()) return std::nullopt;

    const QDate date(capturedInt(match, 1), capturedInt(match, 2), capturedInt(match, 3));
    // The pattern checks digits only, so "2026-02-30" gets this far.
    if (!date.isValid()) return std::nullopt;

    // Cut or padded to milliseconds, not rounded: "5" becomes 500 and "123987" becomes 123.
    QString fraction = match.captured(7).left(3);
    while (fraction.size() < 3) fraction += QLatin1Char('0');
    const QTime time(capturedInt(match, 4), capturedInt(match, 5), capturedInt(match, 6), fraction.toInt());
    if (!time.isValid()) return std::nullopt;

    if (match.captured(8).isEmpty()) {
        const QDateTime wallClock(date, time, cityZone());
        if (!wallClock.isValid()) return std::nullopt;
        return wallClock;
    }

    int offsetSeconds = 0;
    // "Z" fills group 8 but not the sign, so its offset stays 0.
    if (!match.captured(9).isEmpty()) {
        const int hours = capturedInt(match, 10);
        const int minutes = capturedInt(match, 11);
        if (minutes > 59) return std::nullopt;
        // The sign covers the minutes too: "-03:30" is -12600 seconds.
        offsetSeconds = (hours * 3600 + minutes * 60) * (match.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime moment(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!moment.isValid()) return std::nullopt;
    return inCity(moment);
}

QString AppTimeFormatter::formatDateTime(const QString &text) {
    return formatText(text, QStringLiteral("MMM d, yyyy \u2022 h:mm AP"));
}

QString AppTimeFormatter::formatTimeOnly(const QString &text) { return formatText(text, QStringLiteral("h:mm AP")); }

const QTimeZone &AppTimeFormatter::cityZone() {
    static const QTimeZone zone = [] {
        QTimeZone named(QByteArrayLiteral("Asia/Manila"));
        return named.isValid() ? named : QTimeZone(cityUtcOffsetSeconds);
    }();
    return zone;
}

QDateTime AppTimeFormatter::inCity(const QDateTime &moment) {
    if (!moment.isValid()) return moment;
    return moment.toTimeZone(cityZone());
}

QDateTime AppTimeFormatter::cityNow() { return QDateTime::currentDateTime().toTimeZone(cityZone()); }

QString AppTimeFormatter::format(const QDateTime &moment, const QString &pattern) {
    // The fixed locale keeps month names and AM/PM in English whatever the machine's language.
    return usEnglish().toString(inCity(moment), pattern);
}

} // namespace tovran
