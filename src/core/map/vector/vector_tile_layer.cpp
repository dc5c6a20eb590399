/*
 * Paints a map of styled tiles that fills in over repaints. A paint draws what is ready, asks for
 * missing source data, starts draws on a worker pool and shows coarser or finer tiles meanwhile;
 * results come back to the layer, land in its caches and emit changed(), so that the next paint
 * gets further. Data moves from fetched source tiles to drawn tiles to pictures scaled for a
 * fractional zoom. Labels stay out of the pictures and are placed last, across all tiles shown, so
 * that they neither collide nor repeat. Cache budgets follow the view and are set before
 * inserting, or the view would evict itself.
 */
#include "core/map/vector/vector_tile_layer.h"

#include "core/map/tile_disk_cache.h"
#include "core/map/tile_fetcher.h"
#include "core/map/vector/label_image_cache.h"

#include <QPainter>
#include <QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace tovran {

namespace {
// Side of a drawn tile before the pixel ratio: at ratio 1.5 its picture is 768 pixels wide.
constexpr int tilePixels = 512;
// Six levels up, a tile covers 1/64 of its ancestor's side, 8 of 512 pixels at ratio 1.
constexpr int maxFallbackLevels = 6;

// Placed label boxes on a coarse grid, for the greedy collision test.
class CollisionGrid {
public:
    // The added one covers the part cell at the far edge: a view of 800 by 600 gets 13 columns and
    // 10 rows. It also leaves one cell for an empty view, which the clamps below rely on.
    explicit CollisionGrid(const QSizeF &size) : columns_(int(size.width() / cell) + 1), rows_(int(size.height() / cell) + 1),
                                                 cells_(size_t(columns_ * rows_)) {}

    // True when none of the boxes overlaps a placed one; boxes that merely touch do not count as
    // overlapping. The boxes of one label are not tested against each other, as they go in
    // together only after the test.
    bool isFree(const QList<QRectF> &boxes) const {
        for (const auto &box : boxes) {
            bool outside = true;
            forCells(box, [&](const std::vector<QRectF> &bucket) {
                for (const auto &placed : bucket)
                    if (placed.intersects(box)) outside = false;
            });
            if (!outside) return false;
        }
        return true;
    }

    // Stores a box in each cell it touches, so that a later box sharing any of those cells meets
    // it. The cell range must be worked out as in forCells, or overlaps would be missed.
    void insert(const QList<QRectF> &boxes) {
        for (const auto &box : boxes) {
            const int x0 = std::clamp(int(box.left() / cell), 0, columns_ - 1), x1 = std::clamp(int(box.right() / cell), 0, columns_ - 1);
            const int y0 = std::clamp(int(box.top() / cell), 0, rows_ - 1), y1 = std::clamp(int(box.bottom() / cell), 0, rows_ - 1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) cells_[size_t(y * columns_ + x)].push_back(box);
        }
    }

private:
    static constexpr double cell = 64;
    // Calls f for the cells a box touches. Parts beyond the view are clamped to the edge cells, so
    // boxes out there are still compared with each other: with 13 columns, a box from x = -30 to
    // 70 visits columns 0 and 1.
    template <typename F> void forCells(const QRectF &box, F &&f) const {
        const int x0 = std::clamp(int(box.left() / cell), 0, columns_ - 1), x1 = std::clamp(int(box.right() / cell), 0, columns_ - 1);
        const int y0 = std::clamp(int(box.top() / cell), 0, rows_ - 1), y1 = std::clamp(int(box.bottom() / cell), 0, rows_ - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) f(cells_[size_t(y * columns_ + x)]);
    }
    int columns_;
    int rows_;
    // Row by row: cell (x, y) is at y * columns_ + x.
    std::vector<std::vector<QRectF>> cells_;
};
// A tile without a see-through pixel is kept as RGB32 (the same bits): it is
// then copied rather than blended onto the view.
void keepOpaqueAsRgb32(QImage &image) {
    // A null picture has another format too and is left as it is.
    if (image.format() != QImage::Format_ARGB32_Premultiplied) return;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        // Anding a row keeps an alpha of 255 only if all its pixels have it: one pixel at 0x80
        // clears bits of it. Testing after each row ends the scan early for tiles that are
        // see-through near the top.
        quint32 alpha = 0xff000000u;
        for (int x = 0; x < image.width(); ++x) alpha &= line[x];
        if (alpha != 0xff000000u) return;
    }
    // The format doubles as a mark: paint() reads RGB32 as "covers its place fully" when it
    // decides whether to fill the background.
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

// The painter set to work in device pixels, its own scale undone. A picture
// at the device's ratio drawn there at a whole pixel is copied pixel for
// pixel; drawn through the painter's scale it is resampled at every ratio but
// 1 and 2, even onto whole device pixels.
void paintInDevicePixels(QPainter &painter, qreal ratio) {
    // This replaces the whole transform, any translation included, so callers must add the
    // painter's own shift to the positions they pass on.
    painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
}

// The target is given in the picture's own pixels. Drawn at a point instead, the picture would be
// shrunk by its device pixel ratio.
void copyOnto(QPainter &painter, const QPoint &device, const QImage &picture) {
    painter.drawImage(QRectF(device, picture.size()), picture, QRectF(picture.rect()));
}

} // namespace

