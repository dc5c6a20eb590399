#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

class QWidget;

namespace tovran {

struct AppColorScheme;

// One text style. Sizes are logical pixels; a line height of 0 leaves the
// font's own line spacing.
struct AppTextStyle {
    qreal size = 13;
    int weight = QFont::Normal; // 100 to 900
    qreal lineHeight = 0;       // multiple of the size
    qreal letterSpacing = 0;    // logical pixels
    QColor color;

    QFont font() const;
    // Line spacing in logical pixels that a painter should advance by.
    qreal lineSpacing() const;

    AppTextStyle withSize(qreal newSize) const;
    AppTextStyle withWeight(int newWeight) const;
    AppTextStyle withColor(const QColor &newColor) const;
    AppTextStyle withLineHeight(qreal newLineHeight) const;
    AppTextStyle withLetterSpacing(qreal newLetterSpacing) const;

    // Gives a label or other plain widget this font and foreground colour.
    void applyTo(QWidget *widget) const;
};

// The text styles of a theme, in the text colour unless muted.
struct AppTextTheme {
    AppTextStyle displayLarge;
    AppTextStyle displayMedium;
    AppTextStyle headlineLarge;
    AppTextStyle headlineMedium;
    AppTextStyle titleLarge;
    AppTextStyle titleMedium;
    AppTextStyle titleSmall;
    AppTextStyle bodyLarge;
    AppTextStyle bodyMedium;
    AppTextStyle bodySmall;
    AppTextStyle labelLarge;
    AppTextStyle labelMedium;
    AppTextStyle labelSmall;

    static AppTextTheme build(const QColor &text, const QColor &muted);

    // The text theme of the window `widget` sits in.
    static AppTextTheme of(const QWidget *widget);
};

// Roboto everywhere but Windows, where the system UI font is used; the
// system sans-serif is the fallback.
QStringList appFontFamilies();
// A font of the application's families at `size` logical pixels.
QFont appFont(qreal size, int weight = QFont::Normal);

} // namespace tovran
