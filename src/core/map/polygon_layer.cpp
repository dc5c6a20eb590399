#include "core/map/polygon_layer.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QtConcurrentMap>
#include <QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <cmath>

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
} // namespace

PolygonLayer::PolygonLayer(QObject *parent) : PolygonLayer(Kind::polygons, parent) {}

PolygonLayer::PolygonLayer(Kind kind, QObject *parent) : MapLayer(kind, parent), geometry_(geometryOf({})) {}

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
        cache_ = std::move(prepared_->cache);
    } else {
        geometry_ = geometryOf(std::move(polygons));
        cache_.valid = false;
    }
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
    cache.image = QImage(cache_.image.size(), cache_.image.format());
    cache.image.setDevicePixelRatio(cache_.image.devicePixelRatio());
    cache.viewport = cache_.viewport;
    cache.valid = true;
    const MapViewport viewport = cache_.viewport;
    using Result = std::pair<std::shared_ptr<const Geometry>, Cache>;
    // The watcher goes with the layer, so a removed layer receives nothing.
    auto *watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket] {
        watcher->deleteLater();
        if (ticket != prepareTicket_) return;
        auto [geometry, cache] = watcher->result();
        prepared_ = Prepared{std::move(geometry), std::move(cache)};
        preparing_.clear();
        emit prepared();
    });
    watcher->setFuture(QtConcurrent::run([polygons = std::move(polygons), cache = std::move(cache), viewport]() mutable {
        auto geometry = geometryOf(std::move(polygons));
        const QSizeF size = viewport.size();
        const QPointF margin(size.width() * cacheMargin, size.height() * cacheMargin);
        drawCache(cache, *geometry, viewport, margin, size * (1 + 2 * cacheMargin), false);
        return Result{std::move(geometry), std::move(cache)};
    }));
}

void PolygonLayer::paint(QPainter &painter, const MapViewport &viewport) {
    // Nothing to draw: no picture to keep or to blend over the whole view.
    if (geometry_->polygons.isEmpty()) return;
    const double zoom = viewport.zoom();
    const bool settled = zoom == lastZoom_;
    lastZoom_ = zoom;
    const QSizeF size = viewport.size();
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QPointF margin(size.width() * cacheMargin, size.height() * cacheMargin);

    const auto shiftFor = [&]() {
        // Where the cached view's top left corner lands on the current screen.
        return viewport.worldToScreen().map(cache_.viewport.centerWorld()) - QPointF(size.width() / 2, size.height() / 2) -
               margin;
    };
    const bool reusable = cache_.valid && cache_.viewport.zoom() == zoom &&
                          cache_.viewport.camera().bearing == viewport.camera().bearing &&
                          cache_.viewport.size() == size && qFuzzyCompare(cache_.image.devicePixelRatio(), ratio);
    if (reusable) {
        const QPointF shift = shiftFor();
        if (shift.x() <= 0 && shift.y() <= 0 && shift.x() + size.width() * (1 + 2 * cacheMargin) >= size.width() &&
            shift.y() + size.height() * (1 + 2 * cacheMargin) >= size.height()) {
            // Only the part in view: blending the whole margin would cost as much again.
            // Whole device pixels keep the blit a plain copy without resampling.
            const QPoint origin(int(std::round(-shift.x() * ratio)), int(std::round(-shift.y() * ratio)));
            blitCache(painter, QRect(origin, (size * ratio).toSize()), size);
            return;
        }
    }
    if (!settled) {
        // Zooming changes every frame: a picture kept for the next would be wasted.
        cache_.valid = false;
        draw(*geometry_, painter, viewport, QPointF(0, 0), QRectF(QPointF(0, 0), size));
        return;
    }
    const QSizeF cacheSize = size * (1 + 2 * cacheMargin);
    if (cache_.image.size() != (cacheSize * ratio).toSize())
        cache_.image = QImage((cacheSize * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    cache_.image.setDevicePixelRatio(ratio);
    drawCache(cache_, *geometry_, viewport, margin, cacheSize, true);
    cache_.viewport = viewport;
    cache_.valid = true;
    const QPointF origin = margin * ratio;
    blitCache(painter, QRect(QPoint(int(std::round(origin.x())), int(std::round(origin.y()))), (size * ratio).toSize()),
              size);
}

void PolygonLayer::drawCache(Cache &cache, const Geometry &geometry, const MapViewport &viewport,
                             const QPointF &margin, const QSizeF &cacheSize, bool parallel) {
    QImage &image = cache.image;
    const qreal ratio = image.devicePixelRatio();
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
    // Whole block rows per band, each band drawn by its own worker into its
    // own rows of the picture: a layer switch redraws the picture at once.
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
        if (parallel) QtConcurrent::blockingMap(bands, drawBand);
        else std::for_each(bands.cbegin(), bands.cend(), drawBand);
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

void PolygonLayer::blitCache(QPainter &painter, const QRect &source, const QSizeF &size) const {
    const qreal ratio = cache_.image.devicePixelRatio();
    const auto draw = [&](const QRect &part) {
        const QRectF target(QPointF(part.topLeft() - source.topLeft()) / ratio, QSizeF(part.size()) / ratio);
        painter.drawImage(target, cache_.image, QRectF(part));
    };
    if (!qFuzzyCompare(ratio, std::round(ratio))) {
        // Pieces would land on fractions of a pixel: the whole part in one go.
        painter.drawImage(QRectF(QPointF(0, 0), size), cache_.image, QRectF(source));
        return;
    }
    // Runs of like blocks along each block row, cut to the part in view.
    const int firstRow = std::max(0, source.top() / blockSize);
    const int lastRow = std::min(cache_.rows - 1, source.bottom() / blockSize);
    const int firstColumn = std::max(0, source.left() / blockSize);
    const int lastColumn = std::min(cache_.columns - 1, source.right() / blockSize);
    for (int row = firstRow; row <= lastRow; ++row) {
        const qint16 *blocks = cache_.blocks.constData() + qsizetype(row) * cache_.columns;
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
            if (part.isEmpty()) continue;
            if (kind == mixedBlock) {
                draw(part);
            } else {
                // The same colour blended the same way as the picture's pixels.
                painter.fillRect(QRectF(QPointF(part.topLeft() - source.topLeft()) / ratio, QSizeF(part.size()) / ratio),
                                 cache_.fills[kind]);
            }
        }
    }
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
