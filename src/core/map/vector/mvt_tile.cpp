#include "core/map/vector/mvt_tile.h"

#include "core/map/vector/property_keys.h"

#include <protozero/pbf_reader.hpp>
#include <zlib.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace tovran {

namespace {

// Hands out memory from blocks and frees it all at once. Blocks are sized to
// the layer (a small layer keeps no megabyte), and stay small enough for the
// allocator to keep and reuse them when the layer goes: blocks grown to tens
// of megabytes are handed back to the system and cost their pages anew on
// every decode.
class BlockArena : public std::pmr::memory_resource {
public:
    explicit BlockArena(std::size_t layerBytes) : blockBytes(std::clamp<std::size_t>(layerBytes, 256, 1 << 20)) {}

private:
    const std::size_t blockBytes;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte *at_ = nullptr;
    std::size_t left_ = 0;

    void *do_allocate(std::size_t bytes, std::size_t alignment) override {
        const std::size_t skip = (alignment - reinterpret_cast<std::uintptr_t>(at_) % alignment) % alignment;
        if (at_ && skip + bytes <= left_) {
            void *out = at_ + skip;
            at_ += skip + bytes;
            left_ -= skip + bytes;
            return out;
        }
        // What new[] returns is aligned for any fundamental type.
        if (bytes > blockBytes / 4) return blocks_.emplace_back(new std::byte[bytes]).get();
        at_ = blocks_.emplace_back(new std::byte[blockBytes]).get();
        left_ = blockBytes;
        return do_allocate(bytes, alignment);
    }
    void do_deallocate(void *, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override { return this == &other; }
};

// Outer rings have positive area in tile coordinates (y down); a polygon of
// rings that all wind the other way still has one.
int countOuterRings(const MvtParts &rings) {
    int outer = 0;
    for (const MvtPart ring : rings) {
        double area = 0;
        for (qsizetype i = 0; i + 1 < ring.size(); ++i) {
            const QPointF a = ring[i], b = ring[i + 1];
            area += a.x() * b.y() - b.x() * a.y();
        }
        if (area > 0) ++outer;
    }
    return outer == 0 && !rings.empty() ? 1 : outer;
}

template <typename Coordinate>
QRectF boundsOf(const std::byte *data, qsizetype count, QPointF origin) {
    if (count == 0) return QRectF();
    const Coordinate *p = std::launder(reinterpret_cast<const Coordinate *>(data));
    Coordinate left = p[0], right = left, top = p[1], bottom = top;
    for (qsizetype i = 1; i < count; ++i) {
        left = std::min(left, p[2 * i]);
        right = std::max(right, p[2 * i]);
        top = std::min(top, p[2 * i + 1]);
        bottom = std::max(bottom, p[2 * i + 1]);
    }
    return QRectF(origin + QPointF(left, top), origin + QPointF(right, bottom));
}

template <typename Coordinate>
QRectF mappedBoundsOf(const std::byte *data, qsizetype count, QPointF origin, double scale, QPointF shift, QPointF *out) {
    if (count == 0) return QRectF();
    const Coordinate *p = std::launder(reinterpret_cast<const Coordinate *>(data));
    // In locals: a store through `out` could otherwise be a store into them.
    const double ox = origin.x(), oy = origin.y(), sx = shift.x(), sy = shift.y();
    Coordinate left = p[0], right = left, top = p[1], bottom = top;
    for (qsizetype i = 0; i < count; ++i) {
        const Coordinate x = p[2 * i], y = p[2 * i + 1];
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        out[i] = QPointF((ox + x) * scale + sx, (oy + y) * scale + sy);
    }
    return QRectF(origin + QPointF(left, top), origin + QPointF(right, bottom));
}

#if defined(__SSE2__) || defined(_M_X64)
// The instruction takes its lane as an immediate: a template argument is a
// constant to every compiler, where a function's argument is one only to a
// compiler that inlined the call.
template <int At>
double int16Lane(__m128i v) {
    return double(qint16(_mm_extract_epi16(v, At)));
}

// mappedBoundsOf for 16-bit points, two points a step in lanes by the same
// arithmetic: most tiles keep their points in 16 bits, and a shade's rings
// run to thousands of them. x lies in the even lanes, y in the odd ones.
QRectF mappedBoundsOfNarrow(const std::byte *data, qsizetype count, QPointF origin, double scale, QPointF shift,
                            QPointF *out) {
    if (count == 0) return QRectF();
    const qint16 *p = std::launder(reinterpret_cast<const qint16 *>(data));
    const __m128d o = _mm_set_pd(origin.y(), origin.x()), s = _mm_set1_pd(scale), d = _mm_set_pd(shift.y(), shift.x());
    const auto pointAt = [&](qsizetype i) {
        std::int32_t bits;
        std::memcpy(&bits, p + 2 * i, sizeof bits);
        return _mm_set1_epi32(bits);
    };
    const auto mapped = [&](__m128i wide) { return _mm_add_pd(_mm_mul_pd(_mm_add_pd(o, _mm_cvtepi32_pd(wide)), s), d); };
    __m128i low = pointAt(0), high = low;
    qsizetype i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 2 * i));
        // The upper lanes are zero; only the lower four are read below.
        low = _mm_min_epi16(low, two);
        high = _mm_max_epi16(high, two);
        const __m128i wide = _mm_srai_epi32(_mm_unpacklo_epi16(two, two), 16);
        _mm_storeu_pd(reinterpret_cast<double *>(out + i), mapped(wide));
        _mm_storeu_pd(reinterpret_cast<double *>(out + i + 1), mapped(_mm_shuffle_epi32(wide, 0xee)));
    }
    if (i < count) {
        const __m128i one = pointAt(i);
        low = _mm_min_epi16(low, one);
        high = _mm_max_epi16(high, one);
        _mm_storeu_pd(reinterpret_cast<double *>(out + i), mapped(_mm_srai_epi32(_mm_unpacklo_epi16(one, one), 16)));
    }
    // The two points' lanes folded onto the first's.
    low = _mm_min_epi16(low, _mm_shufflelo_epi16(low, 0x4e));
    high = _mm_max_epi16(high, _mm_shufflelo_epi16(high, 0x4e));
    return QRectF(origin + QPointF(int16Lane<0>(low), int16Lane<1>(low)),
                  origin + QPointF(int16Lane<0>(high), int16Lane<1>(high)));
}
#endif

