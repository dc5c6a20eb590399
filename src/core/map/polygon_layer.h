#pragma once

#include "core/map/map_layer.h"
#include "core/map/map_polygon.h"

#include <QImage>
#include <QPolygonF>

#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace tovran {

// Filled polygons with borders and holes.
class PolygonLayer : public MapLayer {
    Q_OBJECT
public:
    explicit PolygonLayer(QObject *parent = nullptr);
    // A cover drawn above markers (a mask) is a polygon layer of a later kind.
    PolygonLayer(Kind kind, QObject *parent);

    // Shows these polygons: at once when prepare() has drawn their picture,
    // otherwise drawn during the next frame.
    void setPolygons(QList<MapPolygon> polygons);
    const QList<MapPolygon> &polygons() const { return geometry_->polygons; }

    // Draws the picture of these polygons for the view last drawn, on a
    // worker, while the current picture stays on screen: a refresh that
    // recolours every polygon then costs the frame only a blit.
    void prepare(QList<MapPolygon> polygons);
    // Whether showing these polygons needs no drawing in the next frame.
    bool hasPictureFor(const QList<MapPolygon> &polygons) const;

    void paint(QPainter &painter, const MapViewport &viewport) override;
    // Not while the last frame drew the polygons straight onto the view, or
    // showed a picture of another zoom scaled: the picture that replaces
    // that is still to come.
    bool isPictureSteady() const override { return !drewDirectly_ && !standingIn_; }
    // Has the picture of that view drawn on a worker, ready for when the map
    // gets there, also before the layer's first frame.
    void prepareView(const MapViewport &viewport, qreal devicePixelRatio) override;
    // Whether a worker is drawing the picture of a view.
    bool isDrawingPicture() const { return drawingPicture_; }
    // How often a frame drew the polygons itself, for want of a picture.
    int drawingsInFrames() const { return drawingsInFrames_; }
    // The bytes of pixels the picture serving the view keeps.
    qsizetype pictureBytes() const;
    // Whether memory for keeping a frame's own drawing is at hand.
    bool hasSpareImage() const { return !spare_.isNull(); }

signals:
    // A picture that prepare() drew is ready.
    void prepared();

private:
    struct Geometry {
        QList<MapPolygon> polygons;
        // Rings in world pixels at zoom 0, projected once: outer ring first, then holes.
        QList<QList<QPolygonF>> rings;
        QList<QRectF> bounds;
    };
    static std::shared_ptr<const Geometry> geometryOf(QList<MapPolygon> polygons);

    // Panning moves the picture without changing it, so the polygons are drawn
    // once into an image a margin larger than the view and blitted while only
    // the centre moves. A zoom or turn draws afresh.
    struct Cache {
        QImage image;
        // The view the picture was drawn for.
        MapViewport viewport;
        bool valid = false;
        // Per block of the picture: `emptyBlock`, `mixedBlock`, or the index in
        // `fills` of the one fill colour it holds throughout. Blending empty
        // pixels costs as much as painted ones, and a city's boundaries or a
        // mask's holes leave much of the view empty; a block of one colour
        // blends as a plain fill, without reading the picture (a mask covers
        // most of the view that way).
        QList<qint16> blocks;
        // The polygons' fill colours and the pixel each leaves in the picture.
        QList<QColor> fills;
        QList<quint32> fillPixels;
        int columns = 0;
        int rows = 0;
        // The picture's size in device pixels and its pixel ratio, also once
        // `image` is let go of for `packed`.
        QSize pixels;
        qreal ratio = 1;
        // A kept picture at a whole pixel ratio holds only its runs of mixed
        // blocks: per block row, its runs side by side in one image, each
        // with `packPad` pixels of the picture around it, and per block, the
        // x in its row's image of the block's left edge. A city's boundaries
        // leave nine in ten blocks empty or of one fill, and at pixel ratio 2
        // the whole picture is some 75 MB.
        std::vector<QImage> packed;
        QList<int> packedAt;
    };

