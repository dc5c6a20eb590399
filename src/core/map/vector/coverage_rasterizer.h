#pragma once

#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QRect>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <vector>

namespace tovran {

struct CoverageCell;
struct KeptBand;
class CoverageRecord;
class LineDasher;

// A premultiplied pixel scaled by `alpha` (0-255), rounded as QPainter's
// raster engine rounds it: pixels blended with it match the ones it blends.
inline QRgb scaledPixel(QRgb pixel, uint alpha) {
    quint32 low = (pixel & 0xff00ff) * alpha;
    low = ((low + ((low >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 high = ((pixel >> 8) & 0xff00ff) * alpha;
    high = (high + ((high >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return high | low;
}

// A premultiplied `shade` laid source-over onto `under`, as the raster
// engine lays it.
inline QRgb overPixel(QRgb shade, QRgb under) {
    const uint keep = 255 - qAlpha(shade);
    return keep == 0 ? shade : shade + scaledPixel(under, keep);
}

// A corner of a ring, rounded to the engine's 26.6 fixed point and counted
// in the walk's 24.8 from the clip's top left corner.
struct FixedPoint {
    std::int32_t x, y;
};

// Where a shape's edges have got to, and the grid their cells gather in.
struct EdgeWalk {
    // The clip, in device pixels.
    int left = 0, top = 0, width = 0, height = 0;
    CoverageCell *cells = nullptr;  // stride per row, at least width + 1: the first holds what lies left of the clip
    int stride = 0;
    std::uint64_t *marks = nullptr;  // a bit for each cell with anything in it
    int wordsPerRow = 0;
    KeptBand *bands = nullptr;  // a tall shape's cells wait in bands of 2^bandShift rows
    KeptBand *const *bandOfRow = nullptr;  // each row's band, found in one step
    int bandShift = 0;
    int firstRow = 0, lastRow = -1;  // the rows with anything in them
    // Positions are counted from the clip's top left corner.
    // The cell being gathered, and what it gathered.
    std::int64_t ex = 0, ey = 0;
    bool valid = false;
    std::int64_t area = 0, cover = 0;
    // Where the edges got to, in 24.8 fixed point.
    std::int64_t x = 0, y = 0;
};

#if defined(__GNUC__)
#define TOVRAN_RING_INLINE __attribute__((always_inline)) inline
#else
#define TOVRAN_RING_INLINE inline
#endif

// A ring's points as an outline lays them, a point at every step of every
// line: appended inline, grown out of line, and cleared keeping its room.
class RingPoints {
public:
    TOVRAN_RING_INLINE QPointF &emplace_back() {
        if (end_ == limit_) [[unlikely]]
            grow();
        return *end_++;
    }
    TOVRAN_RING_INLINE void push_back(const QPointF &p) { emplace_back() = p; }
    TOVRAN_RING_INLINE void emplace_back(double x, double y) { emplace_back() = QPointF(x, y); }
    // Room for `count` more points, to be written from the pointer returned
    // and taken in with laid(): a run of points of known length grows once.
    TOVRAN_RING_INLINE QPointF *room(size_t count) {
        if (size_t(limit_ - end_) < count) [[unlikely]]
            grow(count);
        return end_;
    }
    TOVRAN_RING_INLINE void laid(QPointF *end) { end_ = end; }
    const QPointF &back() const { return end_[-1]; }
    bool empty() const { return end_ == start_.get(); }
    const QPointF *data() const { return start_.get(); }
    size_t size() const { return size_t(end_ - start_.get()); }
    void clear() { end_ = start_.get(); }

private:
    void grow(size_t more = 1);
    std::unique_ptr<QPointF[]> start_;
    QPointF *end_ = nullptr, *limit_ = nullptr;
};

// What lines are stroked with, read off a stroker once: a layer's thousands
// of lines share one pen, and each of the stroker's properties is a call
// into Qt. Made from a stroker where one is given, so a single line needs
// no more than the stroker.
struct LinePen {
    LinePen(const QPainterPathStroker &pen)
        : stroker(pen),
          width(pen.width()),
          miterLimit(pen.miterLimit()),
          curveThreshold(pen.curveThreshold()),
          cap(pen.capStyle()),
          join(pen.joinStyle()),
          solid(pen.dashPattern().isEmpty()) {}
    const QPainterPathStroker &stroker;  // for the lines left to Qt's stroker
    double width, miterLimit, curveThreshold;
    Qt::PenCapStyle cap;
    Qt::PenJoinStyle join;
    bool solid;  // no dash pattern
};

// An image's pixels as blends write them, taken once for a layer's shapes:
// asking the image for them asks each time whether it is shared and must be
// copied first. Taken while a painter is active on the image, they stay put
// as long as its own engine's do.
struct ImageRows {
    ImageRows(QImage &image) : pixels(image.bits()), bytesPerLine(image.bytesPerLine()) {}
    uchar *pixels;
    qsizetype bytesPerLine;
};

// Antialiased fills laid straight onto a tile image, pixel for pixel as
// QPainter's raster engine lays them: the same fixed-point edges, the same
// cell arithmetic and coverage per pixel, the same blend. Qt keeps each row's
// cells in a sorted list, so a row crossed by many edges (a shade area of
// thousands of corners, a road network's outline) costs by the square of its
// edges; here every cell of the clip has its place, and a shape costs by its
// edges and the pixels it covers.
//
// A shape is any number of rings and paths, filled as one path would be; its
// coordinates are the painter's, taken to pixels by a transform that scales
// and moves only.
class CoverageRasterizer {
public:
    CoverageRasterizer() = default;
    CoverageRasterizer(const CoverageRasterizer &) = delete;
    CoverageRasterizer &operator=(const CoverageRasterizer &) = delete;
    ~CoverageRasterizer();

    // Whether shapes drawn with this transform (the painter's, to device
    // pixels) can be laid on here.
    static bool suits(const QTransform &toDevice);
    // Whether a shape within these device bounds can: the engine clips
    // shapes reaching far beyond any tile before it fills them. Inline: it
    // is asked for every line drawn.
    static bool reaches(const QRectF &device) {
        return device.left() > -kFarthest && device.top() > -kFarthest && device.right() < kFarthest &&
               device.bottom() < kFarthest;
    }
    // Beyond this many pixels from the tile the engine clips shapes itself.
    static constexpr double kFarthest = 1 << 20;
    // Whether a shape within `clip` has its cells gathered in one grid the
    // processor's nearer caches hold, rather than band by band.
    static bool gathersAtOnce(const QRect &clip);

    // Starts a shape within `clip` (device pixels, inside the image).
    void begin(const QRect &clip, const QTransform &toDevice, Qt::FillRule rule);
    // A ring; closed back to its first corner.
    void addRing(const QPolygonF &ring);
    void addRing(const QPointF *ring, qsizetype count);
    // Every subpath of a path, curves flattened as the raster engine does.
    void addPath(const QPainterPath &path);
    // A line stroked by `pen`: the outline Qt's stroker gives it, point for
    // point, filled as addPath fills it, without the stroker's path built and
    // taken apart again.
    void addLine(const QPolygonF &line, const LinePen &pen);
    void addLine(const QPointF *line, qsizetype count, const LinePen &pen);
    // Whether addLine draws this line with this pen: a solid pen with round,
    // miter or bevel joins. A line with a segment too short for Qt's stroker
    // to tell its ends apart is left to the stroker.
    static bool outlines(const QPolygonF &line, const LinePen &pen);
    static bool outlines(const QPointF *line, qsizetype count, const LinePen &pen);
    // The dashes `dasher` cuts of a line, each stroked by the solid `pen`:
    // the pixels of stroking the line with the pen and the dasher's pattern.
    void addDashedLine(const QPolygonF &line, const LineDasher &dasher, const LinePen &pen);
    void addDashedLine(const QPointF *line, qsizetype count, const LineDasher &dasher, const LinePen &pen);
    // Lays `color` (not premultiplied) onto `image` through the shape's
    // coverage, and forgets the shape.
    void blend(const ImageRows &image, QRgb color);

    // The edges the shape has so far: what walking it again would cost.
    qsizetype edges() const { return edges_; }
    // blend, keeping each pixel's coverage in `record` as well: the record
    // laid on in any colour gives the pixels blend gives in it.
    void blend(const ImageRows &image, QRgb color, CoverageRecord &record);
    // Lays `color` (not premultiplied) onto `image` through a kept coverage.
    static void blend(const ImageRows &image, const CoverageRecord &record, QRgb color);

private:
    // `knownInside`: the caller knows every point lies inside the clip (see withinInside).
    void addPoints(const QPointF *points, qsizetype count, bool knownInside = false);
    // Rings one after another in `points`, ring i from starts[i] up to
    // starts[i + 1], each as addPoints adds it.
    void addRings(const QPointF *points, const std::vector<qsizetype> &starts, bool knownInside);
    // Whether every point, widened by `reach` device pixels, lies far enough
    // inside the clip for a walk that tests no cell.
    bool withinInside(const QPointF *points, qsizetype count, double reach) const;
    void discard();
    template <bool oddEven> void sweep(const ImageRows &image, QRgb color, int firstRow, int lastRow, int gridTop);

    double scale_ = 1, dx_ = 0, dy_ = 0;
    bool oddEven_ = false;
    qsizetype edges_ = 0;  // the shape's, so far
    EdgeWalk walk_;
    RingPoints ring_;  // a path's subpath, flattened
    std::vector<QLineF> backSides_;  // a line's sides on the way back, found on the way out
    std::vector<FixedPoint> fixed_;  // a ring's corners in the engine's fixed point
    std::vector<QPointF> dashPoints_;  // a line's dashes
    std::vector<qsizetype> dashStarts_;
    std::vector<QPointF> dashRings_;  // the outlines of a line's dashes
    std::vector<qsizetype> dashRingStarts_;
};

} // namespace tovran
