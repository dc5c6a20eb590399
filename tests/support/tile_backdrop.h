#pragma once

#include <QImage>
#include <QPainter>

namespace tovran::test {

// A tile image `size` logical pixels large with paint under what a test lays
// on it, so that the blend shows: a see-through band down its left half and
// an opaque block right of it.
inline QImage tileBackdrop(QSize size, qreal ratio) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const double w = size.width(), h = size.height();
    painter.fillRect(QRectF(0, 0, w / 2, h), QColor(30, 90, 160, 200));
    painter.fillRect(QRectF(w * 75 / 128, h * 25 / 128, w * 75 / 256, h * 75 / 128), QColor(240, 230, 200));
    return image;
}

} // namespace tovran::test
