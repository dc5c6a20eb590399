#pragma once

#include <QString>

namespace tovran {

// The user's choice of brightness; system follows the desktop.
enum class AppThemeMode { system, light, dark };

// The stored form is the value's own name.
QString appThemeModeName(AppThemeMode mode);

// Blanks and letter case are ignored; anything but "light" or "dark" (including
// nothing at all) means system.
AppThemeMode parseAppThemeMode(const QString &stored);

// Whether the dark theme is shown for `mode` while the desktop is (or is not) dark.
bool appThemeModeIsDark(AppThemeMode mode, bool systemIsDark);

} // namespace tovran
