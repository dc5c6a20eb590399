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
    polygons_ = std::move(polygons);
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

void PolygonLayer::paint(QPainter &painter, const MapViewport &viewport) {
    const double scale = std::exp2(viewport.zoom());
    const QTransform transform = QTransform::fromScale(scale, scale) * viewport.worldToScreen();
    const QRectF visible = QRectF(QPointF(0, 0), viewport.size()).adjusted(-8, -8, 8, 8);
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
