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
    // Notes what each block of these rows of the cached picture holds.
    void markBlocks(int top, int height, qint16 *blocks) const;
    // Blits the cached picture's part `source` (device pixels) to the screen's
    // top left corner, skipping blocks that hold nothing and filling those of
    // one fill colour.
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
        // Per block of the picture: `emptyBlock`, `mixedBlock`, or the index in
        // `fills` of the one fill colour it holds throughout. Blending empty
        // pixels costs as much as painted ones, and a city's boundaries or a
        // mask's holes leave much of the view empty; a block of one colour
        // blends as a plain fill, without reading the picture (a mask covers
        // most of the view that way).
        QList<qint16> blocks;
        // The polygons' fill colours and the pixel each leaves in the picture.
        QList<QColor> fills;
        QList<quint32> fillPixels;
        int columns = 0;
        int rows = 0;
    };
    static constexpr qint16 emptyBlock = -2;
    static constexpr qint16 mixedBlock = -1;
    Cache cache_;
    double lastZoom_ = -1;
};

} // namespace tovran
