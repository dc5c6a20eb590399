/*
 * Draws raster tiles from an in-memory image cache and asks a fetcher for those it lacks. A paint
 * picks one tile zoom, draws what is loaded, fills a gap from a loaded ancestor where there is
 * one, and requests the tile. The answer arrives later through a callback, which stores the image
 * and emits changed(). Tiles under way and tiles known not to exist sit in two sets, so that
 * repeated paints do not ask for them again.
 */
#include "core/map/raster_tile_layer.h"

#include "core/config/map_config.h"
#include "core/map/tile_disk_cache.h"
#include "core/map/tile_fetcher.h"

#include <QPainter>
#include <QPointer>

#include <cmath>

namespace tovran {

RasterTileLayer::RasterTileLayer(QObject *parent) : RasterTileLayer(MapConfig::rasterTileUrlTemplate(), parent) {}

RasterTileLayer::RasterTileLayer(QString urlTemplate, QObject *parent)
    : RasterTileLayer(std::move(urlTemplate), Settings{},
                      std::make_shared<TileDiskCache>(TileDiskCache::defaultDirectory(QStringLiteral("raster")),
                                                      Settings{}.diskCacheBytes, Settings{}.diskCacheAge),
                      parent) {}

RasterTileLayer::RasterTileLayer(QString urlTemplate, const Settings &settings,
                                 std::shared_ptr<TileDiskCache> diskCache, QObject *parent)
    : MapLayer(Kind::rasterTiles, parent), urlTemplate_(std::move(urlTemplate)), settings_(settings),
      fetcher_(new TileFetcher(std::move(diskCache), 6, this)) {
    // A 256 x 256 tile at 4 bytes a pixel costs 256, so 384 of them fit.
    images_.setMaxCost(96 * 1024);  // kibibytes of decoded pixels
}

RasterTileLayer::~RasterTileLayer() = default;

std::shared_ptr<const void> RasterTileLayer::readImage(const QByteArray &bytes) {
    // Bytes that are no image give a null image, which stays null through the conversion, so one
    // check after it is enough.
    QImage image = QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return nullptr;
    return std::make_shared<const QImage>(std::move(image));
}

void RasterTileLayer::request(const TileId &tile) {
    if (pending_.contains(tile) || missing_.contains(tile)) return;
    pending_.insert(tile);
    QPointer<RasterTileLayer> self(this);
    fetcher_->fetch(QUrl(tile.fillTemplate(urlTemplate_)), &RasterTileLayer::readImage,
                    [self, tile](TileFetcher::Status status, const std::shared_ptr<const void> &value) {
                        if (!self) return;
                        self->pending_.remove(tile);
                        // A failed or cancelled tile is in neither set now, so a later paint may
                        // request it again.
                        if (status != TileFetcher::Status::ok) return;
                        if (!value) {
                            self->missing_.insert(tile);
                            return;
                        }
                        const auto &image = *std::static_pointer_cast<const QImage>(value);
                        const int cost = int(image.sizeInBytes() / 1024);
                        // The cache owns the copy and may evict others for it; the floor of 1
                        // makes images under a kibibyte count too.
                        self->images_.insert(tile, new QImage(image), std::max(1, cost));
                        emit self->changed();
                    });
}

bool RasterTileLayer::paintFallback(QPainter &painter, const TileId &tile, const MapViewport &viewport) {
    for (int up = 1; up <= 4 && tile.z - up >= 0; ++up) {
        const TileId ancestor = tile.parent(up);
        const QImage *image = images_.object(ancestor);
        if (!image) continue;
        // One level up, tile x = 5 under ancestor x = 2 of 256 pixels takes the 128 pixels from (5
        // - 4) * 128 = 128.
        const double part = image->width() / double(1 << up);
        const QRectF source((tile.x - (ancestor.x << up)) * part, (tile.y - (ancestor.y << up)) * part, part, part);
        painter.drawImage(tile.worldRect(viewport.zoom()), *image, source);
        return true;
    }
    return false;
}

void RasterTileLayer::paint(QPainter &painter, const MapViewport &viewport) {
    const int z = std::clamp(int(std::lround(viewport.zoom())), settings_.minNativeZoom, settings_.maxNativeZoom);
    const auto tiles = tilesCovering(viewport, z);
    painter.setTransform(viewport.worldToScreen(), true);
    painter.setOpacity(settings_.opacity);
    const bool scaled = std::abs(viewport.zoom() - z) > 1e-6 || std::abs(viewport.camera().bearing) > 1e-6;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
    const int count = 1 << z;
    QSet<QUrl> wanted;
    for (const auto &shown : tiles) {
        // Columns repeat around the world, and % keeps the sign: at z = 2, x = -1 becomes (-1 + 4)
        // % 4 = 3.
        const TileId tile{z, ((shown.x % count) + count) % count, shown.y};
        const QRectF target = shown.worldRect(viewport.zoom());
        if (const QImage *image = images_.object(tile)) {
            painter.drawImage(target, *image);
            continue;
        }
        // Also for tiles already pending, or keepOnly() below would cancel them.
        wanted.insert(QUrl(tile.fillTemplate(urlTemplate_)));
        request(tile);
        painter.save();
        // The fallback draws at the wrapped tile's place; this shifts it to the copy of the world
        // being shown.
        painter.translate(target.topLeft() - tile.worldRect(viewport.zoom()).topLeft());
        paintFallback(painter, tile, viewport);
        painter.restore();
    }
    fetcher_->keepOnly(wanted);
}

} // namespace tovran
