/*
 * Builds a made-up city as one list of longitude/latitude features, then cuts that list into
 * vector or PNG tiles on request. The constructor runs build(), which fills features_, and both
 * tile methods then only read it. They share toTile() for the projection; vector tiles go on
 * through clipping, rounding and protobuf encoding, while raster tiles are painted straight from
 * the list. List order matters, because it is the raster paint order and sets the order of layers
 * in a vector tile. Finished tiles are kept in two caches guarded by mutex_.
 */
#include "map/city_map.h"

#include "map/random.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <nlohmann/json.hpp>
#include <protozero/pbf_writer.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <variant>

namespace devbackend {

namespace {

using Ring = QList<QPointF>;


const double cLat = CityMap::centerLatitude;
const double cLon = CityMap::centerLongitude;

// Offsets are degrees from the city centre, longitude first, so x is longitude and y is latitude
// in each Ring until toTile() projects it.
QPointF at(double dLon, double dLat) { return {cLon + dLon, cLat + dLat}; }

// With `wobble`, each point takes one random draw and moves along its own ray to between 1 -
// amount and 1 + amount of the radius, so the outline stays free of self-crossings for small
// amounts.
Ring circle(QPointF center, double radiusLon, double radiusLat, int points, Random *wobble = nullptr, double amount = 0) {
    Ring ring;
    for (int i = 0; i < points; ++i) {
        const double angle = 2 * std::numbers::pi * i / points;
        const double scale = wobble ? 1 + wobble->between(-amount, amount) : 1;
        ring << QPointF(center.x() + std::cos(angle) * radiusLon * scale, center.y() + std::sin(angle) * radiusLat * scale);
    }
    // Closing with a copy of the first point, not a computed one, makes both ends match even when
    // the radius is random. The ring therefore holds points + 1 entries.
    ring << ring.first();
    return ring;
}

Ring rect(double lon0, double lat0, double lon1, double lat1) {
    return {{lon0, lat0}, {lon1, lat0}, {lon1, lat1}, {lon0, lat1}, {lon0, lat0}};
}

// `type` is 1 for points, 2 for lines and 3 for polygons, and the encoder writes the same number
// into the tile. `minZoom` is the lowest zoom at which the vector tile includes the feature; 0
// means every zoom.
CityFeature feature(const char *layer, int type, QList<Ring> parts, QList<std::pair<QString, QVariant>> properties,
                    int minZoom = 0) {
    return {QString::fromLatin1(layer), type, std::move(parts), std::move(properties), minZoom};
}


// Indexed by row * 4 + column in addGridBarangays(), so the twelve names must cover its 4 by 3
// grid. A larger grid needs more names, or the lookup runs past the end.
const char *const barangayNames[] = {"Bagong Silang", "Bucal",      "Lawa",       "Mabini",  "Malinta", "Mayapa",
                                     "Palo Alto",     "Pansol",     "Poblacion",  "Real",    "San Isidro", "Santo Niño"};

} // namespace

// The city is built on the first call. Initialisation of a local static is thread-safe, so callers
// arriving at the same time wait for the one build.
const CityMap &CityMap::instance() {
    static const CityMap map;
    return map;
}

CityMap::CityMap() { build(); }

// Fallback for when the seed files give no boundaries. It draws two numbers from the shared
// generator for each of the 20 grid corners, so whatever build() draws afterwards depends on
// whether this ran.
void CityMap::addGridBarangays(Random &random) {
    // Barangays: a jittered grid, so neighbours share their edges exactly.
    const int columns = 4, rows = 3;
    const double lon0 = cLon - 0.08, lon1 = cLon + 0.08, lat0 = cLat - 0.07, lat1 = cLat + 0.055;
    QList<QList<QPointF>> grid;
    for (int r = 0; r <= rows; ++r) {
        QList<QPointF> row;
        for (int c = 0; c <= columns; ++c) {
            const bool edge = r == 0 || c == 0 || r == rows || c == columns;
            // Cells are 0.04 degrees wide and about 0.042 high. Two inner corners moving towards
            // each other by 0.008 still leave at least 0.024 between them, so cells cannot fold
            // over; the rim moves less to keep the outline calm.
            const double jitter = edge ? 0.003 : 0.008;
            row << QPointF(lon0 + (lon1 - lon0) * c / columns + random.between(-jitter, jitter),
                           lat0 + (lat1 - lat0) * r / rows + random.between(-jitter, jitter));
        }
        grid << row;
    }
    // Walks the rim once: bottom row eastwards, right column up, top row back, left column down.
    // Each later loop skips the corner already added, and the last one ends on grid[0][0], which
    // closes the ring.
    Ring outline;
    for (int c = 0; c <= columns; ++c) outline << grid[0][c];
    for (int r = 1; r <= rows; ++r) outline << grid[r][columns];
    for (int c = columns - 1; c >= 0; --c) outline << grid[rows][c];
    for (int r = rows - 1; r >= 0; --r) outline << grid[r][0];
    features_ << feature("boundary", 2, {outline}, {prop("admin_level", 8), prop("maritime", 0), prop("disputed", 0)});
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int index = r * columns + c;
            // A cell adds just its eastern and northern border, and only where a neighbour exists.
            // Each inner border is thus drawn once, and the rim is left to the outline above.
            if (c + 1 < columns) features_ << feature("boundary", 2, {{grid[r][c + 1], grid[r + 1][c + 1]}}, {prop("admin_level", 10), prop("maritime", 0), prop("disputed", 0)}, 11);
            if (r + 1 < rows) features_ << feature("boundary", 2, {{grid[r + 1][c], grid[r + 1][c + 1]}}, {prop("admin_level", 10), prop("maritime", 0), prop("disputed", 0)}, 11);
            const QPointF centre = (grid[r][c] + grid[r][c + 1] + grid[r + 1][c] + grid[r + 1][c + 1]) / 4;
            // Row 1 passes for all four columns (at most 0 + 1.5), rows 0 and 2 only for the
            // middle two (1 + 0.5). The four corner cells reach 2.5 and become villages.
            const bool central = std::abs(r - 1) + std::abs(c - 1.5) < 1.6;
            features_ << feature("place", 1, {{centre}}, {prop("class", central ? "suburb" : "village"), prop("name", QString::fromUtf8(barangayNames[index])), prop("rank", 10 + index)}, 10);
        }
    }
}

