#pragma once

#include "core/map/map_layer.h"
#include "core/map/point_grid.h"

#include <QBitArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QTimer;

namespace tovran {

// A fixed-size box centred on a position (or set off from it by `offset`), drawn by its own painter function.
// The drawing depends only on the box: it is made once per marker list and
// reused while the map moves.
struct MapMarker {
    LatLng point;
    QSizeF size{24, 24};
    // Where the box's centre lies from the point, in pixels: a label moved
    // beside its point keeps the picture it had on it.
    QPointF offset;
    // Called on a worker thread for large lists: it may use only what it holds.
    std::function<void(QPainter &, const QRectF &)> paint;
    // Only interactive markers take taps; the others let them through.
    bool interactive = false;
    std::function<void()> onTap;
    QString key;
    // Markers that paint the same picture share a non-zero content key; a new
    // list reuses the pictures of recent ones with equal keys instead of
    // painting them again.
    quint64 contentKey = 0;
};

class MarkerLayer : public MapLayer {
    Q_OBJECT
public:
    explicit MarkerLayer(QObject *parent = nullptr);
    ~MarkerLayer() override;

    // A list of this many markers or more is made ready on a worker thread
    // (every picture painted, the tiles of the view drawn) while the list
    // before it stays on screen, and is then drawn from tiles that a pan only
    // moves. A smaller list shows at once and is drawn marker by marker.
    static constexpr qsizetype largeListSize = 1000;

    void setMarkers(QList<MapMarker> markers);
    // The newest list handed over; a large one shows once it is ready.
    const QList<MapMarker> &markers() const { return markers_; }
    // Whether a list handed over is still being made ready.
    bool isPreparingList() const { return listJob_ != nullptr || pictureJob_ != nullptr; }
    // Lets a small list with many pictures still to paint have them painted
    // on a worker, showing the list before it meanwhile, rather than in its
    // first frame. Only for markers whose paint functions may run on a worker.
    void setPaintsAheadOnWorker(bool onWorker) { paintsAheadOnWorker_ = onWorker; }
    // A small list with at least this many pictures to paint has them painted
    // on a worker, where the layer allows it: fewer cost the frame less than
    // a worker takes to set up its fonts.
    static constexpr qsizetype workerPictureCount = 24;
    // The pictures a large list keeps, in bytes. Past them (tens of
    // thousands of stations, each with a name card of its own) the rest are
    // painted where a tile needs them and let go: kept, they took a gigabyte.
    void setKeptPictureBytes(qint64 bytes) { keptPictureBytes_ = bytes; }
    // Whether the last frame showed a large list's earlier tiles, or gaps,
    // while workers draw the tiles of its view.
    bool isStandingIn() const { return standingIn_; }
    // Paints the pictures of a list likely to come next (the same stations
    // with another layer on) a few at a time while the event loop is idle, so
    // that switching to it paints nothing. A new call replaces the old list.
    void prepare(QList<MapMarker> markers);
    // Whether a frame showing this list would find every keyed picture drawn
    // already. False until the first frame has told the layer its pixel ratio.
    bool hasPicturesFor(const QList<MapMarker> &markers) const;
    // Pictures can be painted ahead once a frame has told the pixel ratio.
    bool canPrepare() const { return imageRatio_ > 0; }
    // How long one idle turn of prepare() paints; 0 paints nothing ahead,
    // leaving every picture to the frame.
    void setPrepareSlice(int milliseconds) { prepareSliceMs_ = milliseconds; }
    // Draws (and lets be tapped) only the markers of a small list that fit
    // whole in the open part of the view, inside its edges and outside what
    // the view keeps covered: labels are never shown cut.
    void setWholeOnly(bool wholeOnly) { wholeOnly_ = wholeOnly; }
    bool isWholeOnly() const { return wholeOnly_; }

    void paint(QPainter &painter, const MapViewport &viewport) override;
    bool tapAt(const QPointF &screen, const MapViewport &viewport) override;
    bool hitsInteractive(const QPointF &screen, const MapViewport &viewport) const override;

