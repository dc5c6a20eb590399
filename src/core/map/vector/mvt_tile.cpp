#include "core/map/vector/mvt_tile.h"

#include <protozero/pbf_reader.hpp>
#include <zlib.h>

namespace tovran {

const StyleValue *MvtLayer::property(const MvtFeature &feature, const QString &key) const {
    for (const auto &[k, v] : feature.tags) {
        if (k < keys.size() && v < values.size() && keys[k] == key) return &values[v];
    }
    return nullptr;
}

const MvtLayer *MvtTile::layer(const QString &name) const {
    for (const auto &layer : layers)
        if (layer.name == name) return &layer;
    return nullptr;
}

qint64 MvtTile::approximateBytes() const {
    qint64 total = 0;
    for (const auto &layer : layers) {
        total += qint64(layer.keys.size() + layer.values.size()) * 48;
        for (const auto &feature : layer.features) {
            total += 96 + qint64(feature.tags.size()) * 8;
            for (const auto &part : feature.parts) total += 32 + part.size() * qint64(sizeof(QPointF));
        }
    }
    return total;
}

QByteArray inflateIfCompressed(const QByteArray &bytes) {
    if (bytes.size() < 2) return bytes;
    const auto b0 = quint8(bytes[0]), b1 = quint8(bytes[1]);
    const bool gzip = b0 == 0x1F && b1 == 0x8B;
    const bool zlibHeader = b0 == 0x78 && (b0 * 256 + b1) % 31 == 0;
    if (!gzip && !zlibHeader) return bytes;
    z_stream stream{};
    // 32 added to the window bits detects gzip and zlib headers alike.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) throw MvtDecodeError("zlib could not start.");
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray out;
    char buffer[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            inflateEnd(&stream);
            throw MvtDecodeError("The tile's compressed data is damaged.");
        }
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (out.size() > 64 * 1024 * 1024) {
            inflateEnd(&stream);
            throw MvtDecodeError("The tile inflates beyond any sensible size.");
        }
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) throw MvtDecodeError("The tile's compressed data is cut off.");
    return out;
}

namespace {

// What one tile may decode into. A few kilobytes of packed geometry can
// otherwise describe tens of millions of points, gigabytes once decoded;
// a dense city tile holds well under a tenth of these.
struct DecodeBudget {
    qint64 features = 200000;
    qint64 parts = 500000;
    qint64 points = 2000000;