// Returns false before anything is appended to features_, so the caller can fall back to the grid
// without leaving half a set of boundaries behind.
bool CityMap::addSeededBarangays() {
    // The boundaries the application ships, from the backend's own seed copy.
    QFile boundaryFile(QStringLiteral(":/dev-backend/seed/barangay_boundaries.geojson"));
    QFile labelFile(QStringLiteral(":/dev-backend/seed/barangays.json"));
    if (!boundaryFile.open(QIODevice::ReadOnly) || !labelFile.open(QIODevice::ReadOnly)) return false;
    // The last argument turns off parse exceptions: malformed text gives a discarded value, which
    // fails the is_object() or is_array() test below.
    const auto boundaries = nlohmann::json::parse(boundaryFile.readAll().toStdString(), nullptr, false);
    const auto labels = nlohmann::json::parse(labelFile.readAll().toStdString(), nullptr, false);
    if (!boundaries.is_object() || !boundaries.contains("features") || !labels.is_array()) return false;

    // A border shared by two barangays appears in both rings; one that appears
    // once is the city's outline.
    std::map<std::pair<QPointF, QPointF>, int, bool (*)(const std::pair<QPointF, QPointF> &, const std::pair<QPointF, QPointF> &)>
        edges([](const std::pair<QPointF, QPointF> &a, const std::pair<QPointF, QPointF> &b) {
            // QPointF has no ordering, so the map compares the four coordinates in turn. The match
            // is exact, hence two rings share an edge only if their vertices have identical
            // coordinates.
            const auto key = [](const std::pair<QPointF, QPointF> &e) {
                return std::make_tuple(e.first.x(), e.first.y(), e.second.x(), e.second.y());
            };
            return key(a) < key(b);
        });
    QList<Ring> rings;
    for (const auto &feature : boundaries["features"]) {
        const auto &geometry = feature.value("geometry", nlohmann::json::object());
        const std::string type = geometry.value("type", std::string());
        const auto &coordinates = geometry.value("coordinates", nlohmann::json::array());
        // A Polygon is wrapped as a list of one, so the loop below handles both geometry types.
        // Other types leave the list empty and add no rings.
        std::vector<nlohmann::json> polygons;
        if (type == "Polygon") polygons.push_back(coordinates);
        else if (type == "MultiPolygon") for (const auto &polygon : coordinates) polygons.push_back(polygon);
        for (const auto &polygon : polygons) {
            for (const auto &ringJson : polygon) {
                Ring ring;
                for (const auto &position : ringJson)
                    if (position.is_array() && position.size() >= 2) ring << QPointF(position[0].get<double>(), position[1].get<double>());
                if (ring.size() < 2) continue;
                rings << ring;
                for (qsizetype i = 0; i + 1 < ring.size(); ++i) {
                    // Neighbouring rings may run along a shared border in opposite directions.
                    // Putting the endpoint with the smaller longitude first, then the smaller
                    // latitude, gives A to B and B to A the same key, so the count reaches 2.
                    auto edge = std::make_pair(ring[i], ring[i + 1]);
                    if (std::make_tuple(edge.second.x(), edge.second.y()) < std::make_tuple(edge.first.x(), edge.first.y()))
                        std::swap(edge.first, edge.second);
                    ++edges[edge];
                }
            }
        }
    }
    if (rings.isEmpty()) return false;
    QList<Ring> outline;
    // The outline stays a set of loose two-point parts in map order, not a joined ring. That is
    // enough for a line feature, since the encoder clips each part on its own.
    for (const auto &[edge, count] : edges)
        if (count == 1) outline << Ring{edge.first, edge.second};
    features_ << feature("boundary", 2, outline, {prop("admin_level", 8), prop("maritime", 0), prop("disputed", 0)});
    features_ << feature("boundary", 2, rings, {prop("admin_level", 10), prop("maritime", 0), prop("disputed", 0)}, 11);
    for (const auto &label : labels) {
        if (!label.is_object() || !label.contains("latitude") || !label.contains("longitude")) continue;
        const QPointF position(label["longitude"].get<double>(), label["latitude"].get<double>());
        const bool central = std::hypot(position.x() - cLon, position.y() - cLat) < 0.035;
        // A label without an id counts as 0 and gets rank 10; id 5 gives rank 15.
        const qint64 id = label.value("id", 0);
        features_ << feature("place", 1, {{position}},
                             {prop("class", central ? "suburb" : "village"),
                              prop("name", QString::fromStdString(label.value("name", std::string()))),
                              prop("rank", int(10 + id))}, 10);
    }
    return true;
}