// Cache costs are counted in KiB throughout, each entry costing at least 1; the raster cache thus
// holds 32 MiB.
VectorTileLayer::VectorTileLayer(std::shared_ptr<const VectorStyle> style, const VectorTileLayerSettings &settings,
                                 std::shared_ptr<TileDiskCache> diskCache, QObject *parent)
    : MapLayer(Kind::basemap, parent), style_(std::move(style)), settings_(settings),
      fetcher_(new TileFetcher(std::move(diskCache), 6, this)) {
    pool_.setMaxThreadCount(std::max(1, settings_.concurrency));
    setDataBudget(0);
    rasterData_.setMaxCost(32 * 1024);
    drawn_.setMaxCost(qsizetype(std::max<qint64>(1, settings_.drawnTileBytes / 1024)));
    turned_.setMaxCost(qsizetype(std::max<qint64>(1, settings_.turnedLabelBytes / 1024)));
    // Only sources that a layer other than the background draws from are worth fetching.
    QSet<QString> used;
    for (const auto &layer : style_->layers)
        if (layer.type != StyleLayer::Type::background) used.insert(layer.source);
    // Sources without a tile template are left out, as sourceUrl() takes the first one unasked.
    // The pointers kept here point into the style, which style_ holds for as long as the layer
    // lives.
    for (const auto &source : style_->sources)
        if (used.contains(source.id) && source.type != StyleSource::Type::unsupported && !source.tiles.isEmpty())
            usedSources_ << &source;
}

VectorTileLayer::VectorTileLayer(std::shared_ptr<const VectorStyle> style, QObject *parent)
    : VectorTileLayer(std::move(style), VectorTileLayerSettings{},
                      std::make_shared<TileDiskCache>(TileDiskCache::defaultDirectory(QStringLiteral("vector")),
                                                      VectorTileLayerSettings{}.diskCacheBytes,
                                                      VectorTileLayerSettings{}.diskCacheAge),
                      parent) {}

// Callbacks hold their own share of the alive_ flag and test it before touching a member, so it is
// lowered first. Raising the cancel flags and dropping queued jobs before the wait keeps that wait
// to the jobs already running.
VectorTileLayer::~VectorTileLayer() {
    *alive_ = false;
    LabelImageCache::shared().setViewRoom(this, 0);
    for (const auto &flag : std::as_const(rendering_)) flag->store(true);
    pool_.clear();
    pool_.waitForDone();
}

// With a tileOffset of -1, zoom 11.4 gives tiles of level 10 and zoom 11.5 those of level 11,
// since halves round up.
int VectorTileLayer::tileZoomFor(double mapZoom) const {
    return std::clamp(int(std::lround(mapZoom)) + settings_.tileOffset, 0, settings_.maxTileZoom);
}

bool VectorTileLayer::isIdle() const { return jobs_ == 0; }

int VectorTileLayer::queuedFetches() const { return fetcher_->queued(); }

// TMS counts rows from the other end: at level 3, row 2 becomes 8 - 1 - 2 = 5. Only the URL is
// flipped; keys and drawing keep the usual row.
QUrl VectorTileLayer::sourceUrl(const StyleSource &source, const TileId &dataTile) const {
    const int y = source.tms ? (1 << dataTile.z) - 1 - dataTile.y : dataTile.y;
    return QUrl(TileId{dataTile.z, dataTile.x, y}.fillTemplate(source.tiles.first()));
}

// Names a source's data tile in the data caches, the fetch states and viewData_ alike. It takes
// the data tile, not the drawn one, so that drawn tiles sharing data find the same entry.
QString VectorTileLayer::sourceKey(const QString &source, const TileId &tile) const {
    return source + QLatin1Char('/') + tile.toString();
}

// Beyond the source's deepest level the data comes from an ancestor: with maxZoom 14, a tile of
// level 16 uses the one two levels up. Up to level 14 it is the tile itself.
TileId VectorTileLayer::dataTileFor(const StyleSource &source, const TileId &tile) const {
    const int z = std::min(tile.z, source.maxZoom);
    return tile.parent(tile.z - z);
}

// Tiles not held yet count as nothing. keepData() leaves out the key it is about to replace, whose
// old weight would otherwise be counted besides the new one. Asking the cache for a tile also
// marks it as recently used.
qint64 VectorTileLayer::viewDataBytes(const QString &except) {
    qint64 bytes = 0;
    for (const QString &key : std::as_const(viewData_))
        if (key != except)
            if (const KeptData *kept = vectorData_.object(key)) bytes += kept->bytes;
    return bytes;
}

void VectorTileLayer::setDataBudget(qint64 viewBytes) {
    // Room for the view's tiles and half as much again for those just left,
    // as for drawn tiles; the margin within what the budget becomes at this
    // pixel ratio, so that tiles of outsize data cannot take memory without
    // bound. The view's own tiles always stay: dropped, they would be fetched
    // and decoded again on the next paint, and again, for as long as the
    // view is shown.
    const qint64 most = qint64(double(settings_.memoryDataBytes) * std::max(1.0, double(pixelRatio_ * pixelRatio_)));
    // With memoryDataBytes at 64 MiB and a ratio of 2, the margin ends at 256 MiB: a view of 100
    // MiB gets 150, one of 200 gets 256, and one of 300 gets just its 300.
    const qint64 budget = std::max({settings_.memoryDataBytes, viewBytes, std::min(viewBytes * 3 / 2, most)});
    vectorData_.setMaxCost(qsizetype(std::max<qint64>(1, budget / 1024)));
}