void writeTags(std::byte *to, std::span<const MvtTag> tags, bool packed) {
    auto *words = reinterpret_cast<quint32 *>(to);
    for (const MvtTag tag : tags) {
        if (packed) {
            ::new (words++) quint32(tag.key | tag.value << 8);
        } else {
            ::new (words++) quint32(tag.key);
            ::new (words++) quint32(tag.value);
        }
    }
}

template <typename Coordinate>
void writeCoordinates(std::byte *to, std::span<const MvtPoint> points) {
    auto *coordinates = reinterpret_cast<Coordinate *>(to);
    for (const MvtPoint p : points) {
        ::new (coordinates++) Coordinate(Coordinate(p.x));
        ::new (coordinates++) Coordinate(Coordinate(p.y));
    }
}

} // namespace

// Features are many: a layer of 80,000 of them feels every byte.
static_assert(sizeof(MvtFeature) <= 32);

QRectF MvtPoints::boundingRect(qsizetype count) const {
    return narrow_ ? boundsOf<qint16>(data_, count, origin_) : boundsOf<qint32>(data_, count, origin_);
}

QRectF MvtPoints::mapInto(qsizetype count, double scale, QPointF shift, QPointF *out) const {
#if defined(__SSE2__) || defined(_M_X64)
    return narrow_ ? mappedBoundsOfNarrow(data_, count, origin_, scale, shift, out)
                   : mappedBoundsOf<qint32>(data_, count, origin_, scale, shift, out);
#else
    return narrow_ ? mappedBoundsOf<qint16>(data_, count, origin_, scale, shift, out)
                   : mappedBoundsOf<qint32>(data_, count, origin_, scale, shift, out);
#endif
}

