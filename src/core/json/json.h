#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace tovran {

// Wire and stored JSON keep key order and tell 12 from 12.0.
using Json = nlohmann::ordered_json;

inline QString qs(const std::string &text) { return QString::fromStdString(text); }
inline std::string ss(const QString &text) { return text.toStdString(); }

// The member `key` of an object, or null when the value is no object or lacks it.
const Json &jsonMember(const Json &object, const char *key);
bool jsonHas(const Json &object, const char *key);

// "Any value converted to text": texts as they are, numbers in their shortest
// form (a real keeps its ".0"), booleans as true/false, null and absent as "".
QString jsonToText(const Json &value);

// A JSON integer, or a text that holds a whole decimal number (sign and
// surrounding blanks allowed). Reals and anything else give no value.
std::optional<qint64> jsonToInteger(const Json &value);

// A JSON number (integer or real), or nothing.
std::optional<double> jsonNumber(const Json &value);
// A number or a text holding one.
std::optional<double> jsonToNumber(const Json &value);

// Texts of a list, trimmed, blanks dropped; anything but a list gives none.
QStringList jsonTextList(const Json &value);

QString jsonDump(const Json &value);

} // namespace tovran