void VectorTileLayer::keepData(const QString &key, std::shared_ptr<const MvtTile> tile, qint64 bytes) {
    // The budget first: a tile of the view grown by its draw must not push
    // out another of the view.
    setDataBudget(viewDataBytes(key) + (viewData_.contains(key) ? bytes : 0));
    // The cache owns the new entry and deletes one it already has under this key. An entry heavier
    // than the whole budget is deleted at once, so callers must not count on finding it
    // afterwards.
    vectorData_.insert(key, new KeptData{std::move(tile), bytes}, qsizetype(std::max<qint64>(1, bytes / 1024)));
}

// The labels' pictures count as well, since they are kept as long as the tile is.
qint64 VectorTileLayer::drawnWeight(const RenderedTile &tile) {
    qint64 bytes = tile.image.sizeInBytes();
    for (const auto &symbol : tile.symbols) bytes += symbol.image.sizeInBytes();
    return bytes;
}

// Pass the tile about to be inserted as `except`, so that its estimate is not added to its real
// weight. At ratio 1.5 a tile not drawn yet counts as 768 * 768 * 4 bytes, or 2304 KiB.
qint64 VectorTileLayer::viewDrawnBytes(const TileId *except) {
    // A tile not drawn yet counts as its picture: its labels are not known.
    const qint64 side = qint64(std::ceil(tilePixels * pixelRatio_));
    qint64 bytes = 0;
    for (const TileId &tile : std::as_const(viewTiles_)) {
        if (except && tile == *except) continue;
        const RenderedTile *drawn = drawn_.object(tile);
        bytes += drawn ? drawnWeight(*drawn) : side * side * 4;
    }
    return bytes;
}

// At ratio 1 a picture takes 1 MiB, so twelve tiles without labels ask for 18 MiB, unless
// drawnTileBytes is more.
void VectorTileLayer::setDrawnBudget(qint64 viewBytes) {
    // Room for the view's tiles with their labels, and half as much again
    // for those just left, which a pan back shows at once.
    drawn_.setMaxCost(qsizetype(std::max<qint64>(1, std::max(settings_.drawnTileBytes, viewBytes * 3 / 2) / 1024)));
}

void VectorTileLayer::askLabelRoom() {
    // Labels are drawn at the view's pixel ratio, so the room follows it.
    qint64 labels = 0;
    for (const TileId &tile : std::as_const(viewTiles_))
        if (const RenderedTile *drawn = drawn_.object(tile)) labels += drawn->labelBytes;
    const qint64 room = LabelImageCache::roomForView(labels);
    // Called on each paint and for each new tile of the view, so the shared cache is told only
    // when the answer changes.
    if (room == labelRoom_) return;
    labelRoom_ = room;
    LabelImageCache::shared().setViewRoom(this, room);
}

// No more spare pictures than draws that can run at once: nine tiles waiting with a concurrency of
// 4 want 4, and none waiting want 0. Call it whenever rendering_ has grown or shrunk.
void VectorTileLayer::wantSpares() {
    spares_->setWanted(int(std::min<qsizetype>(rendering_.size(), std::max(1, settings_.concurrency))));
}

// Each ++jobs_ for a fetch, a draw or a scaling needs exactly one call here, or idle() comes early
// or not at all. Callbacks call it after changed(), so that work a listener starts at once is
// counted before the test for zero.
void VectorTileLayer::jobFinished() {
    if (--jobs_ == 0) emit idle();
}

// Does nothing while the tile is being fetched or until retryFailedAfter has passed since it
// failed. The entry in sourceStates_ stands for a fetch under way or a failure; success removes
// it, and the data in the cache is then the sign.
void VectorTileLayer::requestSource(const StyleSource &source, const TileId &dataTile) {
    const QString key = sourceKey(source.id, dataTile);
    SourceState &state = sourceStates_[key];
    if (state.loading) return;
    if (state.failedAt.isValid() &&
        state.failedAt.secsTo(QDateTime::currentDateTimeUtc()) < settings_.retryFailedAfter.count())
        return;
    state = {true, {}};
    ++jobs_;
    const bool isVector = source.type == StyleSource::Type::vector;
    const auto alive = alive_;
    // Decoded off the UI thread by the fetcher, which caches only what decodes:
    // a damaged tile fails (and is retried later) instead of being stored.
    const TileFetcher::Reader reader = isVector ? TileFetcher::Reader([](const QByteArray &bytes) {
        // The readers return untyped pointers, so the callback must cast back to the type that
        // isVector chose here.
        return std::static_pointer_cast<const void>(std::make_shared<const MvtTile>(decodeMvt(bytes)));
    }) : TileFetcher::Reader([](const QByteArray &bytes) -> std::shared_ptr<const void> {
        QImage image = QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return nullptr;
        return std::make_shared<const QImage>(std::move(image));
    });
    fetcher_->fetch(sourceUrl(source, dataTile), reader,
                    [this, alive, key, isVector](TileFetcher::Status status, const std::shared_ptr<const void> &value) {
        if (!*alive) return;
        // A failure notes its time, which holds back the next request. A cancelled fetch leaves no
        // entry, so that a tile coming back into view is asked for at once.
        if (status != TileFetcher::Status::ok) {
            sourceStates_[key] = {false, status == TileFetcher::Status::failed ? QDateTime::currentDateTimeUtc() : QDateTime()};
            if (status == TileFetcher::Status::cancelled) sourceStates_.remove(key);
            // A failure needs a repaint too: ensureSources() then passes over the source and the
            // tile can be drawn without it.
            emit changed();
            jobFinished();
            return;
        }
        sourceStates_.remove(key);
        if (isVector) {
            // No tile here (404, 204) draws as an empty one.
            auto tile = value ? std::static_pointer_cast<const MvtTile>(value) : std::make_shared<const MvtTile>();
            // Weighed before the call, as the tile is moved away in its arguments.
            const qint64 bytes = tile->approximateBytes();
            keepData(key, std::move(tile), bytes);
        } else {
            // No tile here is kept as a null picture, which counts as present and so is not asked
            // for again while it is held.
            QImage image = value ? *std::static_pointer_cast<const QImage>(value) : QImage();
            const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
            rasterData_.insert(key, new QImage(std::move(image)), cost);
        }
        emit changed();
        jobFinished();
    });
}

