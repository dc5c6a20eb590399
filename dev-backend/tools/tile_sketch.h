#pragma once

#include <QPointF>

#include <cmath>
#include <numbers>

namespace devbackend {

// Tile fractions (0..1 across the tile, y down) to longitude and latitude.
struct TileFrame {
    int z, x, y;
    QPointF at(double u, double v) const {
        const double n = double(1 << z);
        const double lon = (x + u) / n * 360 - 180;
        const double lat = std::atan(std::sinh(std::numbers::pi * (1 - 2 * (y + v) / n))) * 180 / std::numbers::pi;
        return {lon, lat};
    }
    // The tile of zoom `z` holding a position.
    static TileFrame holding(int z, double latitude, double longitude) {
        const double n = double(1 << z);
        const double lat = latitude * std::numbers::pi / 180;
        return {z, int((longitude + 180) / 360 * n),
                int((1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / std::numbers::pi) / 2 * n)};
    }
};

} // namespace devbackend
