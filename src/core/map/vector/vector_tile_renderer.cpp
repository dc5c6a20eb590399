#include "core/map/vector/vector_tile_renderer.h"

#include "core/map/vector/coverage_memo.h"
#include "core/map/vector/coverage_rasterizer.h"
#include "core/map/vector/feature_selection_cache.h"
#include "core/map/vector/hairline_stroker.h"
#include "core/map/vector/label_image_cache.h"
#include "core/map/vector/line_dasher.h"
#include "core/map/vector/wide_lanes.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tovran {

namespace {

const QString kFillColor = QStringLiteral("fill-color");
const QString kFillOpacity = QStringLiteral("fill-opacity");
const QString kFillOutline = QStringLiteral("fill-outline-color");
const QString kFillAntialias = QStringLiteral("fill-antialias");
const QString kFillTranslate = QStringLiteral("fill-translate");
const QString kLineColor = QStringLiteral("line-color");
const QString kLineWidth = QStringLiteral("line-width");
const QString kLineOpacity = QStringLiteral("line-opacity");
const QString kLineDash = QStringLiteral("line-dasharray");
const QString kLineCap = QStringLiteral("line-cap");
const QString kLineJoin = QStringLiteral("line-join");

#if defined(__SSE2__) || defined(_M_X64)
// Whether boxes of these sides meet, both axes at once, x in the low lane:
// QRectF::intersects's tests. An empty side on either axis, or boxes apart:
// on x where one starts at or past the other's end, on y where one does not
// start before it (the two differ only for a side that is not a number).
inline bool sidesMeet(__m128d l1, __m128d h1, __m128d l2, __m128d h2) {
    const int empty = _mm_movemask_pd(_mm_or_pd(_mm_cmpeq_pd(l1, h1), _mm_cmpeq_pd(l2, h2)));
    const int apartX = _mm_movemask_pd(_mm_or_pd(_mm_cmpge_pd(l1, h2), _mm_cmpge_pd(l2, h1))) & 1;
    const int apartY = _mm_movemask_pd(_mm_or_pd(_mm_cmpnlt_pd(l1, h2), _mm_cmpnlt_pd(l2, h1))) & 2;
    return (empty | apartX | apartY) == 0;
}
#endif

// QRectF::intersects, inline: every line and ring of a tile is tested
// against the tile a few times on its way, through a call into Qt each.
inline bool meets(const QRectF &a, const QRectF &b) {
#if defined(__SSE2__) || defined(_M_X64)
    // In lanes: the branches on each size's sign cost more than the rest.
    const auto span = [](const QRectF &r, __m128d &low, __m128d &high) {
        const __m128d at = _mm_set_pd(r.y(), r.x()), length = _mm_set_pd(r.height(), r.width());
        const __m128d end = _mm_add_pd(at, length);
        const __m128d back = _mm_cmplt_pd(length, _mm_setzero_pd());
        low = _mm_or_pd(_mm_and_pd(back, end), _mm_andnot_pd(back, at));
        high = _mm_or_pd(_mm_and_pd(back, at), _mm_andnot_pd(back, end));
    };
    __m128d l1, h1, l2, h2;
    span(a, l1, h1);
    span(b, l2, h2);
    return sidesMeet(l1, h1, l2, h2);
#else
    const auto span = [](double at, double length, double &low, double &high) {
        low = high = at;
        if (length < 0) low += length;
        else high += length;
    };
    double l1, r1, l2, r2;
    span(a.x(), a.width(), l1, r1);
    if (l1 == r1) return false;
    span(b.x(), b.width(), l2, r2);
    if (l2 == r2 || l1 >= r2 || l2 >= r1) return false;
    double t1, b1, t2, b2;
    span(a.y(), a.height(), t1, b1);
    if (t1 == b1) return false;
    span(b.y(), b.height(), t2, b2);
    return t2 != b2 && t1 < b2 && t2 < b1;
#endif
}

// meets, for boxes of no negative width or height, whose sides need no
// sorting: a line's box with its pen's reach against the tile, the clip or
// the data's window, tested for nearly every line drawn.
inline bool meetsUpright(const QRectF &a, const QRectF &b) {
    Q_ASSERT(!(a.width() < 0 || a.height() < 0 || b.width() < 0 || b.height() < 0));
#if defined(__SSE2__) || defined(_M_X64)
    const __m128d l1 = _mm_set_pd(a.y(), a.x()), l2 = _mm_set_pd(b.y(), b.x());
    return sidesMeet(l1, _mm_add_pd(l1, _mm_set_pd(a.height(), a.width())), l2,
                     _mm_add_pd(l2, _mm_set_pd(b.height(), b.width())));
#else
    return meets(a, b);
#endif
}

// Maps a data tile's extent units into the drawn tile's pixels.
struct TileGeometry {
    double scale = 1;
    QPointF shift;
    QRectF extentWindow;  // the part of the data tile that is drawn, in extent units

    TileGeometry(const TileId &tile, const TileId &dataTile, quint32 extent, int tileSize) {
        const int dz = tile.z - dataTile.z;
        const double pixelsPerDataTile = tileSize * std::exp2(dz);
        scale = pixelsPerDataTile / extent;
        const double dx = tile.x - (qint64(dataTile.x) << dz);
        const double dy = tile.y - (qint64(dataTile.y) << dz);
        shift = QPointF(-dx * tileSize, -dy * tileSize);
        const double window = extent / std::exp2(dz);
        extentWindow = QRectF(dx * window, dy * window, window, window);
    }
    QPointF map(const QPointF &p) const { return p * scale + shift; }
    QPolygonF map(const MvtPart &part) const {
        QPolygonF out(part.size());
        QPointF *to = out.data();
        for (const QPointF point : part) *to++ = map(point);
        return out;
    }
    // The box of a part's points (MvtPart::boundingRect) mapped: the mapped
    // points' own box, as QPolygonF::boundingRect() gives it, since scaling
    // by a positive number and moving keep the order of coordinates,
    // rounding included.
    QRectF map(const QRectF &box, qsizetype size) const {
        if (size == 0) return QRectF(0, 0, 0, 0);
        return QRectF(map(box.topLeft()), map(box.bottomRight()));
    }
    bool touches(const MvtPart &part, double marginExtent) const {
        return touches(part.boundingRect(), part.size(), marginExtent);
    }
    // `box` is the part's MvtPart::boundingRect(), `size` its points.
    bool touches(const QRectF &box, qsizetype size, double marginExtent) const {
        // At least one unit of margin: a straight horizontal or vertical line has an empty box.
        const double margin = std::max(1.0, marginExtent);
        return meetsUpright(box.adjusted(-margin, -margin, margin, margin), extentWindow) || size == 1;
    }
};

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

// A property of the layer being drawn, found once for the draw; where it
// reads no feature, its value is worked out once as well. `read` takes the
// property and a feature's context.
template <typename Read> class LayerValue {
public:
    using Value = std::invoke_result_t<Read, const StyleProperty &, const StyleContext &>;

    LayerValue(const StyleLayer &layer, const QString &name, const StyleContext &base, Read read)
        : property_(layer.property(name)), read_(std::move(read)) {
        if (!property_.dependsOnFeature()) constant_ = read_(property_, base);
    }
    bool isConstant() const { return constant_.has_value(); }
    Value operator()(const StyleContext &context) const { return constant_ ? *constant_ : read_(property_, context); }

private:
    StyleProperty property_;
    Read read_;
    std::optional<Value> constant_;
};

auto numberOf(const StyleLayer &layer, const QString &name, const StyleContext &base, double fallback) {
    return LayerValue(layer, name, base,
                      [fallback](const StyleProperty &p, const StyleContext &c) { return p.number(c, fallback); });
}

auto colorOf(const StyleLayer &layer, const QString &name, const StyleContext &base, QColor fallback) {
    return LayerValue(layer, name, base,
                      [fallback](const StyleProperty &p, const StyleContext &c) { return p.color(c, fallback); });
}

auto textOf(const StyleLayer &layer, const QString &name, const StyleContext &base, QString fallback = {}) {
    return LayerValue(layer, name, base, [fallback = std::move(fallback)](const StyleProperty &p, const StyleContext &c) {
        return p.text(c, fallback);
    });
}

auto booleanOf(const StyleLayer &layer, const QString &name, const StyleContext &base, bool fallback) {
    return LayerValue(layer, name, base,
                      [fallback](const StyleProperty &p, const StyleContext &c) { return p.boolean(c, fallback); });
}

auto numbersOf(const StyleLayer &layer, const QString &name, const StyleContext &base) {
    return LayerValue(layer, name, base, [](const StyleProperty &p, const StyleContext &c) { return p.numbers(c); });
}

auto textsOf(const StyleLayer &layer, const QString &name, const StyleContext &base) {
    return LayerValue(layer, name, base, [](const StyleProperty &p, const StyleContext &c) { return p.texts(c); });
}

// A ring's corners, where the shapes holding it keep them.
struct Ring {
    const QPointF *points;
    qsizetype count;

    qsizetype size() const { return count; }
    const QPointF *constData() const { return points; }
    const QPointF *begin() const { return points; }
    const QPointF *end() const { return points + count; }
};

// `polygon` made a copy of `ring`, in the room it has.
void copyInto(QPolygonF &polygon, Ring ring) {
    polygon.resize(ring.count);
    std::copy(ring.begin(), ring.end(), polygon.begin());
}

// A ring as the pixels inside a frame see it: every corner whose edges both
// stay wholly on one outer side of the frame is laid onto the frame's edge,
// and runs of such corners along one edge shrink to their ends. Qt's
// rasterizer walks every edge of a path for every band of rows it fills, so
// a shade area of thousands of corners costs by its corners, not by the few
// that cross the part being painted. Nothing inside the frame changes: an
// edge left or right of a pixel row adds to a pixel's coverage only by how
// far it climbs within the row, which its ends decide, and an edge above or
// below the rows adds nothing; pens and antialiasing near the moved corners
// stay outside the frame's margin. Dashed pens count their length from the
// start of the line, so their lines are never laid.
// Corners are looked at in runs of this many: a run whose bounds lie wholly
// beyond one side of a frame has every corner but its ends laid onto that
// side, and its middle is passed over in one step.
constexpr qsizetype kCornerRun = 32;

// Written into `out`; `runBounds` are the bounds of the ring's runs of
// corners, `runCount` of them (none for a ring of few corners).
void laidOntoFrame(Ring ring, const QRectF *runBounds, size_t runCount, const QRectF &frame, QPolygonF &out) {
    const qsizetype n = ring.size();
    if (n < 3) return copyInto(out, ring);
    const QPointF *p = ring.constData();
    const double left = frame.left(), right = frame.right(), top = frame.top(), bottom = frame.bottom();
    // The side of the frame that each run of corners lies wholly beyond, one
    // bit a side, or none.
    enum : unsigned char { beyondLeft = 1, beyondRight = 2, beyondTop = 4, beyondBottom = 8 };
    const auto runBeyond = [&](qsizetype run) -> unsigned char {
        if (size_t(run) >= runCount) return 0;
        const QRectF &box = runBounds[size_t(run)];
        return box.right() < left ? beyondLeft : box.left() > right ? beyondRight : box.bottom() < top ? beyondTop
                                               : box.top() > bottom ? beyondBottom
                                                                    : 0;
    };
    // Which outer sides of the frame each corner lies beyond, one bit a side:
    // an edge is wholly beyond a side when both its ends are. The middles of
    // runs wholly beyond a side are neither measured nor kept.
    // Scratch kept per thread, reached through plain pointers: each use of a
    // thread-local in a shared library is a call.
    thread_local std::vector<unsigned char> beyondScratch;
    thread_local std::vector<unsigned char> runScratch;
    thread_local std::vector<char> keptScratch;
    beyondScratch.resize(size_t(n));
    keptScratch.assign(size_t(n), 0);
    const qsizetype runs = (n + kCornerRun - 1) / kCornerRun;
    runScratch.resize(size_t(runs));
    unsigned char *const beyond = beyondScratch.data();
    unsigned char *const passed = runScratch.data();
    char *const kept = keptScratch.data();
    const auto measure = [&](qsizetype i) {
        const double x = p[i].x(), y = p[i].y();
        beyond[i] = (unsigned char)((x < left) | (x > right) << 1 | (y < top) << 2 | (y > bottom) << 3);
    };
    for (qsizetype run = 0; run < runs; ++run) {
        const qsizetype from = run * kCornerRun, to = std::min(n, from + kCornerRun);
        passed[run] = to - from >= 3 ? runBeyond(run) : 0;
        if (passed[run]) {
            measure(from);
            measure(to - 1);
        } else {
            for (qsizetype i = from; i < to; ++i) measure(i);
        }
    }
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (i % kCornerRun == 0 && passed[i / kCornerRun]) i = std::min(n, i + kCornerRun) - 1;
        if (i + 1 < n && !(beyond[i] & beyond[i + 1])) kept[i] = kept[i + 1] = 1;
    }
    const bool closed = p[0] == p[n - 1];
    if (closed) kept[0] = kept[n - 1] = char(kept[0] | kept[n - 1]);
    bool anyLaid = false;
    for (qsizetype i = 0; i < n && !anyLaid; ++i) anyLaid = !kept[i];
    if (!anyLaid) return copyInto(out, ring);
    const auto onSides = [&](const QPointF &a, unsigned char sides) {
        return ((sides & beyondLeft) && a.x() == left) || ((sides & beyondRight) && a.x() == right) ||
               ((sides & beyondTop) && a.y() == top) || ((sides & beyondBottom) && a.y() == bottom);
    };
    const auto onOneSide = [&](const QPointF &a, const QPointF &b, const QPointF &c) {
        return (a.x() == left && b.x() == left && c.x() == left) || (a.x() == right && b.x() == right && c.x() == right) ||
               (a.y() == top && b.y() == top && c.y() == top) || (a.y() == bottom && b.y() == bottom && c.y() == bottom);
    };
    const auto laidAt = [&](qsizetype i) {
        return QPointF(std::clamp(p[i].x(), left, right), std::clamp(p[i].y(), top, bottom));
    };
    out.clear();
    out.reserve(n);
    // Whether the last two corners written were laid.
    bool lastLaid = false, beforeLaid = false;
    const auto take = [&](qsizetype i) {
        if (kept[i]) {
            out.append(p[i]);
            beforeLaid = lastLaid;
            lastLaid = false;
            return;
        }
        const QPointF laid = laidAt(i);
        if (lastLaid && out.last() == laid) return;
        if (lastLaid && beforeLaid && out.size() >= 2 && onOneSide(out[out.size() - 2], out.last(), laid)) {
            out.last() = laid;
            return;
        }
        out.append(laid);
        beforeLaid = lastLaid;
        lastLaid = true;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char side = i % kCornerRun == 0 ? passed[i / kCornerRun] : 0;
        if (!side) {
            take(i);
            continue;
        }
        // A run beyond one side: once the last two corners written lie on
        // that side, each further corner of its middle only moves the last
        // one along it.
        const qsizetype last = std::min(n, i + kCornerRun) - 1;
        take(i);
        for (++i; i < last; ++i) {
            if (lastLaid && beforeLaid && out.size() >= 2 && onSides(out[out.size() - 2], side) && onSides(out.last(), side)) {
                out.last() = laidAt(last - 1);
                break;
            }
            take(i);
        }
        i = last - 1;
    }
}

// Corners one after another, appended without clearing their room first:
// every appended corner is written at once.
class Corners {
public:
    const QPointF *data() const { return start_.get(); }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    void clear() { size_ = 0; }
    // Room for `count` more at the end, counted in the size.
    QPointF *extend(size_t count) {
        if (capacity_ - size_ < count) grow(size_ + count);
        QPointF *room = start_.get() + size_;
        size_ += count;
        return room;
    }
    // The first `kept` alone, where there are more.
    void truncate(size_t kept) { size_ = std::min(size_, kept); }

private:
    void grow(size_t least) {
        const size_t grown = std::max(least, 2 * capacity_);
        std::unique_ptr<QPointF[]> start = std::make_unique_for_overwrite<QPointF[]>(grown);
        if (size_ > 0) std::memcpy(static_cast<void *>(start.get()), start_.get(), size_ * sizeof(QPointF));
        start_ = std::move(start);
        capacity_ = grown;
    }
    std::unique_ptr<QPointF[]> start_;
    size_t size_ = 0, capacity_ = 0;
};

// The rings of one paint (one colour, one pen), mapped to tile pixels:
// their corners one after another in one list, not a list each.
struct Shapes {
    Corners points;
    // Where each ring's corners start, and one more: where the last ends.
    std::vector<qsizetype> starts{0};
    std::vector<QRectF> bounds;
    // For rings of many corners, the bounds of each run of corners: ring i's
    // are runs[runStarts[i]] up to runs[runStarts[i + 1]].
    std::vector<QRectF> runs;
    std::vector<size_t> runStarts{0};

