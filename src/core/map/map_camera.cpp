/*
 * Converts between geographic positions, Web Mercator world coordinates and screen points, and
 * finds the camera that shows given bounds. World coordinates depend on the zoom, so a position
 * must be projected and unprojected at the same one. MapViewport fixes a camera and a size at
 * construction and derives a transform and its inverse from them, which its conversions then use.
 * cameraFittingBounds works the other way, from bounds and padding to a centre and zoom.
 */
#include "core/map/map_camera.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovran {

namespace WebMercator {

// One zoom step doubles the world's width, and fractional zooms are allowed.
double worldSize(double zoom) { return tileSize * std::exp2(zoom); }

QPointF project(const LatLng &point, double zoom) {
    const double size = worldSize(zoom);
    // The projection runs to infinity at the poles: at 90 degrees sinLat is 1 and the division
    // below would be by zero.
    const double latitude = std::clamp(point.latitude, -maxLatitude, maxLatitude);
    const double x = (point.longitude + 180.0) / 360.0;
    const double sinLat = std::sin(latitude * std::numbers::pi / 180.0);
    // World y grows southwards: the equator is at 0.5 and northern latitudes lie below that value.
    const double y = 0.5 - std::log((1 + sinLat) / (1 - sinLat)) / (4 * std::numbers::pi);
    return {x * size, y * size};
}

LatLng unproject(const QPointF &world, double zoom) {
    const double size = worldSize(zoom);
    const double x = world.x() / size;
    // Measured upwards from the equator, undoing the 0.5 offset in project. At y = 0 the next line
    // gives 90 - 360 / 4 = 0 degrees.
    const double y = 0.5 - world.y() / size;
    const double latitude = 90.0 - 360.0 * std::atan(std::exp(-y * 2 * std::numbers::pi)) / std::numbers::pi;
    return {latitude, x * 360.0 - 180.0};
}

} // namespace WebMercator

MapViewport::MapViewport(const MapCamera &camera, const QSizeF &size)
    : camera_(camera), size_(size), centerWorld_(WebMercator::project(camera.center, camera.zoom)) {
    QTransform transform;
    // QTransform applies the last call first: a world point is shifted so that the camera centre
    // is the origin, turned by the negative bearing, then moved to the middle of the view. With
    // bearing 90, east points up. Changing the order would turn the map about another point.
    transform.translate(size.width() / 2, size.height() / 2);
    transform.rotate(-camera.bearing);
    transform.translate(-centerWorld_.x(), -centerWorld_.y());
    worldToScreen_ = transform;
    screenToWorld_ = transform.inverted();
}

QPointF MapViewport::toScreen(const LatLng &point) const {
    return worldToScreen_.map(WebMercator::project(point, camera_.zoom));
}

LatLng MapViewport::toLatLng(const QPointF &screen) const {
    return WebMercator::unproject(screenToWorld_.map(screen), camera_.zoom);
}

QRectF MapViewport::visibleWorldRect() const {
    // On a turned map this is the upright box around the tilted view, so it is larger than the
    // view: 100 by 100 at 45 degrees gives about 141 by 141. Units are world coordinates at the
    // camera's zoom.
    return screenToWorld_.map(QPolygonF(QRectF(QPointF(0, 0), size_))).boundingRect();
}

std::optional<MapCamera> cameraFittingBounds(const LatLngBounds &bounds, const QSizeF &viewport,
                                             const QMarginsF &padding, double bearing, double maxZoom) {
    const double width = viewport.width() - padding.left() - padding.right();
    const double height = viewport.height() - padding.top() - padding.bottom();
    // Fails when padding leaves no room. The viewport is tested separately because negative
    // padding could make an empty one look usable.
    if (viewport.width() <= 0 || viewport.height() <= 0 || width <= 0 || height <= 0) return std::nullopt;

    // Size of the bounds at zoom 0, turned to the bearing.
    const QPointF sw = WebMercator::project(bounds.southWest, 0);
    const QPointF ne = WebMercator::project(bounds.northEast, 0);
    QTransform rotation;
    rotation.rotate(-bearing);
    // North has the smaller y, so the top left corner combines the western x with the northern y.
    const QRectF turned = rotation.map(QPolygonF(QRectF(QPointF(sw.x(), ne.y()), QPointF(ne.x(), sw.y())))).boundingRect();

    double zoom = maxZoom;
    if (turned.width() > 0 || turned.height() > 0) {
        // A side of zero length sets no limit, so the other one decides; when both are zero, as
        // for a single point, the zoom stays at maxZoom.
        const double scaleX = turned.width() > 0 ? width / turned.width() : INFINITY;
        const double scaleY = turned.height() > 0 ? height / turned.height() : INFINITY;
        // The tighter side decides, and log2 turns the scale into zoom steps. With 800 by 600 free
        // and bounds of 100 by 50 the scales are 8 and 12, so the zoom is 3. There is no lower
        // limit, and the result can be negative.
        zoom = std::min(maxZoom, std::log2(std::min(scaleX, scaleY)));
    }

    // The centre of the padded area sits at the bounds' centre; move the camera
    // centre by the padding imbalance.
    const QPointF boundsCenterWorld = (WebMercator::project(bounds.southWest, zoom) +
                                       WebMercator::project(bounds.northEast, zoom)) / 2;
    // With 100 on the left and 0 on the right the shift is 50: the bounds must appear 50 right of
    // the middle, so the camera centre moves 50 left, hence the subtraction below.
    const QPointF screenShift((padding.left() - padding.right()) / 2, (padding.top() - padding.bottom()) / 2);
    QTransform unrotate;
    // Undoes the viewport's turn by the negative bearing, since the shift is along screen axes and
    // the centre is in world axes.
    unrotate.rotate(bearing);
    const QPointF worldShift = unrotate.map(screenShift);
    const LatLng center = WebMercator::unproject(boundsCenterWorld - worldShift, zoom);
    return MapCamera{center, zoom, bearing};
}

} // namespace tovran