// True when the tile can be drawn now: each source it uses is held, starts at a deeper level or
// failed a short while ago. The loop does not stop at the first one missing, so that all fetches
// start together.
bool VectorTileLayer::ensureSources(const TileId &tile) {
    bool ready = true;
    for (const StyleSource *source : std::as_const(usedSources_)) {
        if (tile.z < source->minZoom) continue;
        const TileId dataTile = dataTileFor(*source, tile);
        const QString key = sourceKey(source->id, dataTile);
        const bool present = source->type == StyleSource::Type::vector ? vectorData_.contains(key) : rasterData_.contains(key);
        if (present) continue;
        const auto state = sourceStates_.constFind(key);
        if (state != sourceStates_.constEnd() && !state->loading && state->failedAt.isValid() &&
            state->failedAt.secsTo(QDateTime::currentDateTimeUtc()) < settings_.retryFailedAfter.count())
            continue;  // failed recently: draw without it
        // Also reached while the tile is loading; requestSource() then returns at once, and the
        // draw still waits.
        requestSource(*source, dataTile);
        ready = false;
    }
    return ready;
}

// Gathers the data on the layer's own thread, draws on the pool and takes the result back here.
// The request shares ownership of the style and data, so either may leave the caches while the
// draw runs. Call it once ensureSources() is true; a source without data is simply left out.
void VectorTileLayer::startRender(const TileId &tile) {
    TileRenderRequest request;
    // The data drawn from, weighed again on the worker once the draw kept its
    // filter answers with it.
    struct Weighed {
        QString key;
        std::shared_ptr<const MvtTile> data;
        qint64 bytes = 0;
    };
    std::vector<Weighed> weighed;
    request.style = style_;
    request.tile = tile;
    request.tileSize = tilePixels;
    request.pixelRatio = pixelRatio_;
    request.pictures = spares_;
    for (const StyleSource *source : std::as_const(usedSources_)) {
        if (tile.z < source->minZoom) continue;
        const TileId dataTile = dataTileFor(*source, tile);
        const QString key = sourceKey(source->id, dataTile);
        if (source->type == StyleSource::Type::vector) {
            if (const KeptData *data = vectorData_.object(key)) {
                request.vectors.insert(source->id, {data->tile, dataTile});
                weighed.push_back({key, data->tile});
            }
        } else if (auto *image = rasterData_.object(key)) {
            request.rasters.insert(source->id, {*image, dataTile});
        }
    }
    // Both the way to stop the draw and its identity: the callback compares this pointer to tell
    // its own draw from a later one of the same tile.
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    rendering_.insert(tile, cancelled);
    ++jobs_;
    const auto alive = alive_;
    const qreal ratio = pixelRatio_;
    QtConcurrent::run(&pool_, [request = std::move(request), cancelled, weighed = std::move(weighed)]() mutable {
        // The request holds a bare pointer; the lambda's own share of the flag keeps it valid
        // during the draw.
        request.cancelled = cancelled.get();
        RenderedTile rendered = renderVectorTile(request);
        keepOpaqueAsRgb32(rendered.image);
        for (Weighed &data : weighed) data.bytes = data.data->approximateBytes();
        return std::pair{std::move(rendered), std::move(weighed)};
    }).then(this, [this, alive, tile, cancelled, ratio](std::pair<RenderedTile, std::vector<Weighed>> done) {
        if (!*alive) return;
        auto &[rendered, weighed] = done;
        // A tile that left the view and came back may have a newer draw under way, whose entry
        // must stay.
        if (rendering_.value(tile) == cancelled) rendering_.remove(tile);
        for (const Weighed &data : weighed) {
            // Only the very data that was drawn from is weighed anew; data evicted or replaced
            // meanwhile is not put back.
            if (const KeptData *held = vectorData_.object(data.key); held && held->tile == data.data)
                keepData(data.key, data.data, data.bytes);
        }
        // paint() empties drawn_ when the pixel ratio changes, and a picture for the old ratio
        // must not slip in afterwards.
        if (!cancelled->load() && ratio == pixelRatio_ && !rendered.image.isNull()) {
            const qint64 bytes = drawnWeight(rendered);
            // The budget first: a tile of the view heavier than its picture
            // alone (labels) must not push out another of the view.
            setDrawnBudget(viewDrawnBytes(&tile) + (viewTiles_.contains(tile) ? bytes : 0));
            drawn_.insert(tile, new DrawnTile(std::move(rendered), spares_), qsizetype(std::max<qint64>(1, bytes / 1024)));
            if (viewTiles_.contains(tile)) askLabelRoom();
            emit changed();
        } else {
            spares_->giveBack(std::move(rendered.image));
        }
        wantSpares();
        jobFinished();
    });
}

