#include "shared/theme/app_color_scheme.h"

namespace tovran {

namespace {

QColor argb(QRgb value) { return QColor::fromRgba(value); }

// The generated scheme before the overrides. Computed once from the seed with
// the HCT colour space: seed hue about 275.22; primary palette chroma 36,
// tertiary palette hue + 60 with chroma 24, neutral palette chroma 6, error
// palette hue 25 with chroma 84. Light roles use tones 40/100/90/30, dark
// roles 80/20/30/90; surface containers are neutral tones 100/96/94/92/90 in
// light and 4/10/12/17/22 in dark.
AppColorScheme generatedScheme(bool dark) {
    AppColorScheme s;
    s.isDark = dark;
    if (!dark) {
        s.onPrimary = argb(0xFFFFFFFF);
        s.primaryContainer = argb(0xFFDCE1FF);
        s.onPrimaryContainer = argb(0xFF364479);
        s.tertiary = argb(0xFF75546F);
        s.onTertiary = argb(0xFFFFFFFF);
        s.errorContainer = argb(0xFFFFDAD6);
        s.onErrorContainer = argb(0xFF93000A);
        s.surfaceContainerLowest = argb(0xFFFFFFFF);
        s.surfaceContainerLow = argb(0xFFF4F2FA);
        s.surfaceContainer = argb(0xFFEFEDF4);
        s.surfaceContainerHigh = argb(0xFFE9E7EF);
        s.surfaceContainerHighest = argb(0xFFE3E1E9);
    } else {
        s.onPrimary = argb(0xFF1E2D61);
        s.primaryContainer = argb(0xFF364479);
        s.onPrimaryContainer = argb(0xFFDCE1FF);
        s.tertiary = argb(0xFFE4BADA);
        s.onTertiary = argb(0xFF43273F);
        // Deep enough for the light red of the dark theme to read on it.
        s.errorContainer = argb(0xFF4C0B0B);
        s.onErrorContainer = argb(0xFFFFDAD6);
        s.surfaceContainerLowest = argb(0xFF0D0E13);
        s.surfaceContainerLow = argb(0xFF1A1B21);
        s.surfaceContainer = argb(0xFF1E1F25);
        s.surfaceContainerHigh = argb(0xFF292A2F);
        s.surfaceContainerHighest = argb(0xFF34343A);
    }
    return s;
}

} // namespace

AppThemeInputs AppThemeInputs::light() {
    AppThemeInputs in;
    in.isDark = false;
    in.outline = argb(0xFFCBD5E1);
    in.outlineVariant = argb(0xFFE2E8F0);
    in.primary = argb(0xFF1D4ED8);
    in.background = argb(0xFFF6F8FB);
    in.inputFill = argb(0xFFF8FAFC);
    in.surface = argb(0xFFFFFFFF);
    in.text = argb(0xFF111827);
    in.mutedText = argb(0xFF52607A);
    return in;
}

AppThemeInputs AppThemeInputs::dark() {
    AppThemeInputs in;
    in.isDark = true;
    in.outline = argb(0xFF64748B);
    in.outlineVariant = argb(0xFF344258);
    in.primary = argb(0xFF60A5FA);
    in.background = argb(0xFF0B1220);
    in.inputFill = argb(0xFF182235);
    in.surface = argb(0xFF111827);
    in.text = argb(0xFFF8FAFC);
    in.mutedText = argb(0xFFD4DCE8);
    return in;
}

AppColorScheme AppColorScheme::fromInputs(const AppThemeInputs &inputs) {
    AppColorScheme s = generatedScheme(inputs.isDark);
    s.primary = inputs.primary;
    s.secondary = argb(0xFF0EA5E9);
    s.surface = inputs.surface;
    s.onSurface = inputs.text;
    s.onSurfaceVariant = inputs.mutedText;
    s.outline = inputs.outline;
    s.outlineVariant = inputs.outlineVariant;
    // Each red reads at 4.5:1 on every surface of its theme, and white or the
    // panel colour reads on it where it fills a button.
    s.error = argb(inputs.isDark ? 0xFFF87171 : 0xFFB91C1C);
    s.onError = argb(inputs.isDark ? 0xFF450A0A : 0xFFFFFFFF);
    return s;
}

} // namespace tovran