    size_t size() const { return bounds.size(); }
    Ring ring(size_t i) const { return {points.data() + starts[i], starts[i + 1] - starts[i]}; }
    void clear() {
        points.clear();
        starts.assign(1, 0);
        bounds.clear();
        runs.clear();
        runStarts.assign(1, 0);
    }
    // A part of a feature, unless none of it comes within `marginExtent`
    // extent units of the drawn tile (TileGeometry::touches): false then,
    // with nothing kept. Its corners are mapped in the pass that finds its
    // box, before the box tells whether they are kept.
    bool add(const MvtPart &part, const TileGeometry &geometry, double marginExtent) {
        const qsizetype count = part.size();
        const size_t from = points.size();
        const QRectF box = part.mapInto(geometry.scale, geometry.shift, points.extend(size_t(count)));
        if (!geometry.touches(box, count, marginExtent)) {
            points.truncate(from);
            return false;
        }
        starts.push_back(qsizetype(points.size()));
        bounds.push_back(geometry.map(box, count));
        if (count >= 4 * kCornerRun) {
            for (qsizetype at = 0; at < count; at += kCornerRun) {
                const QPointF *p = points.data() + from + size_t(at);
                const qsizetype inRun = std::min(kCornerRun, count - at);
#if defined(__SSE2__) || defined(_M_X64)
                // Both axes at once; minpd and maxpd keep what they are
                // handed second unless the first is beyond it, as std::min
                // and std::max keep their first.
                const auto corner = [p](qsizetype i) { return _mm_loadu_pd(reinterpret_cast<const double *>(p + i)); };
                __m128d low = corner(0), high = low;
                for (qsizetype i = 1; i < inRun; ++i) {
                    low = _mm_min_pd(corner(i), low);
                    high = _mm_max_pd(corner(i), high);
                }
                alignas(16) double ends[4];
                _mm_store_pd(ends, low);
                _mm_store_pd(ends + 2, high);
                runs.emplace_back(QPointF(ends[0], ends[1]), QPointF(ends[2], ends[3]));
#else
                double x0 = p->x(), x1 = x0, y0 = p->y(), y1 = y0;
                for (qsizetype i = 1; i < inRun; ++i) {
                    x0 = std::min(x0, p[i].x()), x1 = std::max(x1, p[i].x());
                    y0 = std::min(y0, p[i].y()), y1 = std::max(y1, p[i].y());
                }
                runs.emplace_back(QPointF(x0, y0), QPointF(x1, y1));
#endif
            }
        }
        runStarts.push_back(runs.size());
        return true;
    }
    // The chosen rings that may touch `area` once `reach` pixels of pen or
    // antialiasing are added; with a frame, laid onto it.
    QPainterPath path(const std::vector<size_t> &chosen, const QRectF *area = nullptr, double reach = 0,
                      const QRectF *frame = nullptr) const {
        QPainterPath out;
        out.setFillRule(Qt::OddEvenFill);
        QPolygonF polygon;
        for (const size_t i : chosen) {
            if (area && !meets(bounds[i].adjusted(-reach, -reach, reach, reach), *area)) continue;
            if (frame && !frame->contains(bounds[i]))
                laidOntoFrame(ring(i), runs.data() + runStarts[i], runStarts[i + 1] - runStarts[i], *frame, polygon);
            else copyInto(polygon, ring(i));
            out.addPolygon(polygon);
        }
        return out;
    }
};

// A ring as a polygon for Qt's own drawing, copied into room kept by the thread.
const QPolygonF &polygonOf(Ring ring) {
    thread_local QPolygonF polygon;
    copyInto(polygon, ring);
    return polygon;
}

std::vector<size_t> everyRing(const Shapes &shapes) {
    std::vector<size_t> all(shapes.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
}

// Shapes grouped by their paint. Each group's lists are kept by the thread
// from draw to draw: a dense tile's lines and rings are thousands, and
// allocating a list for each and freeing it again was a sizeable part of
// drawing them.
template <typename Key> class ShapeGroups {
public:
    ShapeGroups() = default;
    ShapeGroups(const ShapeGroups &) = delete;
    ShapeGroups &operator=(const ShapeGroups &) = delete;
    ~ShapeGroups() {
        auto &kept = keptShapes();
        size_t keptPoints = 0;
        for (const auto &shapes : kept) keptPoints += shapes->points.capacity();
        for (auto &shapes : shapes_) {
            // The room kept stays bounded: a rare huge layer's is let go.
            const size_t room = shapes->points.capacity();
            if (kept.size() >= kKeptGroups || keptPoints + room > kKeptPoints) continue;
            keptPoints += room;
            shapes->clear();
            kept.push_back(std::move(shapes));
        }
    }
    Shapes &operator[](const Key &key) {
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key) return *shapes_[i];
        auto &kept = keptShapes();
        if (kept.empty()) {
            shapes_.push_back(std::make_unique<Shapes>());
        } else {
            shapes_.push_back(std::move(kept.back()));
            kept.pop_back();
        }
        keys_.push_back(key);
        return *shapes_.back();
    }
    // A group made for a feature none of whose parts was kept goes again:
    // a layer draws only groups with rings.
    void dropEmpty(const Key &key) {
        if (keys_.empty() || !(keys_.back() == key) || shapes_.back()->size() > 0) return;
        shapes_.back()->clear();
        keptShapes().push_back(std::move(shapes_.back()));
        shapes_.pop_back();
        keys_.pop_back();
    }
    bool empty() const { return keys_.empty(); }
    size_t size() const { return keys_.size(); }
    const Key &key(size_t i) const { return keys_[i]; }
    const Shapes &shapes(size_t i) const { return *shapes_[i]; }

private:
    static constexpr size_t kKeptGroups = 32;
    // Corners, all groups together: 4 MB, a shade layer of thousand-cornered rings.
    static constexpr size_t kKeptPoints = size_t(1) << 18;
    static std::vector<std::unique_ptr<Shapes>> &keptShapes() {
        thread_local std::vector<std::unique_ptr<Shapes>> kept;
        return kept;
    }
    std::vector<Key> keys_;
    std::vector<std::unique_ptr<Shapes>> shapes_;
};

