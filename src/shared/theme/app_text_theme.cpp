/*
 * Turns text styles given in logical pixels into Qt fonts and line distances, and fills a theme's
 * set of styles from two colours. Styles are plain values: the with functions return a changed
 * copy, so a variant leaves the theme's own style as it was. A widget's styles are looked up
 * through AppTheme::of, so they follow the theme that holds where the widget sits.
 */
#include "shared/theme/app_text_theme.h"

#include "shared/theme/app_theme.h"

#include <QPalette>
#include <QWidget>

namespace tovran {

QStringList appFontFamilies() {
#ifdef Q_OS_WIN
    return {QStringLiteral("Segoe UI")};
#else
    return {QStringLiteral("Roboto")};
#endif
}

// A size of 13 becomes 9.75 points. The size must be above zero, since Qt rejects other point
// sizes with a warning and keeps the default one.
QFont appFont(qreal size, int weight) {
    QFont font;
    font.setFamilies(appFontFamilies());
    font.setStyleHint(QFont::SansSerif);
    // Point sizes keep fractional sizes such as 10.5; at the logical 96 dpi a
    // pixel is three quarters of a point.
    font.setPointSizeF(size * 0.75);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont AppTextStyle::font() const {
    QFont result = appFont(size, weight);
    if (letterSpacing != 0) result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return result;
}

// Size 14 with a line height of 1.4 gives 19.6 pixels. With a line height of 0 the distance is
// measured from the font this style builds.
qreal AppTextStyle::lineSpacing() const {
    if (lineHeight > 0) return size * lineHeight;
    return QFontMetricsF(font()).lineSpacing();
}

AppTextStyle AppTextStyle::withSize(qreal newSize) const {
    AppTextStyle copy = *this;
    copy.size = newSize;
    return copy;
}

AppTextStyle AppTextStyle::withWeight(int newWeight) const {
    AppTextStyle copy = *this;
    copy.weight = newWeight;
    return copy;
}

AppTextStyle AppTextStyle::withColor(const QColor &newColor) const {
    AppTextStyle copy = *this;
    copy.color = newColor;
    return copy;
}

AppTextStyle AppTextStyle::withLineHeight(qreal newLineHeight) const {
    AppTextStyle copy = *this;
    copy.lineHeight = newLineHeight;
    return copy;
}

AppTextStyle AppTextStyle::withLetterSpacing(qreal newLetterSpacing) const {
    AppTextStyle copy = *this;
    copy.letterSpacing = newLetterSpacing;
    return copy;
}

// Starts from the widget's current palette so that its other roles survive. Setting a role without
// naming a group covers active, inactive and disabled alike, so a disabled label keeps this colour
// too.
void AppTextStyle::applyTo(QWidget *widget) const {
    if (!widget) return;
    widget->setFont(font());
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

AppTextTheme AppTextTheme::build(const QColor &text, const QColor &muted) {
    const auto style = [](qreal size, int weight, qreal lineHeight, const QColor &color) {
        AppTextStyle s;
        s.size = size;
        s.weight = weight;
        s.lineHeight = lineHeight;
        s.color = color;
        return s;
    };
    AppTextTheme t;
    t.displayLarge = style(36, 800, 1.1, text);
    t.displayMedium = style(30, 800, 1.1, text);
    t.headlineLarge = style(24, 700, 0, text);
    t.headlineMedium = style(20, 700, 0, text);
    t.titleLarge = style(18, 700, 0, text);
    t.titleMedium = style(14, 600, 0, text);
    t.titleSmall = style(13, 600, 0, text);
    t.bodyLarge = style(14, 400, 1.4, muted);
    t.bodyMedium = style(13, 400, 1.4, muted);
    t.bodySmall = style(12, 400, 1.35, muted);
    t.labelLarge = style(13, 600, 0, text);
    t.labelMedium = style(12, 600, 0, muted);
    t.labelSmall = style(11, 600, 0, muted);
    return t;
}

AppTextTheme AppTextTheme::of(const QWidget *widget) { return AppTheme::of(widget).textTheme; }

} // namespace tovran