void CityMap::build() {
    // One generator with a constant seed serves the whole build, so adding, removing or reordering
    // a draw changes every random shape that comes after it.
    Random random(20240611);

    // Lake to the north with a wavy southern shore; a pond in the park.
    Ring lake;
    // The 25 shore points run west to east, at 0.076 to 0.090 degrees north of the centre. The two
    // northern corners and the first point then close the lake.
    for (int i = 0; i <= 24; ++i) {
        const double lon = cLon - 0.13 + 0.26 * i / 24;
        lake << QPointF(lon, cLat + 0.082 + 0.006 * std::sin(i * 0.9) + random.between(0, 0.002));
    }
    lake << QPointF(cLon + 0.13, cLat + 0.16) << QPointF(cLon - 0.13, cLat + 0.16) << lake.first();
    features_ << feature("water", 3, {lake}, {prop("class", "lake")});
    features_ << feature("water", 3, {circle(at(0.045, -0.052), 0.004, 0.003, 16)}, {prop("class", "pond")}, 11);
    features_ << feature("water_name", 1, {{at(0.0, 0.115)}}, {prop("class", "lake"), prop("name", "Lawa ng Valmorant"), prop("name_en", "Lake Valmorant")});

    // The river from the southern hills to the lake.
    Ring river;
    // The last point lies 0.086 north of the centre, beyond the shore at that longitude, so the
    // river reaches into the lake with no gap. Moving the shore north means lengthening the river
    // too.
    for (int i = 0; i <= 30; ++i) {
        const double t = i / 30.0;
        river << at(0.06 - 0.08 * t + 0.012 * std::sin(t * 9), -0.09 + 0.176 * t);
    }
    features_ << feature("waterway", 2, {river}, {prop("class", "river"), prop("name", "Ilog Valmorant"), prop("name_en", "Valmorant River")});
    Ring stream;
    for (int i = 0; i <= 12; ++i) stream << at(-0.09 + 0.05 * i / 12.0, -0.06 + 0.04 * i / 12.0 + 0.004 * std::sin(i));
    features_ << feature("waterway", 2, {stream}, {prop("class", "stream"), prop("name", "Sapa ng Bucal")}, 11);

    // Land cover: forest in the southern hills, farmland east and west.
    for (int i = 0; i < 5; ++i) {
        // The centre takes one draw before circle() takes twenty more for the rim, so each wood
        // uses 21 numbers.
        features_ << feature("landcover", 3, {circle(at(-0.08 + 0.04 * i, -0.095 + random.between(-0.01, 0.01)), 0.02, 0.014, 20, &random, 0.2)},
                             {prop("class", "wood"), prop("subclass", "forest")});
    }
    features_ << feature("landcover", 3, {circle(at(-0.11, -0.01), 0.045, 0.06, 36, &random, 0.12)}, {prop("class", "farmland"), prop("subclass", "farmland")});
    features_ << feature("landcover", 3, {circle(at(0.115, -0.005), 0.04, 0.055, 36, &random, 0.12)}, {prop("class", "grass"), prop("subclass", "meadow")});

    // Land use: the town, its centre, an industrial estate, a cemetery.
    features_ << feature("landuse", 3, {circle(at(0, 0), 0.04, 0.034, 28, &random, 0.12)}, {prop("class", "residential")});
    // Must follow the residential circle, which covers the same ground: raster tiles paint in list
    // order, and the circle would hide this area.
    features_ << feature("landuse", 3, {rect(cLon - 0.006, cLat - 0.005, cLon + 0.006, cLat + 0.005)}, {prop("class", "commercial")}, 10);
    features_ << feature("landuse", 3, {rect(cLon + 0.045, cLat + 0.01, cLon + 0.065, cLat + 0.03)}, {prop("class", "industrial")}, 10);
    features_ << feature("landuse", 3, {rect(cLon - 0.03, cLat - 0.03, cLon - 0.022, cLat - 0.024)}, {prop("class", "cemetery")}, 11);
    features_ << feature("landuse", 3, {rect(cLon - 0.016, cLat + 0.012, cLon - 0.008, cLat + 0.018)}, {prop("class", "school")}, 11);
    features_ << feature("park", 3, {rect(cLon + 0.002, cLat - 0.004, cLon + 0.006, cLat - 0.001)}, {prop("class", "park"), prop("name", "Plaza Valmorant")}, 10);
    features_ << feature("park", 3, {circle(at(0.045, -0.05), 0.012, 0.009, 20)}, {prop("class", "nature_reserve"), prop("name", "Valmorant Nature Park")});
    // Same rectangle as Plaza Valmorant in the park layer, repeated as land cover. The raster
    // painter gives both the same fill.
    features_ << feature("landcover", 3, {rect(cLon + 0.002, cLat - 0.004, cLon + 0.006, cLat - 0.001)}, {prop("class", "grass"), prop("subclass", "park")}, 10);

    if (!addSeededBarangays()) addGridBarangays(random);
    features_ << feature("place", 1, {{at(0.0, 0.002)}}, {prop("class", "city"), prop("name", "Valmorant City"), prop("name_en", "Valmorant City"), prop("rank", 6), prop("capital", 6)});

    // Roads.
    const auto road = [this](const char *cls, Ring line, const char *name, int minZoom, const char *ref = nullptr) {
        // A named road becomes two features with the same line: the geometry here and a label in
        // transportation_name below. A null name leaves out the label.
        QList<std::pair<QString, QVariant>> properties{prop("class", cls), prop("oneway", 0), prop("ramp", 0), prop("brunnel", "")};
        // Drops "brunnel" for classes other than path and service. It works by position, so that
        // property has to stay last in the list above.
        if (!QByteArray(cls).contains("path") && !QByteArray(cls).contains("service")) properties.removeLast();
        features_ << feature("transportation", 2, {line}, properties, minZoom);
        if (name) {
            QList<std::pair<QString, QVariant>> naming{prop("class", cls), prop("name", QString::fromUtf8(name))};
            if (ref) naming << prop("ref", ref) << prop("ref_length", int(std::strlen(ref))) << prop("network", "ph-national");
            features_ << feature("transportation_name", 2, {line}, naming, minZoom);
        }
    };
    Ring highway;
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        highway << at(-0.12 + 0.24 * t, -0.09 + 0.14 * t + 0.01 * std::sin(t * 5));
    }
    road("trunk", highway, "Maharlika Highway", 5, "N1");
    road("primary", {at(-0.11, 0.0), at(-0.04, 0.001), at(0.0, 0.0), at(0.05, 0.002), at(0.12, -0.004)}, "Rizal Avenue", 7);
    road("primary", {at(-0.002, -0.1), at(0.0, -0.03), at(0.0, 0.0), at(0.003, 0.05)}, "Mabini Street", 7);
    Ring ring;
    for (int i = 0; i <= 32; ++i) {
        const double angle = 2 * std::numbers::pi * i / 32;
        ring << at(std::cos(angle) * 0.028, std::sin(angle) * 0.024);
    }
    road("secondary", ring, "Circumferential Road", 9);
    const char *const radialNames[] = {"Bonifacio Road", "Luna Road", "Aguinaldo Road", "Quezon Road", "Del Pilar Road", "Jacinto Road"};
    for (int i = 0; i < 6; ++i) {
        // The half step puts the six roads at 30, 90, 150, 210, 270 and 330 degrees. Each starts
        // on the ellipse used for the Circumferential Road, so the radii 0.028 and 0.024 must
        // change together in both places.
        const double angle = 2 * std::numbers::pi * (i + 0.5) / 6;
        road("tertiary", {at(std::cos(angle) * 0.028, std::sin(angle) * 0.024), at(std::cos(angle) * 0.075, std::sin(angle) * 0.06)}, radialNames[i], 10);
    }
    const char *const streetNames[] = {"Calle Luna", "Calle Sampaguita", "Calle Narra", "Calle Ilang-Ilang", "Calle Molave",
                                       "Calle Acacia", "Calle Dama de Noche", "Calle Kamagong", "Calle Yakal", "Calle Banaba"};
    for (int i = 0; i < 10; ++i) {
        // Ten streets each way, at offsets from -0.018 to 0.018 in steps of 0.004, enclose the 9
        // by 9 blocks that the buildings fill below. The north-south ones have no name and so no
        // label.
        const double offset = -0.018 + 0.004 * i;
        road("minor", {at(-0.02, offset), at(0.02, offset)}, streetNames[i], 12);
        road("minor", {at(offset, -0.02), at(offset, 0.02)}, nullptr, 12);
    }
    road("service", {at(0.045, 0.012), at(0.06, 0.012), at(0.06, 0.028)}, nullptr, 13);
    road("path", {at(0.035, -0.05), at(0.045, -0.045), at(0.055, -0.052)}, nullptr, 13);

    // Buildings in the blocks between the streets.
    for (int bx = 0; bx < 9; ++bx) {
        for (int by = 0; by < 9; ++by) {
            const double blockLon = cLon - 0.018 + 0.004 * bx, blockLat = cLat - 0.018 + 0.004 * by;
            for (int k = 0; k < 4; ++k) {
                // Places four lots as two columns and two rows, starting 0.0006 and 0.0022 into
                // the block. With sides of at most 0.0012, a building ends by 0.0018 or 0.0034,
                // clear of its neighbour and of the next street at 0.004.
                const double lon = blockLon + 0.0006 + (k % 2) * 0.0016, lat = blockLat + 0.0006 + (k / 2) * 0.0016;
                const double w = random.between(0.0006, 0.0012), h = random.between(0.0006, 0.0012);
                features_ << feature("building", 3, {rect(lon, lat, lon + w, lat + h)}, {prop("render_height", int(random.between(3, 15)))}, 13);
            }
        }
    }
    // Points of interest show up in vector tiles only, since rasterTile() draws no point features.
    features_ << feature("poi", 1, {{at(0.004, 0.003)}}, {prop("class", "town_hall"), prop("subclass", "townhall"), prop("name", "Valmorant City Hall"), prop("rank", 1)}, 14);
    features_ << feature("poi", 1, {{at(-0.012, 0.015)}}, {prop("class", "school"), prop("subclass", "school"), prop("name", "Valmorant National High School"), prop("rank", 5)}, 14);
    features_ << feature("poi", 1, {{at(0.014, -0.01)}}, {prop("class", "hospital"), prop("subclass", "hospital"), prop("name", "Valmorant General Hospital"), prop("rank", 3)}, 14);
}

