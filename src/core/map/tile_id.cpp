/*
 * Places tiles in world pixels, fills URL templates and lists the tiles a viewport needs, scaling
 * between camera zoom and tile zoom by powers of two.
 */
#include "core/map/tile_id.h"

#include <algorithm>
#include <cmath>

namespace tovran {

QRectF TileId::worldRect(double zoom) const {
    const double size = WebMercator::tileSize * std::exp2(zoom - z);
    return {x * size, y * size, size, size};
}

QString TileId::fillTemplate(QString urlTemplate) const {
    return urlTemplate.replace(QLatin1String("{z}"), QString::number(z))
        .replace(QLatin1String("{x}"), QString::number(x))
        .replace(QLatin1String("{y}"), QString::number(y));
}

QList<TileId> tilesCovering(const MapViewport &viewport, int z) {
    QList<TileId> tiles;
    if (z < 0) return tiles;
    const double tileWorld = WebMercator::tileSize * std::exp2(viewport.zoom() - z);
    const QRectF visible = viewport.visibleWorldRect();
    const int count = 1 << z;
    // Floor, unlike truncation, puts an edge at -0.5 tiles in column -1, not 0. Columns stay
    // unclamped, so x can be negative or reach `count` and beyond.
    const int minX = int(std::floor(visible.left() / tileWorld));
    const int maxX = int(std::floor(visible.right() / tileWorld));
    const int minY = std::max(0, int(std::floor(visible.top() / tileWorld)));
    const int maxY = std::min(count - 1, int(std::floor(visible.bottom() / tileWorld)));
    // Too wide a span gives an empty list: at z = 0, a column difference above 68.
    if (maxX - minX > 4 * count + 64) return tiles;
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) tiles.append({z, x, y});
    }
    // The centre in tile units, comparable with tile middles at x + 0.5, y + 0.5.
    const QPointF center = viewport.centerWorld() / tileWorld;
    std::sort(tiles.begin(), tiles.end(), [&center](const TileId &a, const TileId &b) {
        return std::hypot(a.x + 0.5 - center.x(), a.y + 0.5 - center.y()) <
               std::hypot(b.x + 0.5 - center.x(), b.y + 0.5 - center.y());
    });
    return tiles;
}

} // namespace tovran
