#pragma once

#include "core/map/lat_lng.h"

#include <QMarginsF>
#include <QPointF>
#include <QSizeF>
#include <QTransform>

#include <optional>

namespace tovran {

// Spherical Web Mercator on a 256-pixel world at zoom 0.
namespace WebMercator {
constexpr double tileSize = 256.0;
constexpr double maxLatitude = 85.05112877980659;

double worldSize(double zoom);
// World pixel position at a zoom (x east, y south, origin at 180°W / 85°N).
QPointF project(const LatLng &point, double zoom);
LatLng unproject(const QPointF &world, double zoom);
} // namespace WebMercator

// Where the map looks: centre, fractional zoom and bearing (degrees clockwise
// from north of the direction shown as up).
struct MapCamera {
    LatLng center;
    double zoom = 0;
    double bearing = 0;

    bool operator==(const MapCamera &) const = default;
};

// The camera bound to a viewport size: conversions between positions, world
// pixels and screen pixels.
class MapViewport {
public:
    MapViewport() = default;
    MapViewport(const MapCamera &camera, const QSizeF &size);

    const MapCamera &camera() const { return camera_; }
    const QSizeF &size() const { return size_; }
    double zoom() const { return camera_.zoom; }

    QPointF toScreen(const LatLng &point) const;
    LatLng toLatLng(const QPointF &screen) const;
    // World pixels at the camera's zoom to screen pixels.
    const QTransform &worldToScreen() const { return worldToScreen_; }
    const QTransform &screenToWorld() const { return screenToWorld_; }
    QPointF centerWorld() const { return centerWorld_; }
    // The world pixel box covering the whole viewport (rotation included).
    QRectF visibleWorldRect() const;

private:
    MapCamera camera_;
    QSizeF size_;
    QPointF centerWorld_;
    QTransform worldToScreen_;
    QTransform screenToWorld_;
};

// The camera that shows `bounds` inside the viewport less the padding, at the
// given bearing, no closer than maxZoom. Absent when the viewport has no area.
std::optional<MapCamera> cameraFittingBounds(const LatLngBounds &bounds, const QSizeF &viewport,
                                             const QMarginsF &padding, double bearing = 0, double maxZoom = 22);

} // namespace tovran
