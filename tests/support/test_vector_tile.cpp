/*
 * Writes small vector tiles for tests directly as protobuf fields. Each layer is encoded into a
 * string of its own and embedded in the tile as a message. Features name their keys and values by
 * index, so the layer collects both lists while it encodes the features and writes them out
 * afterwards.
 */
#include "support/test_vector_tile.h"

#include <protozero/pbf_writer.hpp>

namespace tovran::test {

namespace {
// The low three bits hold the command, the rest its repeat count: command(2, 3) gives 26.
quint32 command(quint32 id, quint32 count) { return (count << 3) | id; }
// Moves the sign into the lowest bit so that small negative steps stay small numbers: 3 becomes 6
// and -3 becomes 5.
quint32 zigzag(qint32 value) { return quint32((value << 1) ^ (value >> 31)); }

std::string encodeLayer(const TestLayer &source) {
    std::string data;
    protozero::pbf_writer layer(data);
    layer.add_uint32(15, 2);
    layer.add_string(1, source.name);
    std::vector<std::string> keys, values;
    for (const auto &feature : source.features) {
        std::string featureData;
        protozero::pbf_writer writer(featureData);
        std::vector<quint32> tags;
        for (const auto &[key, value] : feature.tags) {
            keys.push_back(key);
            values.push_back(value);
            tags.push_back(quint32(keys.size() - 1));
            tags.push_back(quint32(values.size() - 1));
        }
        writer.add_packed_uint32(2, tags.begin(), tags.end());
        writer.add_enum(3, feature.type);
        std::vector<quint32> geometry;
        // Points are written as steps from the previous one: (10,10) then (15,8) gives 10,10 and
        // 5,-2.
        int x = 0, y = 0;
        for (size_t i = 0; i < feature.points.size(); ++i) {
            if (i == 0) geometry.push_back(command(1, 1));
            if (i == 1) geometry.push_back(command(2, quint32(feature.points.size() - 1)));
            geometry.push_back(zigzag(feature.points[i].first - x));
            geometry.push_back(zigzag(feature.points[i].second - y));
            x = feature.points[i].first;
            y = feature.points[i].second;
        }
        if (feature.type == 3) geometry.push_back(command(7, 1));
        writer.add_packed_uint32(4, geometry.begin(), geometry.end());
        layer.add_message(2, featureData);
    }
    for (const auto &key : keys) layer.add_string(3, key);
    for (const auto &value : values) {
        std::string valueData;
        protozero::pbf_writer(valueData).add_string(1, value);
        layer.add_message(4, valueData);
    }
    layer.add_uint32(5, 4096);
    return data;
}
} // namespace

QByteArray encodeTestTile(const std::vector<TestLayer> &layers) {
    std::string tile;
    protozero::pbf_writer writer(tile);
    for (const auto &layer : layers) writer.add_message(3, encodeLayer(layer));
    return QByteArray(tile.data(), qsizetype(tile.size()));
}

} // namespace tovran::test