    // Puts `next` in the place of `held`; the picture it replaces is let go of on a worker.
    static void replace(Cache &held, Cache &&next);
    // Draws the polygons for a viewport whose screen origin sits at `offset`.
    static void draw(const Geometry &geometry, QPainter &painter, const MapViewport &viewport, const QPointF &offset,
                     const QRectF &area);
    // Draws the picture of a viewport into `cache`, whose image is sized and
    // scaled already, with the view's top left corner at `margin`, in bands of
    // whole block rows one after another.
    static void drawCache(Cache &cache, const Geometry &geometry, const MapViewport &viewport, const QPointF &margin,
                          const QSizeF &cacheSize);
    // A whole picture of a viewport at a pixel ratio.
    static Cache pictureOf(const Geometry &geometry, const MapViewport &viewport, qreal ratio);
    // Where the view's top left corner lies in the picture, in device pixels,
    // when the picture holds all of the view; otherwise none.
    static std::optional<QPoint> originIn(const Cache &cache, const MapViewport &viewport, qreal ratio);
    // Has a worker draw the picture of this view unless one is drawn or under way.
    void requestPicture(const MapViewport &viewport, qreal ratio);
    // Draws the view itself for want of a picture, keeping the drawing for
    // the next frames of the same view where memory for it is at hand.
    void drawInFrame(QPainter &painter, const MapViewport &viewport, qreal ratio);
    // Has a worker make and touch an image of this many device pixels.
    void makeSpare(const QSize &pixels, qreal ratio);
    // Lets go of the frame's own drawing once a picture serves the view.
    void dropDrawing();
    // Sizes the picture's blocks, all empty, and notes the pixel each fill
    // colour leaves.
    static void noteFills(Cache &cache, const Geometry &geometry);
    // Notes what each block of these rows of the cached picture holds.
    static void markBlocks(const Cache &cache, int top, int height, qint16 *blocks);
    // Blits the picture's part `source` (device pixels) to the screen's top
    // left corner, skipping blocks that hold nothing and filling those of
    // one fill colour.
    static void blitCache(const Cache &cache, QPainter &painter, const QRect &source, const QSizeF &size);
    // Calls `piece(part, kind)` for each run of like blocks of the picture's
    // part `source` (device pixels) that holds something, cut to `source`.
    template <typename Piece> static void forEachRun(const Cache &cache, const QRect &source, Piece &&piece);
    // Keeps only the picture's mixed blocks (Cache::packed) and lets go of
    // its image, at whole pixel ratios; at others it is blitted whole.
    static void pack(Cache &cache);
    // Draws the picture's pixels of `part`, a part of one run of mixed
    // blocks, onto `target`.
    static void drawMixed(const Cache &cache, QPainter &painter, const QRectF &target, const QRect &part,
                          const QRectF &from);
    // Draws a picture of another zoom scaled onto the view when it covers
    // all of it; false when it does not.
    static bool drawScaled(const Cache &cache, QPainter &painter, const MapViewport &viewport, qreal ratio);

    std::shared_ptr<const Geometry> geometry_;

    static constexpr qint16 emptyBlock = -2;
    static constexpr qint16 mixedBlock = -1;
    Cache cache_;
    // A picture drawn for where the view is heading, while `cache_` still serves the view.
    Cache ahead_;
    double lastZoom_ = -1;
    // The view and pixel ratio of the last frame.
    std::optional<std::pair<MapViewport, qreal>> lastFrame_;
    bool drewDirectly_ = false;
    bool standingIn_ = false;
    // Started by a frame that shows another zoom's picture scaled.
    QTimer *zoomHeld_;
    static constexpr int zoomHoldMs = 150;
    int drawingsInFrames_ = 0;
    // The view drawn by a frame for want of a picture, without margins:
    // shown again while the view stays put and its picture is still to come.
    Cache drawn_;
    // Memory for that drawing, made and touched on a worker: fresh
    // megabytes written first by the UI thread cost it a page fault every
    // few kilobytes, tens of milliseconds on a busy machine.
    QImage spare_;
    bool makingSpare_ = false;
    // A picture is drawn for the view on a worker, one at a time; a view
    // asked for meanwhile waits for it.
    bool drawingPicture_ = false;
    std::optional<std::pair<MapViewport, qreal>> nextPicture_;

    struct Prepared {
        std::shared_ptr<const Geometry> geometry;
        Cache cache;
    };
    std::optional<Prepared> prepared_;
    // The polygons being drawn ahead; a newer prepare() or setPolygons() drops the older.
    QList<MapPolygon> preparing_;
    quint64 prepareTicket_ = 0;
};

} // namespace tovran
