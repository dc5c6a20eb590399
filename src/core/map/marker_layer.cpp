#include "core/map/marker_layer.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace tovran {

namespace {
// The smallest rectangle holding every pixel that is not fully transparent.
QRect paintedBounds(const QImage &image) {
    const int width = image.width(), height = image.height();
    int left = width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        // Premultiplied: a pixel with no paint is all zero bits, so a row is
        // empty when the OR of its pixels is (a loop the compiler vectorises
        // once the width is a local rather than a call).
        quint32 any = 0;
        for (int x = 0; x < width; ++x) any |= line[x];
        if (any == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        int x = 0;
        while (x < left && line[x] == 0) ++x;
        left = std::min(left, x);
        x = width - 1;
        while (x > right && line[x] == 0) --x;
        right = std::max(right, x);
    }
    if (top < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRectF boxAt(const QPointF &center, const QSizeF &size) {
    return {center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height()};
}

// Pictures kept across lists, in kilobytes: a few lists of a few hundred markers.
constexpr qsizetype recentPictureKilobytes = 16 * 1024;
} // namespace

MarkerLayer::MarkerLayer(QObject *parent) : MapLayer(Kind::markers, parent), recent_(recentPictureKilobytes) {}

void MarkerLayer::setMarkers(QList<MapMarker> markers) {
    // The outgoing list's pictures stay at hand for one more list, whatever
    // their number: a refresh of a large network changes few of them, more
    // than the kept pictures can hold. A list replaced before it was ever
    // painted leaves the older ones in place.
    QHash<quint64, Picture> outgoing;
    for (qsizetype i = 0; i < painted_.size() && i < markers_.size(); ++i)
        if (painted_.testBit(i) && markers_[i].contentKey != 0) outgoing.insert(markers_[i].contentKey, pictures_[i]);
    if (!outgoing.isEmpty()) outgoing_ = std::move(outgoing);
    markers_ = std::move(markers);
    pictures_.clear();
    painted_.clear();
    emit changed();
}

MarkerLayer::Picture MarkerLayer::paintPicture(const MapMarker &marker, qreal ratio) {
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
    return {cropped, QPointF(painted.topLeft()) / ratio};
}

const MarkerLayer::Picture &MarkerLayer::pictureAt(qsizetype index) {
    Picture &picture = pictures_[index];
    if (painted_.testBit(index)) return picture;
    painted_.setBit(index);
    const MapMarker &marker = markers_[index];
    // Each content is painted once, by the first marker that shows it; later
    // ones, in this list or the next, take the kept picture.
    if (marker.contentKey != 0) {
        if (const Picture *kept = recent_.object(marker.contentKey)) return picture = *kept;
        if (const auto outgoing = outgoing_.constFind(marker.contentKey); outgoing != outgoing_.constEnd())
            return picture = *outgoing;
    }
    // Painted here rather than on workers: a worker thread sets up its own
    // fonts and glyphs first, which costs more than the pictures themselves.
    picture = paintPicture(marker, imageRatio_);
    if (marker.contentKey != 0)
        recent_.insert(marker.contentKey, new Picture(picture),
                       std::max<qsizetype>(1, picture.image.sizeInBytes() / 1024));
    return picture;
}

void MarkerLayer::prepare(QList<MapMarker> markers) {
    prepared_ = std::move(markers);
    if (preparing_ || prepared_.isEmpty()) return;
    preparing_ = true;
    QTimer::singleShot(0, this, &MarkerLayer::prepareSome);
}

void MarkerLayer::prepareSome() {
    preparing_ = false;
    // Before the first frame the pixel ratio is unknown: the first frame resumes.
    if (imageRatio_ <= 0 || prepareSliceMs_ <= 0) return;
    // A few pictures per turn keep the event loop responsive.
    QElapsedTimer budget;
    budget.start();
    while (!prepared_.isEmpty() && budget.elapsed() < prepareSliceMs_) {
        const MapMarker marker = prepared_.takeLast();
        if (marker.contentKey == 0 || recent_.contains(marker.contentKey)) continue;
        const Picture picture = paintPicture(marker, imageRatio_);
        recent_.insert(marker.contentKey, new Picture(picture),
                       std::max<qsizetype>(1, picture.image.sizeInBytes() / 1024));
    }
    if (!prepared_.isEmpty()) {
        preparing_ = true;
        QTimer::singleShot(0, this, &MarkerLayer::prepareSome);
    }
    emit prepareProgressed();
}

bool MarkerLayer::hasPicturesFor(const QList<MapMarker> &markers) const {
    if (markers.isEmpty()) return true;
    if (imageRatio_ <= 0) return false;
    return std::all_of(markers.cbegin(), markers.cend(), [this](const MapMarker &marker) {
        return marker.contentKey == 0 || recent_.contains(marker.contentKey);
    });
}

void MarkerLayer::paint(QPainter &painter, const MapViewport &viewport) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (ratio != imageRatio_) {
        recent_.clear();
        outgoing_.clear();
        imageRatio_ = ratio;
        pictures_.clear();
    }
    // Pictures are painted when their marker first comes into view: a large
    // network mostly lies outside it.
    if (pictures_.size() != markers_.size()) {
        pictures_ = QList<Picture>(markers_.size());
        painted_ = QBitArray(markers_.size());
    }
    if (!prepared_.isEmpty() && !preparing_) {
        preparing_ = true;
        QTimer::singleShot(0, this, &MarkerLayer::prepareSome);
    }
    const QRectF visible(QPointF(0, 0), viewport.size());
    for (qsizetype i = 0; i < markers_.size(); ++i) {
        const QRectF box = boxAt(viewport.toScreen(markers_[i].point), markers_[i].size);
        if (!box.intersects(visible)) continue;
        const Picture &picture = pictureAt(i);
        if (!picture.image.isNull()) painter.drawImage(box.topLeft() + picture.offset, picture.image);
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
