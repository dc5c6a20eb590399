#include "core/json/json.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace tovran {

const Json &jsonMember(const Json &object, const char *key) {
    static const Json null;
    if (!object.is_object()) return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

bool jsonHas(const Json &object, const char *key) { return object.is_object() && object.contains(key); }

namespace {
QString realToText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}
} // namespace

QString jsonToText(const Json &value) {
    switch (value.type()) {
    case Json::value_t::string: return qs(value.get<std::string>());
    case Json::value_t::boolean: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer: return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned: return QString::number(value.get<quint64>());
    case Json::value_t::number_float: return realToText(value.get<double>());
    case Json::value_t::null:
    case Json::value_t::discarded: return QString();
    default: return qs(value.dump());
    }
}

std::optional<qint64> jsonToInteger(const Json &value) {
    if (value.is_number_integer()) return value.get<qint64>();
    if (!value.is_string()) return std::nullopt;
    QString text = qs(value.get<std::string>()).trimmed();
    // One optional sign directly before the digits: toLongLong alone would also
    // take "- 12", and dropping a "+" first would let "+-12" through.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!wholeNumber.match(text).hasMatch()) return std::nullopt;
    if (text.startsWith(QLatin1Char('+'))) text.remove(0, 1);
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return number;
}

std::optional<double> jsonNumber(const Json &value) {
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

namespace {

// Whether a text is written as a decimal number: a sign, digits with or
// without a fraction, an exponent.
bool isDecimalNumberText(QStringView text) {
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) ++i;
        return i - from;
    };
    const auto skipEither = [&](char one, char other) {
        const bool found = i < text.size() && (text[i] == QLatin1Char(one) || text[i] == QLatin1Char(other));
        if (found) ++i;
        return found;
    };
    skipEither('+', '-');
    qsizetype mantissa = digits();
    if (skipEither('.', '.')) mantissa += digits();
    if (mantissa == 0) return false;
    if (skipEither('e', 'E')) {
        skipEither('+', '-');
        if (digits() == 0) return false;
    }
    return i == text.size();
}

} // namespace

std::optional<double> jsonToNumber(const Json &value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    const QString text = qs(value.get<std::string>()).trimmed();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok) return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    // The text reader refuses a number too small for a double (1e-999) with
    // zero. Bare in the reply it reads as the nearest double, zero: written
    // as a text it reads the same.
    if (number == 0.0 && isDecimalNumberText(text)) return text.startsWith(QLatin1Char('-')) ? -0.0 : 0.0;
    return std::nullopt;
}

std::optional<qint64> truncatedInteger(double number) {
    // 2^63 is exact as a double; every double below it and at least -2^63 fits.
    constexpr double limit = 9223372036854775808.0;
    if (!(number >= -limit && number < limit)) return std::nullopt;
    return qint64(std::trunc(number));
}

std::optional<int> jsonIntInRange(const Json &value, int minimum, int maximum) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto number = value.get<quint64>();
            if (number > quint64(std::max(maximum, 0))) return std::nullopt;
            return int(number) >= minimum ? std::optional<int>(int(number)) : std::nullopt;
        }
        const auto number = value.get<qint64>();
        if (number < minimum || number > maximum) return std::nullopt;
        return int(number);
    }
    if (!value.is_number_float()) return std::nullopt;
    const double number = value.get<double>();
    if (!(number >= minimum && number < double(maximum) + 1)) return std::nullopt;
    return int(std::trunc(number));
}