// The rings gathered into clusters whose paint may share pixels: two rings
// whose bounds, widened by `reach` pixels, do not meet touch no common pixel.
std::vector<std::vector<size_t>> clusters(const Shapes &shapes, double reach, int tileSize) {
    const size_t count = shapes.size();
    std::vector<size_t> parent(count);
    for (size_t i = 0; i < count; ++i) parent[i] = i;
    const auto root = [&parent](size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    constexpr int cell = 32;
    const int cells = tileSize / cell + 3;  // one more row and column of cells around the tile
    std::vector<std::vector<size_t>> grid(size_t(cells * cells));
    const auto cellOf = [cells](double v) { return std::clamp(int(std::floor(v / cell)) + 1, 0, cells - 1); };
    for (size_t i = 0; i < count; ++i) {
        const QRectF box = shapes.bounds[i].adjusted(-reach, -reach, reach, reach);
        for (int y = cellOf(box.top()); y <= cellOf(box.bottom()); ++y) {
            for (int x = cellOf(box.left()); x <= cellOf(box.right()); ++x) {
                auto &bucket = grid[size_t(y * cells + x)];
                for (const size_t other : bucket) {
                    // Widened on both sides: a gap narrower than a pixel joins them too.
                    if (root(other) != root(i) && meets(shapes.bounds[other].adjusted(-reach, -reach, reach, reach), box))
                        parent[root(other)] = root(i);
                }
                bucket.push_back(i);
            }
        }
    }
    std::vector<std::vector<size_t>> out;
    std::vector<int> index(count, -1);
    for (size_t i = 0; i < count; ++i) {
        int &slot = index[root(i)];
        if (slot < 0) {
            slot = int(out.size());
            out.emplace_back();
        }
        out[size_t(slot)].push_back(i);
    }
    return out;
}

// Qt's rasterizer takes time by the size of a path as well as by its edges:
// a dense tile's 3,000 buildings took 40 ms as one path and a few as small
// paths. So rings are painted cluster by cluster, each cluster holding the
// rings that may share a pixel (a terrace of houses, a road network), which
// gives every pixel the coverage one path of them all would give it. A
// cluster of many rings is further painted square by square, each square
// clipped to whole pixels and given only the rings that reach it. `reach` is
// how far beyond a ring's bounds its paint may go (half a pen, a miter).
// `paint` receives each piece with the square it must be clipped to, or null.
template <typename Paint>
void paintShapes(const Shapes &shapes, int tileSize, double reach, bool squaresAllowed, bool layable, Paint &&paint) {
    constexpr size_t fewRings = 16;
    constexpr size_t manyRings = 200;
    constexpr qsizetype manyCorners = 1500;
    constexpr int square = 128;
    // Antialiasing reaches into the next pixel; at most one more pixel for pixel ratios below one.
    reach = std::max(1.0, reach) + 1;
    const auto cornersOf = [&shapes](const std::vector<size_t> &chosen) {
        qsizetype corners = 0;
        for (const size_t i : chosen) corners += shapes.ring(i).size();
        return corners;
    };
    const std::vector<size_t> all = everyRing(shapes);
    if (shapes.size() < fewRings && (!squaresAllowed || cornersOf(all) < manyCorners)) {
        paint(shapes.path(all), nullptr);
        return;
    }
    // Moved corners stay this far outside the square: beyond the pen's reach,
    // on whole pixels at any common pixel ratio.
    const double margin = std::ceil((reach + 2) / 4) * 4;
    for (const auto &cluster : clusters(shapes, reach, tileSize)) {
        if (!squaresAllowed || (cluster.size() < manyRings && cornersOf(cluster) < manyCorners)) {
            paint(shapes.path(cluster), nullptr);
            continue;
        }
        for (int top = 0; top < tileSize; top += square) {
            for (int left = 0; left < tileSize; left += square) {
                const QRectF area(left, top, std::min(square, tileSize - left), std::min(square, tileSize - top));
                const QRectF frame = area.adjusted(-margin, -margin, margin, margin);
                const QPainterPath part = shapes.path(cluster, &area, reach, layable ? &frame : nullptr);
                if (!part.isEmpty()) paint(part, &area);
            }
        }
    }
}

// Draws with the painter clipped to `clip` as well, when there is one.
template <typename Draw> void clippedTo(QPainter &painter, const QRectF *clip, Draw &&draw) {
    if (!clip) {
        draw();
        return;
    }
    painter.save();
    painter.setClipRect(*clip, Qt::IntersectClip);
    draw();
    painter.restore();
}

// Draws `draw` with a painter of its own over the pixels under `square`, an
// image of their own that shares the painter's: the same pixels as drawing
// clipped to the square, where the square is whole pixels that nothing else
// clips. Qt's rasterizer gathers the cells of a path's rows within the
// device, so a square's device holds each row's list of cells to the square
// (the cells left of it become one that carries their cover) and the clip's
// work on every span goes. Hairlines are drawn by another stroker that clips
// their ends to the device: they stay clipped.
template <typename Draw> void paintWithin(QPainter &painter, const QRectF *square, Draw &&draw) {
    auto *image = square ? dynamic_cast<QImage *>(painter.device()) : nullptr;
    const QTransform toDevice =
        image ? painter.worldTransform() * QTransform::fromScale(image->devicePixelRatio(), image->devicePixelRatio())
              : QTransform();
    const QRectF device = toDevice.mapRect(square ? *square : QRectF());
    const QRect pixels = device.toRect();
    // Reaching the pixels of a shared image copies them, away from those the painter draws on.
    const bool whole = image && image->isDetached() && image->format() == QImage::Format_ARGB32_Premultiplied &&
                       toDevice.type() <= QTransform::TxScale &&
                       QRectF(pixels) == device && image->rect().contains(pixels) &&
                       (!painter.hasClipping() || painter.clipBoundingRect().contains(*square));
    if (!whole) {
        clippedTo(painter, square, [&] { draw(painter); });
        return;
    }
    const qsizetype stride = image->bytesPerLine();
    QImage part(image->bits() + pixels.top() * stride + pixels.left() * qsizetype(sizeof(QRgb)), pixels.width(),
                pixels.height(), stride, image->format());
    QPainter within(&part);
    within.setRenderHints(painter.renderHints());
    within.setPen(painter.pen());
    within.setBrush(painter.brush());
    within.setOpacity(painter.opacity());
    within.setCompositionMode(painter.compositionMode());
    within.setWorldTransform(toDevice * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
    draw(within);
}

// Where a drawn tile's coverage is kept: its data's memo and the view it is
// drawn for.
struct KeptCoverage {
    const CoverageMemo *memo = nullptr;
    std::uint64_t view = 0;
};

// Where fills and wide lines are laid straight onto the tile image: the
// pixels the painter may reach and its transform to them.
struct TileRaster {
    QImage *image;
    ImageRows rows;  // the image's, for the layer's shapes
    QRect clip;
    QTransform toDevice;
    QRectF logicalClip;  // the clip in the painter's coordinates
    KeptCoverage kept;
};

// A shape of fewer edges is walked again rather than kept: its record and
// the look-up would cost about what walking it does.
constexpr qsizetype kFewestEdgesKept = 16;
// A line's outline costs more than its edges say: its sides, joins and ends
// are worked out before it is walked, and a thin line's round ends are few
// edges.
constexpr qsizetype kFewestLineEdgesKept = 8;

// What decides the outline of rings drawn with `pen` (none for a fill).
void addOutline(CoverageFingerprint &print, const LinePen *pen, double reach) {
    print.add(reach);
    if (pen) {
        print.add(pen->width);
        print.add(int(pen->cap));
        print.add(int(pen->join));
        print.add(pen->miterLimit);
        print.add(pen->curveThreshold);
    } else {
        print.add(-1);
    }
}

// Everything that decides the coverage fillRings gives rings `from` to `to`:
// not the colour, so a record serves every colour they are drawn in.
// With `order`, the rings are those it names at `from` to `to`.
CoverageMemo::Key coverageKey(const TileRaster &raster, const QRect &area, const Shapes &shapes, size_t from, size_t to,
                              const LinePen *pen, double reach, const LineDasher *dasher,
                              const std::uint32_t *order = nullptr) {
    CoverageFingerprint print;
    for (const int v : {area.x(), area.y(), area.width(), area.height(), raster.clip.x(), raster.clip.y(),
                        raster.clip.width(), raster.clip.height(), raster.image->width(), raster.image->height()})
        print.add(v);
    print.add(raster.toDevice.m11());
    print.add(raster.toDevice.dx());
    print.add(raster.toDevice.dy());
    addOutline(print, pen, reach);
    if (dasher) {
        for (const double dash : dasher->dashes()) print.add(dash);
        print.add(dasher->offset());
    }
    print.add(int(dasher ? dasher->dashes().size() : 0));
    for (size_t i = from; i < to; ++i) {
        const Ring ring = shapes.ring(order ? order[i] : i);
        print.add(int(ring.size()));
        for (const QPointF &point : ring) print.add(point);
    }
    return print.key();
}

// Whether the rings `from` to `to` of `shapes`, or their outlines under
// `pen`, can be laid on as one path; with `bounds`, the device pixels they
// may reach. With `order`, the rings are those it names at `from` to `to`.
// Inline, as fillRings is: most calls are for one line, whose set-up is
// mostly what passing the arguments on would cost.
[[gnu::always_inline]] inline bool laysOn(const TileRaster &raster, const Shapes &shapes, size_t from, size_t to,
                                          const LinePen *pen, double reach, QRectF *bounds = nullptr,
                                          const std::uint32_t *order = nullptr) {
    // Qt strokes a path of nothing but two-cornered lines with flat or square
    // ends by another rasterizer, with pixels of its own.
    if (pen && pen->cap != Qt::RoundCap) {
        bool twoCornered = true;
        for (size_t i = from; i < to && twoCornered; ++i) twoCornered = shapes.ring(order ? order[i] : i).size() == 2;
        if (twoCornered) return false;
    }
    // Worked out inline, as QTransform::mapRect gives them: most calls are
    // for one line, and the calls into Qt cost as much as the rest.
    const double scale = raster.toDevice.m11(), dx = raster.toDevice.dx(), dy = raster.toDevice.dy();
    for (size_t i = from; i < to; ++i) {
        const QRectF box = shapes.bounds[order ? order[i] : i].adjusted(-reach, -reach, reach, reach);
        const QRectF device(scale * box.x() + dx, scale * box.y() + dy, scale * box.width(), scale * box.height());
        if (!CoverageRasterizer::reaches(device)) return false;
        if (bounds) *bounds = i == from ? device : *bounds | device;
    }
    return true;
}

// The rings `from` to `to` of `shapes`, or each one's outline under `pen`,
// filled as one path and laid on in `color`, where laysOn allows it. `bounds`
// are the device pixels they may reach. Rings whose paint stays outside the
// clip add no coverage inside it and are passed over.
// With a dasher, each line's dashes are stroked by `pen`, a solid pen.
// `known`, where given, is the memo's key for them. With `order`, the rings
// are those it names at `from` to `to`.
void layRings(CoverageRasterizer &rasterizer, const TileRaster &raster, const Shapes &shapes, size_t from, size_t to,
              const QRectF &bounds, QRgb color, const LinePen *pen, double reach, const LineDasher *dasher,
              const CoverageMemo::Key *known = nullptr, const std::uint32_t *order = nullptr) {
    // Nothing outside the rings' bounds is covered: the cells of a small
    // shape are kept close together. Worked out inline, as
    // QRectF::toAlignedRect gives them. The bounds lie well within an int
    // (laysOn), so truncating and stepping once gives the floor and ceiling,
    // in a few instructions where this build's std::floor takes a dozen.
    const auto floorOf = [](double v) {
        const int whole = int(v);
        return whole > v ? whole - 1 : whole;
    };
    const auto ceilingOf = [](double v) {
        const int whole = int(v);
        return whole < v ? whole + 1 : whole;
    };
    const int left = floorOf(bounds.x()), right = ceilingOf(bounds.x() + bounds.width());
    const int top = floorOf(bounds.y()), bottom = ceilingOf(bounds.y() + bounds.height());
    // Both boxes are whole: their common part is empty where they do not meet.
    const QRect &c = raster.clip;
    const QRect area(QPoint(std::max(c.left(), left - 1), std::max(c.top(), top - 1)),
                     QPoint(std::min(c.right(), right), std::min(c.bottom(), bottom)));
    if (area.isEmpty()) return;
    const QRectF &clip = raster.logicalClip;
    // Drawn before at this view: only the blend is left to do.
    const CoverageMemo *memo = raster.kept.memo;
    CoverageMemo::Key key;
    if (memo) {
        key = known ? *known : coverageKey(raster, area, shapes, from, to, pen, reach, dasher, order);
        if (const auto record = memo->find(raster.kept.view, key)) {
            CoverageRasterizer::blend(raster.rows, *record, color);
            return;
        }
    }
    rasterizer.begin(area, raster.toDevice, pen ? Qt::WindingFill : Qt::OddEvenFill);
    // Solid lines, the roads, rivers and contours of most styles and the
    // outlines of buildings, are outlined without the stroker.
    for (size_t at = from; at < to; ++at) {
        const size_t i = order ? order[at] : at;
        if (!meetsUpright(shapes.bounds[i].adjusted(-reach, -reach, reach, reach), clip)) continue;
        const Ring ring = shapes.ring(i);
        if (!pen) {
            rasterizer.addRing(ring.points, ring.count);
            continue;
        }
        if (dasher) {
            rasterizer.addDashedLine(ring.points, ring.count, *dasher, *pen);
            continue;
        }
        if (CoverageRasterizer::outlines(ring.points, ring.count, *pen)) {
            rasterizer.addLine(ring.points, ring.count, *pen);
            continue;
        }
        // One path for every such line: cleared, it keeps its room. Declared
        // here, where few lines come: a thread's own object is looked up
        // wherever its declaration is passed.
        thread_local QPainterPath line;
        line.clear();
        line.addPolygon(polygonOf(ring));
        rasterizer.addPath(pen->stroker.createStroke(line));
    }
    if (memo && rasterizer.edges() >= (pen ? kFewestLineEdgesKept : kFewestEdgesKept) && memo->hasRoomFor(0)) {
        // Built where the room of the last one is, kept in a copy of its own size.
        thread_local CoverageRecord built;
        built.clear();
        rasterizer.blend(raster.rows, color, built);
        if (memo->hasRoomFor(built.bytes())) memo->insert(raster.kept.view, key, built.compacted());
        return;
    }
    rasterizer.blend(raster.rows, color);
}

// The rings `from` to `to` of `shapes`, or each one's outline under `pen`,
// filled as one path and laid on in `color`; false, with nothing drawn, for
// rings too far out to be laid on.
[[gnu::always_inline]] inline bool fillRings(CoverageRasterizer &rasterizer, const TileRaster &raster,
                                             const Shapes &shapes, size_t from, size_t to, QRgb color,
                                             const LinePen *pen = nullptr, double reach = 0,
                                             const LineDasher *dasher = nullptr) {
    QRectF bounds;
    if (!laysOn(raster, shapes, from, to, pen, reach, &bounds)) return false;
    layRings(rasterizer, raster, shapes, from, to, bounds, color, pen, reach, dasher);
    return true;
}

// A layer's rings laid on as one path across the tile gather their cells
// band by band, each cell first kept aside and then summed into a grid the
// caches hold. Rings whose pixels lie apart from the others' give those
// pixels the same coverage laid on by themselves: so the rings are laid on
// in groups, each small enough to gather straight into that grid and holding
// whole clusters of rings whose pixels may meet.
struct RingGroups {
    std::vector<std::uint32_t> order;  // the rings with pixels in the clip, group after group
    std::vector<size_t> ends;  // where each group's rings end in `order`
    // The memo's key for the layer's grouping, where the tile keeps coverage:
    // every group's coverage follows from it.
    std::optional<CoverageMemo::Key> key;
};

// Fewer rings than this are laid on as one shape.
constexpr size_t kFewestRingsGrouped = 8;

// Each ring's pixels within the clip (empty where it stays outside). A
// closed ring covers no pixel beyond the cells its edges pass through, and
// the engine moves a corner by at most 1/128 pixel.
struct RingBox {
    int left, top, right, bottom;
    bool empty() const { return left > right || top > bottom; }
};

// The pixels within `reach` of rings with the given bounds.
class RingBoxes {
public:
    RingBoxes(const TileRaster &raster, double reach)
        : clip_(raster.clip),
          scale_(raster.toDevice.m11()),
          dx_(raster.toDevice.dx()),
          dy_(raster.toDevice.dy()),
          widen_(reach * scale_ + 1.0 / 16) {}
    RingBox operator()(const QRectF &b) const {
        return {within(std::floor(b.left() * scale_ + dx_ - widen_), clip_.left(), clip_.right() + 1),
                within(std::floor(b.top() * scale_ + dy_ - widen_), clip_.top(), clip_.bottom() + 1),
                within(std::ceil(b.right() * scale_ + dx_ + widen_), clip_.left() - 1, clip_.right()),
                within(std::ceil(b.bottom() * scale_ + dy_ + widen_), clip_.top() - 1, clip_.bottom())};
    }

private:
    // Within the clip; a coordinate that is not a number is taken for the
    // clip's edge (such rings are not laid on at all).
    static int within(double v, int low, int high) { return !(v >= low) ? low : !(v <= high) ? high : int(v); }
    const QRect &clip_;
    double scale_, dx_, dy_, widen_;
};

// Whether enough rings of `shapes` fit one grid each, laid on with
// `layReach`, for grouping them to gain: only a group that fits one grid is
// laid on any faster. Terrain and land cover come in a few large rings,
// whose clusters would cost finding and save nothing; buildings come in
// thousands, so the count stops once there are enough.
bool enoughRingsFit(const Shapes &shapes, const TileRaster &raster, double reach, double layReach) {
    const RingBoxes boxOf(raster, reach);
    const QRect &clip = raster.clip;
    const int grow = int(std::ceil(std::max(0.0, layReach - reach) * raster.toDevice.m11()));
    size_t fitting = 0;
    for (size_t i = 0; i < shapes.size() && fitting < kFewestRingsGrouped; ++i) {
        const RingBox box = boxOf(shapes.bounds[i]);
        if (!box.empty() && CoverageRasterizer::gathersAtOnce(clip & QRect(QPoint(box.left - grow, box.top - grow),
                                                                           QPoint(box.right + grow, box.bottom + grow))))
            ++fitting;
    }
    return fitting >= kFewestRingsGrouped;
}

// The groups of `shapes` whose pixels lie within `reach` of their rings,
// laid on with `layReach`, or nothing where they would gain nothing.
std::optional<RingGroups> ringGroups(const Shapes &shapes, const TileRaster &raster, double reach, double layReach) {
    const size_t count = shapes.size();
    if (count < kFewestRingsGrouped) return std::nullopt;
    using Box = RingBox;
    const QRect &clip = raster.clip;
    const double scale = raster.toDevice.m11();
    const RingBoxes boxOf(raster, reach);
    thread_local std::vector<Box> boxes;
    boxes.resize(count);
    Box all{clip.right() + 1, clip.bottom() + 1, clip.left() - 1, clip.top() - 1};
    for (size_t i = 0; i < count; ++i) {
        Box &box = boxes[i];
        box = boxOf(shapes.bounds[i]);
        if (box.empty()) continue;
        all = {std::min(all.left, box.left), std::min(all.top, box.top), std::max(all.right, box.right),
               std::max(all.bottom, box.bottom)};
    }
    if (all.empty() || CoverageRasterizer::gathersAtOnce(QRect(QPoint(all.left, all.top), QPoint(all.right, all.bottom))))
        return std::nullopt;
    // Rings whose pixels meet, found through the blocks of the clip they
    // cover: each block names one of its rings, and every other ring covering
    // it joins that one. Rings a block apart may join too, which only makes
    // a cluster larger.
    thread_local std::vector<std::uint32_t> parents;
    parents.resize(count);
    std::uint32_t *const parent = parents.data();
    for (size_t i = 0; i < count; ++i) parent[i] = std::uint32_t(i);
    const auto root = [parent](std::uint32_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    constexpr int kBlockShift = 3;
    constexpr std::uint32_t kNoRing = ~std::uint32_t(0);
    const int across = ((clip.width() - 1) >> kBlockShift) + 1, down = ((clip.height() - 1) >> kBlockShift) + 1;
    // Naming no ring between calls: the blocks the rings covered are cleared
    // after them, most layers' rings covering far fewer than the clip has.
    thread_local std::vector<std::uint32_t> blockRings;
    const size_t blockCount = size_t(across) * size_t(down);
    if (blockRings.size() < blockCount) blockRings.resize(blockCount, kNoRing);
    std::uint32_t *const blocks = blockRings.data();
    size_t covered = 0;
    for (size_t i = 0; i < count; ++i) {
        const Box &box = boxes[i];
        if (box.empty()) continue;
        // The ring is a cluster of its own until it meets one: it joins that
        // one, and the clusters it meets after join them, so that the roots
        // stay the older rings and the ways to them short.
        const std::uint32_t ring = std::uint32_t(i);
        std::uint32_t mine = ring, met = kNoRing;
        const int left = (box.left - clip.left()) >> kBlockShift, right = (box.right - clip.left()) >> kBlockShift;
        const int top = (box.top - clip.top()) >> kBlockShift, bottom = (box.bottom - clip.top()) >> kBlockShift;
        covered += size_t(right - left + 1) * size_t(bottom - top + 1);
        for (int y = top; y <= bottom; ++y) {
            std::uint32_t *row = blocks + size_t(y) * size_t(across);
            for (int x = left; x <= right; ++x) {
                const std::uint32_t other = row[x];
                if (other == kNoRing) {
                    row[x] = ring;
                } else if (other != met) {
                    met = other;
                    const std::uint32_t theirs = root(other);
                    if (theirs != mine) {
                        parent[mine] = theirs;
                        mine = theirs;
                    }
                }
            }
        }
    }
    if (covered >= blockCount) {
        std::fill_n(blocks, blockCount, kNoRing);
    } else {
        for (size_t i = 0; i < count; ++i) {
            const Box &box = boxes[i];
            if (box.empty()) continue;
            const int left = (box.left - clip.left()) >> kBlockShift, right = (box.right - clip.left()) >> kBlockShift;
            for (int y = (box.top - clip.top()) >> kBlockShift; y <= (box.bottom - clip.top()) >> kBlockShift; ++y) {
                std::uint32_t *row = blocks + size_t(y) * size_t(across);
                std::fill(row + left, row + right + 1, kNoRing);
            }
        }
    }
    // Each cluster's box, and its rings in their order.
    struct Cluster {
        Box box;
        std::uint32_t rings = 0, start = 0;
    };
    thread_local std::vector<Cluster> clusters;
    thread_local std::vector<std::int32_t> clusterOf;
    clusters.clear();
    clusterOf.assign(count, -1);
    for (size_t i = 0; i < count; ++i) {
        const Box &box = boxes[i];
        if (box.empty()) continue;
        std::int32_t &slot = clusterOf[root(std::uint32_t(i))];
        if (slot < 0) {
            slot = std::int32_t(clusters.size());
            clusters.push_back({box});
        }
        Cluster &cluster = clusters[size_t(slot)];
        cluster.box = {std::min(cluster.box.left, box.left), std::min(cluster.box.top, box.top),
                       std::max(cluster.box.right, box.right), std::max(cluster.box.bottom, box.bottom)};
        ++cluster.rings;
    }
    if (clusters.size() < 2) return std::nullopt;
    // Clusters near each other share a group: strip by strip down the clip,
    // left to right along each strip.
    constexpr int kStripShift = 6;
    thread_local std::vector<std::uint32_t> order;
    order.resize(clusters.size());
    for (size_t c = 0; c < clusters.size(); ++c) order[c] = std::uint32_t(c);
    std::sort(order.begin(), order.end(), [found = clusters.data()](std::uint32_t a, std::uint32_t b) {
        const Box &boxA = found[a].box, &boxB = found[b].box;
        const int stripA = boxA.top >> kStripShift, stripB = boxB.top >> kStripShift;
        return stripA != stripB ? stripA < stripB : boxA.left < boxB.left;
    });
    RingGroups groups;
    std::uint32_t placed = 0;
    Box group{0, 0, -1, -1};
    // Each group is laid on over its rings' bounds widened by `layReach`.
    const int grow = int(std::ceil(std::max(0.0, layReach - reach) * scale));
    const auto gathersAtOnce = [&clip, grow](const Box &box) {
        return CoverageRasterizer::gathersAtOnce(
            clip & QRect(QPoint(box.left - grow, box.top - grow), QPoint(box.right + grow, box.bottom + grow)));
    };
    for (const std::uint32_t c : order) {
        Cluster &cluster = clusters[c];
        cluster.start = placed;
        placed += cluster.rings;
        const Box &box = cluster.box;
        const Box joined = group.empty() ? box
                                         : Box{std::min(group.left, box.left), std::min(group.top, box.top),
                                               std::max(group.right, box.right), std::max(group.bottom, box.bottom)};
        if (!group.empty() && !gathersAtOnce(joined)) {
            groups.ends.push_back(cluster.start);
            group = box;
        } else {
            group = joined;
        }
    }
    groups.ends.push_back(placed);
    groups.order.resize(placed);
    for (size_t i = 0; i < count; ++i) {
        if (boxes[i].empty()) continue;
        groups.order[clusters[size_t(clusterOf[root(std::uint32_t(i))])].start++] = std::uint32_t(i);
    }
    return groups;
}

// ringGroups, or where the tile keeps coverage, the groups an earlier draw
// of this view found: finding them again would cost a good part of laying
// the kept coverage on.
std::optional<RingGroups> keptRingGroups(const Shapes &shapes, const TileRaster &raster, double reach, double layReach) {
    if (shapes.size() < kFewestRingsGrouped || !enoughRingsFit(shapes, raster, reach, layReach)) return std::nullopt;
    const CoverageMemo *memo = raster.kept.memo;
    if (!memo) return ringGroups(shapes, raster, reach, layReach);
    CoverageFingerprint print;
    print.add(-3);  // apart from every shape's key and the hairlines'
    for (const int v : {raster.clip.x(), raster.clip.y(), raster.clip.width(), raster.clip.height(),
                        raster.image->width(), raster.image->height()})
        print.add(v);
    for (const double v : {raster.toDevice.m11(), raster.toDevice.dx(), raster.toDevice.dy(), reach, layReach}) print.add(v);
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Ring ring = shapes.ring(i);
        print.add(int(ring.size()));
        for (const QPointF &point : ring) print.add(point);
    }
    const CoverageMemo::Key key = print.key();
    std::optional<RingGroups> groups;
    // Kept as the number of groups, where each ends, and each ring's place in the layer.
    if (const auto record = memo->find(raster.kept.view, key)) {
        const std::vector<std::uint32_t> &kept = record->steps;
        if (kept.empty()) return std::nullopt;
        const size_t count = kept[0];
        groups.emplace();
        groups->ends.assign(kept.begin() + 1, kept.begin() + 1 + qsizetype(count));
        groups->order.assign(kept.begin() + 1 + qsizetype(count), kept.end());
    } else {
        groups = ringGroups(shapes, raster, reach, layReach);
        auto kept = std::make_shared<CoverageRecord>();
        if (groups) {
            kept->steps.reserve(1 + groups->ends.size() + groups->order.size());
            kept->steps.push_back(std::uint32_t(groups->ends.size()));
            for (const size_t end : groups->ends) kept->steps.push_back(std::uint32_t(end));
            kept->steps.insert(kept->steps.end(), groups->order.begin(), groups->order.end());
        }
        if (memo->hasRoomFor(kept->bytes())) memo->insert(raster.kept.view, key, std::move(kept));
    }
    if (groups) groups->key = key;
    return groups;
}

// fillRings for the rings of `shapes`, group by group where `groups` are given.
bool fillRingGroups(CoverageRasterizer &rasterizer, const TileRaster &raster, const Shapes &shapes,
                    const std::optional<RingGroups> &groups, QRgb color, const LinePen *pen = nullptr,
                    double reach = 0) {
    if (!groups) return fillRings(rasterizer, raster, shapes, 0, shapes.size(), color, pen, reach);
    if (!laysOn(raster, shapes, 0, shapes.size(), pen, reach)) return false;
    size_t from = 0;
    for (size_t group = 0; group < groups->ends.size(); ++group) {
        const size_t to = groups->ends[group];
        std::optional<CoverageMemo::Key> key;
        if (groups->key) {
            // The grouping's key holds the rings and the view; the group and the pen tell the rest.
            CoverageFingerprint print;
            print.add(groups->key->a);
            print.add(groups->key->b);
            print.add(int(group));
            addOutline(print, pen, reach);
            key = print.key();
            // Drawn before at this view: neither its bounds nor its cells are needed.
            if (const auto record = raster.kept.memo->find(raster.kept.view, *key)) {
                CoverageRasterizer::blend(raster.rows, *record, color);
                from = to;
                continue;
            }
        }
        QRectF bounds;
        const std::uint32_t *order = groups->order.data();
        laysOn(raster, shapes, from, to, nullptr, reach, &bounds, order);
        layRings(rasterizer, raster, shapes, from, to, bounds, color, pen, reach, nullptr, key ? &*key : nullptr, order);
        from = to;
    }
    return true;
}

// Hairlines of `pen` through the rings of `shapes`, laid by `lay` or, where
// an earlier draw of the tile kept their pixels, from those: in the order
// laid, so that where lines cross the pixels come out as before.
template <typename Lay>
void layHairlines(HairlineStroker &hairlines, const KeptCoverage &kept, const QPainter &painter, const QImage &image,
                  const QPen &pen, const Shapes &shapes, Lay &&lay) {
    if (!kept.memo || !HairlineStroker::keepsStepsOf(image)) {
        lay();
        return;
    }
    CoverageFingerprint print;
    print.add(-2);  // apart from every shape's key
    const QTransform toDevice = painter.deviceTransform();
    print.add(toDevice.m11());
    print.add(toDevice.dx());
    print.add(toDevice.dy());
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF(-1, -1, 0, 0);
    for (const double v : {clip.x(), clip.y(), clip.width(), clip.height(), pen.widthF()}) print.add(v);
    for (const int v : {image.width(), image.height(), int(pen.capStyle())}) print.add(v);
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Ring ring = shapes.ring(i);
        print.add(int(ring.size()));
        for (const QPointF &point : ring) print.add(point);
    }
    const CoverageMemo::Key key = print.key();
    if (const auto record = kept.memo->find(kept.view, key)) {
        hairlines.lay(record->steps);
        return;
    }
    thread_local std::vector<std::uint32_t> steps;
    steps.clear();
    hairlines.keepSteps(&steps);
    lay();
    hairlines.keepSteps(nullptr);
    if (steps.empty()) return;
    auto record = std::make_shared<CoverageRecord>();
    record->steps.assign(steps.begin(), steps.end());
    if (kept.memo->hasRoomFor(record->bytes())) kept.memo->insert(kept.view, key, std::move(record));
}

// The tile image, when paint can be laid straight onto it.
QImage *layableTile(QPainter &painter) {
    auto *image = dynamic_cast<QImage *>(painter.device());
    return image && image->format() == QImage::Format_ARGB32_Premultiplied && painter.opacity() == 1 &&
                   painter.compositionMode() == QPainter::CompositionMode_SourceOver
               ? image
               : nullptr;
}

std::optional<TileRaster> tileRaster(QPainter &painter, const KeptCoverage &kept) {
    QImage *image = layableTile(painter);
    if (!image || !painter.testRenderHint(QPainter::Antialiasing)) return std::nullopt;
    const QTransform toDevice = painter.deviceTransform();
    if (!CoverageRasterizer::suits(toDevice)) return std::nullopt;
    QRect clip = image->rect();
    if (painter.hasClipping()) {
        // The renderer clips to rectangles of whole pixels only.
        const QRectF device = toDevice.mapRect(painter.clipBoundingRect());
        if (QRectF(device.toRect()) != device || painter.clipRegion().rectCount() != 1) return std::nullopt;
        clip &= device.toRect();
    }
    if (clip.isEmpty()) return std::nullopt;
    // Past 16-bit columns a record cannot say where its pixels are.
    const bool keepable = image->width() <= CoverageRecord::kMostPiece;
    return TileRaster{image, ImageRows(*image), clip, toDevice, toDevice.inverted().mapRect(QRectF(clip)),
                      keepable ? kept : KeptCoverage{}};
}

void drawBackground(QPainter &painter, const StyleLayer &layer, const StyleContext &context, int tileSize) {
    const QColor color = withOpacity(layer.color(QStringLiteral("background-color"), context, Qt::black),
                                     layer.number(QStringLiteral("background-opacity"), context, 1));
    painter.fillRect(QRectF(0, 0, tileSize, tileSize), color);
}

void drawFills(QPainter &painter, const StyleLayer &layer, const MvtLayer &data, const FeatureSelection &features,
               const TileGeometry &geometry, double zoom, const VectorStyle &style, int tileSize,
               const KeptCoverage &kept) {
    struct Key {
        QRgb fill;
        QRgb outline;
        bool operator==(const Key &) const = default;
    };
    ShapeGroups<Key> groups;
    const StyleContext base{zoom, nullptr, &data};
    const bool dataDriven = layer.dependsOnFeature(kFillColor) || layer.dependsOnFeature(kFillOpacity) ||
                            layer.dependsOnFeature(kFillOutline);
    const auto fillColor = colorOf(layer, kFillColor, base, Qt::black);
    const auto fillOpacity = numberOf(layer, kFillOpacity, base, 1);
    const auto outlineColor = colorOf(layer, kFillOutline, base, Qt::transparent);
    const auto keyOf = [&](const StyleContext &context) {
        return Key{withOpacity(fillColor(context), fillOpacity(context)).rgba(), outlineColor(context).rgba()};
    };
    Key constantKey{};
    if (!dataDriven) {
        constantKey = keyOf(base);
        if (qAlpha(constantKey.fill) == 0 && qAlpha(constantKey.outline) == 0) return;
    }
    const std::vector<double> translate = layer.numbers(kFillTranslate, base);
    for (const MvtFeature &feature : features) {
        if (feature.type != MvtGeometryType::polygon) continue;
        const Key key = dataDriven ? keyOf({zoom, &feature, &data}) : constantKey;
        Shapes *shapes = nullptr;
        for (const auto &ring : feature.parts()) {
            Shapes &into = shapes ? *shapes : groups[key];
            if (into.add(ring, geometry, 0)) shapes = &into;
        }
        if (!shapes) groups.dropEmpty(key);
    }
    // A pattern from the sprite sheet replaces the colour; without the sheet the colour stays.
    const QString patternName = layer.text(QStringLiteral("fill-pattern"), base);
    const auto pattern = patternName.isEmpty() ? style.sprites.constEnd() : style.sprites.constFind(patternName);
    painter.save();
    if (translate.size() == 2) painter.translate(translate[0], translate[1]);
    painter.setRenderHint(QPainter::Antialiasing, layer.boolean(kFillAntialias, base, true));
    const std::optional<TileRaster> raster = tileRaster(painter, kept);
    CoverageRasterizer rasterizer;
    for (size_t group = 0; group < groups.size(); ++group) {
        const auto &key = groups.key(group);
        const Shapes &shapes = groups.shapes(group);
        const QPen outline(QColor::fromRgba(key.outline), 1);
        const bool laid = raster && pattern == style.sprites.constEnd() && qAlpha(key.fill) > 0;
        // An outline of a pixel or less is drawn as hairlines, segment by
        // segment: one path of every ring is the same picture.
        const bool hairline = laid && outline.widthF() * raster->image->devicePixelRatio() <= 1;
        const bool outlined = laid && qAlpha(key.outline) > 0 && !hairline;
        const double outlineReach = 2 * outline.widthF() + 2;
        // The outline's corners lie within half its width of the ring's, a
        // square end's within half its width times the square root of two.
        const std::optional<RingGroups> apart =
            laid ? keptRingGroups(shapes, *raster, outlined ? outline.widthF() : 0, outlined ? outlineReach : 0)
                 : std::nullopt;
        if (laid && fillRingGroups(rasterizer, *raster, shapes, apart, key.fill)) {
            if (qAlpha(key.outline) == 0) continue;
            if (hairline) {
                if (HairlineStroker::suits(painter, *raster->image, outline)) {
                    HairlineStroker hairlines(painter, *raster->image, outline);
                    layHairlines(hairlines, kept, painter, *raster->image, outline, shapes, [&] {
                        for (size_t i = 0; i < shapes.size(); ++i) hairlines.addLine(shapes.ring(i).points, shapes.ring(i).count);
                    });
                } else {
                    painter.strokePath(shapes.path(everyRing(shapes)), outline);
                }
                continue;
            }
            const QPainterPathStroker stroker(outline);
            const LinePen linePen(stroker);
            if (fillRingGroups(rasterizer, *raster, shapes, apart, key.outline, &linePen, outlineReach)) continue;
            paintShapes(shapes, tileSize, 1, translate.size() != 2, true, [&](const QPainterPath &path, const QRectF *clip) {
                clippedTo(painter, clip, [&] { painter.strokePath(path, outline); });
            });
            continue;
        }
        paintShapes(shapes, tileSize, 1, translate.size() != 2, true, [&](const QPainterPath &path, const QRectF *clip) {
            if (pattern != style.sprites.constEnd()) {
                clippedTo(painter, clip, [&] {
                    QImage texture = pattern->image;
                    texture.setDevicePixelRatio(pattern->pixelRatio);
                    painter.save();
                    painter.setOpacity(qAlpha(key.fill) / 255.0);
                    painter.fillPath(path, QBrush(texture));
                    painter.restore();
                });
            } else if (qAlpha(key.fill) > 0) {
                paintWithin(painter, clip, [&](QPainter &p) { p.fillPath(path, QColor::fromRgba(key.fill)); });
            }
            if (qAlpha(key.outline) > 0) clippedTo(painter, clip, [&] { painter.strokePath(path, outline); });
        });
    }
    painter.restore();
}

// The dasher that cuts a dashed pen's lines as Qt's dasher would, where
// it does: Qt strokes a pattern too fine for its lines' reach as a fainter
// solid line instead.
std::optional<LineDasher> dasherFor(const QPen &pen, const Shapes &shapes, const TileRaster &raster) {
    const QRectF device = raster.toDevice.inverted().mapRect(QRectF(raster.image->rect()));
    LineDasher dasher(pen.dashPattern(), pen.widthF(), pen.dashOffset(), device);
    if (!dasher.drawsAnything()) return std::nullopt;
    QRectF reach;
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (!dasher.cuts(shapes.ring(i).points, shapes.ring(i).count)) return std::nullopt;
        reach |= shapes.bounds[i];
    }
    // Qt measures the lines' reach within the device, as here; its limit is
    // far above this one, which no pattern of a usual size comes near.
    const double w = pen.widthF();
    const QRectF within = reach.adjusted(-w, -w, w, w) & device;
    if (std::max(within.width(), within.height()) > 1000 * dasher.patternLength()) return std::nullopt;
    return dasher;
}

