#pragma once

#include "core/map/map_camera.h"

#include <QHashFunctions>
#include <QList>
#include <QRectF>
#include <QString>

namespace tovran {

// A tile of the standard XYZ grid: at zoom z the world is 2^z tiles square.
struct TileId {
    int z = 0;
    int x = 0;
    int y = 0;

    TileId parent(int levels = 1) const { return {z - levels, x >> levels, y >> levels}; }
    bool isValid() const { return z >= 0 && x >= 0 && y >= 0 && x < (1 << z) && y < (1 << z); }
    // The tile's box in world pixels at `zoom` (256-pixel tiles at zoom z).
    QRectF worldRect(double zoom) const;
    QString toString() const { return QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y); }
    QString fillTemplate(QString urlTemplate) const;

    bool operator==(const TileId &) const = default;
};

inline size_t qHash(const TileId &tile, size_t seed = 0) { return qHashMulti(seed, tile.z, tile.x, tile.y); }

// The tiles of zoom z that cover the viewport, nearest to the centre first.
// Columns wrap around the antimeridian; rows outside the world are left out.
QList<TileId> tilesCovering(const MapViewport &viewport, int z);

} // namespace tovran
