#pragma once

#include "core/map/map_layer.h"
#include "core/map/tile_id.h"

#include <QCache>
#include <QImage>
#include <QSet>

#include <memory>

namespace tovran {

class TileDiskCache;
class TileFetcher;

// Raster tiles (PNG or JPEG) from an address template with {z}, {x} and {y}.
class RasterTileLayer : public MapLayer {
    Q_OBJECT
public:
    struct Settings {
        int tileSize = 256;
        int minNativeZoom = 0;
        int maxNativeZoom = 19;
        double opacity = 1.0;
        qint64 diskCacheBytes = 50LL * 1024 * 1024;
        std::chrono::seconds diskCacheAge{14 * 24 * 3600};
    };

    // Tiles from the build's raster tile address.
    explicit RasterTileLayer(QObject *parent = nullptr);
    explicit RasterTileLayer(QString urlTemplate, QObject *parent = nullptr);
    RasterTileLayer(QString urlTemplate, const Settings &settings, std::shared_ptr<TileDiskCache> diskCache,
                    QObject *parent = nullptr);
    ~RasterTileLayer() override;

    void paint(QPainter &painter, const MapViewport &viewport) override;

    bool hasTile(const TileId &tile) const { return images_.contains(tile); }

    // Decodes a downloaded or cached tile; null when it is no image.
    static std::shared_ptr<const void> readImage(const QByteArray &bytes);

private:
    void request(const TileId &tile);
    // Draws the nearest loaded ancestor's part in place of a missing tile.
    bool paintFallback(QPainter &painter, const TileId &tile, const MapViewport &viewport);

    QString urlTemplate_;
    Settings settings_;
    TileFetcher *fetcher_;
    QCache<TileId, QImage> images_;
    QSet<TileId> pending_;
    QSet<TileId> missing_;
};

} // namespace tovran