namespace {

// Tile-local units per side. Projection, clipping, raster scaling and the value written into each
// vector layer all depend on this one number.
constexpr int extent = 4096;
// Lines and polygons are kept this many units beyond each side, so strokes and outlines along a
// cut fall outside the visible square and do not show at the seams.
constexpr int buffer = 64;

// Web Mercator, with y growing southwards, relative to the tile's top left corner; results may lie
// outside 0 to 4096. At zoom 1, longitude 0 and latitude 0 map to 4096 of 8192 units, which is (0,
// 0) in tile x 1, y 1. `z` must stay within 0 to 30 for the int shift.
QPointF toTile(const QPointF &lonLat, int z, int x, int y) {
    const double size = double(extent) * double(1 << z);
    // The logarithm grows without bound towards the poles. The clamp keeps it finite at the
    // latitude where the square Mercator world ends.
    const double lat = std::clamp(lonLat.y(), -85.0511, 85.0511) * std::numbers::pi / 180;
    const double px = (lonLat.x() + 180) / 360 * size;
    const double py = (0.5 - std::log((1 + std::sin(lat)) / (1 - std::sin(lat))) / (4 * std::numbers::pi)) * size;
    return {px - double(x) * extent, py - double(y) * extent};
}

// Sutherland-Hodgman against the buffered tile square.
Ring clipPolygon(const Ring &ring) {
    // Each pass cuts the result of the previous one against a single side: left, right, top, then
    // bottom. A ring wholly outside comes back empty. A concave ring stays one ring, possibly with
    // edges running along the buffered border.
    Ring output = ring;
    const double lo = -buffer, hi = extent + buffer;
    for (int edge = 0; edge < 4 && !output.isEmpty(); ++edge) {
        const auto inside = [&](const QPointF &p) {
            switch (edge) {
            case 0: return p.x() >= lo;
            case 1: return p.x() <= hi;
            case 2: return p.y() >= lo;
            default: return p.y() <= hi;
            }
        };
        // Called only when a and b lie on opposite sides of the bound, so the divisor cannot be
        // zero. From x = -164 to x = 36 with the bound at -64, t is 100 / 200 = 0.5.
        const auto cross = [&](const QPointF &a, const QPointF &b) {
            const double bound = edge == 0 || edge == 2 ? lo : hi;
            const double t = edge < 2 ? (bound - a.x()) / (b.x() - a.x()) : (bound - a.y()) / (b.y() - a.y());
            return a + (b - a) * t;
        };
        Ring input = output;
        output.clear();
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QPointF current = input[i], previous = input[(i + input.size() - 1) % input.size()];
            // When the ring re-enters, the crossing goes in before the current point; when it
            // leaves, only the crossing is added. This keeps the vertices in their original order.
            if (inside(current)) {
                if (!inside(previous)) output << cross(previous, current);
                output << current;
            } else if (inside(previous)) {
                output << cross(previous, current);
            }
        }
    }
    return output;
}

