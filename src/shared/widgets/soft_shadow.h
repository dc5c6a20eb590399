#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>

namespace tovran {

// Soft shadows and glows: a shape filled with `color` and blurred by about
// `blurRadius` logical pixels, as an image `blurRadius` larger on every side
// than the shape's bounds (draw it at bounds.topLeft() - (blur, blur)).
QImage softShadowImage(const QPainterPath &shape, const QColor &color, qreal blurRadius, qreal devicePixelRatio = 1);

// Blurs an image in place, in its alpha and colour alike.
void blurImage(QImage &image, int radius);

} // namespace tovran
