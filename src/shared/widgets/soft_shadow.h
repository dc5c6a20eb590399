#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>

namespace tovran {

// Soft shadows and glows: a shape filled with `color` and blurred by about
// `blurRadius` logical pixels, as an image `blurRadius` larger on every side
// than the shape's bounds (draw it at bounds.topLeft() - (blur, blur)).
QImage softShadowImage(const QPainterPath &shape, const QColor &color, qreal blurRadius, qreal devicePixelRatio = 1);
// The same for a rounded rectangle, pixel for pixel, at a cost that hardly
// grows with its size: at whole pixel ratios the blur is worked out for a
// smaller rectangle, whose straight middle is then drawn out to the size.
QImage softShadowImage(const QRectF &rect, qreal cornerRadius, const QColor &color, qreal blurRadius,
                       qreal devicePixelRatio = 1);

// Blurs an image in place, in its alpha and colour alike.
void blurImage(QImage &image, int radius);

} // namespace tovran
