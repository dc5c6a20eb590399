#include "core/map/polygon_layer.h"

#include <QPainter>

#include <cmath>

namespace tovran {

namespace {
void addRing(QPainterPath &path, const QList<LatLng> &ring) {
    if (ring.isEmpty()) return;
    QPolygonF polygon;
    polygon.reserve(ring.size() + 1);
    for (const auto &point : ring) polygon << WebMercator::project(point, 0);
    if (polygon.first() != polygon.last()) polygon << polygon.first();
    path.addPolygon(polygon);
}
} // namespace

PolygonLayer::PolygonLayer(QObject *parent) : MapLayer(Kind::polygons, parent) {}

void PolygonLayer::setPolygons(QList<MapPolygon> polygons) {
    polygons_ = std::move(polygons);
    paths_.clear();
    for (const auto &polygon : std::as_const(polygons_)) {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        addRing(path, polygon.points);
        for (const auto &hole : polygon.holes) addRing(path, hole);
        paths_ << path;
    }
    emit changed();
}

void PolygonLayer::paint(QPainter &painter, const MapViewport &viewport) {
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = std::exp2(viewport.zoom());
    QTransform transform = QTransform::fromScale(scale, scale) * viewport.worldToScreen();
    const QRectF visible = QRectF(QPointF(0, 0), viewport.size()).adjusted(-8, -8, 8, 8);
    for (qsizetype i = 0; i < polygons_.size(); ++i) {
        const QPainterPath screenPath = transform.map(paths_[i]);
        if (!screenPath.boundingRect().intersects(visible)) continue;
        const auto &polygon = polygons_[i];
        painter.setBrush(polygon.fillColor.alpha() > 0 ? QBrush(polygon.fillColor) : Qt::NoBrush);
        if (polygon.borderWidth > 0 && polygon.borderColor.alpha() > 0) {
            QPen pen(polygon.borderColor, polygon.borderWidth);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(pen);
        } else {
            painter.setPen(Qt::NoPen);
        }
        painter.drawPath(screenPath);
    }
}

} // namespace tovran