// Returns one run for each visible stretch, because a line that leaves the tile and comes back
// must not be joined across the gap. Runs with fewer than two points are dropped.
QList<Ring> clipLine(const Ring &line) {
    QList<Ring> runs;
    Ring run;
    const double lo = -buffer, hi = extent + buffer;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        QPointF a = line[i], b = line[i + 1];
        // Liang-Barsky.
        double t0 = 0, t1 = 1;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        bool visible = true;
        // Narrows the visible span t0 to t1 of the segment against one side. Negative p means
        // entering and raises t0, positive p means leaving and lowers t1, and zero means parallel,
        // visible only if already inside. From x = -164 to 136 the left side gives -100 / -300, so
        // t0 becomes 1/3 and the segment starts at x = -64.
        const auto edge = [&](double p, double q) {
            if (p == 0) return q >= 0;
            const double r = q / p;
            if (p < 0) {
                if (r > t1) return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        visible = edge(-dx, a.x() - lo) && edge(dx, hi - a.x()) && edge(-dy, a.y() - lo) && edge(dy, hi - a.y());
        if (!visible) {
            if (run.size() > 1) runs << run;
            run.clear();
            continue;
        }
        const QPointF from = a + QPointF(dx, dy) * t0, to = a + QPointF(dx, dy) * t1;
        // Only a new run needs its start point. In a continuing run the previous segment ended
        // unclipped at this same vertex.
        if (run.isEmpty()) run << from;
        run << to;
        // The segment was cut before its end, so the line left the tile here and whatever follows
        // has to begin a new run.
        if (t1 < 1) {
            if (run.size() > 1) runs << run;
            run.clear();
        }
    }
    if (run.size() > 1) runs << run;
    return runs;
}

// Rounding can merge neighbouring points, above all at low zooms, so consecutive repeats are
// dropped. The result may shrink to a single point, and a closed ring keeps equal ends; callers
// check for both.
QList<QPoint> rounded(const Ring &ring) {
    QList<QPoint> out;
    for (const auto &p : ring) {
        const QPoint q(int(std::lround(p.x())), int(std::lround(p.y())));
        if (out.isEmpty() || out.last() != q) out << q;
    }
    return out;
}

// Packs a geometry command: the id in the low three bits, the repeat count above. Move once is 9,
// line three times is 26, close once is 15.
quint32 command(quint32 id, quint32 count) { return (count << 3) | id; }
// Interleaves signs so that small negative steps stay short as varints: 0, -1, 1, -2 become 0, 1,
// 2, 3.
quint32 zigzag(qint32 value) { return quint32((value << 1) ^ (value >> 31)); }

using Value = std::variant<std::string, double, qint64, bool>;

// Gathers one layer of a tile. Features refer to keys and values by index, so the maps find the
// index of a known entry while the lists keep entries in index order for writing. Each map and its
// list must grow together.
struct LayerBuilder {
    std::string features;
    std::map<std::string, quint32> keys;
    std::map<Value, quint32> values;
    std::vector<std::string> keyList;
    std::vector<Value> valueList;
    int count = 0;

    quint32 key(const std::string &k) {
        auto [it, added] = keys.try_emplace(k, quint32(keyList.size()));
        if (added) keyList.push_back(k);
        return it->second;
    }
    // Variants compare by held type first, so the integer 6 and the double 6.0 get separate
    // entries and keep their types in the tile.
    quint32 value(const Value &v) {
        auto [it, added] = values.try_emplace(v, quint32(valueList.size()));
        if (added) valueList.push_back(v);
        return it->second;
    }
};

// Both integer types become qint64, so equal numbers share one entry in the value table. Types not
// listed are stored as text.
Value toValue(const QVariant &variant) {
    switch (variant.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return qint64(variant.toLongLong());
    case QMetaType::Double: return variant.toDouble();
    case QMetaType::Bool: return variant.toBool();
    default: return variant.toString().toStdString();
    }
}

} // namespace

