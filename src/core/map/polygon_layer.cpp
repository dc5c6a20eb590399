#include "core/map/polygon_layer.h"

#include "core/utils/release_on_worker.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <utility>

namespace tovran {

namespace {
QPolygonF projected(const QList<LatLng> &ring) {
    QPolygonF polygon;
    polygon.reserve(ring.size() + 1);
    for (const auto &point : ring) polygon << WebMercator::project(point, 0);
    if (!polygon.isEmpty() && polygon.first() != polygon.last()) polygon << polygon.first();
    return polygon;
}
} // namespace

namespace {
// The cached picture reaches this share of the view beyond each edge.
constexpr double cacheMargin = 0.25;
// Side of a block of the cached picture, in device pixels.
constexpr int blockSize = 64;
// Rows drawn beyond each edge of a band of the cached picture.
constexpr int bandOverlap = 32;
// Pixels of the picture kept around each run of mixed blocks.
constexpr int packPad = 2;

// Pictures are drawn on threads of their own: queued behind the shared
// pool's work (a large network read, its markers painted, tiles drawn) the
// first one took long enough that the view was repainted a dozen times
// meanwhile, each frame drawing the polygons itself.
QThreadPool *pictureThreads() {
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(2);
        // Unlike the shared pool, nothing waits for these threads when the
        // application ends: a picture still being drawn as the process exits
        // would paint on with the libraries going away under it.
        qAddPostRoutine([] {
            pictureThreads()->clear();
            pictureThreads()->waitForDone();
        });
        return threads;
    }();
    return pool;
}
} // namespace

PolygonLayer::PolygonLayer(QObject *parent) : PolygonLayer(Kind::polygons, parent) {}

PolygonLayer::PolygonLayer(Kind kind, QObject *parent)
    : MapLayer(kind, parent), geometry_(geometryOf({})), zoomHeld_(new QTimer(this)) {
    // A zoom reached in one step, or a view's first frame after the camera
    // moved while it was hidden, has no next frame to tell that the zoom
    // holds: the picture that ends the standing-in is asked for once no
    // frame of another zoom followed for a moment.
    zoomHeld_->setSingleShot(true);
    zoomHeld_->setInterval(zoomHoldMs);
    connect(zoomHeld_, &QTimer::timeout, this, [this] {
        if (standingIn_ && lastFrame_) requestPicture(lastFrame_->first, lastFrame_->second);
    });
}

std::shared_ptr<const PolygonLayer::Geometry> PolygonLayer::geometryOf(QList<MapPolygon> polygons) {
    auto geometry = std::make_shared<Geometry>();
    geometry->polygons = std::move(polygons);
    for (const auto &polygon : std::as_const(geometry->polygons)) {
        QList<QPolygonF> rings{projected(polygon.points)};
        for (const auto &hole : polygon.holes) rings << projected(hole);
        geometry->bounds << rings.first().boundingRect();
        geometry->rings << rings;
    }
    return geometry;
}

void PolygonLayer::setPolygons(QList<MapPolygon> polygons) {
    // A refresh often hands over the same shapes and colours: keep the picture.
    if (polygons == geometry_->polygons) return;
    if (prepared_ && prepared_->geometry->polygons == polygons) {
        geometry_ = std::move(prepared_->geometry);
        // Drawn for the view of the picture it replaces; should the view have
        // moved on since, the next frame finds it out of reach and redraws.
        replace(cache_, std::move(prepared_->cache));
    } else {
        geometry_ = geometryOf(std::move(polygons));
        cache_.valid = false;
    }
    replace(ahead_, Cache());
    replace(drawn_, Cache());
    prepared_.reset();
    preparing_.clear();
    ++prepareTicket_;
    emit changed();
}

bool PolygonLayer::hasPictureFor(const QList<MapPolygon> &polygons) const {
    // Without a picture on screen the next frame draws one anyway.
    return !cache_.valid || polygons == geometry_->polygons ||
           (prepared_ && prepared_->geometry->polygons == polygons);
}