// The picture belongs to scaled_ and is good only until that cache next changes, so draw it at
// once. Null means it is not ready: a job is under way or was just started, and the caller draws
// the tile resampled meanwhile.
const QImage *VectorTileLayer::scaledTile(const TileId &tile, const QImage &image, const QSize &size) {
    if (const QImage *kept = scaled_.object(tile); kept && kept->size() == size) return kept;
    if (scaling_.contains(tile) || size.isEmpty()) return nullptr;
    scaling_.insert(tile);
    ++jobs_;
    const auto alive = alive_;
    const double zoom = scaledZoom_;
    const qreal ratio = pixelRatio_;
    QtConcurrent::run(&pool_, [image, size, ratio] {
        // Width and height are rounded apart and may differ by a pixel, hence no fixed aspect
        // ratio.
        QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        return scaled;
    }).then(this, [this, alive, tile, zoom, ratio](QImage scaled) {
        if (!*alive) return;
        // A picture for a zoom or pixel ratio left behind meanwhile is dropped.
        if (zoom == scaledZoom_ && ratio == pixelRatio_) {
            scaling_.remove(tile);
            if (!scaled.isNull()) {
                const qsizetype cost = qsizetype(std::max<qint64>(1, scaled.sizeInBytes() / 1024));
                scaled_.insert(tile, new QImage(std::move(scaled)), cost);
                emit changed();
            }
        }
        jobFinished();
    });
    return nullptr;
}