void drawLines(QPainter &painter, const StyleLayer &layer, const MvtLayer &data, const FeatureSelection &features,
               const TileGeometry &geometry, double zoom, int tileSize, const KeptCoverage &kept) {
    struct Key {
        QRgb color;
        double width;
        bool operator==(const Key &) const = default;
    };
    ShapeGroups<Key> groups;
    const StyleContext base{zoom, nullptr, &data};
    const bool dataDriven = layer.dependsOnFeature(kLineColor) || layer.dependsOnFeature(kLineWidth) ||
                            layer.dependsOnFeature(kLineOpacity);
    const auto lineColor = colorOf(layer, kLineColor, base, Qt::black);
    const auto lineOpacity = numberOf(layer, kLineOpacity, base, 1);
    const auto lineWidth = numberOf(layer, kLineWidth, base, 1);
    const auto keyOf = [&](const StyleContext &context) {
        return Key{withOpacity(lineColor(context), lineOpacity(context)).rgba(), lineWidth(context)};
    };
    Key constantKey{};
    if (!dataDriven) {
        constantKey = keyOf(base);
        if (qAlpha(constantKey.color) == 0 || constantKey.width <= 0) return;
    }
    // Margin in extent units so strokes entering from outside still draw.
    const double margin = 16 / geometry.scale;
    for (const MvtFeature &feature : features) {
        if (feature.type != MvtGeometryType::lineString && feature.type != MvtGeometryType::polygon) continue;
        Key key = constantKey;
        if (dataDriven) {
            key = keyOf({zoom, &feature, &data});
            if (qAlpha(key.color) == 0 || key.width <= 0) continue;
        }
        Shapes *shapes = nullptr;
        for (const auto &part : feature.parts()) {
            if (part.size() < 2) continue;
            Shapes &into = shapes ? *shapes : groups[key];
            if (into.add(part, geometry, margin)) shapes = &into;
        }
        if (!shapes) groups.dropEmpty(key);
    }
    if (groups.empty()) return;
    const QString cap = layer.text(kLineCap, base, QStringLiteral("butt"));
    const QString join = layer.text(kLineJoin, base, QStringLiteral("miter"));
    const std::vector<double> dashes = layer.numbers(kLineDash, base);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QImage *tile = layableTile(painter);
    const std::optional<TileRaster> raster = tileRaster(painter, kept);
    CoverageRasterizer rasterizer;
    for (size_t group = 0; group < groups.size(); ++group) {
        const auto &key = groups.key(group);
        const Shapes &shapes = groups.shapes(group);
        QPen pen(QColor::fromRgba(key.color), std::max(0.25, key.width));
        pen.setCapStyle(cap == QLatin1String("round") ? Qt::RoundCap
                        : cap == QLatin1String("square") ? Qt::SquareCap
                                                          : Qt::FlatCap);
        pen.setJoinStyle(join == QLatin1String("round") ? Qt::RoundJoin
                         : join == QLatin1String("bevel") ? Qt::BevelJoin
                                                           : Qt::MiterJoin);
        if (dashes.size() >= 2) {
            QList<qreal> pattern;
            for (double dash : dashes) pattern << std::max(0.05, dash);
            if (pattern.size() % 2) pattern << pattern.last();
            pen.setDashPattern(pattern);
        }
        painter.setPen(pen);
        // Pens of a pixel or less are drawn as hairlines, segment by segment
        // whatever path holds them: lines one by one are the same picture.
        const bool hairline = tile && pen.widthF() * tile->devicePixelRatio() <= 1;
        // A miter reaches out as far as the pen is wide (Qt's miter limit is
        // twice half the width), and antialiasing a pixel further.
        const double reach = pen.widthF() * 2 + 2;
        // Lines are laid on straight: wide ones as the fill of their
        // outlines, dashed ones as the fill of their dashes' outlines,
        // hairlines as the engine draws them. Dashed hairlines are Qt's own.
        std::optional<QPainterPathStroker> outline;
        std::optional<LineDasher> dasher;
        if (raster && !hairline) {
            if (dashes.size() < 2) {
                outline.emplace(pen);
            } else if (const auto lineDasher = dasherFor(pen, shapes, *raster)) {
                dasher = lineDasher;
                QPen solid = pen;
                solid.setStyle(Qt::SolidLine);
                outline.emplace(solid);
            }
        }
        const LineDasher *dashing = dasher ? &*dasher : nullptr;
        std::optional<LinePen> linePen;
        if (outline) linePen.emplace(*outline);
        std::optional<HairlineStroker> hairlines;
        if (hairline && HairlineStroker::suits(painter, *tile, pen)) hairlines.emplace(painter, *tile, pen);
        if (qAlpha(key.color) == 255 || (hairline && dashes.size() < 2)) {
            // Opaque lines are stroked one by one: only the antialiased edges where they
            // cross can differ from one stroke of the whole network, at a fraction of its cost.
            // Lines kept for the tile's margin whose pen reaches no pixel of it are
            // passed over: Qt would stroke them before finding that.
            const QRectF tileRect(0, 0, tileSize, tileSize);
            const auto strokeEach = [&] {
                for (size_t i = 0; i < shapes.size(); ++i) {
                    if (!meetsUpright(shapes.bounds[i].adjusted(-reach, -reach, reach, reach), tileRect)) continue;
                    if (linePen && fillRings(rasterizer, *raster, shapes, i, i + 1, key.color, &*linePen, reach, dashing))
                        continue;
                    if (hairlines) {
                        hairlines->addLine(shapes.ring(i).points, shapes.ring(i).count);
                        continue;
                    }
                    QPainterPath path;
                    path.addPolygon(polygonOf(shapes.ring(i)));
                    painter.drawPath(path);
                }
            };
            // Hairlines are all the group's lines (no outline is made for them).
            if (hairlines) layHairlines(*hairlines, kept, painter, *tile, pen, shapes, strokeEach);
            else strokeEach();
            continue;
        }
        if (linePen && fillRings(rasterizer, *raster, shapes, 0, shapes.size(), key.color, &*linePen, reach, dashing))
            continue;
        paintShapes(shapes, tileSize, reach, true, dashes.size() < 2, [&](const QPainterPath &path, const QRectF *clip) {
            clippedTo(painter, clip, [&] { painter.drawPath(path); });
        });
    }
    painter.restore();
}

void drawCircles(QPainter &painter, const StyleLayer &layer, const MvtLayer &data, const FeatureSelection &features,
                 const TileGeometry &geometry, double zoom) {
    const StyleContext base{zoom, nullptr, &data};
    const auto circleRadius = numberOf(layer, QStringLiteral("circle-radius"), base, 5);
    const auto circleOpacity = numberOf(layer, QStringLiteral("circle-opacity"), base, 1);
    const auto circleColor = colorOf(layer, QStringLiteral("circle-color"), base, Qt::black);
    const auto circleStrokeWidth = numberOf(layer, QStringLiteral("circle-stroke-width"), base, 0);
    const auto circleStrokeColor = colorOf(layer, QStringLiteral("circle-stroke-color"), base, Qt::black);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const MvtFeature &feature : features) {
        const StyleContext context{zoom, &feature, &data};
        const double radius = circleRadius(context);
        const QColor fill = withOpacity(circleColor(context), circleOpacity(context));
        const double strokeWidth = circleStrokeWidth(context);
        const QColor stroke = circleStrokeColor(context);
        painter.setBrush(fill);
        painter.setPen(strokeWidth > 0 ? QPen(stroke, strokeWidth) : Qt::NoPen);
        for (const auto &part : feature.parts()) {
            for (const auto &point : part) {
                if (!geometry.extentWindow.contains(point)) continue;
                painter.drawEllipse(geometry.map(point), radius, radius);
            }
        }
    }
    painter.restore();
}

