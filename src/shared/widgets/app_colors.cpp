/*
 * Holds the light and dark palettes and decides which one applies to a widget. The choice is made
 * per window, from a property that forces it or else from the window's palette, so the widgets of
 * one window agree. Colours are returned by value and nothing is cached; a caller asks again after
 * a theme change.
 */
#include "shared/widgets/app_colors.h"

#include <QWidget>

namespace tovran {

UiColors UiColors::light() {
    UiColors c;
    // This QColor constructor ignores the alpha byte, so a translucent colour could not be written
    // this way.
    c.panel = QColor(0xFFFFFFFF);
    c.panelMuted = QColor(0xFFF4F2FA);
    c.panelRaised = QColor(0xFFEFEDF4);
    c.panelStrong = QColor(0xFFE9E7EF);
    c.text = QColor(0xFF111827);
    c.textMuted = QColor(0xFF64748B);
    c.primary = QColor(0xFF1D4ED8);
    c.selected = QColor(0xFFDCE1FF);
    c.onSelected = QColor(0xFF364479);
    c.border = QColor(0xFFE2E8F0);
    c.borderStrong = QColor(0xFFCBD5E1);
    c.danger = QColor(0xFFDC2626);
    c.dangerSurface = QColor(0xFFFFDAD6);
    c.warning = QColor(0xFFD97706);
    c.warningSurface = QColor(0xFFFEF3C7);
    c.success = QColor(0xFF16A34A);
    c.background = QColor(0xFFF6F8FB);
    c.inputFill = QColor(0xFFF8FAFC);
    c.onPrimary = QColor(0xFFFFFFFF);
    c.isDark = false;
    return c;
}

UiColors UiColors::dark() {
    UiColors c;
    c.panel = QColor(0xFF111827);
    c.panelMuted = QColor(0xFF1A1B21);
    c.panelRaised = QColor(0xFF1E1F25);
    c.panelStrong = QColor(0xFF292A2F);
    c.text = QColor(0xFFF8FAFC);
    c.textMuted = QColor(0xFFD4DCE8);
    c.primary = QColor(0xFF60A5FA);
    // The light theme's selected pair with fill and text swapped.
    c.selected = QColor(0xFF364479);
    c.onSelected = QColor(0xFFDCE1FF);
    c.border = QColor(0xFF344258);
    c.borderStrong = QColor(0xFF64748B);
    c.danger = QColor(0xFFDC2626);
    c.dangerSurface = QColor(0xFF93000A);
    c.warning = QColor(0xFFFBBF24);
    c.warningSurface = QColor(0xFF3A2A0C);
    c.success = QColor(0xFF4ADE80);
    c.background = QColor(0xFF0B1220);
    c.inputFill = QColor(0xFF182235);
    c.onPrimary = QColor(0xFF07111F);
    c.isDark = true;
    return c;
}

bool AppColors::isDark(const QWidget *widget) {
    // Without a widget the light colours apply.
    if (!widget) return false;
    const QWidget *window = widget->window();
    const QVariant forced = window->property("tovranDark");
    // A property set to false counts too: it forces light even over a dark palette.
    if (forced.isValid()) return forced.toBool();
    // Lightness is the mean of the largest and smallest channel: 0xFF0B1220 gives about 21 and is
    // dark, 0xFFF6F8FB about 248 and is light.
    return window->palette().color(QPalette::Window).lightness() < 128;
}

UiColors AppColors::ui(const QWidget *widget) { return isDark(widget) ? UiColors::dark() : UiColors::light(); }

QColor AppColors::snackBarBackground(const QWidget *widget) {
    return isDark(widget) ? QColor(0xFF1E293B) : QColor(0xFF0F172A);
}

} // namespace tovran
