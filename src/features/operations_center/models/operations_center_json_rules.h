#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

// The operations center's documents accept more than strict:: (whole reals
// and numeric texts as grid integers, yes/no as truth values) and refuse with
// their own sentences; so they keep these rules rather than the strict or
// tolerant readers of core/json.
namespace tovran::operations_center_json {

// The value's text form, trimmed; none when absent, null or blank.
std::optional<QString> optionalText(const Json &value);

// The trimmed text form of a value that must not be absent, null or blank;
// a format failure with `message` otherwise.
QString requiredText(const Json &value, const QString &message);

// A grid integer: a JSON integer, a JSON number without a fraction part, or a
// text holding a decimal integer. Values outside the int range are refused so
// that grid arithmetic never overflows. A format failure with `message` otherwise.
int gridInteger(const Json &value, const QString &message);

// Absent and null are false; numbers are true unless 0; texts true/1/yes and
// false/0/no in any case; anything else is a format failure.
bool truthValue(const Json &value);

} // namespace tovran::operations_center_json
