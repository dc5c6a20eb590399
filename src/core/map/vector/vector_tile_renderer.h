#pragma once

#include "core/map/spare_pictures.h"
#include "core/map/tile_id.h"
#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_style.h"

#include <QHash>
#include <QImage>

#include <atomic>
#include <memory>
#include <vector>

namespace tovran {

// A label or icon waiting for placement on screen.
struct SymbolCandidate {
    QImage image;          // drawn at the tile's pixel ratio
    QPointF anchor;        // in tile pixels
    QPointF offset;        // top-left of the image from the anchor, unrotated
    double angle = 0;      // degrees in tile space; used when alongLine
    bool alongLine = false;  // turned with its line
    // A name placed along lines (a road's, a river's): not placed again
    // within `repeatDistance` tile pixels of where it was placed. Empty for others.
    QString name;
    double repeatDistance = 0;
    bool allowOverlap = false;
    double padding = 2;
    int layerIndex = 0;
    double sortKey = 0;
};

struct RenderedTile {
    QImage image;
    std::vector<SymbolCandidate> symbols;
    // The label pictures the draw took from the shared label cache or put
    // there, each counted once: what a redraw finds there if they stay.
    qint64 labelBytes = 0;
};

struct VectorSourceData {
    std::shared_ptr<const MvtTile> tile;
    TileId dataTile;  // the tile the data belongs to: the drawn tile or an ancestor (over-zoom)
};

struct RasterSourceData {
    QImage image;
    TileId dataTile;
};

struct TileRenderRequest {
    std::shared_ptr<const VectorStyle> style;
    TileId tile;
    QHash<QString, VectorSourceData> vectors;
    QHash<QString, RasterSourceData> rasters;
    int tileSize = 512;
    qreal pixelRatio = 1;
    const std::atomic_bool *cancelled = nullptr;
    // Where the tile's picture is taken from, when the caller keeps spares.
    std::shared_ptr<SparePictures> pictures;
};

// Draws one tile of a style from decoded source data, off the UI thread: fills,
// lines, circles and rasters into an image; labels and icons as candidates for
// screen-space placement.
RenderedTile renderVectorTile(const TileRenderRequest &request);

} // namespace tovran
