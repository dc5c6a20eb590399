#pragma once

#include <QString>

namespace tovran {

// `value` with exactly `decimals` decimals: the correctly rounded decimal of
// the stored double, an exact half rounding away from zero ("-0" never shows).
QString formatFixed(double value, int decimals);

} // namespace tovran
