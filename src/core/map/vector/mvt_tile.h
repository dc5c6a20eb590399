#pragma once

#include "core/map/vector/coverage_memo.h"
#include "core/map/vector/style_value.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPointF>
#include <QPolygon>
#include <QRectF>
#include <QString>

#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace tovran {

enum class MvtGeometryType : quint8 { unknown = 0, point = 1, lineString = 2, polygon = 3 };

// A point in tile extent units, as the format writes it.
struct MvtPoint {
    qint32 x = 0;
    qint32 y = 0;
};

// A property of a feature: indexes into its layer's keys and values.
struct MvtTag {
    quint32 key = 0;
    quint32 value = 0;
};

// Walks a view of a feature's storage by index. It holds a copy of the view,
// which is small, so that it outlives a view made for the loop.
template <typename View, typename Value>
class MvtIndexIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Value;

    MvtIndexIterator() = default;
    MvtIndexIterator(const View &view, qsizetype at) : view_(view), at_(at) {}
    Value operator*() const { return view_[at_]; }
    MvtIndexIterator &operator++() {
        ++at_;
        return *this;
    }
    MvtIndexIterator operator++(int) { return MvtIndexIterator(view_, at_++); }
    bool operator==(const MvtIndexIterator &other) const { return at_ == other.at_; }

private:
    View view_;
    qsizetype at_ = 0;
};

// The tags of one feature. Most layers have few keys and under 16 million
// values: their tags are held in one word each, a key's byte and a value's
// three, which for a layer of many small features is as much as its points.
class MvtTags {
public:
    using Iterator = MvtIndexIterator<MvtTags, MvtTag>;

    MvtTags() = default;
    MvtTags(const quint32 *words, quint32 count, bool packed) : words_(words), count_(count), packed_(packed) {}

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    MvtTag operator[](std::size_t i) const {
        return packed_ ? MvtTag{words_[i] & 0xFF, words_[i] >> 8} : MvtTag{words_[2 * i], words_[2 * i + 1]};
    }
    Iterator begin() const { return Iterator(*this, 0); }
    Iterator end() const { return Iterator(*this, count_); }
    // The value of the first tag of `key` whose value is below `valueCount`, or -1.
    qint64 valueOf(quint32 key, std::size_t valueCount) const;

private:
    const quint32 *words_ = nullptr;
    quint32 count_ = 0;
    bool packed_ = false;
};

// A feature's points, read as QPointF. They are held as integers, as the
// format writes them: 16-bit ones where all of a feature's fit (tiles of the
// common extents), else 32-bit ones; both relative to an origin that is zero
// unless the geometry reaches beyond 32 bits. A tile of a million points
// takes a quarter of the memory QPointF would.
class MvtPoints {
public:
    MvtPoints() = default;
    MvtPoints(const std::byte *data, bool narrow, QPointF origin) : data_(data), origin_(origin), narrow_(narrow) {}

    QPointF operator[](qsizetype i) const {
        if (narrow_) {
            const qint16 *p = std::launder(reinterpret_cast<const qint16 *>(data_)) + 2 * i;
            return origin_ + QPointF(p[0], p[1]);
        }
        const qint32 *p = std::launder(reinterpret_cast<const qint32 *>(data_)) + 2 * i;
        return origin_ + QPointF(p[0], p[1]);
    }
    // The points from the `start`th on.
    MvtPoints from(qsizetype start) const {
        return MvtPoints(data_ + start * (narrow_ ? 2 * sizeof(qint16) : 2 * sizeof(qint32)), narrow_, origin_);
    }
    // The box of the first `count` points, as QPolygonF::boundingRect() gives it.
    QRectF boundingRect(qsizetype count) const;
    // The first `count` points, each taken to `point * scale + shift`, written
    // to `out`; gives their box before mapping, as boundingRect() does. One
    // pass: most parts are a few points, read once.
    QRectF mapInto(qsizetype count, double scale, QPointF shift, QPointF *out) const;

private:
    const std::byte *data_ = nullptr;
    QPointF origin_;
    bool narrow_ = false;
};

// One point, line or ring of a feature.
class MvtPart {
public:
    using Iterator = MvtIndexIterator<MvtPart, QPointF>;