void PolygonLayer::prepare(QList<MapPolygon> polygons) {
    if (hasPictureFor(polygons) || (!preparing_.isEmpty() && preparing_ == polygons)) return;
    prepared_.reset();
    preparing_ = polygons;
    const quint64 ticket = ++prepareTicket_;
    Cache cache;
    cache.image = QImage(cache_.pixels, QImage::Format_ARGB32_Premultiplied);
    cache.image.setDevicePixelRatio(cache_.ratio);
    cache.pixels = cache_.pixels;
    cache.ratio = cache_.ratio;
    cache.viewport = cache_.viewport;
    cache.valid = true;
    const MapViewport viewport = cache_.viewport;
    using Result = std::pair<std::shared_ptr<const Geometry>, Cache>;
    // The watcher goes with the layer, so a removed layer receives nothing.
    auto *watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket] {
        watcher->deleteLater();
        if (ticket != prepareTicket_) return;
        auto [geometry, cache] = watcher->future().takeResult();
        prepared_ = Prepared{std::move(geometry), std::move(cache)};
        preparing_.clear();
        emit prepared();
    });
    watcher->setFuture(QtConcurrent::run(pictureThreads(), [polygons = std::move(polygons), cache = std::move(cache), viewport]() mutable {
        auto geometry = geometryOf(std::move(polygons));
        const QSizeF size = viewport.size();
        const QPointF margin(size.width() * cacheMargin, size.height() * cacheMargin);
        drawCache(cache, *geometry, viewport, margin, size * (1 + 2 * cacheMargin));
        pack(cache);
        return Result{std::move(geometry), std::move(cache)};
    }));
}

void PolygonLayer::replace(Cache &held, Cache &&next) {
    if (!held.image.isNull()) releaseOnWorker(std::exchange(held.image, QImage()));
    held = std::move(next);
}

std::optional<QPoint> PolygonLayer::originIn(const Cache &cache, const MapViewport &viewport, qreal ratio) {
    const QSizeF size = viewport.size();
    if (!cache.valid || cache.viewport.zoom() != viewport.zoom() ||
        cache.viewport.camera().bearing != viewport.camera().bearing || cache.viewport.size() != size ||
        !qFuzzyCompare(cache.ratio, ratio))
        return std::nullopt;
    const QPointF margin(size.width() * cacheMargin, size.height() * cacheMargin);
    // Where the cached view's top left corner lands on the current screen.
    const QPointF shift = viewport.worldToScreen().map(cache.viewport.centerWorld()) -
                          QPointF(size.width() / 2, size.height() / 2) - margin;
    if (shift.x() > 0 || shift.y() > 0 || shift.x() + size.width() * (1 + 2 * cacheMargin) < size.width() ||
        shift.y() + size.height() * (1 + 2 * cacheMargin) < size.height())
        return std::nullopt;
    // Whole device pixels keep the blit a plain copy without resampling.
    return QPoint(int(std::round(-shift.x() * ratio)), int(std::round(-shift.y() * ratio)));
}

PolygonLayer::Cache PolygonLayer::pictureOf(const Geometry &geometry, const MapViewport &viewport, qreal ratio) {
    const QSizeF size = viewport.size();
    const QSizeF cacheSize = size * (1 + 2 * cacheMargin);
    Cache cache;
    cache.image = QImage((cacheSize * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    cache.image.setDevicePixelRatio(ratio);
    cache.pixels = cache.image.size();
    cache.ratio = ratio;
    drawCache(cache, geometry, viewport, QPointF(size.width() * cacheMargin, size.height() * cacheMargin), cacheSize);
    pack(cache);
    cache.viewport = viewport;
    cache.valid = true;
    return cache;
}

void PolygonLayer::requestPicture(const MapViewport &viewport, qreal ratio) {
    if (viewport.size().isEmpty() || ratio <= 0) return;
    if (drawingPicture_) {
        nextPicture_ = {viewport, ratio};
        return;
    }
    nextPicture_.reset();
    drawingPicture_ = true;
    auto *watcher = new QFutureWatcher<Cache>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, geometry = geometry_] {
        watcher->deleteLater();
        drawingPicture_ = false;
        Cache picture = watcher->future().takeResult();
        // Drawn for polygons that have been replaced since: of no use.
        if (geometry != geometry_) picture.valid = false;
        const bool usable = picture.valid;
        if (usable && lastFrame_) {
            const auto &[viewport, ratio] = *lastFrame_;
            // The picture on screen stays while it serves the view and the
            // new one does not; the new one then waits for the view to get there.
            if (!originIn(cache_, viewport, ratio) || originIn(picture, viewport, ratio)) {
                replace(cache_, std::move(picture));
                // The view shows this picture from now on, in place of a
                // stand-in, its own drawing, or a picture of it drawn about
                // another centre whose edges fall a fraction of a pixel apart:
                // a picture the view kept of the old one is out of date.
                if (originIn(cache_, viewport, ratio)) emit changed();
            } else {
                replace(ahead_, std::move(picture));
            }
        } else if (usable) {
            replace(cache_, std::move(picture));
        }
        if (nextPicture_) {
            const auto [viewport, ratio] = *nextPicture_;
            nextPicture_.reset();
            if (!originIn(cache_, viewport, ratio)) requestPicture(viewport, ratio);
        }
    });
    // On a worker, one band after another: the UI thread never waits for it.
    watcher->setFuture(QtConcurrent::run(pictureThreads(), [geometry = geometry_, viewport, ratio] {
        return pictureOf(*geometry, viewport, ratio);
    }));
}

