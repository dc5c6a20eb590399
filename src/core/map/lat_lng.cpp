/*
 * Keeps latitude-longitude boxes as a south-west and a north-east corner and grows them to take in
 * points or other boxes. Coordinates are compared as plain degrees.
 */
#include "core/map/lat_lng.h"

#include <algorithm>

namespace tovran {

std::optional<LatLngBounds> LatLngBounds::fromPoints(const QList<LatLng> &points) {
    if (points.isEmpty()) return std::nullopt;
    // Both corners start at the first point; a default box would start at 0, 0 and wrongly take
    // that position in.
    LatLngBounds bounds{points.first(), points.first()};
    for (const auto &point : points) bounds.extend(point);
    return bounds;
}

LatLng LatLngBounds::center() const {
    // The mean in degrees, not the middle on a Mercator map: latitudes 0 and 60 give 30, while the
    // projected middle is near 35.3.
    return {(southWest.latitude + northEast.latitude) / 2, (southWest.longitude + northEast.longitude) / 2};
}

bool LatLngBounds::contains(const LatLng &point) const {
    // Points on the edges count as inside.
    return point.latitude >= southWest.latitude && point.latitude <= northEast.latitude &&
           point.longitude >= southWest.longitude && point.longitude <= northEast.longitude;
}

void LatLngBounds::extend(const LatLng &point) {
    southWest.latitude = std::min(southWest.latitude, point.latitude);
    southWest.longitude = std::min(southWest.longitude, point.longitude);
    northEast.latitude = std::max(northEast.latitude, point.latitude);
    northEast.longitude = std::max(northEast.longitude, point.longitude);
}

void LatLngBounds::extend(const LatLngBounds &other) {
    // The two corners hold the other box's extremes, so extending by them covers all of it.
    extend(other.southWest);
    extend(other.northEast);
}

} // namespace tovran