std::size_t MvtFeature::storageBytes() const {
    const std::size_t points = partCount_ ? at<quint32>(endsOffset())[partCount_ - 1] : 0;
    return pointsOffset() + points * pointBytes();
}

const StyleValue *MvtLayer::property(const MvtFeature &feature, const QString &key) const {
    for (const auto &[k, v] : feature.tags()) {
        if (k < keys.size() && v < values.size() && keys[k] == key) return &values[v];
    }
    return nullptr;
}

const StyleValue *MvtLayer::property(const MvtFeature &feature, quint32 number, const QString &key) const {
    const qint32 index = keyIndex.find(number, keys);
    if (index == MvtKeyIndex::absent) return nullptr;
    if (index == MvtKeyIndex::repeated) return property(feature, key);
    const qint64 value = feature.tags().valueOf(quint32(index), values.size());
    return value < 0 ? nullptr : &values[std::size_t(value)];
}

qint64 MvtTags::valueOf(quint32 key, std::size_t valueCount) const {
    // One loop per form of tag: this runs for every property every filter reads.
    if (packed_) {
        for (quint32 i = 0; i < count_; ++i)
            if ((words_[i] & 0xFF) == key && (words_[i] >> 8) < valueCount) return words_[i] >> 8;
        return -1;
    }
    for (quint32 i = 0; i < count_; ++i)
        if (words_[2 * i] == key && words_[2 * i + 1] < valueCount) return words_[2 * i + 1];
    return -1;
}

MvtKeyIndex &MvtKeyIndex::operator=(const MvtKeyIndex &other) {
    if (this != &other) reset();
    return *this;
}

MvtKeyIndex::MvtKeyIndex(MvtKeyIndex &&other) noexcept
    : current_(other.current_.exchange(nullptr, std::memory_order_relaxed)), made_(std::move(other.made_)) {
    other.made_.clear();
}

MvtKeyIndex &MvtKeyIndex::operator=(MvtKeyIndex &&other) noexcept {
    if (this == &other) return *this;
    current_.store(other.current_.exchange(nullptr, std::memory_order_relaxed), std::memory_order_relaxed);
    made_ = std::move(other.made_);
    other.made_.clear();
    return *this;
}

MvtKeyIndex::~MvtKeyIndex() = default;

void MvtKeyIndex::reset() noexcept {
    current_.store(nullptr, std::memory_order_relaxed);
    made_.clear();
}

qint32 MvtKeyIndex::find(quint32 number, const std::vector<QString> &keys) const {
    if (number == PropertyKeys::unnumbered) return repeated;
    const Table *table = current_.load(std::memory_order_acquire);
    if (!table || number >= table->numbered.load(std::memory_order_acquire) || table->keyCount != keys.size())
        table = refresh(keys, number + 1);
    return number < table->places.size() ? table->places[number] : absent;
}

void MvtKeyIndex::build(const std::vector<QString> &keys) const { refresh(keys, PropertyKeys::count()); }

std::size_t MvtKeyIndex::bytes() const {
    QMutexLocker lock(&mutex_);
    std::size_t total = 0;
    for (const auto &table : made_) total += sizeof(Table) + table->places.capacity() * sizeof(qint32);
    return total;
}

const MvtKeyIndex::Table *MvtKeyIndex::refresh(const std::vector<QString> &keys, quint32 numbered) const {
    QMutexLocker lock(&mutex_);
    // Another worker may have worked it out meanwhile.
    const Table *current = current_.load(std::memory_order_acquire);
    if (current && current->numbered.load(std::memory_order_relaxed) >= numbered && current->keyCount == keys.size())
        return current;
    auto made = std::make_unique<Table>();
    made->keyCount = keys.size();
    quint32 count = 0;
    const std::vector<quint32> numbers = PropertyKeys::numbersOf(keys, &count);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] == PropertyKeys::unnumbered) continue;
        if (numbers[i] >= made->places.size()) made->places.resize(numbers[i] + 1, absent);
        qint32 &slot = made->places[numbers[i]];
        slot = slot == absent ? qint32(i) : repeated;
    }
    // Styles number names the layer mostly lacks: then the table stands as it
    // is, and only learns that those names are absent.
    if (current && current->keyCount == keys.size() && current->places == made->places) {
        current->numbered.store(count, std::memory_order_release);
        return current;
    }
    made->numbered.store(count, std::memory_order_relaxed);
    made->places.shrink_to_fit();
    const Table *table = made.get();
    made_.push_back(std::move(made));
    current_.store(table, std::memory_order_release);
    return table;
}

