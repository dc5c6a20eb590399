#pragma once

#include "core/map/map_layer.h"
#include "core/map/tile_id.h"
#include "core/map/vector/vector_style.h"
#include "core/map/vector/vector_tile_renderer.h"

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <memory>

namespace tovran {

class TileDiskCache;
class TileFetcher;

struct VectorTileLayerSettings {
    // Tiles are requested at the map's zoom plus this offset (512-pixel tiles
    // on a 256-pixel zoom scale: one level below).
    int tileOffset = -1;
    qint64 diskCacheBytes = 52428800;
    std::chrono::seconds diskCacheAge{14 * 24 * 3600};
    // Worker threads for decoding and drawing.
    int concurrency = 3;
    // Decoded tile data kept in memory, with what drawing it keeps (its filter
    // answers and coverage). Grown to hold what the current view's tiles
    // hold, so tiles in view do not evict each other; the margin for tiles
    // just left never past this budget scaled by the pixel ratio's area, as
    // the coverage kept grows.
    qint64 memoryDataBytes = 25165824;
    // Drawn tiles kept in memory, in bytes whatever the pixel ratio (a drawn
    // tile at ratio 2 weighs four times one at ratio 1). Never less than what
    // the current view needs, so tiles in view do not evict each other.
    qint64 drawnTileBytes = 64LL * 1024 * 1024;
    // Labels along lines kept drawn turned, in bytes. Never less than what the
    // current view shows, so labels in view do not evict each other.
    qint64 turnedLabelBytes = 24LL * 1024 * 1024;
    int maxTileZoom = 22;
    std::chrono::seconds retryFailedAfter{30};
};

// The basemap drawn from a style: tiles are fetched, decoded and drawn into
// images on worker threads; painting only blits those images and places labels.
class VectorTileLayer : public MapLayer {
    Q_OBJECT
public:
    VectorTileLayer(std::shared_ptr<const VectorStyle> style, const VectorTileLayerSettings &settings,
                    std::shared_ptr<TileDiskCache> diskCache, QObject *parent = nullptr);
    explicit VectorTileLayer(std::shared_ptr<const VectorStyle> style, QObject *parent = nullptr);
    ~VectorTileLayer() override;

    void paint(QPainter &painter, const MapViewport &viewport) override;

    const VectorTileLayerSettings &settings() const { return settings_; }
    std::shared_ptr<const VectorStyle> style() const { return style_; }
    // No fetch, decode or drawing under way.
    bool isIdle() const;
    // Whether the last paint found every tile drawn.
    bool lastPaintComplete() const { return lastPaintComplete_; }
    int tileZoomFor(double mapZoom) const;
    // Memory held by drawn tiles.
    qint64 drawnBytes() const { return qint64(drawn_.totalCost()) * 1024; }
    // Memory held by decoded tile data, with the filter answers kept for it.
    qint64 dataBytes() const { return qint64(vectorData_.totalCost()) * 1024; }
    // Memory held by pictures of tiles let go of, for the next tiles drawn.
    qint64 spareBytes() const { return spares_->bytes(); }
    // Downloads waiting for a free connection.
    int queuedFetches() const;
    // Style layers (by index) whose labels are not drawn, say because the map
    // draws the same names itself.
    void setHiddenSymbolLayers(QSet<int> layerIndexes);
    const QSet<int> &hiddenSymbolLayers() const { return hiddenSymbolLayers_; }

signals:
    void idle();

private:
    struct SourceState {
        bool loading = false;
        QDateTime failedAt;
    };
    struct KeptData {
        std::shared_ptr<const MvtTile> tile;
        qint64 bytes = 0;
    };

