#pragma once

#include "core/platform/windows/windows_display_info.h"

#include <QString>

#include <optional>

namespace tovran {

// The texts the display chooser and the display topology panel show.

// "Display <position>", with " — Primary" for the primary display; the
// position counts from 1 in listing order.
QString operationsCenterDisplayTitle(int position, bool primary);
// "<width> × <height> • <effective name>", whole numbers.
QString operationsCenterDisplayChoiceLine(const WindowsDisplayInfo &display);
// Without decimals when whole, else with exactly one.
QString operationsCenterDisplayNumber(double value);
// "125%" for 1.25; "Unknown" without a scale factor.
QString operationsCenterDisplayScale(const std::optional<double> &scaleFactor);
// "1 display detected", "0 displays detected".
QString operationsCenterDisplayCountLine(qsizetype count);

} // namespace tovran