    MvtPart() = default;
    MvtPart(MvtPoints points, qsizetype size) : points_(points), size_(size) {}

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    QPointF operator[](qsizetype i) const { return points_[i]; }
    // As QPolygonF::boundingRect() gives it for the same points.
    QRectF boundingRect() const { return points_.boundingRect(size_); }
    // See MvtPoints::mapInto.
    QRectF mapInto(double scale, QPointF shift, QPointF *out) const { return points_.mapInto(size_, scale, shift, out); }
    Iterator begin() const { return Iterator(*this, 0); }
    Iterator end() const { return Iterator(*this, size_); }

private:
    MvtPoints points_;
    qsizetype size_ = 0;
};

// The parts of one feature: points one part each, lines one part each,
// polygons their rings.
class MvtParts {
public:
    using Iterator = MvtIndexIterator<MvtParts, MvtPart>;

    MvtParts() = default;
    MvtParts(MvtPoints points, const quint32 *ends, qsizetype count) : points_(points), ends_(ends), count_(count) {}

    qsizetype size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // A part starts where the one before it ends; the first one's start is
    // read at ends_[-1], which the feature's storage holds as zero.
    MvtPart operator[](qsizetype i) const {
        return MvtPart(points_.from(ends_[i - 1]), qsizetype(ends_[i] - ends_[i - 1]));
    }
    MvtPart front() const { return (*this)[0]; }
    Iterator begin() const { return Iterator(*this, 0); }
    Iterator end() const { return Iterator(*this, count_); }

private:
    MvtPoints points_;
    // Where each part ends among the feature's points.
    const quint32 *ends_ = nullptr;
    qsizetype count_ = 0;
};

// One feature of a vector tile layer, geometry in tile extent units. Its tags
// and geometry live in its layer's storage: a feature is read while its layer
// (or a copy of the layer) is alive.
struct MvtFeature {
    // Polygons only: how many rings are outer rings.
    int outerRings = 0;
    MvtGeometryType type = MvtGeometryType::unknown;

    std::optional<quint64> id() const { return hasId_ ? std::optional<quint64>(id_) : std::nullopt; }
    MvtTags tags() const { return MvtTags(at<quint32>(tagsOffset()), tagCount_, packedTags_); }
    MvtParts parts() const {
        if (!storage_) return MvtParts();
        const MvtPoints points(storage_ + pointsOffset(), narrowPoints_, shifted_ ? *at<QPointF>(0) : QPointF());
        return MvtParts(points, at<quint32>(endsOffset()), partCount_);
    }
    // What its tags and geometry take of the layer's arena.
    std::size_t storageBytes() const;

private:
    friend struct MvtLayer;
    bool hasId_ : 1 = false;
    // Tags of one word each (see MvtTags).
    bool packedTags_ : 1 = false;
    // Points of 16 bits (see MvtPoints).
    bool narrowPoints_ : 1 = false;
    // An origin is held first in the storage (see MvtPoints).
    bool shifted_ : 1 = false;
    quint32 tagCount_ = 0;
    quint32 partCount_ = 0;
    quint64 id_ = 0;
    // One block of the layer's arena, for one allocation and one run of
    // memory: the origin if any, the tags, a zero, where each part ends among
    // the points, then the points.
    const std::byte *storage_ = nullptr;

    std::size_t tagsOffset() const { return shifted_ ? sizeof(QPointF) : 0; }
    std::size_t endsOffset() const {
        return tagsOffset() + tagCount_ * (packedTags_ ? sizeof(quint32) : sizeof(MvtTag)) + sizeof(quint32);
    }
    std::size_t pointsOffset() const { return endsOffset() + partCount_ * sizeof(quint32); }
    std::size_t pointBytes() const { return narrowPoints_ ? 2 * sizeof(qint16) : 2 * sizeof(qint32); }
    template <typename T>
    const T *at(std::size_t offset) const {
        return storage_ ? std::launder(reinterpret_cast<const T *>(storage_ + offset)) : nullptr;
    }
};

// Where a layer's key table holds each property name a style reads, by the
// name's number (see PropertyKeys): worked out once per layer and read by
// every draw and tile worker without a lock. Names numbered after it was
// worked out, or keys added to a layer built by hand, work it out again.
class MvtKeyIndex {
public:
    // The layer names the property nowhere, or more than once (then only its
    // text tells which tags hold it).
    static constexpr qint32 absent = -1;
    static constexpr qint32 repeated = -2;