// The lock is released while encoding, so a slow tile does not block others. Two threads may then
// encode the same tile, which is harmless: both get the same bytes and the later insert replaces
// the earlier.
QByteArray CityMap::vectorTile(int z, int x, int y) const {
    const QString cacheKey = QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y);
    {
        QMutexLocker lock(&mutex_);
        // Tests for the key, not for empty bytes, because a tile without features is legitimately
        // empty and is cached as well.
        if (vectorCache_.contains(cacheKey)) return vectorCache_.value(cacheKey);
    }
    const QByteArray bytes = encodeVectorTile(features_, z, x, y);
    QMutexLocker lock(&mutex_);
    // The whole cache is dropped once it holds more than 4000 tiles. There is no tracking of use,
    // and cleared tiles are encoded again on demand.
    if (vectorCache_.size() > 4000) vectorCache_.clear();
    vectorCache_.insert(cacheKey, bytes);
    return bytes;
}

QByteArray encodeVectorTile(const QList<CityFeature> &features, int z, int x, int y) {
    std::map<QString, LayerBuilder> layers;
    // The map sorts layers by name; this list remembers the order in which they first got a
    // visible feature, which is the order they are written in.
    std::vector<QString> order;
    for (const auto &feature : features) {
        if (feature.minZoom > z) continue;
        std::vector<quint32> geometry;
        // Coordinates are stored as steps from the previous point. The cursor carries on across
        // all parts of a feature and restarts at 0, 0 for the next feature.
        QPoint cursor(0, 0);
        // Needs at least one point. Closing neither repeats the first point nor moves the cursor.
        // The triangle (0,0), (10,0), (10,10) becomes 9 0 0, 18 20 0 0 20, 15.
        const auto emitPart = [&](const QList<QPoint> &points, bool close) {
            geometry.push_back(command(1, 1));
            geometry.push_back(zigzag(points[0].x() - cursor.x()));
            geometry.push_back(zigzag(points[0].y() - cursor.y()));
            cursor = points[0];
            if (points.size() > 1) {
                geometry.push_back(command(2, quint32(points.size() - 1)));
                for (qsizetype i = 1; i < points.size(); ++i) {
                    geometry.push_back(zigzag(points[i].x() - cursor.x()));
                    geometry.push_back(zigzag(points[i].y() - cursor.y()));
                    cursor = points[i];
                }
            }
            if (close) geometry.push_back(command(7, 1));
        };
        for (const auto &part : feature.parts) {
            Ring projected;
            for (const auto &p : part) projected << toTile(p, z, x, y);
            if (feature.type == 1) {
                const QPointF p = projected.first();
                // Points get no buffer, and the range excludes the far edge, so a point on a
                // shared border lands in one tile only and its label is not doubled. Truncating
                // below keeps it within 0 to 4095, where rounding could give 4096.
                if (p.x() < 0 || p.y() < 0 || p.x() >= extent || p.y() >= extent) continue;
                emitPart({QPoint(int(p.x()), int(p.y()))}, false);
            } else if (feature.type == 2) {
                for (const auto &run : clipLine(projected)) {
                    const auto points = rounded(run);
                    if (points.size() >= 2) emitPart(points, false);
                }
            } else {
                Ring clipped = clipPolygon(projected);
                // The close command supplies the last edge, so the repeated end point goes. The
                // check is made again after rounding, which can make the two ends equal anew.
                if (!clipped.isEmpty() && clipped.first() == clipped.last()) clipped.removeLast();
                auto points = rounded(clipped);
                if (points.size() >= 2 && points.first() == points.last()) points.removeLast();
                if (points.size() < 3) continue;
                // Shoelace sum, twice the signed area; only its sign and zero matter, so it is not
                // halved. Zero means the ring collapsed onto a line and has no winding to fix.
                double area = 0;
                for (qsizetype i = 0; i < points.size(); ++i) {
                    const QPoint a = points[i], b = points[(i + 1) % points.size()];
                    area += double(a.x()) * b.y() - double(b.x()) * a.y();
                }
                if (area == 0) continue;
                // Outer rings wind clockwise on screen (positive area with y down).
                if (area < 0) std::reverse(points.begin(), points.end());
                // Every part gets the winding of an outer ring, so several parts of a polygon
                // feature are separate areas and cannot express holes.
                emitPart(points, true);
            }
        }
        // Comes before the layer lookup, so a layer with nothing visible in this tile is not
        // created.
        if (geometry.empty()) continue;
        auto [it, added] = layers.try_emplace(feature.layer);
        if (added) order.push_back(feature.layer);
        LayerBuilder &layer = it->second;
        std::vector<quint32> tags;
        for (const auto &[key, value] : feature.properties) {
            tags.push_back(layer.key(key.toStdString()));
            tags.push_back(layer.value(toValue(value)));
        }
        // The nested writer fills in the feature's length when it is destroyed at the end of this
        // loop pass, ahead of its parent. Declaring it second guarantees that order.
        protozero::pbf_writer writer(layer.features);
        protozero::pbf_writer featureWriter(writer, 2);
        // Ids count from 1 within each layer of each tile, so one feature can have different ids
        // in neighbouring tiles.
        featureWriter.add_uint64(1, quint64(++layer.count));
        featureWriter.add_packed_uint32(2, tags.begin(), tags.end());
        featureWriter.add_enum(3, feature.type);
        featureWriter.add_packed_uint32(4, geometry.begin(), geometry.end());
    }
    std::string tile;
    {
        protozero::pbf_writer tileWriter(tile);
        for (const auto &name : order) {
            LayerBuilder &builder = layers[name];
            std::string layerData;
            protozero::pbf_writer layer(layerData);
            layer.add_uint32(15, 2);
            layer.add_string(1, name.toStdString());
            // The features already carry their field tags and lengths, so the bytes are appended
            // as they are. Everything after them goes through a second writer on the same string.
            layerData += builder.features;
            protozero::pbf_writer rest(layerData);
            for (const auto &key : builder.keyList) rest.add_string(3, key);
            // Written in index order, because the feature tags refer to positions in this list.
            // Each value message sets just the one field that matches its type.
            for (const auto &value : builder.valueList) {
                std::string valueData;
                protozero::pbf_writer valueWriter(valueData);
                if (const auto *text = std::get_if<std::string>(&value)) valueWriter.add_string(1, *text);
                else if (const auto *number = std::get_if<double>(&value)) valueWriter.add_double(3, *number);
                else if (const auto *integer = std::get_if<qint64>(&value)) valueWriter.add_sint64(6, *integer);
                else valueWriter.add_bool(7, std::get<bool>(value));
                rest.add_message(4, valueData);
            }
            rest.add_uint32(5, extent);
            tileWriter.add_message(3, layerData);
        }
    }
    return QByteArray(tile.data(), qsizetype(tile.size()));
}

