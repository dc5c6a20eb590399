/*
 * Builds one synthetic relief tile from irregular closed outlines: land cover first, then nested
 * shadow and highlight areas for each hill, then contour lines. The blob function supplies every
 * outline as a ring of longitude and latitude points, used as a polygon or as a closed line. A
 * single fixed-seed random source feeds the whole build, so the order of draws is part of the
 * result.
 */
#include "tools/terrain_tile.h"

#include "map/city_map.h"
#include "map/random.h"
#include "tools/tile_sketch.h"

#include <cmath>
#include <numbers>

namespace devbackend {

namespace {

constexpr int terrainTileZoom = 13;

// A closed outline around (u, v) of about `radius` tile widths whose edge
// wanders on several scales, as a level line of real relief does.
QList<QPointF> blob(const TileFrame &frame, double u, double v, double radius, int corners, Random &jitter) {
    // Each wave gets a random phase and strength. Even at their largest the weights add up to
    // 0.405 * 1.4 = 0.567, below 1, so the radius stays positive and the outline cannot fold over
    // its centre.
    double phase[4], weight[4] = {0.22, 0.11, 0.05, 0.025};
    const int waves[4] = {3, 7, 17, 41};
    for (int k = 0; k < 4; ++k) {
        phase[k] = jitter.between(0, 2 * std::numbers::pi);
        weight[k] *= jitter.between(0.6, 1.4);
    }
    QList<QPointF> ring;
    for (int i = 0; i < corners; ++i) {
        // The wave numbers are whole, so the outline meets itself smoothly after a full turn.
        const double angle = 2 * std::numbers::pi * i / corners;
        double r = radius;
        for (int k = 0; k < 4; ++k) r += radius * weight[k] * std::sin(waves[k] * angle + phase[k]);
        r *= 1 + jitter.between(-0.004, 0.004);
        // Clockwise on the screen, as outer rings are.
        ring << frame.at(u + r * std::cos(angle), v + r * std::sin(angle));
    }
    ring << ring.first();
    return ring;
}


} // namespace

TerrainTile terrainTile() {
    TerrainTile tile;
    const TileFrame frame = TileFrame::holding(terrainTileZoom, CityMap::centerLatitude, CityMap::centerLongitude);
    tile.x = frame.x;
    tile.y = frame.y;
    Random jitter(8848);
    QList<CityFeature> features;
    // Wraps a single ring as the feature's only part; no outline here has holes.
    const auto add = [&features](const char *layer, int type, QList<QPointF> ring, QList<std::pair<QString, QVariant>> properties) {
        features.append({QString::fromLatin1(layer), type, {std::move(ring)}, std::move(properties), 0});
    };

    const char *const covers[] = {"wood", "scrub", "grass", "crop", "wood", "snow"};
    for (int i = 0; i < 10; ++i)
        add("landcover", 3,
            blob(frame, jitter.between(-0.1, 1.1), jitter.between(-0.1, 1.1), jitter.between(0.25, 0.8), 700, jitter),
            {prop("class", covers[i % 6])});

    // Each hill casts nested shade on its far side and catches light on its
    // near one, level by level.
    const int levels[] = {56, 67, 78, 89, 94};
    for (int hill = 0; hill < 8; ++hill) {
        // Drawn once per hill, so its five levels share a centre and shrink together.
        const double u = jitter.between(0, 1), v = jitter.between(0, 1), size = jitter.between(0.35, 0.9);
        for (int level = 0; level < 5; ++level) {
            // From level 0 to level 4 the radius falls from the full size to 0.32 of it, while the
            // shift grows from 0.05 to 0.13.
            const double radius = size * (1 - 0.17 * level);
            const double shift = 0.05 + 0.02 * level;
            add("hillshade", 3, blob(frame, u + shift, v + shift, radius, 600, jitter),
                {prop("class", "shadow"), prop("level", levels[level])});
            add("hillshade", 3, blob(frame, u - shift, v - shift, radius * 0.8, 500, jitter),
                {prop("class", "highlight"), prop("level", levels[level])});
        }
    }

    for (int line = 0; line < 40; ++line) {
        // Elevations run from 1200 to 1980 in steps of 20, and each fifth line, starting with the
        // first, gets index 10.
        const int elevation = 1200 + 20 * line;
        add("contour", 2,
            blob(frame, jitter.between(0.1, 0.9), jitter.between(0.1, 0.9), jitter.between(0.1, 0.7), 500, jitter),
            {prop("ele", elevation), prop("index", line % 5 == 0 ? 10 : 1)});
    }
    tile.z = terrainTileZoom;
    tile.bytes = encodeVectorTile(features, tile.z, tile.x, tile.y);
    return tile;
}

} // namespace devbackend