void drawRaster(QPainter &painter, const StyleLayer &layer, const RasterSourceData &raster, const TileId &tile,
                int tileSize, double zoom) {
    if (raster.image.isNull()) return;
    const StyleContext context{zoom, nullptr, nullptr};
    const int dz = tile.z - raster.dataTile.z;
    const double part = raster.image.width() / std::exp2(dz);
    const QRectF source((tile.x - (qint64(raster.dataTile.x) << dz)) * part,
                        (tile.y - (qint64(raster.dataTile.y) << dz)) * part, part, part);
    painter.save();
    painter.setOpacity(std::clamp(layer.number(QStringLiteral("raster-opacity"), context, 1), 0.0, 1.0));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, tileSize, tileSize), raster.image, source);
    painter.restore();
}

// ---- symbols ----

struct SymbolStyle {
    QFont font;
    double size;
    QColor color;
    QColor halo;
    double haloWidth;
    double letterSpacing;
    double maxWidth;
};

// A label's line shaped once: its width is measured and its glyphs drawn from
// the same shaping, which was about half of a label's first draw when each
// did its own. Laid out as one line left to right, as the painter lays out a
// text it is given at a point.
struct ShapedLine {
    QString text;
    std::unique_ptr<QTextLayout> layout;  // null where the text would not stay on one line
    double advance = 0;
};

ShapedLine shapedLine(const QString &text, const QFont &font) {
    ShapedLine shaped{text, std::make_unique<QTextLayout>(text, font), 0};
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    QTextLayout &layout = *shaped.layout;
    layout.setTextOption(option);
    // Kept glyphs: a layout otherwise lets them go when it is laid out.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid() || line.textLength() != text.size() || layout.lineCount() != 1) {
        // A line or paragraph separator breaks a layout's line where the
        // painter draws on: such a rare label is measured and drawn as text.
        shaped.layout.reset();
        shaped.advance = QFontMetricsF(font).horizontalAdvance(text);
        return shaped;
    }
    // Its baseline at the origin, so that drawing it at a point puts the
    // baseline there as drawing the text would.
    line.setPosition(QPointF(0, -line.ascent()));
    shaped.advance = line.horizontalAdvance();
    return shaped;
}

// A point label's lines, wrapped at `maxWidth` between words. Every text
// measured is shaped once and kept: a paragraph that fits whole is drawn from
// its one shaping, and a line of one that wraps is the last candidate that fit.
std::vector<ShapedLine> wrappedLines(const QString &text, const QFont &font, double maxWidth) {
    std::vector<ShapedLine> lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        ShapedLine whole = shapedLine(words.join(QLatin1Char(' ')), font);
        // Each shorter line is no wider than the whole, unless letters are
        // drawn closer than their advances.
        if (words.size() == 1 || (whole.advance <= maxWidth && font.letterSpacing() >= 0)) {
            lines.push_back(std::move(whole));
            continue;
        }
        QString line;
        std::optional<ShapedLine> fitting;  // the line so far, where it was measured
        for (const auto &word : words) {
            if (line.isEmpty()) {
                line = word;
                continue;
            }
            const QString candidate = line + QLatin1Char(' ') + word;
            // Candidates are beginnings of the whole: only the last one is as long.
            ShapedLine measured = candidate.size() == whole.text.size() ? std::move(whole) : shapedLine(candidate, font);
            if (measured.advance > maxWidth) {
                lines.push_back(fitting ? std::move(*fitting) : shapedLine(line, font));
                fitting.reset();
                line = word;
            } else {
                fitting = std::move(measured);
                line = candidate;
            }
        }
        lines.push_back(fitting ? std::move(*fitting) : shapedLine(line, font));
    }
    return lines;
}

// One tap of a halo's search: the coverage `offset` away, raised or lowered
// by how much nearer than the halo's radius it lies, in 255ths (one of the
// two is zero). A halo's value is clamped to opaque, so bytes that saturate
// give it exactly: a lane holds twice the pixels that 16-bit sums would.
struct HaloTap {
    qsizetype offset;
    quint8 raise;
    quint8 lower;
};

// A row's taps in two lists: those that raise, which must give nothing
// where nothing is covered, and those that lower (or neither), which give
// nothing there of themselves and so need no such test.
struct HaloTaps {
    const HaloTap *raising;
    size_t raisingCount;
    const HaloTap *lowering;
    size_t loweringCount;
};

// Pixels of one halo row worked at a time: a block of each tap is read
// before the next tap, so each block's strongest value stays in registers.
constexpr int kHaloBlock = 32;

#if !defined(__SSE2__) && !defined(_M_X64)
void haloRow(const uchar *row, const HaloTaps &taps, uchar *best, int span) {
    for (int at = 0; at < span; at += kHaloBlock) {
        uchar strongest[kHaloBlock] = {};
        const auto take = [&](const HaloTap *from, size_t count) {
            for (size_t t = 0; t < count; ++t) {
                const uchar *read = row + from[t].offset + at;
                for (int i = 0; i < kHaloBlock; ++i)
                    if (read[i] != 0)
                        strongest[i] = uchar(std::max<int>(strongest[i], std::clamp(read[i] + from[t].raise - from[t].lower, 0, 255)));
            }
        };
        take(taps.raising, taps.raisingCount);
        take(taps.lowering, taps.loweringCount);
        std::copy(strongest, strongest + kHaloBlock, best + at);
    }
}
#else
// A block's value from one tap: the coverage read there, raised or lowered,
// where anything is covered.
inline __m128i tapped(__m128i coverage, __m128i raise, __m128i lower) {
    return _mm_andnot_si128(_mm_cmpeq_epi8(coverage, _mm_setzero_si128()),
                            _mm_subs_epu8(_mm_adds_epu8(coverage, raise), lower));
}

void haloRowNarrow(const uchar *row, const HaloTaps &taps, uchar *best, int span) {
    for (int at = 0; at < span; at += kHaloBlock) {
        __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
        const auto take = [&](const HaloTap *from, size_t count) {
            for (size_t t = 0; t < count; ++t) {
                const uchar *read = row + from[t].offset + at;
                const __m128i raise = _mm_set1_epi8(char(from[t].raise)), lower = _mm_set1_epi8(char(from[t].lower));
                low = _mm_max_epu8(low, tapped(_mm_loadu_si128(reinterpret_cast<const __m128i *>(read)), raise, lower));
                high = _mm_max_epu8(high, tapped(_mm_loadu_si128(reinterpret_cast<const __m128i *>(read + 16)), raise, lower));
            }
        };
        take(taps.raising, taps.raisingCount);
        take(taps.lowering, taps.loweringCount);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(best + at), low);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(best + at + 16), high);
    }
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// The same where the processor has 256-bit integer lanes, two blocks at once
// where the row has them: each tap is looked up once for both.
__attribute__((target("avx2"))) void haloRowWide(const uchar *row, const HaloTaps &taps, uchar *best, int span) {
    const __m256i zero = _mm256_setzero_si256();
    int at = 0;
    for (; at + 2 * kHaloBlock <= span; at += 2 * kHaloBlock) {
        __m256i first = zero, second = zero;
        for (size_t t = 0; t < taps.raisingCount; ++t) {
            const uchar *from = row + taps.raising[t].offset + at;
            const __m256i raise = _mm256_set1_epi8(char(taps.raising[t].raise));
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + kHaloBlock));
            first = _mm256_max_epu8(first, _mm256_andnot_si256(_mm256_cmpeq_epi8(a, zero), _mm256_adds_epu8(a, raise)));
            second = _mm256_max_epu8(second, _mm256_andnot_si256(_mm256_cmpeq_epi8(b, zero), _mm256_adds_epu8(b, raise)));
        }
        for (size_t t = 0; t < taps.loweringCount; ++t) {
            const uchar *from = row + taps.lowering[t].offset + at;
            const __m256i lower = _mm256_set1_epi8(char(taps.lowering[t].lower));
            first = _mm256_max_epu8(first, _mm256_subs_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(from)), lower));
            second = _mm256_max_epu8(
                second, _mm256_subs_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + kHaloBlock)), lower));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(best + at), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(best + at + kHaloBlock), second);
    }
    if (at < span) {
        __m256i strongest = zero;
        for (size_t t = 0; t < taps.raisingCount; ++t) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + taps.raising[t].offset + at));
            strongest = _mm256_max_epu8(
                strongest, _mm256_andnot_si256(_mm256_cmpeq_epi8(a, zero), _mm256_adds_epu8(a, _mm256_set1_epi8(char(taps.raising[t].raise)))));
        }
        for (size_t t = 0; t < taps.loweringCount; ++t) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + taps.lowering[t].offset + at));
            strongest = _mm256_max_epu8(strongest, _mm256_subs_epu8(a, _mm256_set1_epi8(char(taps.lowering[t].lower))));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(best + at), strongest);
    }
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// A disc's taps laid out by column and row, for working every row of the
// disc from one read of the coverage: for each column from `reach` left of a
// pixel to as far right, and each row of the disc, the tap's raise and then
// its lower, each as 32 bytes alike. A tap raises where anything is covered
// and then lowers (a tap of either list has the other amount zero); a place
// with no tap lowers by 255, which gives nothing.
struct DiscGrid {
    int reach = 0;
    int rows = 0;
    std::vector<uchar> raiseLower;  // per column, per row: raise, then lower, 32 bytes each
};

// Every row of the disc for one glyph row (`Rows` of them, `stride` bytes
// apart), `Blocks` blocks of 32 pixels from `at` on: each column's coverage
// is read and tested once for all the disc's rows. Row by row, the reads and
// tests were most of a label's halo. Returns where it stopped.
template <int Rows, int Blocks>
__attribute__((target("avx2"), always_inline)) inline int haloBlocksWide(const uchar *row, const DiscGrid &grid, uchar *out,
                                                                       qsizetype stride, int at, int span) {
    const __m256i zero = _mm256_setzero_si256();
    const int columns = 2 * grid.reach + 1;
    const uchar *const cells = grid.raiseLower.data();
    for (; at + Blocks * kHaloBlock <= span; at += Blocks * kHaloBlock) {
        __m256i strongest[Blocks][Rows];
#pragma GCC unroll 8
        for (int b = 0; b < Blocks; ++b)
#pragma GCC unroll 8
            for (int j = 0; j < Rows; ++j) strongest[b][j] = zero;
        const uchar *read = row + at - grid.reach;
        const uchar *cell = cells;
        for (int c = 0; c < columns; ++c, ++read, cell += 64 * Rows) {
            __m256i coverage[Blocks], empty[Blocks];
#pragma GCC unroll 8
            for (int b = 0; b < Blocks; ++b) {
                coverage[b] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(read + b * kHaloBlock));
                empty[b] = _mm256_cmpeq_epi8(coverage[b], zero);
            }
#pragma GCC unroll 8
            for (int j = 0; j < Rows; ++j) {
                const __m256i raise = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(cell + 64 * j));
                const __m256i lower = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(cell + 64 * j + 32));
#pragma GCC unroll 8
                for (int b = 0; b < Blocks; ++b) {
                    const __m256i raised = _mm256_andnot_si256(empty[b], _mm256_adds_epu8(coverage[b], raise));
                    strongest[b][j] = _mm256_max_epu8(strongest[b][j], _mm256_subs_epu8(raised, lower));
                }
            }
        }
#pragma GCC unroll 8
        for (int b = 0; b < Blocks; ++b)
#pragma GCC unroll 8
            for (int j = 0; j < Rows; ++j)
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + j * stride + at + b * kHaloBlock), strongest[b][j]);
    }
    return at;
}

// Discs of up to four rows take two blocks a step, as many values as the
// registers hold.
template <int Rows>
__attribute__((target("avx2"))) void haloRowsWide(const uchar *row, const DiscGrid &grid, uchar *out, qsizetype stride, int span) {
    int at = 0;
    if constexpr (Rows <= 4) at = haloBlocksWide<Rows, 2>(row, grid, out, stride, at, span);
    haloBlocksWide<Rows, 1>(row, grid, out, stride, at, span);
}

using HaloRows = void (*)(const uchar *, const DiscGrid &, uchar *, qsizetype, int);

// The kernel for a disc of `rows` rows; null for discs too tall to keep
// every row's strongest values in registers.
HaloRows haloRowsFor(int rows) {
    switch (rows) {
    case 1: return &haloRowsWide<1>;
    case 2: return &haloRowsWide<2>;
    case 3: return &haloRowsWide<3>;
    case 4: return &haloRowsWide<4>;
    case 5: return &haloRowsWide<5>;
    case 6: return &haloRowsWide<6>;
    case 7: return &haloRowsWide<7>;
    case 8: return &haloRowsWide<8>;
    default: return nullptr;
    }
}
#endif

// The strongest of `count` rows of bytes (at least one), over `span` bytes
// (a whole number of blocks), in one pass.
void strongestOfNarrow(const uchar *const *rows, int count, uchar *best, int span) {
    int x = 0;
#if defined(__SSE2__) || defined(_M_X64)
    for (; x + 16 <= span; x += 16) {
        __m128i strongest = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[0] + x));
        for (int i = 1; i < count; ++i)
            strongest = _mm_max_epu8(strongest, _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[i] + x)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(best + x), strongest);
    }
#endif
    for (; x < span; ++x) {
        uchar strongest = rows[0][x];
        for (int i = 1; i < count; ++i) strongest = std::max(strongest, rows[i][x]);
        best[x] = strongest;
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx2"))) void strongestOfWide(const uchar *const *rows, int count, uchar *best, int span) {
    int x = 0;
    for (; x + 32 <= span; x += 32) {
        __m256i strongest = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[0] + x));
        for (int i = 1; i < count; ++i)
            strongest = _mm256_max_epu8(strongest, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[i] + x)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(best + x), strongest);
    }
    if (x < span) strongestOfNarrow(rows, count, best + x, span - x);
}
#endif

// A label's text over its halo, one row: each pixel the text's shade for its
// coverage laid source-over onto the halo's shade for its strength, as
// overPixel() does (over nothing, a shade is itself). Returns how many
// pixels it did; the rest are left to the caller.
int composeRowPlain(QRgb *, const uchar *, const uchar *, const QRgb *, const QRgb *, int) { return 0; }

// A row with no text on it, which is its halo's shades alone: the rows
// between a label's lines and within the halo's reach above and below them.
int haloOnlyRowPlain(QRgb *, const uchar *, const QRgb *, int) { return 0; }

#if defined(__GNUC__) && defined(__x86_64__)
// Eight pixels at a time, where the processor has 256-bit integer lanes:
// the shades are looked up by gathers and laid on in 16-bit lanes.
__attribute__((target("avx2"), always_inline)) inline void composeEightWide(QRgb *line, const uchar *strength, const uchar *coverage,
                                                                          const QRgb *haloShade, const QRgb *tint) {
    const __m256i evenBytes = _mm256_set1_epi32(0x00ff00ff);
    const __m256i half = _mm256_set1_epi16(0x80);
    const __m256i opaque = _mm256_set1_epi32(255);
    const __m256i s = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(strength)));
    const __m256i c = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(coverage)));
    const __m256i under = _mm256_i32gather_epi32(reinterpret_cast<const int *>(haloShade), s, 4);
    const __m256i over = _mm256_i32gather_epi32(reinterpret_cast<const int *>(tint), c, 4);
    __m256i keep = _mm256_sub_epi32(opaque, _mm256_srli_epi32(over, 24));
    keep = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
    __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(under, evenBytes), keep);
    __m256i ag = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(under, 8), evenBytes), keep);
    rb = _mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half);
    ag = _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half);
    const __m256i scaled = _mm256_or_si256(_mm256_srli_epi16(rb, 8), _mm256_andnot_si256(evenBytes, ag));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(line), _mm256_add_epi32(over, scaled));
}

__attribute__((target("avx2"), always_inline)) inline void haloOnlyEightWide(QRgb *line, const uchar *strength, const QRgb *haloShade) {
    const __m256i s = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(strength)));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(line), _mm256_i32gather_epi32(reinterpret_cast<const int *>(haloShade), s, 4));
}

__attribute__((target("avx2"))) int haloOnlyRowWide(QRgb *line, const uchar *strength, const QRgb *haloShade, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) haloOnlyEightWide(line + x, strength + x, haloShade);
    if (x < width && width >= 8) {
        haloOnlyEightWide(line + width - 8, strength + width - 8, haloShade);
        x = width;
    }
    return x;
}

// A row at least eight pixels wide ends with eight that overlap those before
// them: a pixel's value hangs on its own strength and coverage only, so the
// pixels worked twice come out the same, and none is left to the caller.
__attribute__((target("avx2"))) int composeRowWide(QRgb *line, const uchar *strength, const uchar *coverage,
                                                   const QRgb *haloShade, const QRgb *tint, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) composeEightWide(line + x, strength + x, coverage + x, haloShade, tint);
    if (x < width && width >= 8) {
        x = width - 8;
        composeEightWide(line + x, strength + x, coverage + x, haloShade, tint);
        x = width;
    }
    return x;
}
#endif

