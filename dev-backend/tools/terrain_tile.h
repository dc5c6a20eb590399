#pragma once

#include <QByteArray>

namespace devbackend {

// A mountain tile in the Mapbox Terrain schema (the "hillshade", "landcover"
// and "contour" layers): large, many-cornered shade and cover areas that
// overlap each other and run off the tile on every side, and closed contour
// lines, as relief tiles bring them. For measuring how translucent fills of
// that shape draw.
struct TerrainTile {
    int z = 13;
    int x = 0;
    int y = 0;
    QByteArray bytes;
};

// Deterministic: the same bytes on every run.
TerrainTile terrainTile();

} // namespace devbackend
