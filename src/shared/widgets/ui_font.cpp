#include "shared/widgets/ui_font.h"

#include <QGuiApplication>

namespace tovran {

QFont uiFont(qreal pixelSize, int weight, qreal letterSpacing) {
    QFont font = QGuiApplication::font();
#ifndef Q_OS_WIN
    font.setFamilies({QStringLiteral("Roboto"), font.family(), QStringLiteral("sans-serif")});
#endif
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

} // namespace tovran
