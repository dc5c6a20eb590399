#include "core/utils/decimal_format.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace tovran {

QString formatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return QString::number(value);
    // The exact decimal expansion of the double, far enough to see every digit
    // that matters; printf itself would round an exact half to even.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.90f", std::fabs(value));
    std::string digits(buffer);
    const size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = digits.substr(point + 1);
    const bool roundUp = fraction[size_t(decimals)] >= '5';
    std::string kept = whole + fraction.substr(0, size_t(decimals));
    if (roundUp) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9') kept[size_t(i--)] = '0';
        if (i < 0) kept.insert(kept.begin(), '1');
        else ++kept[size_t(i)];
    }
    std::string text = decimals > 0 ? kept.substr(0, kept.size() - size_t(decimals)) + '.' +
                                          kept.substr(kept.size() - size_t(decimals))
                                    : kept;
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    if (value < 0 && !zero) text.insert(text.begin(), '-');
    return QString::fromStdString(text);
}

} // namespace tovran
