/*
 * Turns loosely typed JSON fields into Qt and C++ values, putting a default in place of what
 * cannot be read. The keyed readers look the field up with jsonMember, which gives null for an
 * absent key, so absent and null take the same path. They then test the JSON type and, where a
 * text is acceptable, go through jsonToText, trim and parse. No state is kept between calls. The
 * readers differ mainly in what they give for blank text, oversized reals and unreadable values,
 * so swapping one for another changes results.
 */
#include "core/json/lenient_json_reader.h"

#include "core/utils/app_time_formatter.h"

#include <cmath>
#include <limits>

namespace tovran::lenient {

namespace {
std::optional<double> decimalText(const Json &value) {
    bool ok = false;
    const double number = jsonToText(value).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}

// The analytics documents have always read an oversized count as the largest
// one rather than as none; keep that rule for them.
qint64 truncated(double value) {
    // Infinities and NaN give 0 here; only finite values reach the saturation below. For example
    // 2.9 gives 2, -2.9 gives -2 and 1e300 gives the largest qint64.
    if (!std::isfinite(value)) return 0;
    if (const auto whole = truncatedInteger(value)) return *whole;
    return value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}
} // namespace

// The result is a copy, so changing it leaves the parent as it was.
Json object(const Json &parent, const char *key) {
    const Json &value = jsonMember(parent, key);
    return value.is_object() ? value : Json::object();
}

Json list(const Json &parent, const char *key) {
    const Json &value = jsonMember(parent, key);
    return value.is_array() ? value : Json::array();
}

const Json &asObject(const Json &element) {
    // The function returns a reference, so the substitute must outlive the call; a static does.
    // When the element is an object, the reference is to the element itself and lasts only as long
    // as it does.
    static const Json empty = Json::object();
    return element.is_object() ? element : empty;
}

std::optional<QString> text(const Json &parent, const char *key, std::optional<QString> fallback) {
    const Json &value = jsonMember(parent, key);
    // Only null brings the fallback. An empty text in the document is returned as an empty text,
    // unlike in trimmedText, which treats blank as absent.
    if (value.is_null()) return fallback;
    return jsonToText(value);
}

QString textOr(const Json &parent, const char *key, const QString &fallback) {
    const Json &value = jsonMember(parent, key);
    return value.is_null() ? fallback : jsonToText(value);
}

qint64 integer(const Json &parent, const char *key) {
    const Json &value = jsonMember(parent, key);
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_number_unsigned()) return truncated(value.get<double>());
    if (value.is_number_float()) return truncated(value.get<double>());
    if (value.is_null()) return 0;
    bool ok = false;
    // Text must be a whole number in base 10: " 42 " gives 42, while "4.2", "abc" and the text
    // form of a boolean give 0.
    const qint64 number = jsonToText(value).trimmed().toLongLong(&ok, 10);
    return ok ? number : 0;
}

double real(const Json &parent, const char *key) { return realValue(jsonMember(parent, key)); }

double realValue(const Json &value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_null()) return 0;
    return decimalText(value).value_or(0);
}

std::optional<double> optionalReal(const Json &parent, const char *key) {
    const Json &value = jsonMember(parent, key);
    if (value.is_null()) return std::nullopt;
    if (value.is_number()) return value.get<double>();
    return decimalText(value);
}

bool flag(const Json &parent, const char *key) {
    const Json &value = jsonMember(parent, key);
    // Stricter than truth: the text "true" and the number 1 both give false here.
    return value.is_boolean() && value.get<bool>();
}

bool truth(const Json &parent, const char *key, bool fallback) {
    const Json &value = jsonMember(parent, key);
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    // Lists, objects and null stop here. Numbers were settled above, so 0.5 is true and 0.0 is
    // false.
    if (!value.is_string()) return fallback;
    const QString word = jsonToText(value).trimmed().toLower();
    if (word == QLatin1String("true") || word == QLatin1String("1") || word == QLatin1String("yes")) return true;
    if (word == QLatin1String("false") || word == QLatin1String("0") || word == QLatin1String("no")) return false;
    return fallback;
}

QStringList textList(const Json &parent, const char *key) {
    QStringList texts;
    const Json &value = jsonMember(parent, key);
    if (!value.is_array()) return texts;
    for (const Json &element : value) {
        // Trimming comes before the empty test, so a blank element is dropped too: [" a ", null, "
        // ", 5] gives "a" and "5".
        const QString text = jsonToText(element).trimmed();
        if (!text.isEmpty()) texts.append(text);
    }
    return texts;
}

std::optional<QString> trimmedText(const Json &parent, const char *key, std::optional<QString> fallback) {
    const Json &value = jsonMember(parent, key);
    if (value.is_null()) return fallback;
    const QString text = jsonToText(value).trimmed();
    // Blank text counts as missing, and the fallback is returned as given, without trimming.
    return text.isEmpty() ? fallback : std::optional<QString>(text);
}

QString trimmedTextOr(const Json &parent, const char *key, const QString &fallback) {
    return trimmedText(parent, key, std::optional<QString>()).value_or(fallback);
}

std::optional<qint64> optionalInteger(const Json &parent, const char *key) {
    const Json &value = jsonMember(parent, key);
    if (value.is_null()) return std::nullopt;
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_number()) return truncated(value.get<double>());
    bool ok = false;
    const qint64 number = jsonToText(value).trimmed().toLongLong(&ok, 10);
    // Unreadable text gives none rather than 0, so a caller can tell it from a real zero.
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<qint64> wholeNumber(const Json &value) {
    // Calls truncatedInteger directly rather than the saturating helper: 2.9 gives 2, but 1e300
    // gives none, where integer would give the largest qint64.
    if (value.is_number_float()) return truncatedInteger(value.get<double>());
    return jsonToInteger(value);
}

std::optional<QDateTime> dateTime(const Json &parent, const char *key) {
    const Json &value = jsonMember(parent, key);
    if (!value.is_string()) return std::nullopt;
    const QString text = jsonToText(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid()) return std::nullopt;
    // Qt marks a text without an offset as local time, which would tie it to the machine's zone.
    // The same date and clock time are therefore rebuilt in the city's zone: "2024-05-01T10:00:00"
    // stays 10:00 there, while "2024-05-01T10:00:00Z" keeps its UTC instant.
    if (moment.timeSpec() == Qt::LocalTime) return QDateTime(moment.date(), moment.time(), AppTimeFormatter::cityZone());
    return moment;
}

const Json &eitherOf(const Json &parent, const char *key, const char *fallbackKey) {
    const Json &value = jsonMember(parent, key);
    // Returns a reference rather than a copy, so the parent must outlive its use. A present but
    // wrongly typed value still wins over the fallback key.
    return value.is_null() ? jsonMember(parent, fallbackKey) : value;
}

} // namespace tovran::lenient
