#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace tovran {

// The tolerant readers of the analytics documents: a malformed field falls back
// to its default and never fails the document.
namespace lenient {
// An object, or an empty object for anything else.
Json object(const Json &parent, const char *key);
// A list, or an empty list for anything else.
Json list(const Json &parent, const char *key);
// Any element of a list as an object: a non-object becomes an empty object.
const Json &asObject(const Json &element);
// The value's text form; absent or null gives `fallback`.
std::optional<QString> text(const Json &parent, const char *key, std::optional<QString> fallback = std::nullopt);
// A number truncated toward zero, or a whole decimal in text; else 0.
qint64 integer(const Json &parent, const char *key);
// A number, or a decimal in text; else 0.
double real(const Json &parent, const char *key);
double realValue(const Json &value);
// A number, or a decimal in text; absent, null, blank or unreadable text gives none.
std::optional<double> optionalReal(const Json &parent, const char *key);
// True only for the JSON boolean true.
bool flag(const Json &parent, const char *key);
// The key's value when present and not null, else the fallback key's.
const Json &eitherOf(const Json &parent, const char *key, const char *fallbackKey);
} // namespace lenient

} // namespace tovran
