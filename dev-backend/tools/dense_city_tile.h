#pragma once

#include <QByteArray>

namespace devbackend {

// A made-up city quarter as dense as a real downtown tile (about 3,000
// buildings, 80 named streets, a river, land use, parks, places and points of
// interest), in the OpenMapTiles schema, for measuring tile drawing.
struct DenseCityTile {
    int z = 14;
    int x = 0;
    int y = 0;
    QByteArray bytes;
};

// Deterministic: the same bytes on every run. The tile lies over the
// stand-in city's centre.
DenseCityTile denseCityTile();

} // namespace devbackend
