#pragma once

#include "core/map/map_camera.h"

#include <QObject>

class QPainter;

namespace tovran {

class MapView;

// One drawing layer of a MapView. The view draws layers by kind (basemap,
// raster tiles, polygons, markers, labels), then in the order they were added.
class MapLayer : public QObject {
    Q_OBJECT
public:
    enum class Kind { basemap, rasterTiles, polygons, markers, labels };

    explicit MapLayer(Kind kind, QObject *parent = nullptr);

    Kind kind() const { return kind_; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);

    virtual void paint(QPainter &painter, const MapViewport &viewport) = 0;
    // Painted after every layer of the view, markers and labels included:
    // a notice about the layer that nothing may cover. Nothing by default.
    virtual void paintAbove(QPainter &painter, const MapViewport &viewport);
    // A tap at a screen point; returns true when the layer took it. Layers
    // without interactive parts let it through to the layers below and the map.
    virtual bool tapAt(const QPointF &screen, const MapViewport &viewport);
    // Whether a tap at this point would be taken (for the pointer shape).
    virtual bool hitsInteractive(const QPointF &screen, const MapViewport &viewport) const;
    // Whether painting this viewport covers every pixel with opaque paint, so
    // that what lies under the layer need not be drawn.
    virtual bool coversViewport(const MapViewport &viewport) const;
    // Whether painting the same viewport again would give the same picture
    // until the layer emits changed(): it follows only the viewport, the
    // device and its own state, and its last paint lacked nothing it would
    // ask for again on the next. A view may then show a kept picture of it
    // instead of painting it while the camera stays.
    virtual bool isPictureSteady() const;
    // The view is moving to this viewport (an animation's end), or will show
    // it first once it is shown, at the view's pixel ratio: a layer may get
    // ready for it ahead, off the UI thread. Nothing by default.
    virtual void prepareView(const MapViewport &viewport, qreal devicePixelRatio);
    // Told when the layer joins or leaves a view.
    virtual void attachTo(MapView *view);

    MapView *view() const { return view_; }

signals:
    // The layer's look changed; the view repaints.
    void changed();

private:
    Kind kind_;
    bool visible_ = true;
    MapView *view_ = nullptr;
};

} // namespace tovran
