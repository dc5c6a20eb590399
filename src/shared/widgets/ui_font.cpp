/*
 * Adds letter spacing to the application's font; a spacing of 0 leaves appFont()'s own setting
 * untouched.
 */
#include "shared/widgets/ui_font.h"

#include "shared/theme/app_text_theme.h"

namespace tovran {

QFont uiFont(qreal size, int weight, qreal letterSpacing) {
    QFont font = appFont(size, weight);
    if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

} // namespace tovran
