#pragma once

#include "core/map/vector/style_value.h"

#include <QByteArray>
#include <QList>
#include <QPolygonF>
#include <QString>

#include <memory>
#include <memory_resource>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tovran {

enum class MvtGeometryType { unknown = 0, point = 1, lineString = 2, polygon = 3 };

// One feature of a vector tile layer; geometry in tile extent units.
struct MvtFeature {
    MvtFeature() = default;
    // Its tables taken from `memory` (a decoded layer's own arena).
    explicit MvtFeature(std::pmr::memory_resource *memory) : tags(memory), parts(memory) {}

    std::optional<quint64> id;
    MvtGeometryType type = MvtGeometryType::unknown;
    // Pairs of (key index, value index) into the layer's tables.
    std::pmr::vector<std::pair<quint32, quint32>> tags;
    // Points: one part per point; lines: one part per line; polygons: rings.
    std::pmr::vector<QPolygonF> parts;
    // Polygons only: how many rings are outer rings.
    int outerRings = 0;
};

struct MvtLayer {
    QString name;
    quint32 version = 1;
    quint32 extent = 4096;
    std::vector<QString> keys;
    std::vector<StyleValue> values;
    // Where the decoder puts its features' tags and part lists: a large
    // layer holds a few of them for each of its many thousand features, and
    // one allocation each cost more than the rest of decoding. Declared
    // before the features, which must go first.
    std::shared_ptr<std::pmr::memory_resource> arena;
    std::vector<MvtFeature> features;

    // The value of a property of a feature, or null.
    const StyleValue *property(const MvtFeature &feature, const QString &key) const;
};

struct MvtTile {
    std::vector<MvtLayer> layers;

    const MvtLayer *layer(const QString &name) const;
    qint64 approximateBytes() const;
};

class MvtDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes a Mapbox Vector Tile (version 1 or 2); gzip- or zlib-compressed
// bytes are inflated first. Throws MvtDecodeError on data the format calls
// fatally invalid (a layer without a name or version, fields of the wrong wire
// type, unknown value types, tags that point past the tables, malformed
// geometry commands). Parts it calls recoverable are skipped: a feature of an
// unknown geometry type, an odd tag list, a second layer of the same name.
MvtTile decodeMvt(const QByteArray &bytes);

// Inflates gzip or zlib data; other bytes are returned unchanged.
QByteArray inflateIfCompressed(const QByteArray &bytes);

} // namespace tovran