void PolygonLayer::prepareView(const MapViewport &viewport, qreal devicePixelRatio) {
    if (geometry_->polygons.isEmpty()) return;
    // A view still hidden has no frame to go by. Its first frame would
    // otherwise draw every barangay itself, among the other first-time work
    // of a page just shown.
    const qreal ratio = lastFrame_ ? lastFrame_->second : devicePixelRatio;
    if (!originIn(cache_, viewport, ratio)) requestPicture(viewport, ratio);
}

void PolygonLayer::paint(QPainter &painter, const MapViewport &viewport) {
    // Nothing to draw: no picture to keep or to blend over the whole view.
    if (geometry_->polygons.isEmpty()) {
        drewDirectly_ = standingIn_ = false;
        return;
    }
    const double zoom = viewport.zoom();
    const bool settled = zoom == lastZoom_;
    lastZoom_ = zoom;
    const QSizeF size = viewport.size();
    const qreal ratio = painter.device()->devicePixelRatioF();
    lastFrame_ = {viewport, ratio};
    if (ahead_.valid && !originIn(cache_, viewport, ratio) && originIn(ahead_, viewport, ratio))
        replace(cache_, std::exchange(ahead_, Cache()));
    if (const auto origin = originIn(cache_, viewport, ratio)) {
        // Only the part in view: blending the whole margin would cost as much again.
        blitCache(cache_, painter, QRect(*origin, (size * ratio).toSize()), size);
        drewDirectly_ = standingIn_ = false;
        dropDrawing();
        return;
    }
    // Until a picture of this view is ready, one of another zoom stands in,
    // scaled, as the basemap's tiles do: drawing a city's boundaries straight
    // onto the view took a zooming frame 5 to 25 ms. While the zoom changes
    // every frame a new picture would be wasted, so it is asked for once the
    // zoom holds.
    if (drawScaled(cache_, painter, viewport, ratio) || drawScaled(ahead_, painter, viewport, ratio)) {
        drewDirectly_ = false;
        standingIn_ = true;
        dropDrawing();
        if (settled) requestPicture(viewport, ratio);
        else zoomHeld_->start();
        return;
    }
    // With none that covers the view the polygons are drawn for it here,
    // and a picture of it is asked for at once: the frames after find one
    // to scale.
    drewDirectly_ = true;
    standingIn_ = false;
    drawInFrame(painter, viewport, ratio);
    requestPicture(viewport, ratio);
}

void PolygonLayer::drawInFrame(QPainter &painter, const MapViewport &viewport, qreal ratio) {
    const QSizeF size = viewport.size();
    const QSize pixels = (size * ratio).toSize();
    // Other layers repaint the view while its first picture is drawn (a
    // large network's markers and tiles arriving): a dozen frames each
    // drew every barangay again.
    if (drawn_.valid && drawn_.viewport.camera() == viewport.camera() && drawn_.viewport.size() == size &&
        drawn_.image.size() == pixels) {
        blitCache(drawn_, painter, drawn_.image.rect(), size);
        return;
    }
    ++drawingsInFrames_;
    if (spare_.size() != pixels) {
        makeSpare(pixels, ratio);
        draw(*geometry_, painter, viewport, QPointF(0, 0), QRectF(QPointF(0, 0), size));
        return;
    }
    Cache drawn;
    drawn.image = std::exchange(spare_, QImage());
    // Setting the ratio of an image that shares its pixels would copy them.
    if (drawn.image.devicePixelRatio() != ratio) drawn.image.setDevicePixelRatio(ratio);
    drawn.image.fill(Qt::transparent);
    drawn.pixels = pixels;
    drawn.ratio = ratio;
    {
        QPainter drawing(&drawn.image);
        draw(*geometry_, drawing, viewport, QPointF(0, 0), QRectF(QPointF(0, 0), size));
    }
    noteFills(drawn, *geometry_);
    markBlocks(drawn, 0, drawn.image.height(), drawn.blocks.data());
    drawn.viewport = viewport;
    drawn.valid = true;
    // The drawing it replaces lends its memory to the next one.
    if (drawn_.image.size() == pixels) spare_ = std::exchange(drawn_.image, QImage());
    replace(drawn_, std::move(drawn));
    blitCache(drawn_, painter, drawn_.image.rect(), size);
}