MvtFeature &MvtLayer::addFeature(MvtGeometryType type, std::optional<quint64> id, std::span<const MvtTag> tags,
                                 std::span<const MvtPoint> points, std::span<const quint32> partEnds, QPointF origin) {
    Q_ASSERT(partEnds.empty() ? points.empty() : partEnds.back() == points.size());
    if (!arena) arena = std::make_shared<BlockArena>(0);
    MvtFeature feature;
    feature.hasId_ = id.has_value();
    feature.id_ = id.value_or(0);
    feature.type = type;
    feature.shifted_ = origin != QPointF();
    feature.packedTags_ =
        std::all_of(tags.begin(), tags.end(), [](MvtTag tag) { return tag.key < 0x100 && tag.value < 0x1000000; });
    feature.tagCount_ = quint32(tags.size());
    feature.partCount_ = quint32(partEnds.size());
    feature.narrowPoints_ = std::all_of(points.begin(), points.end(), [](MvtPoint p) {
        return p.x == qint16(p.x) && p.y == qint16(p.y);
    });
    const std::size_t bytes = feature.pointsOffset() + points.size() * feature.pointBytes();
    auto *block = static_cast<std::byte *>(arena->allocate(bytes, feature.shifted_ ? alignof(QPointF) : alignof(quint32)));
    if (feature.shifted_) ::new (block) QPointF(origin);
    writeTags(block + feature.tagsOffset(), tags, feature.packedTags_);
    auto *ends = reinterpret_cast<quint32 *>(block + feature.endsOffset());
    ::new (ends - 1) quint32(0);
    std::uninitialized_copy(partEnds.begin(), partEnds.end(), ends);
    if (feature.narrowPoints_) writeCoordinates<qint16>(block + feature.pointsOffset(), points);
    else writeCoordinates<qint32>(block + feature.pointsOffset(), points);
    feature.storage_ = block;
    if (type == MvtGeometryType::polygon) feature.outerRings = countOuterRings(feature.parts());
    return features.emplace_back(feature);
}

MvtFeature &MvtLayer::addFeature(MvtGeometryType type, std::optional<quint64> id, std::span<const MvtTag> tags,
                                 const QList<QPolygon> &parts) {
    std::vector<MvtPoint> points;
    std::vector<quint32> ends;
    for (const QPolygon &part : parts) {
        for (const QPoint &p : part) points.push_back({p.x(), p.y()});
        ends.push_back(quint32(points.size()));
    }
    return addFeature(type, id, tags, points, ends);
}

const MvtLayer *MvtTile::layer(const QString &name) const {
    for (const auto &layer : layers)
        if (layer.name == name) return &layer;
    return nullptr;
}

