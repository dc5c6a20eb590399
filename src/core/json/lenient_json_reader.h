#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovran {

// Tolerant readers, for replies where a malformed field falls back to its
// default and never fails the document (the analytics documents, the alert
// center, the responder app's stations, the operations center's live cards).
// Their strict counterparts are in strict_json_reader.h.
namespace lenient {
// An object, or an empty object for anything else.
Json object(const Json &parent, const char *key);
// A list, or an empty list for anything else.
Json list(const Json &parent, const char *key);
// Any element of a list as an object: a non-object becomes an empty object.
const Json &asObject(const Json &element);
// The value's text form; absent or null gives `fallback`.
std::optional<QString> text(const Json &parent, const char *key, std::optional<QString> fallback = std::nullopt);
// The same, with a fallback that is always there.
QString textOr(const Json &parent, const char *key, const QString &fallback);
// A number truncated toward zero (one beyond 64 bits saturates), or a whole
// decimal in text; else 0.
qint64 integer(const Json &parent, const char *key);
// A number, or a decimal in text; else 0.
double real(const Json &parent, const char *key);
double realValue(const Json &value);
// A number, or a decimal in text; absent, null, blank or unreadable text gives none.
std::optional<double> optionalReal(const Json &parent, const char *key);
// True only for the JSON boolean true.
bool flag(const Json &parent, const char *key);
// A boolean as it is, a number unless 0, a text (trimmed, any case) "true",
// "1" or "yes" as true and "false", "0" or "no" as false; anything else,
// absent and null included, gives `fallback`.
bool truth(const Json &parent, const char *key, bool fallback = false);
// Each element's text form, trimmed (null as ""), with the empty ones dropped;
// anything but a list gives an empty list.
QStringList textList(const Json &parent, const char *key);
// The value's text, trimmed; absent, null or blank gives `fallback`.
std::optional<QString> trimmedText(const Json &parent, const char *key, std::optional<QString> fallback = std::nullopt);
QString trimmedTextOr(const Json &parent, const char *key, const QString &fallback);
// A whole number, a number truncated (saturating as `integer` does), or a
// whole number in text; else none.
std::optional<qint64> optionalInteger(const Json &parent, const char *key);
// An integer, a real cut toward zero, or a text holding a whole number (a
// fraction in a text is none). A real that is not finite or does not fit in
// 64 bits is none: it names no record and counts nothing.
std::optional<qint64> wholeNumber(const Json &value);
// An ISO-8601 date-time; an offset or "Z" gives an instant, none gives the
// city's wall-clock time (as AppTimeFormatter reads it); absent, blank or
// unreadable gives none.
std::optional<QDateTime> dateTime(const Json &parent, const char *key);
// The key's value when present and not null, else the fallback key's.
const Json &eitherOf(const Json &parent, const char *key, const char *fallbackKey);
} // namespace lenient

} // namespace tovran