void PolygonLayer::makeSpare(const QSize &pixels, qreal ratio) {
    if (makingSpare_) return;
    makingSpare_ = true;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        makingSpare_ = false;
        // Taken, not copied: an image whose pixels the future still shared
        // would be copied whole by the first write, into fresh memory.
        QImage image = watcher->future().takeResult();
        // Of no use once a picture serves the view.
        if (drewDirectly_ && spare_.isNull()) spare_ = std::move(image);
        else releaseOnWorker(std::move(image));
    });
    watcher->setFuture(QtConcurrent::run(pictureThreads(), [pixels, ratio] {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        return image;
    }));
}

void PolygonLayer::dropDrawing() {
    if (drawn_.valid) replace(drawn_, Cache());
    if (!spare_.isNull()) releaseOnWorker(std::exchange(spare_, QImage()));
}

bool PolygonLayer::drawScaled(const Cache &cache, QPainter &painter, const MapViewport &viewport, qreal ratio) {
    const QSizeF size = viewport.size();
    if (!cache.valid || cache.viewport.camera().bearing != viewport.camera().bearing || cache.viewport.size() != size ||
        !qFuzzyCompare(cache.ratio, ratio))
        return false;
    // From the picture's own coordinates to the view's.
    const QPointF margin(size.width() * cacheMargin, size.height() * cacheMargin);
    const double scale = std::exp2(viewport.zoom() - cache.viewport.zoom());
    const QTransform toView = QTransform::fromTranslate(-margin.x(), -margin.y()) * cache.viewport.screenToWorld() *
                              QTransform::fromScale(scale, scale) * viewport.worldToScreen();
    bool invertible = false;
    const QTransform fromView = toView.inverted(&invertible);
    if (!invertible) return false;
    const QRectF pictureSize(QPointF(0, 0), size * (1 + 2 * cacheMargin));
    const QRectF inPicture = fromView.mapRect(QRectF(QPointF(0, 0), size));
    if (!pictureSize.contains(inPicture)) return false;
    const QRect source =
        QRectF(inPicture.topLeft() * ratio, inPicture.size() * ratio).toAlignedRect().intersected(QRect(QPoint(), cache.pixels));
    painter.save();
    // The picture shows only until its own zoom's is drawn, so it is not smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!qFuzzyCompare(ratio, std::round(ratio))) {
        painter.setTransform(QTransform::fromTranslate(source.left() / ratio, source.top() / ratio) * toView, true);
        blitCache(cache, painter, source, QSizeF(source.size()) / ratio);
        painter.restore();
        return true;
    }
    // Blocks scaled one by one would each round their edges to the screen's
    // pixels their own way, drawn image and plain fill differently: where two
    // meet, a row or column of pixels came out twice or not at all, a thin
    // seam across the fill. Each edge is placed on a whole pixel here, once
    // for the blocks on both sides of it.
    const QTransform pictureToScreen =
        QTransform::fromScale(1 / ratio, 1 / ratio) * toView * QTransform::fromScale(ratio, ratio);
    const QTransform screenToPicture = pictureToScreen.inverted();
    const auto onScreen = [&](int x, int y) {
        const QPointF at = pictureToScreen.map(QPointF(x, y));
        return QPoint(int(std::round(at.x())), int(std::round(at.y())));
    };
    painter.scale(1 / ratio, 1 / ratio);
    forEachRun(cache, source, [&](const QRect &part, qint16 kind) {
        const QPoint topLeft = onScreen(part.left(), part.top());
        const QPoint bottomRight = onScreen(part.left() + part.width(), part.top() + part.height());
        const QRect target(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
        if (target.isEmpty()) return;
        // The pixels under the placed block, so that each screen pixel shows
        // the picture's pixel one scaling of the whole picture would show.
        if (kind == mixedBlock) drawMixed(cache, painter, QRectF(target), part, screenToPicture.mapRect(QRectF(target)));
        else painter.fillRect(target, cache.fills[kind]);
    });
    painter.restore();
    return true;
}

