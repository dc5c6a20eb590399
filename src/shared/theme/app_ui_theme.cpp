/*
 * Derives the screens' semantic colours from a colour scheme. Most are copied from the scheme,
 * while the warning pair and success are chosen here by its brightness. light(), dark() and of()
 * return copies of the tokens held by AppTheme's themes, and key() turns a set of tokens into
 * comparable text.
 */
#include "shared/theme/app_ui_theme.h"

#include "shared/theme/app_color_scheme.h"
#include "shared/theme/app_theme.h"

namespace tovran {

AppUiTheme AppUiTheme::fromScheme(const AppColorScheme &scheme) {
    AppUiTheme ui;
    ui.panel = scheme.surface;
    ui.panelMuted = scheme.surfaceContainerLow;
    ui.panelRaised = scheme.surfaceContainer;
    ui.panelStrong = scheme.surfaceContainerHigh;
    ui.text = scheme.onSurface;
    ui.textMuted = scheme.onSurfaceVariant;
    ui.primary = scheme.primary;
    ui.selected = scheme.primaryContainer;
    ui.onSelected = scheme.onPrimaryContainer;
    ui.border = scheme.outlineVariant;
    ui.borderStrong = scheme.outline;
    ui.danger = scheme.error;
    ui.dangerSurface = scheme.errorContainer;
    ui.isDark = scheme.isDark;
    ui.warning = QColor::fromRgba(ui.isDark ? 0xFFFBBF24 : 0xFF92400E);
    ui.warningSurface = QColor::fromRgba(ui.isDark ? 0xFF3A2A0C : 0xFFFEF3C7);
    ui.success = QColor::fromRgba(ui.isDark ? 0xFF4ADE80 : 0xFF166534);
    return ui;
}

AppUiTheme AppUiTheme::light() { return AppTheme::lightTheme().ui; }

AppUiTheme AppUiTheme::dark() { return AppTheme::darkTheme().ui; }

AppUiTheme AppUiTheme::of(const QWidget *widget) { return AppTheme::of(widget).ui; }

QString AppUiTheme::key() const {
    QString key;
    // A new colour token must be listed here too, or changing it leaves the key the same. The dark
    // success colour, for example, adds "ff4ade80:".
    for (const QColor &color : {panel, panelMuted, panelRaised, panelStrong, text, textMuted, primary, selected,
                                onSelected, border, borderStrong, danger, dangerSurface, warning, warningSurface, success})
        key += QString::number(color.rgba(), 16) + QLatin1Char(':');
    return key + (isDark ? QLatin1Char('d') : QLatin1Char('l'));
}

} // namespace tovran
