#pragma once

#include <QString>

namespace tovran {

// The correctly rounded decimal of `value` with a fixed count of decimals; an
// exact half rounds away from zero (2.25 → "2.3", -0.5 → "-1"), unlike the
// C library's ties-to-even.
QString decimalText(double value, int decimals);

} // namespace tovran
