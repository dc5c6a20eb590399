#pragma once

#include <QFont>

namespace tovran {

// The application's font at `size` logical pixels with a letter spacing,
// for text that a widget paints itself.
QFont uiFont(qreal size, int weight = QFont::Normal, qreal letterSpacing = 0);

} // namespace tovran