// The pixels of one colour laid through each coverage, source-over onto
// nothing and rounded as the raster engine does. A layer's labels share a
// colour or two: the last table made is kept, and copied out for use, since
// a compiler may reach a thread-local anew on every read of it, and each
// such reach in a shared library is a call.
struct Shades {
    QRgb color = 0;
    bool made = false;
    QRgb of[256];

    void copyFor(QRgb rgba, QRgb *into) {
        if (!made || color != rgba) {
            for (int c = 0; c < 256; ++c) {
                const int alpha = (qAlpha(rgba) * c + 127) / 255;
                of[c] = alpha == 0 ? 0 : qPremultiply(qRgba(qRed(rgba), qGreen(rgba), qBlue(rgba), alpha));
            }
            color = rgba;
            made = true;
        }
        std::memcpy(into, of, sizeof(of));
    }
};

// How far beyond its glyphs a label's halo reads their coverage across, in
// pixels: the coverage is laid with that many cleared pixels on each side,
// so that no tap needs a bounds check. (A tap reads its own glyph row only.)
int haloReach(double radius, const QColor &halo) {
    return radius <= 0 || halo.alpha() == 0 ? 0 : int(std::ceil(radius + 1));
}

// A label's picture from its glyphs' coverage (`pixels` of bytes, `coverageStride`
// bytes a row; `inkedRows` says which rows may hold any, and no other row
// does), in one pass over its pixels: the text over its halo, as the two
// drawn one over the other would be. Left of each row the coverage holds
// haloReach() cleared pixels, and right of it cleared pixels to the row's
// end: whole halo blocks' worth, and haloReach() more.
//
// The halo is the glyphs widened by `radius` pixels, the area a round-joined
// pen of twice that width would cover along their outline, found from the
// glyphs' antialiased coverage. Stroking the outline itself was most of a
// dense tile's drawing time. A pixel's halo is its distance to the glyph
// edge, taken from the nearest covered pixels (a pixel covered by `c` has its
// edge about c - 1/2 beyond its centre): radius - distance + coverage.
QImage composeLabel(const uchar *coverage, qsizetype coverageStride, const char *inkedRows, const QSize &pixels, qreal ratio,
                    const QColor &text, double radius, const QColor &halo) {
    const int width = pixels.width(), height = pixels.height();
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return out;
    out.setDevicePixelRatio(ratio);
    // Rows reached from the start: each scanLine() call asks whether the
    // image is shared.
    uchar *const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    const auto outLine = [outBits, outStride](int y) { return reinterpret_cast<QRgb *>(outBits + y * outStride); };
    thread_local Shades textShades, haloShades;
    QRgb tint[256];
    textShades.copyFor(text.rgba(), tint);
    const auto coverageOf = [coverage, coverageStride](int y) { return coverage + y * coverageStride; };
    const int reach = haloReach(radius, halo);
    if (reach == 0) {
        for (int y = 0; y < height; ++y) {
            const uchar *in = coverageOf(y);
            QRgb *line = outLine(y);
            for (int x = 0; x < width; ++x) line[x] = tint[in[x]];
        }
        return out;
    }
    QRgb haloShade[256];
    haloShades.copyFor(halo.rgba(), haloShade);
    const int span = (width + kHaloBlock - 1) / kHaloBlock * kHaloBlock;
    // The disc is the same above and below: the taps `k` rows away are one
    // row of it whichever side they lie, each a column offset and its
    // strength. Kept per thread for the last radius: a tile's labels share
    // one or two.
    struct Scratch {
        std::vector<uchar> best, partial;
        std::vector<const uchar *> contributing;
        std::vector<uchar *> slotRows;  // per glyph row: its slot of the ring, or null where it has no ink
        double discRadius = -1;
        std::vector<HaloTap> disc;
        std::vector<size_t> discStarts, discSplits;  // per row k: where it starts, where its raising taps end
#if defined(__GNUC__) && defined(__x86_64__)
        DiscGrid grid;
#endif
    };
    thread_local Scratch scratch;
    if (scratch.discRadius != radius) {
        scratch.disc.clear();
        scratch.discStarts.clear();
        scratch.discSplits.clear();
        for (int k = 0; k <= reach; ++k) {
            scratch.discStarts.push_back(scratch.disc.size());
            for (int dx = -reach; dx <= reach; ++dx) {
                if (const double d = std::hypot(dx, k); d < radius + 1) {
                    const long gain = std::lround((radius - d) * 255);
                    scratch.disc.push_back({dx, quint8(std::clamp(gain, 0L, 255L)), quint8(std::clamp(-gain, 0L, 255L))});
                }
            }
            const auto rowTaps = scratch.disc.begin() + qsizetype(scratch.discStarts.back());
            scratch.discSplits.push_back(
                size_t(std::stable_partition(rowTaps, scratch.disc.end(), [](const HaloTap &tap) { return tap.raise > 0; }) -
                       scratch.disc.begin()));
        }
        scratch.discStarts.push_back(scratch.disc.size());
        scratch.discRadius = radius;
#if defined(__GNUC__) && defined(__x86_64__)
        DiscGrid &grid = scratch.grid;
        grid.reach = 0;
        grid.rows = 0;
        for (int k = 0; k <= reach; ++k) {
            for (size_t t = scratch.discStarts[size_t(k)]; t < scratch.discStarts[size_t(k) + 1]; ++t) {
                grid.reach = std::max(grid.reach, int(std::abs(scratch.disc[t].offset)));
                grid.rows = k + 1;
            }
        }
        const int rows = grid.rows;
        grid.raiseLower.assign(size_t(2 * grid.reach + 1) * size_t(rows) * 64, 0);
        const auto cellOf = [&](int column, int k) { return grid.raiseLower.data() + size_t(column * rows + k) * 64; };
        for (int c = 0; c < 2 * grid.reach + 1; ++c)
            for (int k = 0; k < rows; ++k) std::memset(cellOf(c, k) + 32, 255, 32);
        for (int k = 0; k < rows; ++k) {
            for (size_t t = scratch.discStarts[size_t(k)]; t < scratch.discStarts[size_t(k) + 1]; ++t) {
                const HaloTap &tap = scratch.disc[t];
                uchar *cell = cellOf(int(tap.offset) + grid.reach, k);
                std::memset(cell, tap.raise, 32);
                std::memset(cell + 32, tap.lower, 32);
            }
        }
#endif
    }
    scratch.best.resize(size_t(span));
    // A glyph row's strongest values from each row of the disc, for the
    // 2 * reach + 1 glyph rows an output row reads: each glyph row is worked
    // once per row of the disc, not once for every output row it reaches.
    const int ring = 2 * reach + 1;
    scratch.partial.resize(size_t(ring) * size_t(reach + 1) * size_t(span));
    // Worked through plain pointers: each use of a thread-local in a shared
    // library is a call.
    uchar *const best = scratch.best.data();
    uchar *const partial = scratch.partial.data();
    const HaloTap *const tapsAt = scratch.disc.data();
    const size_t *const startsAt = scratch.discStarts.data();
    const size_t *const splitsAt = scratch.discSplits.data();
    const auto haloOf = [] {
#if defined(__GNUC__) && defined(__x86_64__)
        if (hasWideLanes()) return &haloRowWide;
#endif
#if defined(__SSE2__) || defined(_M_X64)
        return &haloRowNarrow;
#else
        return &haloRow;
#endif
    };
    static const auto rowOf = haloOf();
    static const auto composeRow = TOVRAN_WIDE_OR(composeRowWide, composeRowPlain);
    static const auto haloOnlyRow = TOVRAN_WIDE_OR(haloOnlyRowWide, haloOnlyRowPlain);
    // Rows of the disc with any tap: past them a glyph row gives nothing.
    int discRows = 0;
    while (discRows <= reach && startsAt[discRows] != startsAt[discRows + 1]) ++discRows;
    // An inked glyph row is worked as it comes within reach of an output row,
    // into its slot of the ring: the 2 * discRows - 1 glyph rows an output
    // row reads have slots of their own, each kept until its row leaves.
    const size_t slotBytes = size_t(reach + 1) * size_t(span);
    scratch.slotRows.resize(size_t(height));
    uchar **const slotOf = scratch.slotRows.data();
    for (int glyphRow = 0, slot = 0; glyphRow < height; ++glyphRow, slot = slot + 1 == ring ? 0 : slot + 1)
        slotOf[glyphRow] = inkedRows[glyphRow] ? partial + size_t(slot) * slotBytes : nullptr;
    // A tap from a row with nothing on it gives no pixel anything: most of a
    // label's picture is margin and the rows above and below its letters.
#if defined(__GNUC__) && defined(__x86_64__)
    const HaloRows allRows = hasWideLanes() ? haloRowsFor(scratch.grid.rows) : nullptr;
    const DiscGrid &grid = scratch.grid;
#endif
    const auto work = [&](int glyphRow) {
        uchar *rows = slotOf[glyphRow];
        if (!rows) return;
        const uchar *row = coverageOf(glyphRow);
#if defined(__GNUC__) && defined(__x86_64__)
        if (allRows) {
            allRows(row, grid, rows, span, span);
            return;
        }
#endif
        for (int j = 0; j < discRows; ++j) {
            const size_t from = startsAt[j], split = splitsAt[j], to = startsAt[j + 1];
            rowOf(row, HaloTaps{tapsAt + from, split - from, tapsAt + split, to - split}, rows + size_t(j) * size_t(span), span);
        }
    };
    static const auto strongestOf = TOVRAN_WIDE_OR(strongestOfWide, strongestOfNarrow);
    scratch.contributing.resize(size_t(ring));
    const uchar **const contributing = scratch.contributing.data();
    for (int glyphRow = 0; glyphRow < std::min(height, discRows - 1); ++glyphRow) work(glyphRow);
    for (int y = 0; y < height; ++y) {
        if (y + discRows - 1 < height) work(y + discRows - 1);
        int taken = 0;
        const int first = std::max(0, y - (discRows - 1)), last = std::min(height - 1, y + discRows - 1);
        for (int glyphRow = first; glyphRow < y; ++glyphRow)
            if (uchar *rows = slotOf[glyphRow]) contributing[taken++] = rows + size_t(y - glyphRow) * size_t(span);
        for (int glyphRow = y; glyphRow <= last; ++glyphRow)
            if (uchar *rows = slotOf[glyphRow]) contributing[taken++] = rows + size_t(glyphRow - y) * size_t(span);
        if (taken > 0) strongestOf(contributing, taken, best, span);
        QRgb *line = outLine(y);
        if (taken == 0) {
            std::memset(line, 0, size_t(width) * sizeof(QRgb));
            continue;
        }
        if (!inkedRows[y]) {
            // No text: the text's shade for no coverage is nothing, which
            // leaves the halo's shade as it is.
            for (int x = haloOnlyRow(line, best, haloShade, width); x < width; ++x) line[x] = haloShade[best[x]];
            continue;
        }
        const uchar *row = coverageOf(y);
        for (int x = composeRow(line, best, row, haloShade, tint, width); x < width; ++x) {
            const QRgb under = haloShade[best[x]];
            const QRgb over = tint[row[x]];
            line[x] = qAlpha(over) != 0 ? overPixel(over, under) : under;
        }
    }
    return out;
}

// A label's lines measured: the size of its picture is known before it is
// drawn, and a label with nowhere to go in its tile is never drawn.
struct TextPlan {
    std::vector<ShapedLine> lines;
    QFont font;
    double width = 0;
    double lineHeight = 0;
    double margin = 0;
    qreal ratio = 1;
    QSize pixels;

    QSizeF size() const { return QSizeF(pixels) / ratio; }
};

// The font a label is measured, wrapped and drawn with: the style's, letter
// spacing included.
QFont labelFont(const SymbolStyle &style) {
    if (style.letterSpacing == 0) return style.font;
    // A font changed here is a font of its own, which looks up its glyph
    // engines anew through every family of its fallback chain: the labels of
    // a layer share the last one made.
    thread_local QFont lastBase, lastSpaced;
    thread_local double lastSpacing = 0;
    const double spacing = style.letterSpacing * style.size;
    if (lastSpacing != spacing || !(lastBase == style.font)) {
        lastBase = style.font;
        lastSpacing = spacing;
        lastSpaced = style.font;
        lastSpaced.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    }
    return lastSpaced;
}

// A label's text shaped and measured: one line along a line, else wrapped at
// the style's width. Letter spacing counts in the wrapping, as it is drawn.
TextPlan planText(const QString &text, bool alongLine, const SymbolStyle &style, qreal ratio) {
    TextPlan plan;
    plan.ratio = ratio;
    plan.font = labelFont(style);
    if (alongLine) plan.lines.push_back(shapedLine(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), plan.font));
    else plan.lines = wrappedLines(text, plan.font, style.maxWidth * style.size);
    plan.margin = std::ceil(style.haloWidth) + 1;
    for (const auto &line : plan.lines) plan.width = std::max(plan.width, line.advance);
    plan.lineHeight = style.size * 1.2;
    const double height = plan.lineHeight * double(plan.lines.size());
    plan.pixels = QSize(int(std::ceil((plan.width + 2 * plan.margin) * ratio)),
                        int(std::ceil((height + 2 * plan.margin) * ratio)));
    return plan;
}

// Each thread draws its labels' glyphs on one canvas, with one painter kept
// open: a painter given a font works with a copy of it, and each copy looks up
// its glyph engines anew, through every family of the fallback chain, the
// first time it shapes text. Kept open, the painter does so once a font.
struct GlyphCanvas {
    QImage image;
    QPainter painter;  // after the image: ended before the image goes
    std::optional<QFont> font;  // the painter's, once given

    // Whether the canvas holds a label this size, made ready for it.
    bool fits(const QSize &pixels, qreal ratio) {
        if (painter.isActive() && image.devicePixelRatio() == ratio && image.width() >= pixels.width() &&
            image.height() >= pixels.height())
            return true;
        if (painter.isActive()) painter.end();
        font.reset();
        // Grown in steps, so that labels a little larger do not each make a new one.
        const auto grown = [](int wanted, int had) { return std::max(had, (wanted + 63) / 64 * 64); };
        image = QImage(QSize(grown(pixels.width(), image.isNull() ? 0 : image.width()),
                             grown(pixels.height(), image.isNull() ? 0 : image.height())),
                       QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return false;
        image.setDevicePixelRatio(ratio);
        if (!painter.begin(&image)) return false;
        painter.setPen(Qt::black);
        return true;
    }
    // The label's corner cleared: glyphs of an earlier label may reach into it.
    void clear(const QSize &pixels) {
        uchar *const bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        for (int y = 0; y < pixels.height(); ++y) std::memset(bits + y * stride, 0, size_t(pixels.width()) * sizeof(QRgb));
    }
    void useFont(const QFont &wanted) {
        if (font && *font == wanted) return;
        font = wanted;
        painter.setFont(wanted);
    }
};

// The largest the kept canvas grows to: a megabyte.
constexpr QSize kKeptCanvas(1024, 256);

GlyphCanvas &glyphCanvas() {
    thread_local GlyphCanvas canvas;
    return canvas;
}

// Where a label's line is drawn: the left end of its baseline, centred.
QPointF lineOrigin(const TextPlan &plan, size_t i, double ascentShift) {
    return QPointF(plan.margin + (plan.width - plan.lines[i].advance) / 2,
                   plan.margin + plan.lineHeight * double(i) + ascentShift);
}

// The painter's way: the lines drawn on the thread's canvas, its alpha read
// back as the coverage, and each row marked by whether it holds any.
bool paintGlyphs(const TextPlan &plan, double ascentShift, uchar *coverage, qsizetype coverageStride, char *inkedRows) {
    // A rare long label gets a canvas of its own, not kept: the kept one
    // stays small.
    std::optional<GlyphCanvas> own;
    const bool keptFits = plan.pixels.width() <= kKeptCanvas.width() && plan.pixels.height() <= kKeptCanvas.height();
    GlyphCanvas &canvas = keptFits ? glyphCanvas() : own.emplace();
    if (!canvas.fits(plan.pixels, plan.ratio)) return false;
    canvas.clear(plan.pixels);
    for (size_t i = 0; i < plan.lines.size(); ++i) {
        const ShapedLine &line = plan.lines[i];
        const QPointF origin = lineOrigin(plan, i, ascentShift);
        if (!line.layout) {
            canvas.useFont(plan.font);
            canvas.painter.drawText(origin, line.text);
            continue;
        }
        // Moved to the baseline by the painter, not by the layout, which
        // would round the baseline to its own fixed-point steps first and so
        // shift glyphs by a pixel now and then against drawing the text.
        canvas.painter.setTransform(QTransform::fromTranslate(0, origin.y()));
        line.layout->lineAt(0).draw(&canvas.painter, QPointF(origin.x(), 0));
        canvas.painter.resetTransform();
    }
    const int width = plan.pixels.width();
    const uchar *const bits = canvas.image.constBits();
    const qsizetype stride = canvas.image.bytesPerLine();
    for (int y = 0; y < plan.pixels.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(bits + y * stride);
        uchar *to = coverage + y * coverageStride;
        uint any = 0;
        int x = 0;
#if defined(__SSE2__) || defined(_M_X64)
        __m128i inked = _mm_setzero_si128();
        for (; x + 16 <= width; x += 16) {
            const auto alphas = [in, x](int at) {
                return _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x + at)), 24);
            };
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(alphas(0), alphas(4)), _mm_packs_epi32(alphas(8), alphas(12)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + x), bytes);
            inked = _mm_or_si128(inked, bytes);
        }
        any = uint(_mm_movemask_epi8(_mm_cmpeq_epi8(inked, _mm_setzero_si128())) != 0xffff);
