#pragma once

#include <QColor>

namespace tovran {

// The eight base colours of one brightness, from which the whole theme is made.
struct AppThemeInputs {
    bool isDark = false;
    QColor outline;        // strong borders, outlined buttons, check box sides
    QColor outlineVariant; // borders and dividers
    QColor primary;
    QColor background; // window, page and canvas
    QColor inputFill;  // text fields and chips
    QColor surface;    // panels, cards, dialogs and bars
    QColor text;
    QColor mutedText;

    static AppThemeInputs light();
    static AppThemeInputs dark();
};

// The colour-scheme roles the screens read. The values are the Material 3
// tonal-spot scheme of the brand blue 0xFF1D4ED8 (contrast 0), with the roles
// that carry the brand and the semantic colours overridden by the inputs.
struct AppColorScheme {
    bool isDark = false;
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor tertiary;
    QColor onTertiary;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor outline;
    QColor outlineVariant;

    static AppColorScheme fromInputs(const AppThemeInputs &inputs);
};

} // namespace tovran
