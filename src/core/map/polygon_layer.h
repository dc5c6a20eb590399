#pragma once

#include "core/map/map_layer.h"
#include "core/map/map_polygon.h"

#include <QPainterPath>

namespace tovran {

// Filled polygons with borders and holes.
class PolygonLayer : public MapLayer {
    Q_OBJECT
public:
    explicit PolygonLayer(QObject *parent = nullptr);

    void setPolygons(QList<MapPolygon> polygons);
    const QList<MapPolygon> &polygons() const { return polygons_; }

    void paint(QPainter &painter, const MapViewport &viewport) override;

private:
    QList<MapPolygon> polygons_;
    // Paths in world pixels at zoom 0, projected once.
    QList<QPainterPath> paths_;
};

} // namespace tovran