    bool ensureSources(const TileId &tile);
    void requestSource(const StyleSource &source, const TileId &dataTile);
    void startRender(const TileId &tile);
    void jobFinished();
    QString sourceKey(const QString &source, const TileId &tile) const;
    QUrl sourceUrl(const StyleSource &source, const TileId &dataTile) const;
    TileId dataTileFor(const StyleSource &source, const TileId &tile) const;
    // What the view's decoded tiles weigh, but for `except`; finding them
    // marks them as used last, so that others are dropped first.
    qint64 viewDataBytes(const QString &except = {});
    void setDataBudget(qint64 viewBytes);
    void keepData(const QString &key, std::shared_ptr<const MvtTile> tile, qint64 bytes);
    static qint64 drawnWeight(const RenderedTile &tile);
    // What the view's drawn tiles weigh with their labels, but for `except`;
    // finding them marks them as used last, so that others are dropped first.
    qint64 viewDrawnBytes(const TileId *except = nullptr);
    void setDrawnBudget(qint64 viewBytes);
    // Asks the shared label cache for room for the labels of the view's
    // drawn tiles, so that a redraw of any of them finds its labels drawn.
    void askLabelRoom();
    void placeSymbols(QPainter &painter, const QTransform &screen, const MapViewport &viewport,
                      const QList<std::pair<TileId, const RenderedTile *>> &drawn);
    // The picture of a drawn tile scaled to `size` device pixels for the
    // current zoom, or none yet: then it is scaled on the pool.
    const QImage *scaledTile(const TileId &tile, const QImage &image, const QSize &size);

    std::shared_ptr<const VectorStyle> style_;
    VectorTileLayerSettings settings_;
    TileFetcher *fetcher_;
    QThreadPool pool_;
    QList<const StyleSource *> usedSources_;
    QCache<QString, KeptData> vectorData_;
    // The keys of the decoded tiles the last painted view draws from.
    QSet<QString> viewData_;
    QCache<QString, QImage> rasterData_;
    QHash<QString, SourceState> sourceStates_;
    // A drawn tile in the layer's keeping: its picture, once let go, goes
    // to the spares for the next tile drawn.
    struct DrawnTile : RenderedTile {
        DrawnTile(RenderedTile &&tile, std::shared_ptr<SparePictures> spares)
            : RenderedTile(std::move(tile)), spares(std::move(spares)) {}
        ~DrawnTile() { spares->giveBack(std::move(image)); }
        std::shared_ptr<SparePictures> spares;
    };
    QCache<TileId, DrawnTile> drawn_;
    // Pictures of tiles let go of while others wait to be drawn.
    std::shared_ptr<SparePictures> spares_ = std::make_shared<SparePictures>();
    // As many spares as draws are about to start, none at rest.
    void wantSpares();
    // The tiles the last painted view shows.
    QSet<TileId> viewTiles_;
    qint64 labelRoom_ = 0;
    QHash<TileId, std::shared_ptr<std::atomic_bool>> rendering_;
    qreal pixelRatio_ = 0;
    // Between whole zoom levels the tiles are shown scaled. Resampling every
    // tile on every frame of a pan costs more than the rest of the frame, so
    // once the zoom stays put each tile is scaled once, on the pool, and
    // blitted from then on; until then it is drawn scaled as before.
    QCache<TileId, QImage> scaled_;
    QSet<TileId> scaling_;
    double scaledZoom_ = -1;
    double lastZoom_ = -1;
    int jobs_ = 0;
    bool lastPaintComplete_ = false;
    QSet<int> hiddenSymbolLayers_;
    // Labels along lines drawn turned once, on a whole device pixel, by
    // label picture and angle: turning and resampling each of them on every
    // frame of a pan is most of the frame at pixel ratio 2.
    struct TurnedLabel {
        QImage picture;   // at the view's pixel ratio
        QPoint topLeft;   // from the anchor, in device pixels
        QPainter::RenderHints hints;
    };
    TurnedLabel turnedLabel(const SymbolCandidate &symbol, double angle, qreal ratio, QPainter::RenderHints hints);
    QCache<std::pair<qint64, double>, TurnedLabel> turned_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tovran