bool jsonNestsDeeperThan(const char *begin, const char *end, int limit) {
    int depth = 0;
    bool inString = false;
    for (const char *p = begin; p < end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\') ++p;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

void refuseNulInJson(const char *begin, const char *end) {
    const void *nul = std::memchr(begin, 0, std::size_t(end - begin));
    if (!nul) return;
    const std::size_t at = std::size_t(static_cast<const char *>(nul) - begin);
    throw Json::parse_error::create(101, at + 1, "syntax error: the text holds a NUL byte", nullptr);
}

Json parseJson(const char *begin, const char *end) {
    refuseNulInJson(begin, end);
    if (jsonNestsDeeperThan(begin, end, maxJsonDepth)) throw JsonDepthError();
    return Json::parse(begin, end);
}

Json parseJson(const QByteArray &text) { return parseJson(text.constData(), text.constData() + text.size()); }

Json parseJson(const std::string &text) { return parseJson(text.data(), text.data() + text.size()); }

namespace {

bool isTokenCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '+' ||
           c == '-';
}

bool startsNumberLike(char c) { return (c >= '0' && c <= '9') || c == '-' || c == 'N' || c == 'I'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a token is a JSON number, -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?,
// that no double holds: one that reads as infinite. Decided in one pass from
// where its first significant digit stands and from its exponent, without
// converting it, so that a reply of a million such values or of one number a
// megabyte long costs no more than reading it. Only a number of the same order
// as the largest double is converted, by a reader that reports the overflow
// rather than throwing.
bool overflowsDouble(std::string_view token) {
    const std::size_t size = token.size();
    std::size_t i = 0;
    if (i < size && token[i] == '-') ++i;
    // The power of ten of the first significant digit, counted from the
    // digits before the exponent; none while every digit so far is zero.
    std::optional<qint64> magnitude;
    if (i < size && token[i] == '0') {
        ++i;
    } else {
        const std::size_t from = i;
        while (i < size && isDigit(token[i])) ++i;
        if (i == from) return false;
        magnitude = qint64(i - from) - 1;
    }
    if (i < size && token[i] == '.') {
        const std::size_t from = ++i;
        while (i < size && isDigit(token[i])) {
            if (!magnitude && token[i] != '0') magnitude = -qint64(i - from) - 1;
            ++i;
        }
        if (i == from) return false;
    }
    // Past this an exponent only moves the number further out of range (or
    // into zero); the cap keeps the sum below from overflowing.
    constexpr qint64 exponentCap = qint64(1) << 40;
    qint64 exponent = 0;
    if (i < size && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < size && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
        const std::size_t from = i;
        while (i < size && isDigit(token[i])) {
            if (exponent < exponentCap) exponent = exponent * 10 + (token[i] - '0');
            ++i;
        }
        if (i == from) return false;
        if (negative) exponent = -exponent;
    }
    if (i != size || !magnitude) return false;
    // The largest double is about 1.8e308: every number written with a
    // smaller power fits, every one with a larger power overflows.
    const qint64 power = *magnitude + exponent;
    if (power != 308) return power > 308;
    double value = 0;
    return std::from_chars(token.data(), token.data() + size, value).ec == std::errc::result_out_of_range;
}

bool isNonFiniteToken(std::string_view token) {
    return token == "NaN" || token == "Infinity" || token == "-Infinity" || overflowsDouble(token);
}

} // namespace

QByteArray quoteNonFiniteNumbers(const QByteArray &json) {
    const char *text = json.constData();
    const qsizetype size = json.size();
    QByteArray quoted;
    qsizetype copied = 0;
    // Only values are quoted: a bare token where a key belongs stays as
    // malformed as it came.
    std::vector<char> open;
    char previous = 0;
    bool inString = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            open.push_back(c);
        } else if ((c == ']' || c == '}') && !open.empty()) {
            open.pop_back();
        } else if (startsNumberLike(c)) {
            qsizetype end = i;
            while (end < size && isTokenCharacter(text[end])) ++end;
            const bool inList = !open.empty() && open.back() == '[';
            const bool valuePlace = previous == ':' || previous == '[' || previous == 0 || (previous == ',' && inList);
            const std::string_view token(text + i, std::size_t(end - i));
            if (valuePlace && isNonFiniteToken(token)) {
                quoted.append(text + copied, i - copied).append('"').append(token.data(), qsizetype(token.size()));
                quoted.append('"');
                copied = end;
            }
            i = end - 1;
        }
        previous = c;
    }
    if (copied == 0) return json;
    return quoted.append(text + copied, size - copied);
}

QStringList jsonTextList(const Json &value) {
    QStringList out;
    if (!value.is_array()) return out;
    for (const auto &element : value) {
        const QString text = jsonToText(element).trimmed();
        if (!text.isEmpty()) out << text;
    }
    return out;
}

QString jsonDump(const Json &value) { return qs(value.dump()); }

} // namespace tovran