#endif
        for (; x < width; ++x) {
            to[x] = uchar(qAlpha(in[x]));
            any |= to[x];
        }
        inkedRows[y] = any != 0;
    }
    return true;
}

// Pixels a glyph's coverage is laid in at a time; its rows, and a label's,
// have room for a whole last block.
constexpr int kLayBlock = 16;

// A glyph's coverage as the raster engine blits it, cropped to its covered
// pixels: `left` and `top` from the whole pixel its origin lies in across
// and the pixel row nearest its baseline. Rows `stride` bytes apart, filled
// out with nothing to whole blocks.
struct GlyphMap {
    int left = 0, top = 0, width = 0, height = 0;
    qsizetype stride = 0;
    std::vector<uchar> coverage;

    bool operator==(const GlyphMap &) const = default;
};

// A position in the raster engine's 64ths of a pixel, as it takes one: cut
// toward zero.
inline int inSixtyFourths(double pixels) { return int(pixels * 64); }

// The raster engine draws a glyph from one of five pictures by where its
// origin falls in a pixel: 0-14, 15-30, 31-46, 47-62 and 63 64ths of it.
inline int phaseOf(int sixtyFourths) { return ((sixtyFourths & 63) + 1) / 16; }

// Each glyph drawn once per font, pixel ratio and phase, by the painter, and
// its coverage kept: a label then lays its glyphs' coverage itself, sixteen
// pixels at a time, where the painter's blit takes a pixel at a time and was
// the largest part of a label's first draw. A font whose pictures do not
// follow the phases above (checked at both ends of each phase, every glyph)
// is left to the painter.
class GlyphMaps {
public:
    // Null where the painter must draw this font's glyphs.
    const GlyphMap *find(const QRawFont &font, qreal ratio, quint32 glyph, int phase) {
        Face *face = faceFor(font, ratio);
        if (!face || !face->laid) return nullptr;
        const quint64 key = quint64(glyph) * 8 + quint64(phase);
        if (const auto found = face->maps.find(key); found != face->maps.end()) return &found->second;
        // Bounded: a font of many glyphs (a CJK one) starts over.
        constexpr qsizetype kMostBytes = 8 << 20;
        if (bytes_ > kMostBytes) {
            for (auto &each : faces_) each->maps.clear();
            bytes_ = 0;
        }
        // The ends of the phase's 64ths: 63 is a phase of its own.
        const int first = phase == 0 ? 0 : phase * 16 - 1, last = phase == 4 ? 63 : phase * 16 + 14;
        std::optional<GlyphMap> map = drawn(font, ratio, glyph, first);
        if (map && last != first && drawn(font, ratio, glyph, last) != map) map.reset();
        if (!map) {
            face->laid = false;
            return nullptr;
        }
        bytes_ += qsizetype(map->coverage.size()) + qsizetype(sizeof(GlyphMap)) + 32;
        return &face->maps.emplace(key, std::move(*map)).first->second;
    }

private:
    struct Face {
        QRawFont font;  // held, so that its engine is not another's later
        qreal ratio;
        bool laid = true;
        std::unordered_map<quint64, GlyphMap> maps;
    };

    Face *faceFor(const QRawFont &font, qreal ratio) {
        if (last_ && last_->ratio == ratio && last_->font == font) return last_;
        for (auto &face : faces_)
            if (face->ratio == ratio && face->font == font) return last_ = face.get();
        // Bounded: a style names a few fonts, a display one or two ratios.
        if (faces_.size() >= 64) {
            faces_.clear();
            bytes_ = 0;
        }
        faces_.push_back(std::make_unique<Face>(Face{font, ratio, true, {}}));
        return last_ = faces_.back().get();
    }

    // The glyph drawn alone with its origin `fraction` 64ths right of a pixel's
    // left edge and on a row's top edge; empty where it did not fit its canvas.
    std::optional<GlyphMap> drawn(const QRawFont &font, qreal ratio, quint32 glyph, int fraction) {
        const QRectF box = font.boundingRect(glyph);
        // Room for its antialiased edge and what hinting moves, all round.
        const int pad = 4 + int(std::ceil(font.pixelSize() * ratio / 8));
        const int left = pad + int(std::ceil(std::max(0.0, -box.left()) * ratio));
        const int top = pad + int(std::ceil(std::max(0.0, -box.top()) * ratio));
        const int width = left + pad + int(std::ceil(std::max(0.0, box.right()) * ratio)) + 1;
        const int height = top + pad + int(std::ceil(std::max(0.0, box.bottom()) * ratio)) + 1;
        if (width > 4096 || height > 4096) return std::nullopt;
        if (scratch_.width() < width || scratch_.height() < height)
            scratch_ = QImage(std::max(width, scratch_.width()), std::max(height, scratch_.height()),
                              QImage::Format_ARGB32_Premultiplied);
        if (scratch_.isNull()) return std::nullopt;
        scratch_.fill(Qt::transparent);
        {
            QPainter painter(&scratch_);
            painter.setPen(Qt::black);
            painter.setTransform(QTransform(ratio, 0, 0, ratio, left + fraction / 64.0, top));
            QGlyphRun run;
            run.setRawFont(font);
            run.setGlyphIndexes({glyph});
            run.setPositions({QPointF()});
            painter.drawGlyphRun(QPointF(), run);
        }
        int coveredLeft = width, coveredRight = -1, coveredTop = height, coveredBottom = -1;
        for (int y = 0; y < height; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(scratch_.constScanLine(y));
            int x = 0;
            while (x < width && qAlpha(row[x]) == 0) ++x;
            if (x == width) continue;
            int end = width - 1;
            while (qAlpha(row[end]) == 0) --end;
            coveredLeft = std::min(coveredLeft, x);
            coveredRight = std::max(coveredRight, end);
            coveredTop = std::min(coveredTop, y);
            coveredBottom = y;
        }
        GlyphMap map;
        if (coveredRight < 0) return map;
        const QRect covered(QPoint(coveredLeft, coveredTop), QPoint(coveredRight, coveredBottom));
        // Touching the edge, it may have been cut.
        if (covered.left() == 0 || covered.top() == 0 || covered.right() >= width - 1 || covered.bottom() >= height - 1)
            return std::nullopt;
        map.left = covered.left() - left;
        map.top = covered.top() - top;
        map.width = covered.width();
        map.height = covered.height();
        map.stride = (map.width + kLayBlock - 1) / kLayBlock * kLayBlock;
        map.coverage.assign(size_t(map.stride) * size_t(map.height), 0);
        for (int y = 0; y < map.height; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(scratch_.constScanLine(covered.top() + y)) + covered.left();
            for (int x = 0; x < map.width; ++x) map.coverage[size_t(y * map.stride + x)] = uchar(qAlpha(row[x]));
        }
        return map;
    }

    std::vector<std::unique_ptr<Face>> faces_;
    Face *last_ = nullptr;
    qsizetype bytes_ = 0;
    QImage scratch_;
};

// A glyph's coverage `from` laid over the label's `to`, `count` pixels: as the
// raster engine blits it with an opaque pen onto a see-through canvas, alpha
// a + d (255 - a) / 255, its products rounded as Qt rounds them.
void layOverEach(uchar *to, const uchar *from, int count) {
    for (int x = 0; x < count; ++x) {
        const int t = to[x] * (255 - from[x]);
        to[x] = uchar(from[x] + ((t + (t >> 8) + 0x80) >> 8));
    }
}

// The same a block at a time. Both rows have room for whole blocks, and past
// `count` the glyph holds nothing: a pixel laid over with nothing keeps its
// value.
void layOver(uchar *to, const uchar *from, int count) {
    int x = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi16(255), half = _mm_set1_epi16(0x80);
    const auto over = [&](__m128i a, __m128i d) {
        const __m128i t = _mm_mullo_epi16(d, _mm_sub_epi16(opaque, a));
        return _mm_add_epi16(a, _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8));
    };
    static_assert(kLayBlock == 16);
    for (; x < count; x += kLayBlock) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(to + x));
        const __m128i low = over(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i high = over(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + x), _mm_packus_epi16(low, high));
    }
#endif
    if (x < count) layOverEach(to + x, from + x, count - x);
}

// A glyph's `rows` of coverage laid over the label's, `across` pixels of
// each: a block at a time, or a pixel at a time where the picture's right
// edge `cut` the glyph (a whole block would lay its coverage past the edge,
// where the halo reads cleared pixels).
void layGlyphNarrow(uchar *to, qsizetype toStride, const uchar *from, qsizetype fromStride, int rows, int across, bool cut) {
    for (int row = 0; row < rows; ++row, to += toStride, from += fromStride) {
        if (cut) layOverEach(to, from, across);
        else layOver(to, from, across);
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same sixteen pixels at a time in 16-bit lanes, where the processor has
// 256-bit integer lanes: a glyph row is mostly one or two blocks.
__attribute__((target("avx2"))) void layGlyphWide(uchar *to, qsizetype toStride, const uchar *from, qsizetype fromStride, int rows,
                                                  int across, bool cut) {
    if (cut) {
        layGlyphNarrow(to, toStride, from, fromStride, rows, across, cut);
        return;
    }
    const __m256i opaque = _mm256_set1_epi16(255), half = _mm256_set1_epi16(0x80);
    static_assert(kLayBlock == 16);
    for (int row = 0; row < rows; ++row, to += toStride, from += fromStride) {
        for (int x = 0; x < across; x += kLayBlock) {
            const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from + x)));
            const __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(to + x)));
            const __m256i t = _mm256_mullo_epi16(d, _mm256_sub_epi16(opaque, a));
            const __m256i laid = _mm256_add_epi16(a, _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), half), 8));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + x),
                             _mm_packus_epi16(_mm256_castsi256_si128(laid), _mm256_extracti128_si256(laid, 1)));
        }
    }
}
#endif

// The glyphs of every line laid into the coverage (cleared before) where the
// painter would draw them, and the rows they reach marked (cleared before):
// from the glyph runs the layout shaped, placed as the raster engine places
// them. False where that is not sure to match the painter to the pixel, and
// the painter draws the label instead:
// - a line drawn as text (it has no layout of its own);
// - a pixel ratio not a whole number of eighths, where the engine's and our
//   sums of scaled positions may round apart;
// - a glyph at a size the engine fills as an outline, not from its glyph
//   cache (64 device pixels, unless the environment moves that);
// - a glyph reaching left of or above the picture.
bool layGlyphs(const TextPlan &plan, double ascentShift, uchar *coverage, qsizetype coverageStride, char *inkedRows) {
    const qreal ratio = plan.ratio;
    static const bool cachedSizesAsBuilt = qEnvironmentVariableIsEmpty("QT_MAX_CACHED_GLYPH_SIZE");
    if (!cachedSizesAsBuilt || ratio <= 0 || ratio > 8 || std::ldexp(std::round(ratio * 8), -3) != ratio) return false;
    thread_local GlyphMaps maps;
    GlyphMaps &glyphMaps = maps;
    static const auto layGlyph = TOVRAN_WIDE_OR(layGlyphWide, layGlyphNarrow);
    const int width = plan.pixels.width(), height = plan.pixels.height();
    for (size_t i = 0; i < plan.lines.size(); ++i) {
        const ShapedLine &line = plan.lines[i];
        if (!line.layout) return false;
        const QPointF origin = lineOrigin(plan, i, ascentShift);
        const QTextLine shaped = line.layout->lineAt(0);
        // The painter starts the line at its origin in 64ths and lays each
        // glyph's offset from the line's baseline over the painter's move.
        const double startX = inSixtyFourths(origin.x()) / 64.0;
        const double baseY = shaped.y() + shaped.ascent();
        const double moved = origin.y() * ratio + baseY * ratio;
        for (const QGlyphRun &run : shaped.glyphRuns()) {
            const QRawFont font = run.rawFont();
            const double size = font.pixelSize();
            if (!(size * size * (ratio * ratio) < 64.0 * 64.0)) return false;
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size(); ++g) {
                const int x = inSixtyFourths((startX + positions[g].x()) * ratio);
                const int y = ratio == 1 ? inSixtyFourths(moved) + inSixtyFourths(positions[g].y() - baseY)
                                         : inSixtyFourths((positions[g].y() - baseY) * ratio + moved);
                const GlyphMap *map = glyphMaps.find(font, ratio, glyphs[g], phaseOf(x));
                if (!map) return false;
                const int left = (x >> 6) + map->left, top = ((y + 32) >> 6) + map->top;
                if (map->width == 0) continue;
                if (left < 0 || top < 0) return false;
                // A glyph running past the picture's right edge is cut there
                // exactly: the halo reads the cleared pixels beyond.
                const int across = std::min(map->width, width - left);
                const int rows = std::min(map->height, height - top);
                if (across <= 0 || rows <= 0) continue;
                layGlyph(coverage + top * coverageStride + left, coverageStride, map->coverage.data(), map->stride, rows, across,
                         across < map->width);
                std::memset(inkedRows + top, 1, size_t(rows));
            }
        }
    }
    return true;
}

QImage textImage(const TextPlan &plan, const SymbolStyle &style) {
    if (plan.pixels.isEmpty()) return QImage();
    const QFontMetricsF metrics(plan.font);
    const double ascentShift = (plan.lineHeight - metrics.height()) / 2 + metrics.ascent();
    // The glyphs are laid once, from the font's glyph pictures (filling their
    // outlines cost more than the rest of a label); halo and text are both
    // made from that coverage.
    // Laid straight into the halo's bordered rows, with room past them for a
    // glyph's whole last block.
    const double radius = style.haloWidth > 0 ? style.haloWidth * plan.ratio : 0;
    const int reach = haloReach(radius, style.halo);
    const int width = plan.pixels.width(), height = plan.pixels.height();
    const qsizetype stride = (width + kHaloBlock - 1) / kHaloBlock * kHaloBlock + 2 * reach + kLayBlock;
    thread_local std::vector<uchar> keptCoverage;
    thread_local std::vector<char> keptRows;
    std::vector<uchar> &padded = keptCoverage;
    std::vector<char> &inkedRows = keptRows;
    padded.assign(size_t(stride) * size_t(height), 0);
    inkedRows.assign(size_t(height), 0);
    uchar *const coverage = padded.data() + reach;
    if (!layGlyphs(plan, ascentShift, coverage, stride, inkedRows.data())) {
        if (!paintGlyphs(plan, ascentShift, coverage, stride, inkedRows.data())) return QImage();
    }
    return composeLabel(coverage, stride, inkedRows.data(), plan.pixels, plan.ratio, style.color, radius, style.halo);
}

// Everything a label's picture depends on: its text, its font and the exact
// bits of its numbers. A font's key is written out anew each time it is
// asked for, which was most of a warm tile's label work: the last one is kept.
QString labelKey(const QString &text, const SymbolStyle &style, bool alongLine, qreal ratio) {
    thread_local QFont lastFont;
    thread_local QString lastFontKey;
    if (lastFontKey.isEmpty() || !(style.font == lastFont)) {
        lastFont = style.font;
        lastFontKey = style.font.key();
    }
    const double numbers[] = {style.size,      double(style.color.rgba()),         double(style.halo.rgba()), style.haloWidth,
                              style.letterSpacing, alongLine ? -1.0 : style.maxWidth, double(ratio)};
    constexpr qsizetype numberChars = qsizetype(sizeof(numbers)) / qsizetype(sizeof(char16_t));
    QString key;
    key.reserve(text.size() + 1 + lastFontKey.size() + 1 + numberChars);
    key += text;
    key += QLatin1Char('\x1f');
    key += lastFontKey;
    key += QLatin1Char('\x1f');
    key.append(reinterpret_cast<const QChar *>(numbers), numberChars);
    return key;
}

QString replaceTokens(const QString &text, const MvtLayer &data, const MvtFeature &feature) {
    qsizetype open = text.indexOf(QLatin1Char('{'));
    if (open < 0) return text;
    // A token is a name of at least one character between braces; a "{}" is text.
    QString out;
    qsizetype last = 0;
    for (; open >= 0; open = text.indexOf(QLatin1Char('{'), open + 1)) {
        const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0) break;
        if (close == open + 1) continue;
        out += QStringView(text).mid(last, open - last);
        if (const auto *value = data.property(feature, text.mid(open + 1, close - open - 1))) out += value->toText();
        last = close + 1;
        open = close;
    }
    out += QStringView(text).mid(last);
    return out;
}

// Where a point-placed symbol of a feature goes, in extent units.
QList<QPointF> pointAnchors(const MvtFeature &feature) {
    QList<QPointF> anchors;
    if (feature.type == MvtGeometryType::point) {
        for (const auto &part : feature.parts())
            for (const auto &point : part) anchors << point;
    } else if (feature.type == MvtGeometryType::lineString) {
        for (const auto &part : feature.parts())
            if (!part.isEmpty()) anchors << part[part.size() / 2];
    } else if (feature.type == MvtGeometryType::polygon && !feature.parts().empty()) {
        anchors << feature.parts().front().boundingRect().center();
    }
    return anchors;
}

