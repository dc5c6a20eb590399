/*
 * Supplies neutral defaults for a layer's optional hooks, so a subclass has to implement only
 * paint().
 */
#include "core/map/map_layer.h"

namespace tovran {

MapLayer::MapLayer(Kind kind, QObject *parent) : QObject(parent), kind_(kind) {}

void MapLayer::setVisible(bool visible) {
    // Setting the same value again emits no changed(), so it causes no repaint.
    if (visible_ == visible) return;
    visible_ = visible;
    emit changed();
}

bool MapLayer::tapAt(const QPointF &, const MapViewport &) { return false; }

bool MapLayer::hitsInteractive(const QPointF &, const MapViewport &) const { return false; }

bool MapLayer::coversViewport(const MapViewport &) const { return false; }

bool MapLayer::isPictureSteady() const { return false; }

void MapLayer::prepareView(const MapViewport &, qreal) {}

void MapLayer::paintAbove(QPainter &, const MapViewport &) {}

// An override must call this too, or view() keeps its old value.
void MapLayer::attachTo(MapView *view) { view_ = view; }

} // namespace tovran