    // A marker's drawing in device pixels, cropped to what it painted, and
    // where that crop sits from the top-left of the marker's box: most of a
    // box is often empty, and blending empty pixels costs as much as painted
    // ones.
    struct Picture {
        QImage image;
        QPoint offset;
    };
    // Where the shown markers are and how large: what drawing them and
    // finding one under a tap need, shared with workers.
    struct Placement {
        PointGrid grid;  // the markers' positions on the world at zoom 0
        // Each marker's box from its point.
        std::vector<QRectF> boxes;
        // Twice the farthest any box reaches from its point, across and down.
        QSizeF largest;
    };
    // The device pixels of one camera (zoom, bearing, pixel ratio), turned so
    // that the screen is a shift of them: markers keep their place in it
    // while the map pans, so do the tiles drawn in it.
    struct Frame {
        double zoom = -1;
        double bearing = 0;
        qreal ratio = 0;
        bool operator==(const Frame &) const = default;
    };

signals:
    void markerTapped(const QString &key);
    // After each idle turn of prepare().
    void prepareProgressed();

private:
    struct ListJob;
    struct TileJob;
    struct PictureJob;
    struct Tiles {
        Frame frame;
        quint64 generation = 0;
        // By packed tile column and row; a null image where no marker reaches.
        QHash<quint64, QImage> images;
    };

    // Whether a marker's box (in the view's coordinates) lies wholly in the open part.
    bool fitsWhole(const QRectF &box) const;
    // Index of the top-most interactive marker under the point, or -1.
    qsizetype interactiveMarkerAt(const QPointF &screen, const MapViewport &viewport) const;

    // The marker's picture, painted or taken from the kept ones on first use.
    const Picture &pictureAt(qsizetype index);
    void showNow(QList<MapMarker> markers);
    void startListJob(QList<MapMarker> markers);
    // Paints a small list's missing pictures on a worker and then shows it;
    // false when there are too few to be worth it.
    bool startPictureJob(const QList<MapMarker> &markers);
    void adoptPictures(PictureJob &job);
    void adoptList(ListJob &job);
    void drawMarkers(QPainter &painter, const MapViewport &viewport);
    void drawTiles(QPainter &painter, const MapViewport &viewport);
    void drawStandIn(QPainter &painter, const MapViewport &viewport);
    // Points the tiles at the last frame; the outgoing ones stand in meanwhile.
    void retargetTiles();
    // Whether tiles of an earlier frame of the shown list can stand in.
    bool hasStandIn() const;
    void scheduleTiles();
    void startTileJob();
    void releaseLater();

    QList<MapMarker> markers_;
    // The list on screen, its pictures and where its markers are.
    QList<MapMarker> shown_;
    std::shared_ptr<std::vector<Picture>> pictures_ = std::make_shared<std::vector<Picture>>();
    QBitArray painted_;
    // The shown list was made ready by a worker (a large list): workers draw
    // its tiles.
    bool madeReady_ = false;
    // Every picture of the shown list is painted and kept. A large list that
    // is not keeps some (`painted_` tells which) and its tiles paint the rest.
    bool complete_ = false;
    std::shared_ptr<const Placement> placement_ = std::make_shared<Placement>();
    // The pictures of the shown large list by content key, for the next one.
    QHash<quint64, Picture> byKey_;
    quint64 generation_ = 0;

    Tiles tiles_;
    // The tiles of an earlier zoom, shown scaled until the new ones are in.
    Tiles previous_;
    bool standingIn_ = false;
    qint64 keptPictureBytes_ = 48LL * 1024 * 1024;
    Frame lastFrame_;
    QRect lastView_;
    QTimer *tileTimer_;
    std::shared_ptr<TileJob> tileJob_;
    std::shared_ptr<ListJob> listJob_;
    std::shared_ptr<PictureJob> pictureJob_;
    bool paintsAheadOnWorker_ = false;

    QHash<quint64, Picture> outgoing_;
    // Recent pictures by content key, across lists: switching back to an
    // earlier list (a weather layer turned off and on) paints nothing again.
    QCache<quint64, Picture> recent_;
    qreal imageRatio_ = 0;
    // The pixel ratio the shown list's pictures were painted at.
    qreal picturesRatio_ = 0;
    QList<MapMarker> prepared_;
    bool preparing_ = false;
    int prepareSliceMs_ = 4;
    bool wholeOnly_ = false;
    // The open part of the last frame, in the view's own coordinates; none before the first.
    std::optional<QRegion> open_;
    void prepareSome();
};

} // namespace tovran
