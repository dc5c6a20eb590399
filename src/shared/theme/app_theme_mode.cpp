/*
 * Converts the theme mode to and from its stored text, and resolves it to dark or light.
 */
#include "shared/theme/app_theme_mode.h"

namespace tovran {

QString appThemeModeName(AppThemeMode mode) {
    switch (mode) {
    case AppThemeMode::light: return QStringLiteral("light");
    case AppThemeMode::dark: return QStringLiteral("dark");
    // Breaking out lets the final return also cover a value outside the enumerators.
    case AppThemeMode::system: break;
    }
    return QStringLiteral("system");
}

AppThemeMode parseAppThemeMode(const QString &stored) {
    // For example, " Dark " becomes "dark" and matches below.
    const QString normalized = stored.trimmed().toLower();
    if (normalized == QLatin1String("light")) return AppThemeMode::light;
    if (normalized == QLatin1String("dark")) return AppThemeMode::dark;
    return AppThemeMode::system;
}

bool appThemeModeIsDark(AppThemeMode mode, bool systemIsDark) {
    switch (mode) {
    case AppThemeMode::light: return false;
    case AppThemeMode::dark: return true;
    case AppThemeMode::system: break;
    }
    return systemIsDark;
}

} // namespace tovran
