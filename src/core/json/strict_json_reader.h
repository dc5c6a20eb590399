#pragma once

#include "core/json/json.h"

#include <optional>
#include <stdexcept>

namespace tovran {

// A reply field of the wrong JSON type. Its text names the field.
class JsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strict readers: a missing key or null gives the default, a value of any
// other type than the one asked for is a JsonFormatError.
namespace strict {
qint64 integer(const Json &object, const char *key, qint64 fallback = 0);
std::optional<qint64> optionalInteger(const Json &object, const char *key);
std::optional<double> real(const Json &object, const char *key);
QString text(const Json &object, const char *key, const QString &fallback = QString());
std::optional<QString> optionalText(const Json &object, const char *key);
// A nested object; missing or null gives an empty object.
Json object(const Json &object, const char *key);
std::optional<Json> optionalObject(const Json &object, const char *key);
// A list; missing or null gives an empty list.
Json list(const Json &object, const char *key);
} // namespace strict

} // namespace tovran