// A line's length as lineAnchors() measures it, to the bit.
double polylineLength(const QPolygonF &line) {
    double total = 0;
    for (qsizetype i = 1; i < line.size(); ++i) total += QLineF(line[i - 1], line[i]).length();
    return total;
}

struct LineAnchor {
    QPointF point;
    double angle;
};

// Spots along a line where a label of `length` pixels fits on a nearly
// straight stretch, every `spacing` pixels. A label kept upright does not
// follow the line: any stretch long enough holds it.
QList<LineAnchor> lineAnchors(const QPolygonF &line, double length, double spacing, double tolerance, bool upright) {
    QList<LineAnchor> anchors;
    if (line.size() < 2) return anchors;
    std::vector<double> distance(size_t(line.size()), 0);
    for (qsizetype i = 1; i < line.size(); ++i)
        distance[size_t(i)] = distance[size_t(i - 1)] + QLineF(line[i - 1], line[i]).length();
    const double total = distance.back();
    if (total < length + 4) return anchors;
    const auto pointAt = [&](double d) {
        const auto upper = std::upper_bound(distance.begin(), distance.end(), d);
        const size_t i = std::clamp<size_t>(size_t(upper - distance.begin()), 1, distance.size() - 1);
        const double span = distance[i] - distance[i - 1];
        const double t = span > 0 ? (d - distance[i - 1]) / span : 0;
        return line[qsizetype(i - 1)] + (line[qsizetype(i)] - line[qsizetype(i - 1)]) * t;
    };
    spacing = std::max(spacing, length + 8);
    for (double d = std::max(length / 2 + 2, std::fmod(total / 2, spacing)); d + length / 2 <= total; d += spacing) {
        const QPointF from = pointAt(d - length / 2);
        const QPointF to = pointAt(d + length / 2);
        const QLineF chord(from, to);
        if (upright) {
            anchors.append({pointAt(d), 0});
            continue;
        }
        if (chord.length() < length * 0.85) continue;
        // Every vertex between the ends must stay close to the chord.
        bool straight = true;
        for (qsizetype i = 0; i < line.size() && straight; ++i) {
            if (distance[size_t(i)] <= d - length / 2 || distance[size_t(i)] >= d + length / 2) continue;
            const QPointF v = line[i] - from;
            const QPointF u = (to - from) / chord.length();
            straight = std::abs(v.x() * u.y() - v.y() * u.x()) <= tolerance;
        }
        if (!straight) continue;
        double angle = std::atan2(to.y() - from.y(), to.x() - from.x()) * 180 / M_PI;
        anchors.append({pointAt(d), angle});
    }
    return anchors;
}

// The label pictures one draw uses, each counted once.
struct LabelUse {
    std::unordered_set<qint64> seen;
    qint64 bytes = 0;
    void add(const QImage &picture) {
        if (!picture.isNull() && seen.insert(picture.cacheKey()).second) bytes += picture.sizeInBytes();
    }
};

// Whether a symbol along a line stays upright on the screen rather than
// turn with the line: its text's rotation alignment, or its icon's when it
// has no text. "auto" along a line is "map".
bool uprightAlongLine(const QString &textAlignment, const QString &iconAlignment, bool hasText) {
    return (hasText ? textAlignment : iconAlignment) == QLatin1String("viewport");
}

void collectSymbols(const StyleLayer &layer, int layerIndex, const MvtLayer &data, const FeatureSelection &features,
                    const TileGeometry &geometry, const VectorStyle &style, double zoom, int tileSize, qreal ratio,
                    std::vector<SymbolCandidate> &out, LabelUse &labelUse) {
    LabelImageCache &labels = LabelImageCache::shared();
    const QRectF tileRect(0, 0, tileSize, tileSize);
    const StyleContext base{zoom, nullptr, &data};
    const auto textField = textOf(layer, QStringLiteral("text-field"), base);
    const auto textTransform = textOf(layer, QStringLiteral("text-transform"), base, QStringLiteral("none"));
    const auto iconImage = textOf(layer, QStringLiteral("icon-image"), base);
    const auto textSize = numberOf(layer, QStringLiteral("text-size"), base, 16);
    const auto textFont = textsOf(layer, QStringLiteral("text-font"), base);
    const auto textColor = colorOf(layer, QStringLiteral("text-color"), base, Qt::black);
    const auto textOpacity = numberOf(layer, QStringLiteral("text-opacity"), base, 1);
    const auto haloColor = colorOf(layer, QStringLiteral("text-halo-color"), base, Qt::transparent);
    const auto haloWidth = numberOf(layer, QStringLiteral("text-halo-width"), base, 0);
    const auto letterSpacing = numberOf(layer, QStringLiteral("text-letter-spacing"), base, 0);
    const auto maxWidth = numberOf(layer, QStringLiteral("text-max-width"), base, 10);
    const auto symbolPlacement = textOf(layer, QStringLiteral("symbol-placement"), base, QStringLiteral("point"));
    const auto textRotation = textOf(layer, QStringLiteral("text-rotation-alignment"), base, QStringLiteral("auto"));
    const auto iconRotation = textOf(layer, QStringLiteral("icon-rotation-alignment"), base, QStringLiteral("auto"));
    const auto textAnchor = textOf(layer, QStringLiteral("text-anchor"), base, QStringLiteral("center"));
    const auto textOffset = numbersOf(layer, QStringLiteral("text-offset"), base);
    const auto iconSize = numberOf(layer, QStringLiteral("icon-size"), base, 1);
    const auto symbolSpacing = numberOf(layer, QStringLiteral("symbol-spacing"), base, 250);
    const auto iconOpacity = numberOf(layer, QStringLiteral("icon-opacity"), base, 1);
    const auto textPadding = numberOf(layer, QStringLiteral("text-padding"), base, 2);
    const auto textAllowOverlap = booleanOf(layer, QStringLiteral("text-allow-overlap"), base, false);
    const auto iconAllowOverlap = booleanOf(layer, QStringLiteral("icon-allow-overlap"), base, false);
    // Its fallback is the candidate's place in the tile, which no constant holds.
    const StyleProperty sortKey = layer.property(QStringLiteral("symbol-sort-key"));
    // Bounded: a label's image is sized from these, and a style may hold any number.
    const auto sizeOf = [&](const StyleContext &context) { return std::clamp(textSize(context), 0.0, 256.0); };
    // Most layers name one font stack at one size: looked up once.
    std::optional<QFont> layerFont;
    if (textFont.isConstant() && textSize.isConstant()) layerFont = fontForStack(textFont(base), sizeOf(base));
    // Labels shaped where their line had no room for them, by key: a road's
    // name is measured on one piece of it too short to hold it, then drawn
    // on the next piece that is long enough, from the same shaping. Bounded:
    // a dense layer may have thousands of names with no room.
    constexpr size_t kKeptUnplaced = 256;
    std::unordered_map<QString, TextPlan> unplaced;
    for (const MvtFeature &feature : features) {
        const StyleContext context{zoom, &feature, &data};
        QString text = replaceTokens(textField(context), data, feature).trimmed();
        const QString transform = textTransform(context);
        if (transform == QLatin1String("uppercase")) text = text.toUpper();
        else if (transform == QLatin1String("lowercase")) text = text.toLower();
        const QString iconName = replaceTokens(iconImage(context), data, feature);
        const SpriteIcon *icon = nullptr;
        if (!iconName.isEmpty()) {
            const auto it = style.sprites.constFind(iconName);
            if (it != style.sprites.constEnd()) icon = &*it;
        }
        if (text.isEmpty() && !icon) continue;

        SymbolStyle symbol;
        symbol.size = sizeOf(context);
        symbol.font = layerFont ? *layerFont : fontForStack(textFont(context), symbol.size);
        symbol.color = withOpacity(textColor(context), textOpacity(context));
        symbol.halo = haloColor(context);
        symbol.haloWidth = std::clamp(haloWidth(context), 0.0, 6.0);
        symbol.letterSpacing = std::clamp(letterSpacing(context), -1.0, 4.0);
        symbol.maxWidth = std::clamp(maxWidth(context), 0.0, 1000.0);
        const QString placement = symbolPlacement(context);
        const bool alongLine = placement != QLatin1String("point") && feature.type != MvtGeometryType::point;

        // Where the symbol may go in this tile: a point, or spots along the line with room for it.
        struct Spot {
            QPointF point;
            double angle = 0;
        };
        std::vector<Spot> spots;
        // A point's place does not hang on the label's size: a label with no
        // place in this tile is never measured. Nor is a label along lines
        // none of which reaches into the tile (they come with its buffer), or
        // all too short for any label: a spot needs the line 4 pixels longer
        // than the label.
        std::vector<QPolygonF> lines;
        if (!alongLine) {
            for (const auto &anchor : pointAnchors(feature))
                if (const QPointF point = geometry.map(anchor); tileRect.contains(point)) spots.push_back({point, 0});
            if (spots.empty()) continue;
        } else {
            bool roomy = false;
            for (const auto &part : feature.parts()) {
                if (!geometry.touches(part, 0)) continue;
                lines.push_back(geometry.map(part));
                roomy = roomy || polylineLength(lines.back()) >= 4;
            }
            if (!roomy) continue;
        }

        // The symbol's image: icon centred on the anchor, text placed by its anchor and offset.
        QImage textPicture;
        QString key;
        std::optional<TextPlan> plan;
        std::optional<QSize> textPixels;  // the picture's size, known before it is drawn
        const auto measure = [&] { plan = planText(text, alongLine, symbol, ratio); };
        if (!text.isEmpty()) {
            key = labelKey(text, symbol, alongLine, ratio);
            textPicture = labels.find(key);
            if (!textPicture.isNull()) {
                textPixels = textPicture.size();
            } else if (!(textPixels = labels.findSize(key))) {
                measure();
                textPixels = plan->pixels;
            }
        }
        const bool hasText = textPixels && !textPixels->isEmpty();
        const bool upright = alongLine && uprightAlongLine(textRotation(context), iconRotation(context), hasText);
        const QSizeF textSize = hasText ? QSizeF(*textPixels) / ratio : QSizeF();
        QRectF textBox(-textSize.width() / 2, -textSize.height() / 2, textSize.width(), textSize.height());
        if (!alongLine && hasText) {
            const QString anchor = textAnchor(context);
            if (anchor.contains(QLatin1String("top"))) textBox.moveTop(0);
            if (anchor.contains(QLatin1String("bottom"))) textBox.moveBottom(0);
            if (anchor.contains(QLatin1String("left"))) textBox.moveLeft(0);
            if (anchor.contains(QLatin1String("right"))) textBox.moveRight(0);
            const std::vector<double> offset = textOffset(context);
            if (offset.size() == 2) textBox.translate(offset[0] * symbol.size, offset[1] * symbol.size);
        }
        QRectF iconBox;
        QImage iconPicture;
        if (icon) {
            const double iconScale = std::clamp(iconSize(context), 0.0, 16.0) / icon->pixelRatio;
            const QSizeF size = QSizeF(icon->image.size()) * iconScale;
            iconBox = QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height());
            iconPicture = icon->image;
        }
        const QRectF box = textBox.isNull() ? iconBox : (iconBox.isNull() ? textBox : textBox.united(iconBox));

        const double spacing = alongLine ? symbolSpacing(context) : 0;
        if (alongLine) {
            for (const QPolygonF &line : lines) {
                for (const auto &spot : lineAnchors(line, box.width(), spacing, std::max(2.0, box.height() * 0.35), upright))
                    if (tileRect.contains(spot.point)) spots.push_back({spot.point, spot.angle});
            }
            if (spots.empty()) {
                if (plan && hasText) {
                    labels.insertSize(key, plan->pixels);
                    if (unplaced.size() < kKeptUnplaced) unplaced.insert_or_assign(key, std::move(*plan));
                }
                continue;
            }
        }
        if (textPicture.isNull() && hasText) {
            if (!plan) {
                if (const auto kept = unplaced.find(key); kept != unplaced.end()) {
                    plan = std::move(kept->second);
                    unplaced.erase(kept);
                } else {
                    measure();
                }
            }
            textPicture = textImage(*plan, symbol);
            labels.insert(key, textPicture);
        }
        labelUse.add(textPicture);

        QImage picture;
        if (!iconPicture.isNull() || textPicture.isNull()) {
            picture = QImage((box.size() * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setOpacity(std::clamp(iconOpacity(context), 0.0, 1.0));
            if (!iconPicture.isNull()) painter.drawImage(iconBox.translated(-box.topLeft()), iconPicture);
            painter.setOpacity(1);
            if (!textPicture.isNull()) painter.drawImage(textBox.topLeft() - box.topLeft(), textPicture);
        } else {
            picture = textPicture;
        }

        SymbolCandidate candidate;
        candidate.image = picture;
        candidate.offset = box.topLeft();
        candidate.layerIndex = layerIndex;
        candidate.padding = textPadding(context);
        candidate.allowOverlap = textAllowOverlap(context) || (textPicture.isNull() && iconAllowOverlap(context));
        candidate.sortKey = sortKey.number(context, double(out.size()));
        candidate.alongLine = alongLine && !upright;
        // One road's name, split into pieces or across tiles, is not told
        // again within the spacing of its symbols.
        if (alongLine && hasText) {
            candidate.name = text;
            candidate.repeatDistance = std::max(0.0, spacing);
        }
        for (const Spot &spot : spots) {
            SymbolCandidate placed = candidate;
            placed.anchor = spot.point;
            placed.angle = spot.angle;
            out.push_back(std::move(placed));
        }
    }
}

// A view of a data tile: the tile drawn from it, at a size and pixel ratio.
std::uint64_t viewOf(const TileRenderRequest &request, const TileId &dataTile) {
    CoverageFingerprint print;
    for (const int v : {request.tile.z, request.tile.x, request.tile.y, dataTile.z, dataTile.x, dataTile.y, request.tileSize})
        print.add(v);
    print.add(double(request.pixelRatio));
    return print.key().a;
}

} // namespace

RenderedTile renderVectorTile(const TileRenderRequest &request) {
    RenderedTile result;
    if (!request.style) return result;
    const VectorStyle &style = *request.style;
    const int tileSize = request.tileSize;
    const double zoom = request.tile.z;
    const QSize pixels = QSize(tileSize, tileSize) * request.pixelRatio;
    result.image = request.pictures ? request.pictures->take(pixels, QImage::Format_ARGB32_Premultiplied)
                                    : QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    result.image.setDevicePixelRatio(request.pixelRatio);
    result.image.fill(Qt::transparent);
    QPainter painter(&result.image);
    painter.setClipRect(QRectF(0, 0, tileSize, tileSize));

    // Whether each data tile keeps and reads coverage for this draw, asked
    // once per draw: its first draw of a view keeps none.
    std::vector<std::pair<const MvtTile *, KeptCoverage>> keptFor;
    LabelUse labelUse;
    const auto keptCoverage = [&](const VectorSourceData &source) {
        for (const auto &[tile, kept] : keptFor)
            if (tile == source.tile.get()) return kept;
        const std::uint64_t view = viewOf(request, source.dataTile);
        const KeptCoverage kept =
            source.tile->coverage.admits(view) ? KeptCoverage{&source.tile->coverage, view} : KeptCoverage{};
        keptFor.emplace_back(source.tile.get(), kept);
        return kept;
    };

    for (int index = 0; index < style.layers.size(); ++index) {
        if (request.cancelled && request.cancelled->load()) return {};
        const StyleLayer &layer = style.layers[index];
        if (!layer.showsAt(zoom)) continue;
        if (layer.type == StyleLayer::Type::background) {
            drawBackground(painter, layer, {zoom, nullptr, nullptr}, tileSize);
            continue;
        }
        if (layer.type == StyleLayer::Type::raster) {
            const auto raster = request.rasters.constFind(layer.source);
            if (raster != request.rasters.constEnd()) drawRaster(painter, layer, *raster, request.tile, tileSize, zoom);
            continue;
        }
        const auto source = request.vectors.constFind(layer.source);
        if (source == request.vectors.constEnd() || !source->tile) continue;
        const MvtLayer *data = source->tile->layer(layer.sourceLayer);
        if (!data) continue;
        const TileGeometry geometry(request.tile, source->dataTile, data->extent, tileSize);
        const FeatureSelection features = FeatureSelectionCache::shared().select(source->tile, *data, layer, zoom);
        const KeptCoverage kept = keptCoverage(*source);
        switch (layer.type) {
        case StyleLayer::Type::fill: drawFills(painter, layer, *data, features, geometry, zoom, style, tileSize, kept); break;
        case StyleLayer::Type::line: drawLines(painter, layer, *data, features, geometry, zoom, tileSize, kept); break;
        case StyleLayer::Type::circle: drawCircles(painter, layer, *data, features, geometry, zoom); break;
        case StyleLayer::Type::symbol:
            collectSymbols(layer, index, *data, features, geometry, style, zoom, tileSize, request.pixelRatio,
                           result.symbols, labelUse);
            break;
        default: break;
        }
    }
    result.labelBytes = labelUse.bytes;
    return result;
}

} // namespace tovran
