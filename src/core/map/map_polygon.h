#pragma once

#include "core/map/lat_lng.h"

#include <QColor>
#include <QList>

namespace tovran {

// A polygon of the map: an outer ring, optional holes and how it is drawn.
struct MapPolygon {
    QList<LatLng> points;
    QList<QList<LatLng>> holes;
    QColor fillColor = QColor::fromRgba(0x331565C0);
    QColor borderColor = QColor::fromRgba(0xFF1565C0);
    double borderWidth = 1.5;

    bool operator==(const MapPolygon &) const = default;
};

} // namespace tovran
