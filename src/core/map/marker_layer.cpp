#include "core/map/marker_layer.h"

#include <QPainter>

#include <algorithm>

namespace tovran {

namespace {
// The smallest rectangle holding every pixel that is not fully transparent.
QRect paintedBounds(const QImage &image) {
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRectF boxAt(const QPointF &center, const QSizeF &size) {
    return {center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height()};
}
} // namespace

MarkerLayer::MarkerLayer(QObject *parent) : MapLayer(Kind::markers, parent) {}

void MarkerLayer::setMarkers(QList<MapMarker> markers) {
    // Pictures of the outgoing list, by content, for markers that come back unchanged.
    // A list replaced before it was ever painted leaves the older pictures in place.
    if (!images_.isEmpty()) {
        reusable_.clear();
        for (qsizetype i = 0; i < markers_.size() && i < images_.size(); ++i)
            if (markers_[i].contentKey != 0) reusable_.insert(markers_[i].contentKey, {images_[i], imageOffsets_[i]});
    }
    markers_ = std::move(markers);
    images_.clear();
    emit changed();
}

void MarkerLayer::paint(QPainter &painter, const MapViewport &viewport) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (images_.size() != markers_.size() || ratio != imageRatio_) {
        images_.clear();
        imageOffsets_.clear();
        const bool sameRatio = ratio == imageRatio_;
        for (const auto &marker : std::as_const(markers_)) {
            if (sameRatio && marker.contentKey != 0) {
                const auto kept = reusable_.constFind(marker.contentKey);
                if (kept != reusable_.constEnd()) {
                    images_ << kept->first;
                    imageOffsets_ << kept->second;
                    continue;
                }
            }
            QImage image((marker.size * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            if (marker.paint) {
                QPainter imagePainter(&image);
                marker.paint(imagePainter, QRectF(QPointF(0, 0), marker.size));
            }
            const QRect painted = paintedBounds(image);
            QImage cropped = painted.isEmpty() ? QImage() : image.copy(painted);
            cropped.setDevicePixelRatio(ratio);
            images_ << cropped;
            imageOffsets_ << QPointF(painted.topLeft()) / ratio;
        }
        imageRatio_ = ratio;
        reusable_.clear();
    }
    const QRectF visible(QPointF(0, 0), viewport.size());
    for (qsizetype i = 0; i < markers_.size(); ++i) {
        if (images_[i].isNull()) continue;
        const QRectF box = boxAt(viewport.toScreen(markers_[i].point), markers_[i].size);
        if (box.intersects(visible)) painter.drawImage(box.topLeft() + imageOffsets_[i], images_[i]);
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
