#pragma once

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

namespace tovran::test {

// A feature of a hand-made vector tile: geometry type (1 point, 2 line,
// 3 polygon), one part's points in extent units (4096) and text properties.
struct TestFeature {
    int type;
    std::vector<std::pair<int, int>> points;
    std::vector<std::pair<std::string, std::string>> tags;
};

struct TestLayer {
    std::string name;
    std::vector<TestFeature> features;
};

// Encodes a Mapbox Vector Tile (version 2) by hand.
QByteArray encodeTestTile(const std::vector<TestLayer> &layers);

} // namespace tovran::test