void PolygonLayer::noteFills(Cache &cache, const Geometry &geometry) {
    const QImage &image = cache.image;
    cache.columns = (image.width() + blockSize - 1) / blockSize;
    cache.rows = (image.height() + blockSize - 1) / blockSize;
    cache.blocks.fill(emptyBlock, qsizetype(cache.columns) * cache.rows);
    // The pixel a fill leaves on a clear picture, found by painting it: the
    // painter's own conversion of the colour, rounding included.
    cache.fills.clear();
    cache.fillPixels.clear();
    for (const auto &polygon : std::as_const(geometry.polygons)) {
        if (polygon.fillColor.alpha() == 0 || cache.fills.contains(polygon.fillColor) || cache.fills.size() >= 256) continue;
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        probe.fill(Qt::transparent);
        QPainter(&probe).fillRect(QRect(0, 0, 1, 1), polygon.fillColor);
        cache.fills << polygon.fillColor;
        cache.fillPixels << *reinterpret_cast<const quint32 *>(probe.constScanLine(0));
    }
}

void PolygonLayer::drawCache(Cache &cache, const Geometry &geometry, const MapViewport &viewport,
                             const QPointF &margin, const QSizeF &cacheSize) {
    QImage &image = cache.image;
    const qreal ratio = image.devicePixelRatio();
    noteFills(cache, geometry);
    // Whole block rows per band, each band into its own rows of the picture.
    const bool wholePixels = qFuzzyCompare(ratio, std::round(ratio));
    const int bandCount = wholePixels ? std::clamp(QThread::idealThreadCount(), 1, 4) : 1;
    const int rowsPerBand = (cache.rows + bandCount - 1) / bandCount;
    QList<std::pair<int, int>> bands;  // first block row, block rows
    for (int row = 0; row < cache.rows; row += rowsPerBand) bands.append({row, std::min(rowsPerBand, cache.rows - row)});
    uchar *bits = image.bits();
    qint16 *blocks = cache.blocks.data();
    const qsizetype stride = image.bytesPerLine();
    const auto drawBand = [&](const std::pair<int, int> &band) {
        const int top = band.first * blockSize;
        const int height = std::min(image.height(), (band.first + band.second) * blockSize) - top;
        // Antialiased edges come out differently where a line leaves the
        // painted device, so each band is drawn with some rows to spare and
        // only its own rows are kept: the seams do not show.
        const int above = std::min(top, bandOverlap);
        const int below = std::min(image.height() - top - height, bandOverlap);
        QImage rows(image.width(), above + height + below, image.format());
        rows.setDevicePixelRatio(ratio);
        rows.fill(Qt::transparent);
        {
            QPainter bandPainter(&rows);
            const qreal shift = (top - above) / ratio;
            bandPainter.translate(0, -shift);
            draw(geometry, bandPainter, viewport, margin,
                 QRectF(QPointF(0, shift), QSizeF(cacheSize.width(), rows.height() / ratio)));
        }
        for (int y = 0; y < height; ++y)
            std::memcpy(bits + (top + y) * stride, rows.constScanLine(above + y), size_t(image.width()) * 4);
        markBlocks(cache, top, height, blocks);
    };
    if (bands.size() > 1) {
        std::for_each(bands.cbegin(), bands.cend(), drawBand);
    } else {
        image.fill(Qt::transparent);
        QPainter cachePainter(&image);
        draw(geometry, cachePainter, viewport, margin, QRectF(QPointF(0, 0), cacheSize));
        cachePainter.end();
        markBlocks(cache, 0, image.height(), blocks);
    }
}