void VectorTileLayer::paint(QPainter &painter, const MapViewport &viewport) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The pictures kept are for one pixel ratio. Jobs still running compare the ratio they started
    // with and drop their result.
    if (ratio != pixelRatio_) {
        pixelRatio_ = ratio;
        drawn_.clear();
        turned_.clear();
        scaled_.clear();
        scaling_.clear();
    }
    // Compared before lastZoom_ is overwritten. While the zoom is moving, no tile is scaled for a
    // size that the next frame would discard.
    const bool settled = viewport.zoom() == lastZoom_;
    lastZoom_ = viewport.zoom();
    if (viewport.zoom() != scaledZoom_) {
        scaledZoom_ = viewport.zoom();
        scaled_.clear();
        scaling_.clear();
    }
    const int z = tileZoomFor(viewport.zoom());
    const auto tiles = tilesCovering(viewport, z);
    const int count = 1 << z;
    viewTiles_.clear();
    // Columns run on past the world's edge where the map repeats, while the caches know one tile.
    // In C++ -1 % 8 is -1, so the count is added before the second modulo: column -1 becomes 7,
    // and 9 becomes 1. The budgets below read viewTiles_, so it is filled first.
    for (const auto &position : tiles) viewTiles_.insert(TileId{z, ((position.x % count) + count) % count, position.y});
    setDrawnBudget(viewDrawnBytes());
    askLabelRoom();

    const QTransform screen = painter.transform();
    painter.save();
    // 1 when the zoom is one above the tile level, where 512-pixel tiles fit exactly: zoom 12 with
    // level 11. At zoom 12.3 it is about 1.23.
    const double scale = std::exp2(viewport.zoom() - z - 1);
    const qint64 tileBytes = qint64(std::ceil(tilePixels * ratio)) * qint64(std::ceil(tilePixels * ratio)) * 4;
    const bool turned = std::abs(viewport.camera().bearing) > 1e-6;
    const bool resampled = std::abs(scale - 1) > 1e-6 || turned;
    // Scaled only, at a zoom kept since the last frame: tiles scaled once are
    // blitted on a grid of whole device pixels, each edge shared by both its
    // tiles so that none leaves a gap.
    const bool blitScaled = resampled && !turned && settled;
    // Room for each tile in view at eight times its unscaled bytes, that is, stretched about 2.8
    // times a side. Twelve tiles at ratio 1 get 96 MiB.
    scaled_.setMaxCost(qsizetype(qint64(tiles.size()) * tileBytes * 8 / 1024));
    const QPointF worldOrigin = viewport.worldToScreen().map(QPointF(0, 0));
    const QPointF gridShift(std::round(worldOrigin.x() * ratio), std::round(worldOrigin.y() * ratio));
    // The origin and the edges are rounded apart, so a pan moves all tiles by the same whole
    // pixels and leaves their sizes alone, and scaled pictures stay usable. At 614.4 device pixels
    // a tile, the first spans 0 to 614 and the second 614 to 1229: 614 and 615 wide, with no gap.
    const auto deviceRect = [&](const TileId &position) {
        const QRectF world = position.worldRect(viewport.zoom());
        const double left = std::round(world.left() * ratio), top = std::round(world.top() * ratio);
        return QRect(int(gridShift.x() + left), int(gridShift.y() + top), int(std::round(world.right() * ratio) - left),
                     int(std::round(world.bottom() * ratio) - top));
    };
    // Opaque tiles blitted pixel for pixel leave nothing of the background to
    // see: a full-view pass saved on every frame of a pan.
    const bool hidden = (!resampled || blitScaled) && std::all_of(tiles.cbegin(), tiles.cend(), [&](const TileId &position) {
        const TileId tile{z, ((position.x % count) + count) % count, position.y};
        const RenderedTile *rendered = drawn_.object(tile);
        // The scaled picture must be there already: a tile the painter still resamples may show
        // the background at its edges.
        return rendered && rendered->image.format() == QImage::Format_RGB32 && (!resampled || scaled_.contains(tile));
    });
    if (!hidden) painter.fillRect(QRectF(QPointF(0, 0), viewport.size()), style_->backgroundColor(z));
    // A tile as large as its place in device pixels is copied there, not
    // resampled by the painter on every frame.
    const QPointF screenShift(screen.dx() * ratio, screen.dy() * ratio);
    // Copying needs a painter that is at most shifted, and by whole device pixels: at ratio 1.5 a
    // shift of 2 gives 3 and will do, a shift of 1 gives 1.5 and will not.
    const bool copiesOnDevicePixels = screen.type() <= QTransform::TxTranslate &&
                                      screenShift == QPointF(std::round(screenShift.x()), std::round(screenShift.y()));
    // paintInDevicePixels() drops the view's transform, so the painter's own shift is added by
    // hand and the transform brought back for the next tile.
    const auto copyTile = [&](const QRect &device, const QImage &image) {
        painter.save();
        paintInDevicePixels(painter, ratio);
        copyOnto(painter, device.topLeft() + screenShift.toPoint(), image);
        painter.restore();
    };
    // Combined with the caller's transform, not put in its place; from here on, positions are
    // world coordinates.
    painter.setTransform(viewport.worldToScreen(), true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, resampled);

    QSet<TileId> wanted;
    // Bare pointers into drawn_, read by placeSymbols() at the end, so nothing may be inserted
    // into that cache or trimmed from it before then.
    QList<std::pair<TileId, const RenderedTile *>> shown;
    QSet<TileId> fallbackShown;
    bool complete = true;
    for (const auto &position : tiles) {
        const TileId tile{z, ((position.x % count) + count) % count, position.y};
        wanted.insert(tile);
        const QRectF target = position.worldRect(viewport.zoom());
        if (const RenderedTile *rendered = drawn_.object(tile)) {
            const QRect device = blitScaled || !resampled ? deviceRect(position) : QRect();
            if (const QImage *image = blitScaled ? scaledTile(tile, rendered->image, device.size()) : nullptr) {
                // At the device pixel it was scaled for, in world coordinates.
                if (copiesOnDevicePixels)
                    copyTile(device, *image);
                else
                    painter.drawImage(QPointF(device.left() / ratio - worldOrigin.x(), device.top() / ratio - worldOrigin.y()),
                                      *image);
            } else if (!resampled && copiesOnDevicePixels && device.size() == rendered->image.size()) {
                copyTile(device, rendered->image);
            } else {
                // Turned maps, a zoom in motion and tiles whose scaled picture is not ready end up
                // here.
                painter.drawImage(target, rendered->image);
            }
            // The place on screen, not the wrapped tile, so that a tile shown in two copies of the
            // world has its labels in both.
            shown.append({position, rendered});
            continue;
        }
        complete = false;
        // While data is missing no draw starts; its arrival emits changed(), and the paint that
        // follows comes by here again.
        if (!rendering_.contains(tile) && ensureSources(tile)) startRender(tile);
        // Meanwhile: the nearest drawn ancestor, scaled up, else drawn children.
        bool filled = false;
        for (int up = 1; up <= maxFallbackLevels && z - up >= 0 && !filled; ++up) {
            const TileId ancestor = tile.parent(up);
            const RenderedTile *rendered = drawn_.object(ancestor);
            if (!rendered) continue;
            const double part = rendered->image.width() / double(1 << up);
            // The tile's share of the ancestor, in the picture's own pixels: two levels up, a
            // 512-pixel picture gives parts of 128. Column 13 lies in ancestor column 3, whose
            // first tile is 12, so its part starts at 128.
            const QRectF source((tile.x - (ancestor.x << up)) * part, (tile.y - (ancestor.y << up)) * part, part, part);
            painter.drawImage(target, rendered->image, source);
            const TileId shownAncestor{ancestor.z, (position.x >> up), ancestor.y};
            // Missing neighbours often share an ancestor; its labels are to be placed once, not
            // once for each of them.
            if (!fallbackShown.contains(shownAncestor)) {
                fallbackShown.insert(shownAncestor);
                shown.append({shownAncestor, rendered});
            }
            filled = true;
        }
        // Bit 0 of i picks the column and bit 1 the row. Children fill just their own quarter, and
        // their labels are not listed in `shown`.
        if (!filled && z + 1 <= settings_.maxTileZoom) {
            for (int i = 0; i < 4; ++i) {
                const TileId child{z + 1, tile.x * 2 + (i & 1), tile.y * 2 + (i >> 1)};
                if (const RenderedTile *rendered = drawn_.object(child)) {
                    const TileId shownChild{z + 1, position.x * 2 + (i & 1), child.y};
                    painter.drawImage(shownChild.worldRect(viewport.zoom()), rendered->image);
                }
            }
        }
    }
    painter.restore();
    lastPaintComplete_ = complete;

    // Tiles no longer in view stop drawing; their queued fetches are dropped.
    for (auto it = rendering_.begin(); it != rendering_.end();) {
        if (!wanted.contains(it.key())) {
            // The draw's callback sees the flag and hands the picture back instead of keeping it.
            it.value()->store(true);
            it = rendering_.erase(it);
        } else {
            ++it;
        }
    }
    QSet<QUrl> wantedUrls;
    viewData_.clear();
    for (const TileId &tile : std::as_const(wanted)) {
        for (const StyleSource *source : std::as_const(usedSources_)) {
            if (tile.z < source->minZoom) continue;
            const TileId dataTile = dataTileFor(*source, tile);
            // Built just as requestSource() builds them, so that keepOnly() recognises the fetches
            // still needed.
            wantedUrls.insert(sourceUrl(*source, dataTile));
            if (source->type == StyleSource::Type::vector) viewData_.insert(sourceKey(source->id, dataTile));
        }
    }
    wantSpares();
    fetcher_->keepOnly(wantedUrls);
    // Only now, with viewData_ rebuilt: measured by the last view's keys, the budget could drop
    // data this view needs.
    setDataBudget(viewDataBytes());
    // After the tiles, so that no tile covers a label reaching in from its neighbour, and with the
    // transform the caller's painter came with.
    placeSymbols(painter, screen, viewport, shown);
}

