#pragma once

#include <QRgb>

namespace tovran::console_palette {

// The console's dark slate chrome (sidebar, detached title bars): fixed in
// both themes, so the frame around the pages reads the same whatever mode.
constexpr QRgb slate950 = 0xFF0F172A;
constexpr QRgb slate900 = 0xFF172033;
constexpr QRgb slate800 = 0xFF1E293B;
constexpr QRgb slate700 = 0xFF334155;
constexpr QRgb slate500 = 0xFF64748B;
constexpr QRgb slate400 = 0xFF94A3B8;
constexpr QRgb slate300 = 0xFFCBD5E1;
constexpr QRgb blue700 = 0xFF1D4ED8;
constexpr QRgb blue600 = 0xFF2563EB;
constexpr QRgb blue500 = 0xFF3B82F6;

} // namespace tovran::console_palette
