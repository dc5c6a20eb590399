#pragma once

#include <QHash>
#include <QMutex>
#include <QPointF>
#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace tovran {

// What the coverage rasterizer gave one shape: each pixel's coverage, row by
// row, without the colour. Laid on again it gives the pixels the shape's own
// sweep gives, at the cost of the blend alone: at pixel ratio 2 walking the
// edges of a tile's roads and outlines again on every draw was most of it.
//
// A row is a list of pieces: a run of one coverage, or a few pixels of a
// coverage each (a shape's edges). A piece starts with its first pixel's
// column and its length, two 16-bit numbers; a run's length has its top bit
// clear and one byte of coverage follows, a list's has it set and a byte a
// pixel follows.
//
// Hairlines are kept as the pixels their stroker laid, one by one in order
// (`steps`): where lines cross, a pixel is laid twice.
class CoverageRecord {
public:
    static constexpr std::uint16_t kListBit = 0x8000;
    static constexpr int kMostPiece = 0x7fff;
    // Bytes after the last row's pieces, so that eight pixels' coverage can
    // be read at once from anywhere in a list.
    static constexpr size_t kPadding = 8;

    // Rows `top` on; `rowStarts` holds where each row's pieces begin, with
    // the end of the last after it.
    int top = 0;
    std::vector<std::uint32_t> rowStarts;
    std::vector<std::uint8_t> pieces;
    // Hairlines' pixels, laid one by one in this order (see HairlineStroker).
    std::vector<std::uint32_t> steps;

    int rows() const { return int(rowStarts.size()) - 1; }
    qint64 bytes() const {
        return qint64(sizeof(CoverageRecord) + (rowStarts.size() + steps.size()) * sizeof(std::uint32_t) + used_ +
                      kPadding);
    }

    // Building, row by row from the top, each row's pixels left to right, in
    // rows of at most `width` pixels. `clear` keeps the room taken, for the
    // next record.
    void clear();
    void startRow(int row, int width);
    // Pixels of one coverage.
    void add(int x, int count, std::uint8_t coverage) {
        // Most pixels are an edge's, next to the one before.
        if (count == 1 && pieceIsList_ && pieceLength_ > 0 && pieceLength_ < kMostPiece && pieceX_ + pieceLength_ == x) {
            pieces[used_++] = coverage;
            ++pieceLength_;
            return;
        }
        addPiece(x, count, coverage);
    }
    // Eight pixels of a coverage each.
    void addEight(int x, const std::uint8_t *coverage) {
        if (!(pieceIsList_ && pieceLength_ > 0 && pieceX_ + pieceLength_ == x && pieceLength_ + 8 <= kMostPiece))
            startList(x);
        std::memcpy(pieces.data() + used_, coverage, 8);
        used_ += 8;
        pieceLength_ += 8;
    }
    void finish();
    // A copy in no more room than it needs.
    std::shared_ptr<const CoverageRecord> compacted() const;

private:
    void addPiece(int x, int count, std::uint8_t coverage);
    void startList(int x);
    void closePiece();
    void putHeader(int x, std::uint16_t length) {
        const std::uint16_t header[2] = {std::uint16_t(x), length};
        std::memcpy(pieces.data() + used_, header, sizeof header);
        used_ += sizeof header;
    }

    size_t used_ = 0;  // of `pieces`, while building: the rest is room
    int pieceX_ = 0, pieceLength_ = 0;  // the piece being built
    bool pieceIsList_ = false;
    std::uint8_t runCoverage_ = 0;
    int lastRow_ = -1;
};

// Reads a row's pieces back (see CoverageRecord).
struct CoveragePiece {
    int x;
    int length;
    bool list;
    const std::uint8_t *coverage;  // one byte for a run, `length` for a list
};

inline const std::uint8_t *nextPiece(const std::uint8_t *at, CoveragePiece &piece) {
    std::uint16_t header[2];
    std::memcpy(header, at, sizeof header);
    piece.x = header[0];
    piece.list = header[1] & CoverageRecord::kListBit;
    piece.length = header[1] & ~CoverageRecord::kListBit;
    piece.coverage = at + sizeof header;
    return piece.coverage + (piece.list ? piece.length : 1);
}