void PolygonLayer::markBlocks(const Cache &cache, int top, int height, qint16 *blocks) {
    const QImage &image = cache.image;
    const int columns = cache.columns;
    const int bottom = top + height;
    for (int blockTop = top; blockTop < bottom; blockTop += blockSize) {
        const int blockBottom = std::min(bottom, blockTop + blockSize);
        qint16 *row = blocks + qsizetype(blockTop / blockSize) * columns;
        const auto *first = reinterpret_cast<const quint32 *>(image.constScanLine(blockTop));
        for (int column = 0; column < columns; ++column) {
            const int start = column * blockSize;
            const int end = std::min(image.width(), start + blockSize);
            const quint32 value = first[start];
            // Premultiplied: a pixel with no paint is all zero bits.
            quint32 differs = 0;
            for (int y = blockTop; y < blockBottom; ++y) {
                const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
                for (int x = start; x < end; ++x) differs |= line[x] ^ value;
            }
            if (differs != 0) {
                row[column] = mixedBlock;
            } else if (value == 0) {
                row[column] = emptyBlock;
            } else {
                const qsizetype fill = cache.fillPixels.indexOf(value);
                row[column] = fill >= 0 ? qint16(fill) : mixedBlock;
            }
        }
    }
}

template <typename Piece> void PolygonLayer::forEachRun(const Cache &cache, const QRect &source, Piece &&piece) {
    // Runs of like blocks along each block row.
    const int firstRow = std::max(0, source.top() / blockSize);
    const int lastRow = std::min(cache.rows - 1, source.bottom() / blockSize);
    const int firstColumn = std::max(0, source.left() / blockSize);
    const int lastColumn = std::min(cache.columns - 1, source.right() / blockSize);
    for (int row = firstRow; row <= lastRow; ++row) {
        const qint16 *blocks = cache.blocks.constData() + qsizetype(row) * cache.columns;
        for (int column = firstColumn; column <= lastColumn;) {
            const qint16 kind = blocks[column];
            if (kind == emptyBlock) {
                ++column;
                continue;
            }
            const int start = column;
            while (column <= lastColumn && blocks[column] == kind) ++column;
            const QRect run(start * blockSize, row * blockSize, (column - start) * blockSize, blockSize);
            const QRect part = run.intersected(source);
            if (!part.isEmpty()) piece(part, kind);
        }
    }
}

void PolygonLayer::pack(Cache &cache) {
    const QImage &image = cache.image;
    if (image.isNull() || !qFuzzyCompare(cache.ratio, std::round(cache.ratio))) return;
    cache.packedAt.fill(-1, cache.blocks.size());
    cache.packed.assign(size_t(cache.rows), QImage());
    for (int row = 0; row < cache.rows; ++row) {
        const qint16 *blocks = cache.blocks.constData() + qsizetype(row) * cache.columns;
        int *at = cache.packedAt.data() + qsizetype(row) * cache.columns;
        // Each run, its pixels and the padding on either side, one after another.
        QList<std::pair<int, int>> runs;  // first pixel column, width, padding included
        int width = 0;
        for (int column = 0; column < cache.columns;) {
            if (blocks[column] != mixedBlock) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < cache.columns && blocks[column] == mixedBlock) ++column;
            for (int c = start; c < column; ++c) at[c] = width + packPad + (c - start) * blockSize;
            const int runWidth = (column - start) * blockSize + 2 * packPad;
            runs.append({start * blockSize - packPad, runWidth});
            width += runWidth;
        }
        if (runs.isEmpty()) continue;
        const int top = row * blockSize - packPad;
        const int height = std::min(blockSize, image.height() - row * blockSize) + 2 * packPad;
        QImage packed(width, height, image.format());
        packed.setDevicePixelRatio(image.devicePixelRatio());
        packed.fill(Qt::transparent);
        int x = 0;
        for (const auto &[left, runWidth] : std::as_const(runs)) {
            // What lies beyond the picture stays clear: drawMixed never reads it.
            const int from = std::max(0, left), to = std::min(image.width(), left + runWidth);
            for (int y = std::max(0, top); y < std::min(image.height(), top + height); ++y)
                std::memcpy(packed.scanLine(y - top) + size_t(x + from - left) * 4, image.constScanLine(y) + size_t(from) * 4,
                            size_t(to - from) * 4);
            x += runWidth;
        }
        cache.packed[size_t(row)] = std::move(packed);
    }
    cache.image = QImage();
}

qsizetype PolygonLayer::pictureBytes() const {
    qsizetype bytes = cache_.image.sizeInBytes();
    for (const QImage &row : cache_.packed) bytes += row.sizeInBytes();
    return bytes;
}

