#pragma once

#include <QFont>

namespace tovran {

// A font of the application's text family at `pixelSize` logical pixels
// (rounded to whole pixels), with the weight and letter spacing given.
QFont uiFont(qreal pixelSize, int weight = QFont::Normal, qreal letterSpacing = 0);

} // namespace tovran
