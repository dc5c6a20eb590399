#include "shared/widgets/kept_picture.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tovran {

void KeptPicture::draw(QPainter &painter, const QWidget *widget, const QString &look,
                       const std::function<void(QPainter &)> &paint) {
    // A widget rendered into a sharper image paints through a scaled painter
    // on a device of its own ratio: the larger of the two is what lands.
    const QTransform device = painter.deviceTransform();
    const qreal ratio = std::max(painter.device()->devicePixelRatioF(), std::hypot(device.m11(), device.m12()));
    const QSize pixels = (QSizeF(widget->size()) * ratio).toSize();
    if (image_.isNull() || look != look_ || image_.size() != pixels || image_.devicePixelRatio() != ratio) {
        image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(ratio);
        image_.fill(Qt::transparent);
        QPainter picture(&image_);
        picture.setFont(widget->font());
        paint(picture);
        look_ = look;
        ++paintCount_;
    }
    painter.drawImage(QPointF(0, 0), image_);
}

} // namespace tovran