qint64 MvtTile::approximateBytes() const {
    qint64 total = kept.value() + coverage.bytes();
    for (const auto &layer : layers) {
        total += qint64(layer.keys.size() + layer.values.size()) * 48 + qint64(layer.keyIndex.bytes());
        for (const auto &feature : layer.features) total += qint64(sizeof(MvtFeature) + feature.storageBytes());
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

using protozero::pbf_wire_type;

// Reading a field as another wire type than it was written with would read
// garbage, so a mismatch refuses the tile.
void expectWireType(const protozero::pbf_reader &message, pbf_wire_type type, const char *what) {
    if (message.wire_type() != type) throw MvtDecodeError(std::string("The tile's ") + what + " has the wrong type.");
}

QString textOf(protozero::pbf_reader &message, const char *what) {
    expectWireType(message, pbf_wire_type::length_delimited, what);
    const auto view = message.get_view();
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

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
    bool seen = false;
    while (message.next()) {
        const auto tag = message.tag();
        const bool varint = tag >= 4 && tag <= 7;
        if (tag == 1) expectWireType(message, pbf_wire_type::length_delimited, "text value");
        else if (tag == 2) expectWireType(message, pbf_wire_type::fixed32, "float value");
        else if (tag == 3) expectWireType(message, pbf_wire_type::fixed64, "double value");
        else if (varint) expectWireType(message, pbf_wire_type::varint, "integer value");
        // A value type the format does not know cannot be read back faithfully.
        else throw MvtDecodeError("The tile holds a value of an unknown type.");
        switch (tag) {
        case 1: value = textOf(message, "text value"); break;
        case 2: value = double(message.get_float()); break;
        case 3: value = message.get_double(); break;
        case 4: value = double(message.get_int64()); break;
        case 5: value = double(message.get_uint64()); break;
        case 6: value = double(message.get_sint64()); break;
        case 7: value = message.get_bool(); break;
        default: break;
        }
        seen = true;
    }
    if (!seen) throw MvtDecodeError("The tile holds an empty value.");
    return value;
}

// A packed field's numbers, read once into a buffer each worker reuses:
// walking the packed bytes again to count or to look ahead costs as much as
// reading them.
const std::vector<quint32> &unpacked(protozero::pbf_reader &message, std::vector<quint32> &into) {
    into.clear();
    const protozero::data_view bytes = message.get_view();
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    // No more numbers than bytes: room is made once, and most numbers are one byte.
    into.reserve(bytes.size());
    while (at != end) {
        if (static_cast<signed char>(*at) >= 0) into.push_back(quint8(*at++));
        else into.push_back(quint32(protozero::decode_varint(&at, end)));
    }
    return into;
}

// Buffers one decode reuses across features.
struct Scratch {
    std::vector<quint32> numbers;
    std::vector<quint32> geometry;
    std::vector<MvtTag> tags;
    std::vector<MvtPoint> points;
    std::vector<quint32> partEnds;
    // The line or ring being read.
    std::vector<MvtPoint> current;
};

struct WidePoint {
    qint64 x = 0;
    qint64 y = 0;
};

// A point beyond what a stored point holds from the origin it was read for.
struct BeyondStoredPoints {
    qint64 x, y;
};

MvtPoint storedPoint(qint64 x, qint64 y, const WidePoint &origin) {
    constexpr qint64 low = std::numeric_limits<qint32>::min(), high = std::numeric_limits<qint32>::max();
    const qint64 dx = x - origin.x, dy = y - origin.y;
    if (dx < low || dx > high || dy < low || dy > high) throw BeyondStoredPoints{x, y};
    return {qint32(dx), qint32(dy)};
}

// Reads geometry commands into the scratch's points and part ends.
void decodeGeometry(MvtGeometryType type, quint32 version, const std::vector<quint32> &commands, DecodeBudget &budget,
                    Scratch &scratch, const WidePoint &origin) {
    auto &points = scratch.points;
    auto &ends = scratch.partEnds;
    auto &current = scratch.current;
    points.clear();
    ends.clear();
    current.clear();
    qint64 x = 0, y = 0;
    const auto flush = [&] {
        if (!current.empty()) {
            DecodeBudget::spend(budget.parts, 1, "parts");
            points.insert(points.end(), current.begin(), current.end());
            ends.push_back(quint32(points.size()));
        }
        current.clear();
    };
    const std::size_t size = commands.size();
    std::size_t at = 0;
    // Moves the cursor by the pair of parameters at `at` and steps past them.
    const auto nextPoint = [&] {
        x += protozero::decode_zigzag32(commands[at]);
        y += protozero::decode_zigzag32(commands[at + 1]);
        at += 2;
        return storedPoint(x, y, origin);
    };
    bool started = false;
    while (at < size) {
        const quint32 commandInteger = commands[at++];
        const quint32 command = commandInteger & 0x7;
        const quint32 count = commandInteger >> 3;
        if (command == 1 || command == 2) {
            if (command == 2 && !started) throw MvtDecodeError("A geometry draws a line before moving to its start.");
            if (command == 1 && type != MvtGeometryType::point && count != 1)
                throw MvtDecodeError("A geometry moves to several points at once.");
            // Each point is a pair of parameters: no count beyond what is
            // left can be honest, and checking first keeps a huge count from
            // allocating. The points that are there count against the budget
            // before a missing one refuses the tile.
            const std::size_t present = std::min<std::size_t>(count, (size - at) / 2);
            DecodeBudget::spend(budget.points, qint64(present), "points");
            if (command == 1 && type == MvtGeometryType::point) {
                DecodeBudget::spend(budget.parts, qint64(present), "parts");
                for (std::size_t i = 0; i < present; ++i) {
                    points.push_back(nextPoint());
                    ends.push_back(quint32(points.size()));
                }
            } else if (command == 1) {
                if (present == 1) {
                    flush();
                    current.push_back(nextPoint());
                }
            } else {
                for (std::size_t i = 0; i < present; ++i) current.push_back(nextPoint());
            }
            if (present < count) throw MvtDecodeError("A geometry command lacks its parameters.");
            started = true;
        } else if (command == 7) {
            if (count != 1) throw MvtDecodeError("A geometry closes a path with a count other than one.");
            if (!started) throw MvtDecodeError("A geometry closes a path it never began.");
            // Version 1 tiles were written with closed lines; version 2 keeps
            // ClosePath for polygon rings.
            const bool allowed = type == MvtGeometryType::polygon ||
                                 (version < 2 && type == MvtGeometryType::lineString) ||
                                 type == MvtGeometryType::unknown;
            if (!allowed) throw MvtDecodeError("A geometry closes a path that is not a ring.");
            if (!current.empty()) current.push_back(current.front());
            flush();
        } else {
            throw MvtDecodeError("A geometry holds an unknown command.");
        }
    }
    flush();
}

// Adds a feature to the layer, or nothing when it is unusable but the tile is
// still sound.
void decodeFeature(protozero::pbf_reader message, MvtLayer &layer, DecodeBudget &budget, Scratch &scratch) {
    DecodeBudget::spend(budget.features, 1, "features");
    std::optional<quint64> id;
    scratch.tags.clear();
    bool hasGeometry = false;
    int rawType = 0;
    while (message.next()) {
        switch (message.tag()) {
        case 1:
            expectWireType(message, pbf_wire_type::varint, "feature id");
            id = message.get_uint64();
            break;
        case 2: {
            expectWireType(message, pbf_wire_type::length_delimited, "feature tags");
            const auto &numbers = unpacked(message, scratch.numbers);
            scratch.tags.clear();
            // An odd tag list cannot be paired up: the feature keeps its
            // shape without properties.
            if (numbers.size() % 2 != 0) break;
            for (std::size_t i = 0; i < numbers.size(); i += 2) scratch.tags.push_back({numbers[i], numbers[i + 1]});
            break;
        }
        case 3:
            expectWireType(message, pbf_wire_type::varint, "geometry type");
            rawType = int(message.get_enum());
            break;
        case 4: {
            expectWireType(message, pbf_wire_type::length_delimited, "geometry");
            unpacked(message, scratch.geometry);
            hasGeometry = true;
            break;
        }
        default: message.skip();
        }
    }
    // A geometry type the format does not define cannot be drawn.
    if (rawType < 0 || rawType > 3) return;
    const auto type = MvtGeometryType(rawType);
    WidePoint origin;
    if (hasGeometry) {
        const DecodeBudget before = budget;
        try {
            decodeGeometry(type, layer.version, scratch.geometry, budget, scratch, origin);
        } catch (const BeyondStoredPoints &far) {
            // No real tile goes there, yet the format allows it: the points
            // are read again relative to the first one that went too far.
            budget = before;
            origin = {far.x, far.y};
            try {
                decodeGeometry(type, layer.version, scratch.geometry, budget, scratch, origin);
            } catch (const BeyondStoredPoints &) {
                throw MvtDecodeError("A geometry spans beyond the coordinates a tile can hold.");
            }
        }
    } else {
        scratch.points.clear();
        scratch.partEnds.clear();
    }
    for (const auto &[key, value] : scratch.tags)
        if (key >= layer.keys.size() || value >= layer.values.size())
            throw MvtDecodeError("A feature's tags point past the layer's keys or values.");
    layer.addFeature(type, id, scratch.tags, scratch.points, scratch.partEnds, QPointF(double(origin.x), double(origin.y)));
}

// How many features, keys and values a layer holds, so that their tables are
// made room for at once: grown piecemeal, a large layer's tables are copied
// and their fresh memory faulted in several times over. Only a hint, never
// more than a sound tile could fill: damage is left to the decode proper.
struct LayerCounts {
    std::size_t features = 0, keys = 0, values = 0;
};

LayerCounts countFields(protozero::pbf_reader message, const DecodeBudget &budget) {
    LayerCounts counts;
    try {
        while (message.next()) {
            switch (message.tag()) {
            case 2: ++counts.features; break;
            case 3: ++counts.keys; break;
            case 4: ++counts.values; break;
            default: break;
            }
            message.skip();
        }
    } catch (const protozero::exception &) {
    }
    constexpr std::size_t manyEntries = 1 << 20;
    counts.features = std::min(counts.features, std::size_t(std::max<qint64>(0, budget.features)));
    counts.keys = std::min(counts.keys, manyEntries);
    counts.values = std::min(counts.values, manyEntries);
    return counts;
}

MvtLayer decodeLayer(protozero::pbf_reader message, DecodeBudget &budget) {
    const std::size_t layerBytes = message.length();
    MvtLayer layer;
    bool named = false;
    std::optional<quint32> version;
    const LayerCounts counts = countFields(message, budget);
    layer.keys.reserve(counts.keys);
    layer.values.reserve(counts.values);
    // Features are read once the version is known, which may come last.
    std::vector<protozero::data_view> features;
    features.reserve(counts.features);
    while (message.next()) {
        switch (message.tag()) {
        case 1:
            layer.name = textOf(message, "layer name");
            named = true;
            break;
        case 2:
            expectWireType(message, pbf_wire_type::length_delimited, "feature");
            features.push_back(message.get_view());
            break;
        case 3: layer.keys.push_back(textOf(message, "key")); break;
        case 4:
            expectWireType(message, pbf_wire_type::length_delimited, "value");
            layer.values.push_back(decodeValue(message.get_message()));
            break;
        case 5:
            expectWireType(message, pbf_wire_type::varint, "layer extent");
            layer.extent = message.get_uint32();
            break;
        case 15:
            expectWireType(message, pbf_wire_type::varint, "layer version");
            version = message.get_uint32();
            break;
        default: message.skip();
        }
    }
    if (!named) throw MvtDecodeError("A layer of the tile has no name.");
    if (!version) throw MvtDecodeError("A layer of the tile has no version.");
    if (*version < 1 || *version > 2) throw MvtDecodeError("A layer of the tile has an unknown version.");
    layer.version = *version;
    if (layer.extent == 0) layer.extent = 4096;
    layer.features.reserve(features.size());
    Scratch scratch;
    layer.arena = std::make_shared<BlockArena>(layerBytes);
    for (const auto &view : features) decodeFeature(protozero::pbf_reader(view), layer, budget, scratch);
    // Here on the decoding worker rather than in the first draw.
    layer.keyIndex.build(layer.keys);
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
            if (message.tag() != 3) {
                message.skip();
                continue;
            }
            expectWireType(message, pbf_wire_type::length_delimited, "layer");
            MvtLayer layer = decodeLayer(message.get_message(), budget);
            // A second layer of a name already read is dropped: styles pick layers by name.
            if (!tile.layer(layer.name)) tile.layers.push_back(std::move(layer));
        }
    } catch (const protozero::exception &error) {
        throw MvtDecodeError(std::string("The vector tile is malformed: ") + error.what());
    }
    return tile;
}

} // namespace tovran
