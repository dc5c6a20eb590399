#pragma once

#include "core/map/map_layer.h"
#include "core/map/map_polygon.h"

#include <QPolygonF>

namespace tovran {

// Filled polygons with borders and holes.
class PolygonLayer : public MapLayer {
    Q_OBJECT
public:
    explicit PolygonLayer(QObject *parent = nullptr);
    // A cover drawn above markers (a mask) is a polygon layer of a later kind.
    PolygonLayer(Kind kind, QObject *parent);

    void setPolygons(QList<MapPolygon> polygons);
    const QList<MapPolygon> &polygons() const { return polygons_; }

    void paint(QPainter &painter, const MapViewport &viewport) override;

private:
    QList<MapPolygon> polygons_;
    // Rings in world pixels at zoom 0, projected once: outer ring first, then holes.
    QList<QList<QPolygonF>> rings_;
    QList<QRectF> bounds_;
};

} // namespace tovran
