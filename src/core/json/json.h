#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>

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

// A number truncated to a whole one, or nothing when it is not finite or
// does not fit in 64 bits: converting such a real is undefined behaviour.
std::optional<qint64> truncatedInteger(double number);
// A JSON number within [minimum, maximum], truncated; anything else gives none.
std::optional<int> jsonIntInRange(const Json &value, int minimum, int maximum);

// Documents nested deeper than this are refused when read: everything that
// walks a value recurses, and 100,000 nested lists overflow the stack.
constexpr int maxJsonDepth = 256;

class JsonDepthError : public std::runtime_error {
public:
    JsonDepthError() : std::runtime_error("The JSON document is nested too deeply.") {}
};

// Reads a whole JSON document: throws Json::exception when it is malformed
// (a NUL byte anywhere included) and JsonDepthError when it nests deeper than
// maxJsonDepth, before any walk.
Json parseJson(const char *begin, const char *end);
Json parseJson(const QByteArray &text);
Json parseJson(const std::string &text);
// Throws Json::parse_error when the text holds a NUL byte. JSON has no place
// for one, but nlohmann's reader takes it for the end of the text and would
// accept whatever follows it unread.
void refuseNulInJson(const char *begin, const char *end);
// Whether the text's lists and objects nest deeper than `limit` (strings are skipped).
bool jsonNestsDeeperThan(const char *begin, const char *end, int limit);

// A reply's JSON text with every value that is a number no double can hold
// (the tokens NaN, Infinity and -Infinity, or a number past a double's range
// such as 1e999) turned into a text of itself, so that the document reads and
// its reader decides what such a value is worth rather than losing the whole.
// Texts, keys and everything else stay byte for byte.
QByteArray quoteNonFiniteNumbers(const QByteArray &json);

// Texts of a list, trimmed, blanks dropped; anything but a list gives none.
QStringList jsonTextList(const Json &value);

QString jsonDump(const Json &value);

} // namespace tovran