// A repaint is enough: labels are not part of the tile pictures, and hidden ones are passed over
// before the collision test, leaving their room to others.
void VectorTileLayer::setHiddenSymbolLayers(QSet<int> layerIndexes) {
    if (layerIndexes == hiddenSymbolLayers_) return;
    hiddenSymbolLayers_ = std::move(layerIndexes);
    emit changed();
}

// Keeps a label's picture turned and at device resolution, so that later frames can copy it. A
// kept one made with other render hints is made again and replaced.
VectorTileLayer::TurnedLabel VectorTileLayer::turnedLabel(const SymbolCandidate &symbol, double angle, qreal ratio,
                                                          QPainter::RenderHints hints) {
    const std::pair<qint64, double> key{symbol.image.cacheKey(), angle};
    if (const TurnedLabel *kept = turned_.object(key); kept && kept->hints == hints) return *kept;
    // As the view would draw it turned about an anchor on a device pixel's corner.
    const QSizeF size = symbol.image.deviceIndependentSize();
    // Applied to a point in reverse order: rotated first, then scaled to device pixels.
    QTransform turn;
    turn.scale(ratio, ratio);
    turn.rotate(angle);
    // A label of 100 by 20 turned by 90 degrees at ratio 1 reaches from (-10, -50) to (10, 50).
    // QRect includes its bottom right corner, so the box from (-11, -51) to (10, 50) is 22 by 102,
    // a pixel more on each side.
    const QRectF reach = turn.mapRect(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size));
    // One pixel more on each side for the smoothing's spread.
    const QRect box(QPoint(int(std::floor(reach.left())) - 1, int(std::floor(reach.top())) - 1),
                    QPoint(int(std::ceil(reach.right())), int(std::ceil(reach.bottom()))));
    // topLeft is the box's corner seen from the anchor, which the caller adds to the anchor's
    // device position.
    auto *made = new TurnedLabel{QImage(box.size(), QImage::Format_ARGB32_Premultiplied), box.topLeft(), hints};
    made->picture.fill(Qt::transparent);
    {
        // The painter ends with this block, before the pixel ratio is set; set earlier, the ratio
        // would scale the drawing a second time.
        QPainter painter(&made->picture);
        painter.setRenderHints(hints);
        painter.translate(-box.left(), -box.top());
        painter.setTransform(turn, true);
        painter.drawImage(QPointF(-size.width() / 2, -size.height() / 2), symbol.image);
    }
    made->picture.setDevicePixelRatio(ratio);
    // Copied first, as the cache may delete an entry too big for it during the insert.
    TurnedLabel result = *made;
    turned_.insert(key, made, qsizetype(std::max<qint64>(1, made->picture.sizeInBytes() / 1024)));
    return result;
}