    static void spend(qint64 &left, qint64 amount, const char *what) {
        left -= amount;
        if (left < 0) throw MvtDecodeError(std::string("The vector tile holds too many ") + what + ".");
    }
};

StyleValue decodeValue(protozero::pbf_reader message) {
    StyleValue value;
    while (message.next()) {
        switch (message.tag()) {
        case 1: {
            const auto view = message.get_view();
            value = QString::fromUtf8(view.data(), qsizetype(view.size()));
            break;
        }
        case 2: value = double(message.get_float()); break;
        case 3: value = message.get_double(); break;
        case 4: value = double(message.get_int64()); break;
        case 5: value = double(message.get_uint64()); break;
        case 6: value = double(message.get_sint64()); break;
        case 7: value = message.get_bool(); break;
        default: message.skip();
        }
    }
    return value;
}

void decodeGeometry(MvtFeature &feature, protozero::pbf_reader::const_uint32_iterator begin,
                    protozero::pbf_reader::const_uint32_iterator end, DecodeBudget &budget) {
    qint64 x = 0, y = 0;
    QPolygonF current;
    auto it = begin;
    const auto flush = [&feature, &current, &budget] {
        if (!current.isEmpty()) {
            DecodeBudget::spend(budget.parts, 1, "parts");
            feature.parts.push_back(std::move(current));
        }
        current = QPolygonF();
    };
    while (it != end) {
        const quint32 commandInteger = *it++;
        const quint32 command = commandInteger & 0x7;
        const quint32 count = commandInteger >> 3;
        if (command == 1 || command == 2) {
            for (quint32 i = 0; i < count; ++i) {
                if (it == end) throw MvtDecodeError("A geometry command lacks its parameters.");
                const quint32 dx = *it++;
                if (it == end) throw MvtDecodeError("A geometry command lacks its parameters.");
                const quint32 dy = *it++;
                x += protozero::decode_zigzag32(dx);
                y += protozero::decode_zigzag32(dy);
                DecodeBudget::spend(budget.points, 1, "points");
                if (command == 1 && (feature.type != MvtGeometryType::point)) flush();
                if (command == 1 && feature.type == MvtGeometryType::point) {
                    DecodeBudget::spend(budget.parts, 1, "parts");
                    feature.parts.push_back(QPolygonF{QPointF(double(x), double(y))});
                } else {
                    current << QPointF(double(x), double(y));
                }
            }
        } else if (command == 7) {
            if (!current.isEmpty()) current << current.first();
            flush();
        } else {
            throw MvtDecodeError("A geometry holds an unknown command.");
        }
    }
    flush();
    if (feature.type == MvtGeometryType::polygon) {
        // Outer rings have positive area in tile coordinates (y down).
        for (const auto &ring : feature.parts) {
            double area = 0;
            for (qsizetype i = 0, n = ring.size(); i + 1 < n; ++i)
                area += ring[i].x() * ring[i + 1].y() - ring[i + 1].x() * ring[i].y();
            if (area > 0) ++feature.outerRings;
        }
        if (feature.outerRings == 0 && !feature.parts.empty()) feature.outerRings = 1;
    }
}

MvtFeature decodeFeature(protozero::pbf_reader message, DecodeBudget &budget) {
    DecodeBudget::spend(budget.features, 1, "features");
    MvtFeature feature;
    std::pair<protozero::pbf_reader::const_uint32_iterator, protozero::pbf_reader::const_uint32_iterator> geometry;
    bool hasGeometry = false;
    while (message.next()) {
        switch (message.tag()) {
        case 1: feature.id = message.get_uint64(); break;
        case 2: {
            auto range = message.get_packed_uint32();
            for (auto it = range.begin(); it != range.end();) {
                const quint32 key = *it++;
                if (it == range.end()) throw MvtDecodeError("A feature has an odd number of tags.");
                feature.tags.emplace_back(key, *it++);
            }
            break;
        }
        case 3: feature.type = MvtGeometryType(std::clamp<int>(int(message.get_enum()), 0, 3)); break;
        case 4: {
            auto range = message.get_packed_uint32();
            geometry = {range.begin(), range.end()};
            hasGeometry = true;
            break;
        }
        default: message.skip();
        }
    }
    if (hasGeometry) decodeGeometry(feature, geometry.first, geometry.second, budget);
    return feature;
}

MvtLayer decodeLayer(protozero::pbf_reader message, DecodeBudget &budget) {
    MvtLayer layer;
    while (message.next()) {
        switch (message.tag()) {
        case 1: {
            const auto view = message.get_view();
            layer.name = QString::fromUtf8(view.data(), qsizetype(view.size()));
            break;
        }
        case 2: layer.features.push_back(decodeFeature(message.get_message(), budget)); break;
        case 3: {
            const auto view = message.get_view();
            layer.keys.push_back(QString::fromUtf8(view.data(), qsizetype(view.size())));
            break;
        }
        case 4: layer.values.push_back(decodeValue(message.get_message())); break;
        case 5: layer.extent = message.get_uint32(); break;
        default: message.skip();
        }
    }
    if (layer.extent == 0) layer.extent = 4096;
    return layer;
}

} // namespace

MvtTile decodeMvt(const QByteArray &raw) {
    const QByteArray bytes = inflateIfCompressed(raw);
    MvtTile tile;
    DecodeBudget budget;
    try {
        protozero::pbf_reader message(bytes.constData(), std::size_t(bytes.size()));
        while (message.next()) {
            if (message.tag() == 3) tile.layers.push_back(decodeLayer(message.get_message(), budget));
            else message.skip();
        }
    } catch (const protozero::exception &error) {
        throw MvtDecodeError(std::string("The vector tile is malformed: ") + error.what());
    }
    return tile;
}

} // namespace tovran
