#pragma once

#include "shared/theme/app_ui_theme.h"

#include <QColor>

namespace tovran {

// The citizen map's accent: the own barangay, the active control, the chosen
// layer. A lighter blue on dark cards keeps its contrast.
inline QColor citizenMapAccent(const AppUiTheme &ui) {
    return ui.isDark ? QColor::fromRgba(0xFF93C5FD) : QColor::fromRgba(0xFF1D4ED8);
}

// The faint blue behind an active control or the chosen layer.
inline QColor citizenMapAccentSurface(const AppUiTheme &ui) {
    return ui.isDark ? QColor::fromRgba(0xFF1E3A5F) : QColor::fromRgba(0xFFEFF6FF);
}

} // namespace tovran
