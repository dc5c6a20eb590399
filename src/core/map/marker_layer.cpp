#include "core/map/marker_layer.h"

#include <QPainter>

namespace tovran {

namespace {
QRectF boxAt(const QPointF &center, const QSizeF &size) {
    return {center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height()};
}
} // namespace

MarkerLayer::MarkerLayer(QObject *parent) : MapLayer(Kind::markers, parent) {}

void MarkerLayer::setMarkers(QList<MapMarker> markers) {
    markers_ = std::move(markers);
    images_.clear();
    emit changed();
}

void MarkerLayer::paint(QPainter &painter, const MapViewport &viewport) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (images_.size() != markers_.size() || ratio != imageRatio_) {
        images_.clear();
        imageRatio_ = ratio;
        for (const auto &marker : std::as_const(markers_)) {
            QImage image((marker.size * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            if (marker.paint) {
                QPainter imagePainter(&image);
                marker.paint(imagePainter, QRectF(QPointF(0, 0), marker.size));
            }
            images_ << image;
        }
    }
    const QRectF visible(QPointF(0, 0), viewport.size());
    for (qsizetype i = 0; i < markers_.size(); ++i) {
        const QRectF box = boxAt(viewport.toScreen(markers_[i].point), markers_[i].size);
        if (box.intersects(visible)) painter.drawImage(box.topLeft(), images_[i]);
    }
}

qsizetype MarkerLayer::interactiveMarkerAt(const QPointF &screen, const MapViewport &viewport) const {
    for (qsizetype i = markers_.size() - 1; i >= 0; --i) {
        const auto &marker = markers_[i];
        if (marker.interactive && boxAt(viewport.toScreen(marker.point), marker.size).contains(screen)) return i;
    }
    return -1;
}

bool MarkerLayer::tapAt(const QPointF &screen, const MapViewport &viewport) {
    const qsizetype index = interactiveMarkerAt(screen, viewport);
    if (index < 0) return false;
    const MapMarker marker = markers_[index];
    if (marker.onTap) marker.onTap();
    emit markerTapped(marker.key);
    return true;
}

bool MarkerLayer::hitsInteractive(const QPointF &screen, const MapViewport &viewport) const {
    return interactiveMarkerAt(screen, viewport) >= 0;
}

} // namespace tovran