// Collects the labels of all tiles shown, sorts them by rank, then draws each one that finds room,
// so an earlier label is never given up for a later one.
void VectorTileLayer::placeSymbols(QPainter &painter, const QTransform &screen, const MapViewport &viewport,
                                   const QList<std::pair<TileId, const RenderedTile *>> &drawn) {
    struct Placement {
        const SymbolCandidate *symbol;
        QPointF screen;
        double angle;
        TileId tile;
        double scale;  // screen pixels of a tile pixel
    };
    std::vector<Placement> placements;
    // A label anchored a little outside can still reach into the view, hence the margin of 64
    // pixels.
    const QRectF screenRect = QRectF(QPointF(0, 0), viewport.size()).adjusted(-64, -64, 64, 64);
    const double bearing = viewport.camera().bearing;
    for (int order = 0; order < drawn.size(); ++order) {
        const auto &[tile, rendered] = drawn[order];
        const QRectF world = tile.worldRect(viewport.zoom());
        // Above 1 for an ancestor shown enlarged: anchors and repeat distances grow with it, while
        // the label pictures keep their size.
        const double scale = world.width() / tilePixels;
        for (const auto &symbol : rendered->symbols) {
            if (hiddenSymbolLayers_.contains(symbol.layerIndex)) continue;
            const QPointF at = viewport.worldToScreen().map(world.topLeft() + symbol.anchor * scale);
            if (!screenRect.contains(at)) continue;
            // Labels along lines turn with the map, the others stay level. The result lies above
            // -90 and up to 90: 135 becomes -45, and -90 becomes 90.
            double angle = symbol.alongLine ? symbol.angle - bearing : 0;
            // Keep text upright.
            while (angle > 90) angle -= 180;
            while (angle <= -90) angle += 180;
            placements.push_back({&symbol, at, angle, tile, scale});
        }
    }
    // Upper style layers first, as the style draws them on top; then a fixed
    // order of tiles, so that panning does not make labels trade places.
    std::stable_sort(placements.begin(), placements.end(), [](const Placement &a, const Placement &b) {
        if (a.symbol->layerIndex != b.symbol->layerIndex) return a.symbol->layerIndex > b.symbol->layerIndex;
        // Deeper tiles go before the ancestors standing in for missing ones, so their labels win
        // where both name a place. The sort key ranks labels within one tile.
        if (a.tile.z != b.tile.z) return a.tile.z > b.tile.z;
        if (a.tile.y != b.tile.y) return a.tile.y < b.tile.y;
        if (a.tile.x != b.tile.x) return a.tile.x < b.tile.x;
        return a.symbol->sortKey < b.symbol->sortKey;
    });

    CollisionGrid grid(viewport.size());
    painter.save();
    painter.setTransform(screen);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // On an unturned map labels are copied onto whole device pixels, at any
    // pixel ratio, from pictures kept turned for labels along lines.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const bool onDevicePixels = screen.type() <= QTransform::TxTranslate && std::abs(bearing) <= 1e-6;
    const QPointF shift(screen.dx(), screen.dy());
    // Read while smoothing is still on, as turned labels are drawn with these hints; the copying
    // below does without it.
    const QPainter::RenderHints hints = painter.renderHints();
    if (onDevicePixels) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        paintInDevicePixels(painter, ratio);
    }
    qint64 turnedBytes = 0;
    const QRectF visible(QPointF(0, 0), viewport.size());
    // Where each name along lines was placed: a road in pieces, or across
    // tiles, would otherwise be named on every piece.
    QHash<QString, std::vector<QPointF>> placedNames;
    // The distance is in screen pixels: 200 tile pixels at a scale of 1.5 keep the same name 300
    // pixels apart. Squares are compared, which spares the root.
    const auto namedNearby = [&](const Placement &placement) {
        const auto placed = placedNames.constFind(placement.symbol->name);
        if (placed == placedNames.constEnd()) return false;
        const double reach = placement.symbol->repeatDistance * placement.scale;
        return std::any_of(placed->begin(), placed->end(), [&](const QPointF &at) {
            const QPointF apart = at - placement.screen;
            return QPointF::dotProduct(apart, apart) < reach * reach;
        });
    };
    for (const auto &placement : placements) {
        const SymbolCandidate &symbol = *placement.symbol;
        const bool named = !symbol.name.isEmpty();
        if (named && namedNearby(placement)) continue;
        const QSizeF size = symbol.image.deviceIndependentSize();
        QList<QRectF> boxes;
        const double pad = symbol.padding;
        if (!symbol.alongLine) {
            const QRectF box(placement.screen + symbol.offset, size);
            // Tested without the padding, so that a label out of sight takes no room in the grid.
            if (!visible.intersects(box)) continue;
            boxes << box.adjusted(-pad, -pad, pad, pad);
        } else {
            // A rotated label as a row of squares along its axis.
            const double radians = placement.angle * M_PI / 180;
            const QPointF axis(std::cos(radians), std::sin(radians));
            // A label of 100 by 20 gets squares centred at -40, -20, 0, 20 and 40 along its axis,
            // hugging a slanted name closer than one upright box would. The least step of 4 keeps
            // the loop finite for a picture without height.
            const double step = std::max(4.0, size.height());
            const double half = size.width() / 2;
            for (double d = -half + step / 2; d <= half; d += step) {
                const QPointF c = placement.screen + axis * d;
                boxes << QRectF(c.x() - step / 2 - pad, c.y() - step / 2 - pad, step + 2 * pad, step + 2 * pad);
            }
        }
        // A label that may overlap skips the test but still takes its room, so later ones keep
        // clear of it.
        if (!symbol.allowOverlap && !grid.isFree(boxes)) continue;
        grid.insert(boxes);
        // Noted only once placed: a name that found no room here may still go on the next piece of
        // its road.
        if (named) placedNames[symbol.name].push_back(placement.screen);
        if (onDevicePixels) {
            const QPointF at = symbol.alongLine ? placement.screen : placement.screen + symbol.offset;
            // Shift and ratio are applied before rounding, so the label lands on a whole device
            // pixel: 100.3 at ratio 1.5 becomes 150.
            const QPoint device(int(std::lround((at.x() + shift.x()) * ratio)),
                                int(std::lround((at.y() + shift.y()) * ratio)));
            if (!symbol.alongLine) {
                copyOnto(painter, device, symbol.image);
            } else {
                const TurnedLabel turned = turnedLabel(symbol, placement.angle, ratio, hints);
                turnedBytes += turned.picture.sizeInBytes();
                copyOnto(painter, device + turned.topLeft, turned.picture);
            }
        } else if (!symbol.alongLine) {
            painter.drawImage(placement.screen + symbol.offset, symbol.image);
        } else {
            painter.save();
            painter.translate(placement.screen);
            painter.rotate(placement.angle);
            painter.drawImage(QPointF(-size.width() / 2, -size.height() / 2), symbol.image);
            painter.restore();
        }
    }
    painter.restore();
    // Room for the turned labels of this frame and half as much again, so that the next frame
    // finds them kept.
    turned_.setMaxCost(qsizetype(std::max(settings_.turnedLabelBytes, turnedBytes * 3 / 2) / 1024));
}

} // namespace tovran