// Follows the same cache and locking pattern as vectorTile(), but needs no clipping step, since
// the painter cuts off whatever falls outside the image.
QByteArray CityMap::rasterTile(int z, int x, int y) const {
    const QString cacheKey = QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y);
    {
        QMutexLocker lock(&mutex_);
        if (rasterCache_.contains(cacheKey)) return rasterCache_.value(cacheKey);
    }
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0xEF, 0xE9));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Lets the painter take toTile() units directly: 4096 units shrink to 256 pixels, a factor of
    // 1/16.
    painter.scale(256.0 / extent, 256.0 / extent);
    const auto path = [&](const CityFeature &feature) {
        QPainterPath out;
        for (const auto &part : feature.parts) {
            QPolygonF polygon;
            for (const auto &p : part) polygon << toTile(p, z, x, y);
            out.addPolygon(polygon);
        }
        return out;
    };
    for (const auto &feature : features_) {
        // Features appear one zoom earlier than in vector tiles: the minor streets with minimum
        // zoom 12 are already drawn at raster zoom 11.
        if (feature.minZoom > z + 1) continue;
        QString cls;
        for (const auto &[key, value] : feature.properties)
            if (key == QLatin1String("class")) cls = value.toString();
        // Units per pixel, 16. Pen widths are scaled along with the painter, so they are
        // multiplied by this to come out in pixels.
        const double px = extent / 256.0;
        if (feature.type == 3) {
            QColor fill;
            // The first match wins, and some tests look at the layer, others at the class.
            // Commercial, industrial, cemetery and school areas match none of them and take the
            // final colour.
            if (feature.layer == QLatin1String("water")) fill = QColor(0xAA, 0xD3, 0xDF);
            else if (cls == QLatin1String("wood")) fill = QColor(0xAD, 0xD1, 0x9E);
            else if (feature.layer == QLatin1String("park") || cls == QLatin1String("grass")) fill = QColor(0xC8, 0xFA, 0xCC);
            else if (cls == QLatin1String("farmland")) fill = QColor(0xEE, 0xF0, 0xD5);
            else if (cls == QLatin1String("residential")) fill = QColor(0xE0, 0xDF, 0xDF);
            else if (feature.layer == QLatin1String("building")) fill = QColor(0xD9, 0xD0, 0xC9);
            else fill = QColor(0xF2, 0xDA, 0xD9);
            painter.fillPath(path(feature), fill);
        } else if (feature.type == 2 && feature.layer == QLatin1String("transportation")) {
            const double width = cls == QLatin1String("trunk") ? 5 : cls == QLatin1String("primary") ? 4 : cls == QLatin1String("minor") ? 2 : 3;
            const QColor color = cls == QLatin1String("trunk") ? QColor(0xF9, 0xB2, 0x9C)
                                 : cls == QLatin1String("primary") ? QColor(0xFC, 0xD6, 0xA4) : Qt::white;
            // A wider grey stroke goes under the coloured one, leaving a rim of 0.75 pixels on
            // each side. The order of the two calls makes it a border.
            painter.strokePath(path(feature), QPen(QColor(0xBB, 0xBB, 0xBB), (width + 1.5) * px, Qt::SolidLine, Qt::RoundCap));
            painter.strokePath(path(feature), QPen(color, width * px, Qt::SolidLine, Qt::RoundCap));
        } else if (feature.type == 2 && feature.layer == QLatin1String("waterway")) {
            // Same colour as the water fill, so the river merges into the lake. Lines of other
            // layers, such as boundaries and road labels, are not painted.
            painter.strokePath(path(feature), QPen(QColor(0xAA, 0xD3, 0xDF), 3 * px, Qt::SolidLine, Qt::RoundCap));
        }
    }
    // Painting has to be finished before the image is encoded, so the painter is ended here and
    // not left to its destructor.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QMutexLocker lock(&mutex_);
    // Same wholesale clearing as the vector cache, but already above 2000 tiles.
    if (rasterCache_.size() > 2000) rasterCache_.clear();
    rasterCache_.insert(cacheKey, bytes);
    return bytes;
}

} // namespace devbackend
