#include "shared/theme/system_color_scheme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

namespace tovran {

bool systemPrefersDarkColorScheme() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme();
    if (scheme != Qt::ColorScheme::Unknown) return scheme == Qt::ColorScheme::Dark;
#endif
    // Themes are applied to windows only, so the application palette is still
    // the one the desktop gave.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace tovran
