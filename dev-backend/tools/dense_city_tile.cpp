/*
 * Builds one synthetic city vector tile in memory. Features are appended to a single list layer by
 * layer, from land use and river through streets and buildings to labels, and the list is encoded
 * in one go at the end. Positions are written as tile fractions with v growing downwards, and
 * TileFrame turns them into longitude and latitude. One fixed-seed random source is shared by the
 * streets, alleys, buildings and points of interest, so adding, removing or reordering a draw
 * changes what follows it.
 */
#include "tools/dense_city_tile.h"

#include "map/city_map.h"
#include "map/random.h"
#include "tools/tile_sketch.h"

#include <QStringList>

#include <cmath>
#include <numbers>

namespace devbackend {

namespace {

constexpr int denseTileZoom = 14;
// Also sets the size of the building blocks, which lie between neighbouring grid lines, so raising
// it multiplies both streets and buildings.
constexpr int gridLines = 12;  // streets each way

using Ring = QList<QPointF>;
using Properties = QList<std::pair<QString, QVariant>>;


// The type is the vector tile geometry type: 1 for points, 2 for lines, 3 for polygons. Callers
// must pass parts that fit it.
CityFeature make(const char *layer, int type, QList<Ring> parts, Properties properties) {
    return {QString::fromLatin1(layer), type, std::move(parts), std::move(properties), 0};
}

// The remainder picks the first word and the quotient the kind, so index 13 gives "Molave Avenue".
// There are 12 * 6 = 72 combinations, and index 72 starts again at "Narra Street".
QString streetName(int index) {
    static const char *const first[] = {"Narra", "Molave", "Acacia", "Yakal", "Banaba", "Kamagong", "Sampaguita",
                                        "Ilang-Ilang", "Dama de Noche", "Rosal", "Camia", "Jasmin"};
    static const char *const kind[] = {"Street", "Avenue", "Lane", "Road", "Drive", "Extension"};
    return QString::fromUtf8(first[index % 12]) + QLatin1Char(' ') + QString::fromUtf8(kind[(index / 12) % 6]);
}

// A street line across the tile with a gentle bend, `along` picking which axis it follows.
Ring streetLine(const TileFrame &frame, bool horizontal, double position, double from, double to, Random &jitter) {
    Ring line;
    const int steps = 6;
    // One draw per line, not per point, which keeps the bend smooth. The shift stays within 0.004
    // of a tile.
    const double wobble = jitter.between(-0.004, 0.004);
    for (int i = 0; i <= steps; ++i) {
        const double t = from + (to - from) * i / steps;
        const double offset = position + wobble * std::sin(t * 7);
        line << (horizontal ? frame.at(t, offset) : frame.at(offset, t));
    }
    return line;
}

// Centre, width and height are tile fractions and the angle is in radians. The corners run
// clockwise on the screen because v points down, which is the direction of an outer ring.
Ring box(const TileFrame &frame, double u, double v, double w, double h, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    Ring ring;
    for (const auto &[du, dv] : {std::pair{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}})
        ring << frame.at(u + du * c - dv * s, v + du * s + dv * c);
    // A polygon ring has to end where it began, so four corners give five points.
    ring << ring.first();
    return ring;
}

} // namespace

DenseCityTile denseCityTile() {
    DenseCityTile tile;
    const TileFrame frame = TileFrame::holding(denseTileZoom, CityMap::centerLatitude, CityMap::centerLongitude);
    tile.z = frame.z;
    tile.x = frame.x;
    tile.y = frame.y;
    // The fixed seed is what makes the tile repeatable from run to run.
    Random jitter(90210);
    QList<CityFeature> features;

    // Land use under everything, a few parks, a river across the south-east corner.
    features << make("landuse", 3, {box(frame, 0.5, 0.5, 1.1, 1.1, 0)}, {prop("class", "residential")});
    // Spreads six small boxes over three heights. For i = 4 the centre is u 0.71, v 0.3 and the
    // class is retail.
    for (int i = 0; i < 6; ++i)
        features << make("landuse", 3, {box(frame, 0.15 + 0.14 * i, 0.2 + 0.1 * (i % 3), 0.08, 0.06, 0)},
                         {prop("class", i % 2 ? "commercial" : "retail")});
    const char *const parks[] = {"Plaza Rizal", "Liwasang Bayan", "Harden ng Narra", "Parke ng Kalayaan"};
    for (int i = 0; i < 4; ++i) {
        // The same ring goes into both the park and the landcover layer, so the two fills cover
        // each other exactly.
        const Ring area = box(frame, 0.2 + 0.2 * i, 0.55 + 0.08 * (i % 2), 0.07, 0.05, 0);
        features << make("park", 3, {area}, {prop("class", "park"), prop("name", parks[i])});
        features << make("landcover", 3, {area}, {prop("class", "grass"), prop("subclass", "park")});
    }
    Ring riverBank, riverLine;
    // Walks the upper bank from left to right and the centre line with it. t runs from -0.05 to
    // 1.05, so the river leaves the tile on both sides instead of ending at its edge.
    for (int i = 0; i <= 40; ++i) {
        const double t = -0.05 + 1.1 * i / 40;
        riverBank << frame.at(t, 0.8 + 0.12 * t + 0.015 * std::sin(t * 11));
        riverLine << frame.at(t, 0.82 + 0.12 * t + 0.015 * std::sin(t * 11));
    }
    // Comes back along the lower bank, 0.045 below the upper one, so that the two passes form one
    // outline that does not cross itself.
    for (int i = 40; i >= 0; --i) {
        const double t = -0.05 + 1.1 * i / 40;
        riverBank << frame.at(t, 0.845 + 0.12 * t + 0.015 * std::sin(t * 11));
    }
    riverBank << riverBank.first();
    features << make("water", 3, {riverBank}, {prop("class", "river")});
    features << make("waterway", 2, {riverLine}, {prop("class", "river"), prop("name", "Ilog Pasig Munti")});
    features << make("water_name", 1, {{frame.at(0.5, 0.9)}}, {prop("class", "river"), prop("name", "Ilog Pasig Munti")});

    // Streets: a bent grid, each grid line cut into named stretches, and a few main roads.
    int named = 0;
    // Adds the line to the road layer and, when it has a name, the same line again to the label
    // layer. The count of named lines also serves as the index for the next grid street's name.
    const auto street = [&](const char *cls, const Ring &line, const QString &name) {
        features << make("transportation", 2, {line}, {prop("class", cls), prop("oneway", 0), prop("ramp", 0)});
        if (name.isEmpty()) return;
        features << make("transportation_name", 2, {line}, {prop("class", cls), prop("name", name)});
        ++named;
    };
    for (int axis = 0; axis < 2; ++axis) {
        for (int i = 0; i < gridLines; ++i) {
            // The half step centres the lines in their strips: the first lies at about 0.042 and
            // the last at about 0.958.
            const double position = (i + 0.5) / gridLines;
            for (int stretch = 0; stretch < 3; ++stretch) {
                // The stretches run -0.02 to 0.34, 0.33 to 0.69 and 0.68 to 1.02, overlapping by
                // 0.01 so that no gap shows between them.
                const double from = -0.02 + stretch * 0.35, to = std::min(1.02, from + 0.36);
                // The name is worked out before the call raises the count. Two axes, 12 lines and
                // 3 stretches use indices 0 to 71, so no grid name repeats.
                street("minor", streetLine(frame, axis == 0, position, from, to, jitter), streetName(named));
            }
        }
    }
    const char *const mains[][2] = {{"primary", "Rizal Avenue"},          {"primary", "Mabini Boulevard"},
                                    {"secondary", "Bonifacio Avenue"},    {"secondary", "Luna Avenue"},
                                    {"tertiary", "Aguinaldo Street"},     {"tertiary", "Quezon Street"},
                                    {"tertiary", "Del Pilar Street"},     {"secondary", "Jacinto Avenue"}};
    for (int i = 0; i < 8; ++i) {
        Ring line;
        for (int k = 0; k <= 12; ++k) {
            const double t = -0.02 + 1.04 * k / 12;
            // Adding i to the sine's phase gives each main road a different curve. Odd roads run
            // down the tile and even ones across it.
            const double across = 0.1 + 0.11 * i + 0.03 * std::sin(t * 5 + i);
            line << (i % 2 ? frame.at(across, t) : frame.at(t, across));
        }
        street(mains[i][0], line, QString::fromLatin1(mains[i][1]));
    }
    // Unnamed alleys between the streets.
    for (int i = 0; i < 60; ++i) {
        // v stops at 0.75 because the river's upper bank stays below 0.785 on the screen, so
        // alleys do not reach the water.
        const double u = jitter.between(0.02, 0.98), v = jitter.between(0.02, 0.75);
        street(i % 3 ? "service" : "path", {frame.at(u, v), frame.at(u + 0.03, v + jitter.between(-0.01, 0.01))}, {});
    }

    // Buildings: rows of small footprints in every block the river leaves dry.
    const double cell = 1.0 / gridLines;
    // Starts at -1 to cover the half blocks between the tile's edge and the first street.
    for (int bx = -1; bx < gridLines; ++bx) {
        for (int by = -1; by < gridLines; ++by) {
            // A block begins at one street line and ends at the next. The 0.006 margin on either
            // side keeps footprints off the streets.
            const double u0 = (bx + 0.5) * cell + 0.006, v0 = (by + 0.5) * cell + 0.006;
            const double size = cell - 0.012;
            // Alternates five and six columns like a chessboard. The added 2 keeps the sum from
            // going negative at bx = by = -1, where the remainder could otherwise be negative.
            const int columns = 5 + (bx + by + 2) % 2;
            for (int row = 0; row < 4; ++row) {
                for (int column = 0; column < columns; ++column) {
                    const double u = u0 + (column + 0.5) * size / columns, v = v0 + (row + 0.5) * size / 4;
                    if (u < -0.01 || u > 1.01 || v < -0.01 || v > 1.01) continue;
                    // The band is slightly wider than the banks, whose wave adds up to 0.015
                    // either way, so buildings keep clear of the water. Skipped slots draw no
                    // random numbers.
                    if (v > 0.78 + 0.12 * u && v < 0.87 + 0.12 * u) continue;  // the river
                    // A footprint fills 55 to 85 percent of its slot each way, which leaves gaps
                    // between neighbours.
                    const double w = size / columns * jitter.between(0.55, 0.85), h = size / 4 * jitter.between(0.55, 0.85);
                    features << make("building", 3, {box(frame, u, v, w, h, jitter.between(-0.12, 0.12))},
                                     {prop("render_height", int(jitter.between(3, 30)))});
                }
            }
        }
    }

    // Places and points of interest.
    const char *const quarters[] = {"San Roque", "Santa Cruz", "Malate", "Ermita", "Paco", "Pandacan", "Quiapo", "Binondo"};
    for (int i = 0; i < 8; ++i)
        features << make("place", 1, {{frame.at(0.15 + 0.23 * (i % 4), 0.22 + 0.4 * (i / 4))}},
                         {prop("class", i % 3 ? "neighbourhood" : "suburb"), prop("name", quarters[i]), prop("rank", 12)});
    features << make("place", 1, {{frame.at(0.52, 0.45)}}, {prop("class", "city"), prop("name", "Valmorant City"), prop("rank", 6)});
    const char *const kinds[] = {"school", "hospital", "town_hall", "place_of_worship", "bank", "cafe"};
    // The number at the end of the name keeps the 40 points distinct although the six kinds
    // repeat.
    for (int i = 0; i < 40; ++i) {
        const char *kind = kinds[i % 6];
        features << make("poi", 1, {{frame.at(jitter.between(0.03, 0.97), jitter.between(0.03, 0.75))}},
                         {prop("class", kind), prop("subclass", kind),
                          prop("name", QStringLiteral("%1 %2").arg(QString::fromLatin1(kind).replace(QLatin1Char('_'), QLatin1Char(' '))).arg(i + 1)),
                          prop("rank", i % 20)});
    }
    tile.bytes = encodeVectorTile(features, tile.z, tile.x, tile.y);
    return tile;
}

} // namespace devbackend