    MvtKeyIndex() = default;
    // A copied layer works its own index out: its keys may change apart. A
    // moved one takes it along (a layer is moved while no one draws it).
    MvtKeyIndex(const MvtKeyIndex &) {}
    MvtKeyIndex(MvtKeyIndex &&other) noexcept;
    MvtKeyIndex &operator=(const MvtKeyIndex &other);
    MvtKeyIndex &operator=(MvtKeyIndex &&other) noexcept;
    ~MvtKeyIndex();

    // The index in `keys` of the name numbered `number`, absent or repeated.
    qint32 find(quint32 number, const std::vector<QString> &keys) const;
    // Works the index out for the names numbered so far.
    void build(const std::vector<QString> &keys) const;
    std::size_t bytes() const;

private:
    struct Table {
        // Raised in place when names numbered since are none of the layer's.
        mutable std::atomic<quint32> numbered{0};
        std::size_t keyCount = 0;
        std::vector<qint32> places;
    };
    mutable std::atomic<const Table *> current_{nullptr};
    mutable QMutex mutex_;
    // Every table made, kept until the layer goes: a worker may still read an
    // older one while another replaces it.
    mutable std::vector<std::unique_ptr<const Table>> made_;

    const Table *refresh(const std::vector<QString> &keys, quint32 numbered) const;
    void reset() noexcept;
};

struct MvtLayer {
    QString name;
    quint32 version = 1;
    quint32 extent = 4096;
    std::vector<QString> keys;
    std::vector<StyleValue> values;
    // Holds every feature's tags and geometry, a few small arrays for each of
    // a large layer's many thousand features: one allocation each cost more
    // than the rest of decoding. Shared by copies of the layer.
    std::shared_ptr<std::pmr::memory_resource> arena;
    std::vector<MvtFeature> features;

    // Where `keys` holds the names styles read; shared by all who draw the layer.
    MvtKeyIndex keyIndex;

    // The value of a property of a feature, or null.
    const StyleValue *property(const MvtFeature &feature, const QString &key) const;
    // The same for a name a style numbered (see PropertyKeys), found by index;
    // `key` is its text, read when the number cannot tell.
    const StyleValue *property(const MvtFeature &feature, quint32 number, const QString &key) const;

    // Appends a feature, its tags and points copied into the arena; `partEnds`
    // says where each part ends among the points, `origin` is added to every
    // point. A polygon's outer rings are counted from the points.
    MvtFeature &addFeature(MvtGeometryType type, std::optional<quint64> id, std::span<const MvtTag> tags,
                           std::span<const MvtPoint> points, std::span<const quint32> partEnds,
                           QPointF origin = QPointF());
    // The same from parts drawn by hand (samples and tests).
    MvtFeature &addFeature(MvtGeometryType type, std::optional<quint64> id, std::span<const MvtTag> tags,
                           const QList<QPolygon> &parts);
};

// Bytes kept elsewhere for a tile while it lives (the filter answers of its
// layers), so that what the tile costs a cache includes them. A copy starts
// with none: nothing is kept for it yet.
class MvtKeptBytes {
public:
    MvtKeptBytes() = default;
    MvtKeptBytes(const MvtKeptBytes &) {}
    MvtKeptBytes &operator=(const MvtKeptBytes &) { return *this; }

    void add(qint64 bytes) const { bytes_.fetch_add(bytes, std::memory_order_relaxed); }
    qint64 value() const { return bytes_.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<qint64> bytes_{0};
};

struct MvtTile {
    MvtTile() = default;
    explicit MvtTile(std::vector<MvtLayer> layers) : layers(std::move(layers)) {}

    std::vector<MvtLayer> layers;
    MvtKeptBytes kept;
    // What the rasterizer gave the tile's shapes when it was last drawn
    // (see CoverageMemo): counted in approximateBytes.
    CoverageMemo coverage;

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
// geometry commands), and on a geometry wider than 32-bit integers can hold.
// Parts it calls recoverable are skipped: a feature of an unknown geometry
// type, an odd tag list, a second layer of the same name.
MvtTile decodeMvt(const QByteArray &bytes);

// Inflates gzip or zlib data; other bytes are returned unchanged.
QByteArray inflateIfCompressed(const QByteArray &bytes);

} // namespace tovran
