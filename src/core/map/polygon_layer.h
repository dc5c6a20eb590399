#pragma once

#include "core/map/map_layer.h"
#include "core/map/map_polygon.h"

#include <QImage>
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
    // Draws the polygons for a viewport whose screen origin sits at `offset`.
    void draw(QPainter &painter, const MapViewport &viewport, const QPointF &offset, const QRectF &area) const;
    // Draws the cached picture afresh, with the view's top left corner at `margin`.
    void drawCache(const MapViewport &viewport, const QPointF &margin, const QSizeF &cacheSize);
    // Notes which blocks of these rows of the cached picture hold any paint.
    void markPaintedBlocks(int top, int height, bool *painted) const;
    // Blits the cached picture's part `source` (device pixels) to the screen's
    // top left corner, skipping blocks that hold nothing.
    void blitCache(QPainter &painter, const QRect &source, const QSizeF &size) const;

    QList<MapPolygon> polygons_;
    // Rings in world pixels at zoom 0, projected once: outer ring first, then holes.
    QList<QList<QPolygonF>> rings_;
    QList<QRectF> bounds_;

    // Panning moves the picture without changing it, so the polygons are drawn
    // once into an image a margin larger than the view and blitted while only
    // the centre moves. A zoom or turn draws afresh.
    struct Cache {
        QImage image;
        double zoom = -1;
        double bearing = 0;
        QSizeF size;
        QPointF centerWorld;
        bool valid = false;
        // Per block of the picture, whether it holds any paint: blending empty
        // pixels costs as much as painted ones, and a city's boundaries or a
        // mask's holes leave much of the view empty.
        QList<bool> painted;
        int columns = 0;
        int rows = 0;
    };
    Cache cache_;
    double lastZoom_ = -1;
};

} // namespace tovran
