#include "core/map/polygon_layer.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tovran {

namespace {
QPolygonF projected(const QList<LatLng> &ring) {
    QPolygonF polygon;
    polygon.reserve(ring.size() + 1);
    for (const auto &point : ring) polygon << WebMercator::project(point, 0);
    if (!polygon.isEmpty() && polygon.first() != polygon.last()) polygon << polygon.first();
    return polygon;
}
} // namespace

PolygonLayer::PolygonLayer(QObject *parent) : MapLayer(Kind::polygons, parent) {}

PolygonLayer::PolygonLayer(Kind kind, QObject *parent) : MapLayer(kind, parent) {}

void PolygonLayer::setPolygons(QList<MapPolygon> polygons) {
    // A refresh often hands over the same shapes and colours: keep the picture.
    if (polygons == polygons_) return;
    polygons_ = std::move(polygons);
    cache_.valid = false;
    rings_.clear();
    bounds_.clear();
    for (const auto &polygon : std::as_const(polygons_)) {
        QList<QPolygonF> rings{projected(polygon.points)};
        for (const auto &hole : polygon.holes) rings << projected(hole);
        bounds_ << rings.first().boundingRect();
        rings_ << rings;
    }
    emit changed();
}

namespace {
// The cached picture reaches this share of the view beyond each edge.
constexpr double cacheMargin = 0.25;
} // namespace

void PolygonLayer::paint(QPainter &painter, const MapViewport &viewport) {
    const double zoom = viewport.zoom();
    const bool settled = zoom == lastZoom_;
    lastZoom_ = zoom;
    const QSizeF size = viewport.size();
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QPointF margin(size.width() * cacheMargin, size.height() * cacheMargin);

    const auto shiftFor = [&]() {
        // Where the cached view's top left corner lands on the current screen.
        return viewport.worldToScreen().map(cache_.centerWorld) - QPointF(size.width() / 2, size.height() / 2) - margin;
    };
    const bool reusable = cache_.valid && cache_.zoom == zoom && cache_.bearing == viewport.camera().bearing &&
                          cache_.size == size && qFuzzyCompare(cache_.image.devicePixelRatio(), ratio);
    if (reusable) {
        const QPointF shift = shiftFor();
        if (shift.x() <= 0 && shift.y() <= 0 && shift.x() + size.width() * (1 + 2 * cacheMargin) >= size.width() &&
            shift.y() + size.height() * (1 + 2 * cacheMargin) >= size.height()) {
            // Only the part in view: blending the whole margin would cost as much again.
            // Whole device pixels keep the blit a plain copy without resampling.
            const QPointF origin(std::round(-shift.x() * ratio), std::round(-shift.y() * ratio));
            const QRectF source(origin, size * ratio);
            painter.drawImage(QRectF(QPointF(0, 0), size), cache_.image, source);
            return;
        }
    }
    if (!settled) {
        // Zooming changes every frame: a picture kept for the next would be wasted.
        cache_.valid = false;
        draw(painter, viewport, QPointF(0, 0), QRectF(QPointF(0, 0), size));
        return;
    }
    const QSizeF cacheSize = size * (1 + 2 * cacheMargin);
    if (cache_.image.size() != (cacheSize * ratio).toSize())
        cache_.image = QImage((cacheSize * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    cache_.image.setDevicePixelRatio(ratio);
    cache_.image.fill(Qt::transparent);
    {
        QPainter cachePainter(&cache_.image);
        draw(cachePainter, viewport, margin, QRectF(QPointF(0, 0), cacheSize));
    }
    cache_.zoom = zoom;
    cache_.bearing = viewport.camera().bearing;
    cache_.size = size;
    cache_.centerWorld = viewport.centerWorld();
    cache_.valid = true;
    painter.drawImage(QRectF(QPointF(0, 0), size), cache_.image, QRectF(margin * ratio, size * ratio));
}

void PolygonLayer::draw(QPainter &painter, const MapViewport &viewport, const QPointF &offset,
                        const QRectF &area) const {
    const double scale = std::exp2(viewport.zoom());
    const QTransform transform =
        QTransform::fromScale(scale, scale) * viewport.worldToScreen() * QTransform::fromTranslate(offset.x(), offset.y());
    const QRectF visible = area.adjusted(-8, -8, 8, 8);
    QVector<QLineF> lines;
    for (qsizetype i = 0; i < polygons_.size(); ++i) {
        if (!transform.mapRect(bounds_[i]).intersects(visible)) continue;
        const auto &polygon = polygons_[i];
        QList<QPolygonF> rings;
        for (const auto &ring : rings_[i]) rings << transform.map(ring);
        // The fill is drawn without antialiasing (several times faster on
        // detailed boundaries); the antialiased border covers its edge.
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (polygon.fillColor.alpha() > 0 && !rings.first().isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(polygon.fillColor);
            if (rings.size() == 1) {
                painter.drawPolygon(rings.first());
            } else {
                QPainterPath path;
                path.setFillRule(Qt::OddEvenFill);
                for (const auto &ring : rings) path.addPolygon(ring);
                painter.drawPath(path);
            }
        }
        if (polygon.borderWidth > 0 && polygon.borderColor.alpha() > 0) {
            // Separate segments stroke far faster than a joined outline; the
            // square caps close the joints.
            lines.clear();
            for (const auto &ring : rings)
                for (qsizetype k = 0; k + 1 < ring.size(); ++k) lines << QLineF(ring[k], ring[k + 1]);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(polygon.borderColor, polygon.borderWidth, Qt::SolidLine, Qt::SquareCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawLines(lines);
        }
    }
}

} // namespace tovran