void PolygonLayer::drawMixed(const Cache &cache, QPainter &painter, const QRectF &target, const QRect &part,
                             const QRectF &from) {
    if (cache.packed.empty()) {
        painter.drawImage(target, cache.image, from);
        return;
    }
    // Cut to the picture as drawing from the whole picture would cut it, so
    // that the packed image's padding past the picture's edges is never read.
    // One axis: where the target starts and how long it is, the same of the
    // source, and the picture's length along it. The painter's own arithmetic.
    const auto cut = [](qreal &at, qreal &length, qreal &sourceAt, qreal &sourceLength, int limit) {
        if (sourceAt < 0) {
            const qreal share = sourceAt * length / sourceLength;
            at -= share;
            length += share;
            sourceLength += sourceAt;
            sourceAt = 0;
        }
        if (sourceLength + sourceAt > limit) {
            const qreal delta = sourceLength - (limit - sourceAt);
            length -= delta * length / sourceLength;
            sourceLength -= delta;
        }
    };
    qreal x = target.x(), y = target.y(), w = target.width(), h = target.height();
    qreal sx = from.x(), sy = from.y(), sw = from.width(), sh = from.height();
    cut(x, w, sx, sw, cache.pixels.width());
    cut(y, h, sy, sh, cache.pixels.height());
    if (w < 0 || h < 0 || sw <= 0 || sh <= 0) return;
    // A run's pixels lie in its row's image as in the picture, its padding
    // around it: a scaled frame reads a pixel or so past the run's edge.
    const int row = part.top() / blockSize, column = part.left() / blockSize;
    const int shiftX = cache.packedAt[qsizetype(row) * cache.columns + column] - column * blockSize;
    const int shiftY = packPad - row * blockSize;
    painter.drawImage(QRectF(x, y, w, h), cache.packed[size_t(row)], QRectF(sx + shiftX, sy + shiftY, sw, sh));
}

void PolygonLayer::blitCache(const Cache &cache, QPainter &painter, const QRect &source, const QSizeF &size) {
    const qreal ratio = cache.ratio;
    if (!qFuzzyCompare(ratio, std::round(ratio))) {
        // Pieces would land on fractions of a pixel: the whole part in one go.
        painter.drawImage(QRectF(QPointF(0, 0), size), cache.image, QRectF(source));
        return;
    }
    forEachRun(cache, source, [&](const QRect &part, qint16 kind) {
        const QRectF target(QPointF(part.topLeft() - source.topLeft()) / ratio, QSizeF(part.size()) / ratio);
        // A block of one colour gets that colour blended the same way as the picture's pixels.
        if (kind == mixedBlock) drawMixed(cache, painter, target, part, QRectF(part));
        else painter.fillRect(target, cache.fills[kind]);
    });
}

void PolygonLayer::draw(const Geometry &geometry, QPainter &painter, const MapViewport &viewport,
                        const QPointF &offset, const QRectF &area) {
    const double scale = std::exp2(viewport.zoom());
    const QTransform transform =
        QTransform::fromScale(scale, scale) * viewport.worldToScreen() * QTransform::fromTranslate(offset.x(), offset.y());
    const QRectF visible = area.adjusted(-8, -8, 8, 8);
    QVector<QLineF> lines;
    for (qsizetype i = 0; i < geometry.polygons.size(); ++i) {
        if (!transform.mapRect(geometry.bounds[i]).intersects(visible)) continue;
        const auto &polygon = geometry.polygons[i];
        QList<QPolygonF> rings;
        for (const auto &ring : geometry.rings[i]) rings << transform.map(ring);
        // The fill is drawn without antialiasing (several times faster on
        // detailed boundaries); the antialiased border covers its edge.
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (polygon.fillColor.alpha() > 0 && !rings.first().isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(polygon.fillColor);
            if (rings.size() == 1) {
                painter.drawPolygon(rings.first());
            } else {
                QPainterPath path;
                path.setFillRule(Qt::OddEvenFill);
                for (const auto &ring : rings) path.addPolygon(ring);
                painter.drawPath(path);
            }
        }
        if (polygon.borderWidth > 0 && polygon.borderColor.alpha() > 0) {
            // Separate segments stroke far faster than a joined outline; the
            // square caps close the joints.
            lines.clear();
            for (const auto &ring : rings)
                for (qsizetype k = 0; k + 1 < ring.size(); ++k) lines << QLineF(ring[k], ring[k + 1]);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(polygon.borderColor, polygon.borderWidth, Qt::SolidLine, Qt::SquareCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawLines(lines);
        }
    }
}

} // namespace tovran
