/*
 * Reads typed fields from a JSON object and throws when a field holds another type. The readers
 * share one path: present finds the value or reports it missing, the type is tested, and fail
 * throws with the key and the type found. The readers with defaults for integer, text and object
 * wrap their optional counterparts, so a default replaces only a missing value and does not hide a
 * wrong type.
 */
#include "core/json/strict_json_reader.h"

#include <string>

namespace tovran::strict {

namespace {
// For {"count": "5"} read as an integer the message is: The field "count" must be an integer, not
// string.
[[noreturn]] void fail(const char *key, const char *expected, const Json &value) {
    throw JsonFormatError(std::string("The field \"") + key + "\" must be " + expected + ", not " + value.type_name() +
                          ".");
}
// Folds three cases into nullptr: the parent is no object, the key is absent, or its value is
// null. A parent of the wrong type therefore reads as one without fields and does not throw. The
// pointer refers into the object and is valid only while that object lives unchanged.
const Json *present(const Json &object, const char *key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}
} // namespace

qint64 integer(const Json &object, const char *key, qint64 fallback) {
    return optionalInteger(object, key).value_or(fallback);
}

std::optional<qint64> optionalInteger(const Json &object, const char *key) {
    const Json *value = present(object, key);
    if (!value) return std::nullopt;
    // A real is refused even when it is whole: 12.0 throws, as does the text "12".
    if (!value->is_number_integer()) fail(key, "an integer", *value);
    return value->get<qint64>();
}

std::optional<double> real(const Json &object, const char *key) {
    const Json *value = present(object, key);
    if (!value) return std::nullopt;
    // Integers pass as well and are converted, so 12 gives 12.0.
    if (!value->is_number()) fail(key, "a number", *value);
    return value->get<double>();
}

QString text(const Json &object, const char *key, const QString &fallback) {
    return optionalText(object, key).value_or(fallback);
}

std::optional<QString> optionalText(const Json &object, const char *key) {
    const Json *value = present(object, key);
    if (!value) return std::nullopt;
    // Numbers and booleans are not converted to text here. An empty text is a value of its own and
    // does not bring the fallback.
    if (!value->is_string()) fail(key, "a text", *value);
    return qs(value->get<std::string>());
}

Json object(const Json &parent, const char *key) { return optionalObject(parent, key).value_or(Json::object()); }

std::optional<Json> optionalObject(const Json &parent, const char *key) {
    const Json *value = present(parent, key);
    if (!value) return std::nullopt;
    if (!value->is_object()) fail(key, "an object", *value);
    return *value;
}

Json list(const Json &parent, const char *key) {
    const Json *value = present(parent, key);
    if (!value) return Json::array();
    if (!value->is_array()) fail(key, "a list", *value);
    return *value;
}

} // namespace tovran::strict