// The coverage records of a decoded tile's shapes, so that drawing it again
// (the drawn tile fell out of its cache, the theme changed colours, a second
// map view) only blends. A record is found by its shape's fingerprint: every
// input that changes the coverage (points, transform, clip, fill rule, pen,
// dashes) and nothing that does not (the colour), so a theme's other colours
// find it too. Kept for the few latest
// views of the tile (its place, size and pixel ratio): a record of another
// zoom or ratio is never asked for again. Shared by the workers drawing the
// tile; held by the tile and counted with it.
class CoverageMemo {
public:
    struct Key {
        std::uint64_t a = 0, b = 0;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0) { return size_t(key.a ^ seed); }
    };

    // Bytes a tile keeps at most; past them no record is added.
    explicit CoverageMemo(qint64 maxBytes = 6LL * 1024 * 1024) : maxBytes_(maxBytes) {}
    // A copy of a tile starts with nothing kept.
    CoverageMemo(const CoverageMemo &other) : maxBytes_(other.maxBytes_) {}
    CoverageMemo &operator=(const CoverageMemo &other) {
        clear();
        maxBytes_ = other.maxBytes_;
        return *this;
    }

    // Whether records are kept and read for `view`: only once it is drawn a
    // second time. Most views are drawn once (a tile's picture is kept by its
    // map view), and writing records would make each of those draws dearer
    // for nothing; the first draw only notes the view.
    bool admits(std::uint64_t view) const;
    std::shared_ptr<const CoverageRecord> find(std::uint64_t view, const Key &key) const;
    // Keeps `record` for `view`; the oldest view is forgotten for a new one.
    void insert(std::uint64_t view, const Key &key, std::shared_ptr<const CoverageRecord> record) const;
    // Whether a record of this many bytes would still be kept.
    bool hasRoomFor(qint64 bytes) const { return bytes_.load(std::memory_order_relaxed) + bytes <= maxBytes_; }
    qint64 bytes() const { return bytes_.load(std::memory_order_relaxed); }
    void clear() const;

    static constexpr int kViews = 2;

private:
    struct View {
        std::uint64_t id = 0;
        std::uint64_t used = 0;
        qint64 bytes = 0;
        QHash<Key, std::shared_ptr<const CoverageRecord>> records;
    };

    // Under the lock: adds `view` with nothing kept, in the room of the
    // view drawn longest ago once there are enough.
    void noteView(std::uint64_t view) const;

    qint64 maxBytes_;
    mutable QMutex mutex_;
    mutable std::vector<View> views_;
    mutable std::uint64_t clock_ = 0;
    mutable std::atomic<qint64> bytes_{0};
};

// A fingerprint of a shape's inputs, fed number by number: two lanes of
// different multipliers, so that two shapes the memo confuses would need
// both 64-bit sums alike.
class CoverageFingerprint {
public:
    void add(std::uint64_t v) {
        a_ = mixed((a_ ^ v) * 0x9e3779b97f4a7c15ull);
        b_ = mixed((b_ + v) * 0xc2b2ae3d27d4eb4full);
    }
    void add(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    void add(int v) { add(std::uint64_t(std::uint32_t(v))); }
    // A shape's points are most of what is fed: each axis goes into one lane,
    // which still tells two shapes apart by 64 bits at least.
    void add(const QPointF &point) {
        std::uint64_t x, y;
        const double px = point.x(), py = point.y();
        std::memcpy(&x, &px, sizeof x);
        std::memcpy(&y, &py, sizeof y);
        a_ = mixed((a_ ^ x) * 0x9e3779b97f4a7c15ull);
        b_ = mixed((b_ + y) * 0xc2b2ae3d27d4eb4full);
    }
    CoverageMemo::Key key() const { return {mixed(a_ ^ (a_ >> 31)), mixed(b_ ^ (b_ >> 29))}; }

private:
    static std::uint64_t mixed(std::uint64_t h) { return h ^ (h >> 32); }
    std::uint64_t a_ = 0x243f6a8885a308d3ull, b_ = 0x13198a2e03707344ull;
};

} // namespace tovran
