/*
 * Reads loosely typed JSON values into text, grid integers and truth values. Blank or null text
 * counts as absent, and requiredText turns that absence into a format failure. The integer and
 * truth readers accept several JSON kinds but throw a format failure for a value they cannot
 * represent, with the caller's message where one is passed.
 */
#include "features/operations_center/models/operations_center_json_rules.h"

#include "features/operations_center/models/operations_center_exception.h"

#include <cmath>
#include <limits>

namespace tovran::operations_center_json {

namespace {
// Both int limits are exact as doubles, so the comparison does not round at the edges.
bool fitsInt(double value) {
    return value >= static_cast<double>(std::numeric_limits<int>::min()) &&
           value <= static_cast<double>(std::numeric_limits<int>::max());
}
} // namespace

std::optional<QString> optionalText(const Json &value) {
    if (value.is_null()) return std::nullopt;
    const QString text = jsonToText(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

QString requiredText(const Json &value, const QString &message) {
    auto text = optionalText(value);
    if (!text) throw OperationsCenterFormatException(message);
    return *text;
}

int gridInteger(const Json &value, const QString &message) {
    // Handled apart so that a huge unsigned value is compared before any signed conversion could
    // wrap it: 5000000000 is refused.
    if (value.is_number_unsigned()) {
        if (value.get<quint64>() <= static_cast<quint64>(std::numeric_limits<int>::max())) return value.get<int>();
        throw OperationsCenterFormatException(message);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 4.0 is read as 4 and 4.5 is refused. The range test must precede the cast, which is
        // undefined for values outside int.
        if (std::isfinite(number) && std::trunc(number) == number && fitsInt(number)) return static_cast<int>(number);
        throw OperationsCenterFormatException(message);
    }
    const auto integer = jsonToInteger(value);
    if (!integer || *integer < std::numeric_limits<int>::min() || *integer > std::numeric_limits<int>::max()) {
        throw OperationsCenterFormatException(message);
    }
    return static_cast<int>(*integer);
}

bool truthValue(const Json &value) {
    if (value.is_null()) return false;
    if (value.is_boolean()) return value.get<bool>();
    // Any number but zero is true, so 2 is accepted, while the text "2" matches neither word list
    // and throws.
    if (value.is_number()) return value.get<double>() != 0.0;
    const QString text = jsonToText(value).trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no")) return false;
    throw OperationsCenterFormatException(QStringLiteral("Operations Center boolean value is invalid."));
}

} // namespace tovran::operations_center_json
