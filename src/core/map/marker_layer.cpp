#include "core/map/marker_layer.h"

#include "core/utils/parallel_for.h"
#include "core/utils/release_on_worker.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <tuple>

namespace tovran {

namespace {
// The smallest rectangle holding every pixel that is not fully transparent.
QRect paintedBounds(const QImage &image) {
    const int width = image.width(), height = image.height();
    int left = width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        // Premultiplied: a pixel with no paint is all zero bits, so a row is
        // empty when the OR of its pixels is (a loop the compiler vectorises
        // once the width is a local rather than a call).
        quint32 any = 0;
        for (int x = 0; x < width; ++x) any |= line[x];
        if (any == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        int x = 0;
        while (x < left && line[x] == 0) ++x;
        left = std::min(left, x);
        x = width - 1;
        while (x > right && line[x] == 0) --x;
        right = std::max(right, x);
    }
    if (top < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// A marker's box from its point.
QRectF boxOf(const MapMarker &marker) {
    const QSizeF &size = marker.size;
    return {marker.offset.x() - size.width() / 2, marker.offset.y() - size.height() / 2, size.width(), size.height()};
}

// Pictures kept across lists, in kilobytes: a few lists of a few hundred markers.
constexpr qsizetype recentPictureKilobytes = 16 * 1024;
// How many pictures of a large list are painted side by side before they
// are kept: the last batch may paint a few that the kept bytes cannot take.
constexpr qsizetype paintBatchSize = 256;
// Tiles of a large list's markers, in device pixels.
constexpr int tileSize = 512;
// How long a frame may spend drawing tiles of markers while the last
// zoom's tiles can stand in for them.
constexpr int tileDrawingBudgetMs = 4;
// How long the camera must keep its zoom and bearing before the tiles for
// them are drawn ahead: a zoom in motion would only waste them.
constexpr int tileDelayMs = 120;

using Frame = MarkerLayer::Frame;
using Picture = MarkerLayer::Picture;
using Placement = MarkerLayer::Placement;

// From the world at zoom 0 to the frame's device pixels.
QTransform deviceTransform(const Frame &frame) {
    const double scale = frame.ratio * std::exp2(frame.zoom);
    QTransform transform;
    transform.rotate(-frame.bearing);
    transform.scale(scale, scale);
    return transform;
}

// Where the frame's device pixel (0, 0) lies on the screen's device pixels:
// whole pixels, so that markers and tiles land on the same pixels whichever
// way they are drawn.
QPoint screenOffset(const Frame &frame, const MapViewport &viewport) {
    const QPointF center = viewport.centerWorld() / std::exp2(frame.zoom);
    const QPointF half(viewport.size().width() * frame.ratio / 2, viewport.size().height() * frame.ratio / 2);
    return (half - deviceTransform(frame).map(center)).toPoint();
}

// The screen in the frame's device pixels.
QRect visibleArea(const Frame &frame, const MapViewport &viewport) {
    const QSize size(int(std::ceil(viewport.size().width() * frame.ratio)), int(std::ceil(viewport.size().height() * frame.ratio)));
    return QRect(-screenOffset(frame, viewport), size);
}

// A marker's box (from its point), top-left in the frame's device pixels.
QPoint anchorOf(const QTransform &transform, const QPointF &world, const QRectF &box, qreal ratio) {
    return (transform.map(world) + box.topLeft() * ratio).toPoint();
}

// The part of the zoom-0 world in which a marker's position must lie for its
// box to reach into `area` (device pixels of the frame).
QRectF worldAreaFor(const QTransform &transform, const QRect &area, const QSizeF &largest, qreal ratio) {
    const double reachX = largest.width() * ratio / 2 + 2, reachY = largest.height() * ratio / 2 + 2;
    const QRectF widened = QRectF(area).adjusted(-reachX, -reachY, reachX, reachY);
    return transform.inverted().map(QPolygonF(widened)).boundingRect();
}

quint64 tileId(int column, int row) { return (quint64(quint32(column)) << 32) | quint32(row); }
QPoint tileOrigin(quint64 id) { return QPoint(qint32(quint32(id >> 32)), qint32(quint32(id))) * tileSize; }

// The tiles that reach into `area`.
std::vector<quint64> tilesOver(const QRect &area) {
    std::vector<quint64> ids;
    const auto floorDiv = [](int value) { return int(std::floor(double(value) / tileSize)); };
    for (int row = floorDiv(area.top()); row <= floorDiv(area.bottom()); ++row)
        for (int column = floorDiv(area.left()); column <= floorDiv(area.right()); ++column) ids.push_back(tileId(column, row));
    return ids;
}

std::shared_ptr<const Placement> placementOf(const QList<MapMarker> &markers) {
    auto placement = std::make_shared<Placement>();
    std::vector<QPointF> points;
    points.reserve(size_t(markers.size()));
    placement->boxes.reserve(size_t(markers.size()));
    for (const MapMarker &marker : markers) {
        points.push_back(WebMercator::project(marker.point, 0));
        const QRectF box = boxOf(marker);
        placement->boxes.push_back(box);
        placement->largest = placement->largest.expandedTo(
            QSizeF(2 * std::max(-box.left(), box.right()), 2 * std::max(-box.top(), box.bottom())));
    }
    placement->grid = PointGrid(std::move(points));
    return placement;
}

// A marker's drawing at a pixel ratio, cropped to what it painted.
Picture paintPicture(const MapMarker &marker, qreal ratio) {
    QImage image((marker.size * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    if (marker.paint) {
        QPainter imagePainter(&image);
        marker.paint(imagePainter, QRectF(QPointF(0, 0), marker.size));
    }
    const QRect painted = paintedBounds(image);
    // Kept in device pixels: the layer draws them one to one.
    QImage cropped = painted.isEmpty() ? QImage() : image.copy(painted);
    cropped.setDevicePixelRatio(1);
    return {cropped, painted.topLeft()};
}

// What drawing a tile of a list made ready reads: where its markers are,
// their kept pictures, and, where some were not kept, the markers and the
// bits of those that were, to paint the others as a tile needs them.
struct TileSource {
    const Placement &placement;
    const std::vector<Picture> &pictures;
    const QBitArray *kept = nullptr;
    const QList<MapMarker> *markers = nullptr;
};

// One tile of markers drawn from their pictures, in list order; null where
// no picture reaches into it.
QImage drawTile(const Frame &frame, const TileSource &source, quint64 id, std::vector<int> &found) {
    const Placement &placement = source.placement;
    const QTransform transform = deviceTransform(frame);
    const QRect area(tileOrigin(id), QSize(tileSize, tileSize));
    placement.grid.query(worldAreaFor(transform, area, placement.largest, frame.ratio), found);
    QImage tile;
    QPainter painter;
    Picture painted;
    for (const int i : found) {
        const Picture *kept = &source.pictures[size_t(i)];
        if (source.kept && !source.kept->testBit(i)) {
            // Painted only for a marker whose box reaches into the tile.
            const QRectF &box = placement.boxes[size_t(i)];
            if (!QRect(anchorOf(transform, placement.grid.point(i), box, frame.ratio), (box.size() * frame.ratio).toSize())
                     .intersects(area))
                continue;
            painted = paintPicture((*source.markers)[i], frame.ratio);
            kept = &painted;
        }
        const Picture &picture = *kept;
        if (picture.image.isNull()) continue;
        const QRect rect(anchorOf(transform, placement.grid.point(i), placement.boxes[size_t(i)], frame.ratio) + picture.offset,
                         picture.image.size());
        if (!rect.intersects(area)) continue;
        if (tile.isNull()) {
            tile = QImage(tileSize, tileSize, QImage::Format_ARGB32_Premultiplied);
            tile.fill(Qt::transparent);
            painter.begin(&tile);
        }
        painter.drawImage(rect.topLeft() - area.topLeft(), picture.image);
    }
    return tile;
}

// The tiles `ids`, drawn side by side on this thread and the pool's idle
// ones: where pictures are painted as the tiles need them, tens of thousands
// of them are seconds of one thread's time. Tiles left when `cancelled` is set stay null.
std::vector<QImage> drawTileSet(const Frame &frame, const TileSource &source, const std::vector<quint64> &ids,
                                const std::atomic_bool &cancelled) {
    std::vector<QImage> images(ids.size());
    parallelFor(qsizetype(ids.size()), [&](qsizetype k) {
        if (cancelled) return;
        thread_local std::vector<int> found;
        images[size_t(k)] = drawTile(frame, source, ids[size_t(k)], found);
    });
    return images;
}
} // namespace

// A large list made ready on a worker: its pictures painted (reusing those
// of the list before by content key) as far as the kept bytes go, its
// placement, and the tiles of the last frame's view.
struct MarkerLayer::ListJob {
    std::atomic_bool cancelled{false};
    QList<MapMarker> markers;
    qreal ratio = 1;
    QHash<quint64, Picture> reusable;
    Frame frame;
    QRect view;
    qint64 keptBytes = 0;

    std::shared_ptr<std::vector<Picture>> pictures;
    QBitArray kept;
    QHash<quint64, Picture> byKey;
    std::shared_ptr<const Placement> placement;
    std::vector<std::pair<quint64, QImage>> tiles;

    bool complete() const { return kept.count(true) == kept.size(); }

    void run() {
        paintAll();
        // The job itself is let go on the UI thread, so the heavy holds go
        // here, on the worker: the outgoing list's pictures (thousands of
        // images), and the markers of a list replaced before it was shown.
        reusable = {};
        if (cancelled) markers = {};
    }

    void paintAll() {
        placement = placementOf(markers);
        pictures = std::make_shared<std::vector<Picture>>(size_t(markers.size()));
        kept = QBitArray(markers.size());
        byKey.reserve(markers.size());
        qint64 bytes = 0;
        // Set once a painted picture did not fit: the bytes left would take
        // only smaller ones, and looking for them painted every marker after.
        bool full = false;
        const auto keep = [&bytes, this](const Picture &picture) {
            const qint64 size = picture.image.sizeInBytes();
            if (bytes + size > keptBytes) return false;
            bytes += size;
            return true;
        };
        // Where not every picture can be kept, those nearest the view are:
        // its first tiles then find theirs painted, and so do the next ones
        // a pan brings.
        std::vector<qsizetype> order(size_t(markers.size()));
        std::iota(order.begin(), order.end(), qsizetype(0));
        if (frame.zoom >= 0 && !view.isEmpty()) {
            const QPointF centre = deviceTransform(frame).inverted().map(QPointF(view.center()));
            std::vector<double> distance(order.size());
            for (size_t k = 0; k < order.size(); ++k) {
                const QPointF away = placement->grid.point(qsizetype(k)) - centre;
                distance[k] = QPointF::dotProduct(away, away);
            }
            std::stable_sort(order.begin(), order.end(),
                             [&](qsizetype a, qsizetype b) { return distance[size_t(a)] < distance[size_t(b)]; });
        }
        // Painted a batch at a time, with the pool's idle threads, then kept in that
        // order while the bytes last: tens of thousands of name cards are
        // seconds of one thread's time.
        std::vector<qsizetype> batch;
        std::vector<Picture> painted;
        QSet<quint64> batchKeys;
        for (size_t next = 0; next < order.size();) {
            if (cancelled) return;
            batch.clear();
            batchKeys.clear();
            for (; next < order.size() && qsizetype(batch.size()) < paintBatchSize; ++next) {
                const qsizetype i = order[next];
                const MapMarker &marker = markers[i];
                Picture &picture = (*pictures)[size_t(i)];
                if (marker.contentKey != 0) {
                    if (const auto mine = byKey.constFind(marker.contentKey); mine != byKey.constEnd()) {
                        picture = *mine;
                        kept.setBit(i);
                        continue;
                    }
                    // Its look is painted in this batch: it takes the picture after.
                    if (batchKeys.contains(marker.contentKey)) break;
                    // Pictures at hand count towards the kept bytes too, so that
                    // what a list keeps stays bounded refresh after refresh.
                    if (const auto earlier = reusable.constFind(marker.contentKey); earlier != reusable.constEnd()) {
                        if (!keep(*earlier)) continue;
                        picture = *earlier;
                        kept.setBit(i);
                        byKey.insert(marker.contentKey, picture);
                        continue;
                    }
                }
                if (full || bytes >= keptBytes) continue;
                if (marker.contentKey != 0) batchKeys.insert(marker.contentKey);
                batch.push_back(i);
            }
            painted.assign(batch.size(), Picture());
            parallelFor(qsizetype(batch.size()), [&](qsizetype k) {
                if (!cancelled) painted[size_t(k)] = paintPicture(markers[batch[size_t(k)]], ratio);
            });
            for (size_t k = 0; k < batch.size(); ++k) {
                const qsizetype index = batch[k];
                if (full || !keep(painted[k])) {
                    full = true;
                    continue;
                }
                (*pictures)[size_t(index)] = std::move(painted[k]);
                kept.setBit(index);
                if (markers[index].contentKey != 0) byKey.insert(markers[index].contentKey, (*pictures)[size_t(index)]);
            }
        }
        if (frame.ratio != ratio || view.isEmpty()) return;
        const bool whole = complete();
        const TileSource source{*placement, *pictures, whole ? nullptr : &kept, whole ? nullptr : &markers};
        const std::vector<quint64> ids = tilesOver(view);
        std::vector<QImage> images = drawTileSet(frame, source, ids, cancelled);
        if (cancelled) return;
        for (size_t k = 0; k < ids.size(); ++k) tiles.emplace_back(ids[k], std::move(images[k]));
    }
};

// Tiles of the shown large list drawn ahead on a worker.
struct MarkerLayer::TileJob {
    std::atomic_bool cancelled{false};
    Frame frame;
    quint64 generation = 0;
    std::shared_ptr<const std::vector<Picture>> pictures;
    std::shared_ptr<const Placement> placement;
    // Set where the list keeps only some of its pictures.
    std::optional<QBitArray> kept;
    QList<MapMarker> markers;
    std::vector<quint64> ids;
    std::vector<QImage> images;

    void run() {
        const TileSource source{*placement, *pictures, kept ? &*kept : nullptr, &markers};
        images = drawTileSet(frame, source, ids, cancelled);
        // A new list may have replaced these meanwhile: the last hold on its
        // thousands of pictures is dropped here rather than on the UI thread.
        pictures.reset();
        placement.reset();
        markers = {};
    }
};

// A small list's pictures that no earlier list left at hand, painted with
// the pool's idle threads.
struct MarkerLayer::PictureJob {
    std::atomic_bool cancelled{false};
    QList<MapMarker> markers;
    qreal ratio = 1;
    std::vector<qsizetype> indexes;
    std::vector<Picture> pictures;

    void run() {
        pictures.assign(indexes.size(), Picture());
        parallelFor(qsizetype(indexes.size()), [this](qsizetype k) {
            // at(): the list is shared with the layer, and a detach here would race.
            if (!cancelled) pictures[size_t(k)] = paintPicture(markers.at(indexes[size_t(k)]), ratio);
        });
    }
};

MarkerLayer::MarkerLayer(QObject *parent)
    : MapLayer(Kind::markers, parent), tileTimer_(new QTimer(this)), recent_(recentPictureKilobytes) {
    tileTimer_->setSingleShot(true);
    connect(tileTimer_, &QTimer::timeout, this, &MarkerLayer::startTileJob);
}

MarkerLayer::~MarkerLayer() {
    if (listJob_) listJob_->cancelled = true;
    if (pictureJob_) pictureJob_->cancelled = true;
    if (tileJob_) tileJob_->cancelled = true;
}

void MarkerLayer::setMarkers(QList<MapMarker> markers) {
    markers_ = markers;
    if (pictureJob_) {
        pictureJob_->cancelled = true;
        pictureJob_.reset();
    }
    if (markers.size() >= largeListSize) {
        startListJob(std::move(markers));
        return;
    }
    if (listJob_) {
        listJob_->cancelled = true;
        listJob_.reset();
    }
    if (startPictureJob(markers)) return;
    showNow(std::move(markers));
}

bool MarkerLayer::startPictureJob(const QList<MapMarker> &markers) {
    // Before the first frame the pixel density is not known.
    if (!paintsAheadOnWorker_ || imageRatio_ <= 0 || markers.size() < workerPictureCount) return false;
    QSet<quint64> shownKeys;
    for (qsizetype i = 0; !madeReady_ && i < painted_.size() && i < shown_.size(); ++i)
        if (painted_.testBit(i) && shown_[i].contentKey != 0) shownKeys.insert(shown_[i].contentKey);
    std::vector<qsizetype> indexes;
    QSet<quint64> listed;
    for (qsizetype i = 0; i < markers.size(); ++i) {
        const quint64 key = markers[i].contentKey;
        if (key != 0 && (listed.contains(key) || shownKeys.contains(key) || recent_.contains(key) ||
                         outgoing_.contains(key) || byKey_.contains(key)))
            continue;
        if (key != 0) listed.insert(key);
        indexes.push_back(i);
    }
    if (qsizetype(indexes.size()) < workerPictureCount) return false;
    auto job = std::make_shared<PictureJob>();
    job->markers = markers;
    job->ratio = imageRatio_;
    job->indexes = std::move(indexes);
    pictureJob_ = job;
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, job] {
        watcher->deleteLater();
        if (pictureJob_ != job) return;
        pictureJob_.reset();
        adoptPictures(*job);
    });
    watcher->setFuture(QtConcurrent::run([job] { job->run(); }));
    return true;
}

void MarkerLayer::adoptPictures(PictureJob &job) {
    showNow(job.markers);
    // Painted for another pixel density than the view has now: the frame
    // paints them again.
    if (job.ratio != imageRatio_) return;
    for (size_t k = 0; k < job.indexes.size(); ++k) {
        const qsizetype index = job.indexes[k];
        Picture &picture = (*pictures_)[size_t(index)];
        picture = std::move(job.pictures[k]);
        painted_.setBit(index);
        if (const quint64 key = shown_[index].contentKey; key != 0)
            recent_.insert(key, new Picture(picture), std::max<qsizetype>(1, picture.image.sizeInBytes() / 1024));
    }
}

void MarkerLayer::showNow(QList<MapMarker> markers) {
    // The outgoing list's pictures stay at hand for one more list, whatever
    // their number: a refresh of a large network changes few of them, more
    // than the kept pictures can hold. A list replaced before it was ever
    // painted leaves the older ones in place.
    QHash<quint64, Picture> outgoing = madeReady_ ? byKey_ : QHash<quint64, Picture>();
    for (qsizetype i = 0; !madeReady_ && i < painted_.size() && i < shown_.size(); ++i)
        if (painted_.testBit(i) && shown_[i].contentKey != 0) outgoing.insert(shown_[i].contentKey, (*pictures_)[size_t(i)]);
    // Thousands of pictures let go take the UI thread milliseconds.
    if (!outgoing.isEmpty()) releaseOnWorker(std::exchange(outgoing_, std::move(outgoing)));
    releaseLater();
    shown_ = std::move(markers);
    pictures_ = std::make_shared<std::vector<Picture>>(size_t(shown_.size()));
    painted_ = QBitArray(shown_.size());
    picturesRatio_ = imageRatio_;
    madeReady_ = complete_ = false;
    previous_ = {};
    placement_ = placementOf(shown_);
    byKey_.clear();
    ++generation_;
    tiles_ = {};
    emit changed();
}

void MarkerLayer::startListJob(QList<MapMarker> markers) {
    if (listJob_) listJob_->cancelled = true;
    auto job = std::make_shared<ListJob>();
    job->markers = std::move(markers);
    job->ratio = imageRatio_ > 0 ? imageRatio_ : (qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    job->keptBytes = keptPictureBytes_;
    if (picturesRatio_ == job->ratio) {
        if (madeReady_) {
            job->reusable = byKey_;
        } else {
            // A large list cleared for a moment (labels placed again for a
            // new zoom) comes back with most of the pictures it had.
            job->reusable = outgoing_;
            for (qsizetype i = 0; i < painted_.size() && i < shown_.size(); ++i)
                if (painted_.testBit(i) && shown_[i].contentKey != 0)
                    job->reusable.insert(shown_[i].contentKey, (*pictures_)[size_t(i)]);
        }
    }
    // The tiles of the view and a little around it, for its first frame.
    job->frame = lastFrame_;
    job->view = lastView_.adjusted(-tileSize / 2, -tileSize / 2, tileSize / 2, tileSize / 2);
    listJob_ = job;
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, job] {
        watcher->deleteLater();
        if (listJob_ != job) return;
        listJob_.reset();
        adoptList(*job);
    });
    watcher->setFuture(QtConcurrent::run([job] { job->run(); }));
}

void MarkerLayer::adoptList(ListJob &job) {
    // Painted for another pixel density than the view has now: again.
    if (imageRatio_ > 0 && job.ratio != imageRatio_) {
        startListJob(job.markers);
        return;
    }
    releaseLater();
    shown_ = std::move(job.markers);
    pictures_ = std::move(job.pictures);
    complete_ = job.complete();
    painted_ = std::move(job.kept);
    picturesRatio_ = job.ratio;
    madeReady_ = true;
    placement_ = std::move(job.placement);
    byKey_ = std::move(job.byKey);
    ++generation_;
    previous_ = {};
    tiles_ = {job.frame, generation_, {}};
    for (auto &[id, image] : job.tiles) tiles_.images.insert(id, std::move(image));
    emit changed();
}

void MarkerLayer::releaseLater() {
    // Letting go of a large list (its markers' functions, its pictures, the
    // tiles drawn of them) takes milliseconds of its own: a worker drops the
    // last hold on it.
    if (shown_.size() < largeListSize) return;
    releaseOnWorker(std::make_tuple(std::move(shown_), std::move(pictures_), std::move(placement_),
                                    std::move(byKey_), std::move(tiles_.images)));
    shown_.clear();
    pictures_ = std::make_shared<std::vector<Picture>>();
    placement_ = std::make_shared<Placement>();
    byKey_.clear();
}

const MarkerLayer::Picture &MarkerLayer::pictureAt(qsizetype index) {
    Picture &picture = (*pictures_)[size_t(index)];
    if (painted_.testBit(index)) return picture;
    painted_.setBit(index);
    const MapMarker &marker = shown_[index];
    // Each content is painted once, by the first marker that shows it; later
    // ones, in this list or the next, take the kept picture.
    if (marker.contentKey != 0) {
        if (const Picture *kept = recent_.object(marker.contentKey)) return picture = *kept;
        if (const auto outgoing = outgoing_.constFind(marker.contentKey); outgoing != outgoing_.constEnd())
            return picture = *outgoing;
    }
    // A small list's pictures are painted here rather than on workers: a
    // worker thread sets up its own fonts and glyphs first, which costs more
    // than a few pictures.
    picture = paintPicture(marker, imageRatio_);
    if (marker.contentKey != 0)
        recent_.insert(marker.contentKey, new Picture(picture),
                       std::max<qsizetype>(1, picture.image.sizeInBytes() / 1024));
    return picture;
}

void MarkerLayer::prepare(QList<MapMarker> markers) {
    prepared_ = std::move(markers);
    if (preparing_ || prepared_.isEmpty()) return;
    preparing_ = true;
    QTimer::singleShot(0, this, &MarkerLayer::prepareSome);
}

void MarkerLayer::prepareSome() {
    preparing_ = false;
    // Before the first frame the pixel ratio is unknown: the first frame resumes.
    if (imageRatio_ <= 0 || prepareSliceMs_ <= 0) return;
    // A few pictures per turn keep the event loop responsive.
    QElapsedTimer budget;
    budget.start();
    while (!prepared_.isEmpty() && budget.elapsed() < prepareSliceMs_) {
        const MapMarker marker = prepared_.takeLast();
        if (marker.contentKey == 0 || recent_.contains(marker.contentKey) || byKey_.contains(marker.contentKey)) continue;
        const Picture picture = paintPicture(marker, imageRatio_);
        recent_.insert(marker.contentKey, new Picture(picture),
                       std::max<qsizetype>(1, picture.image.sizeInBytes() / 1024));
    }
    if (!prepared_.isEmpty()) {
        preparing_ = true;
        QTimer::singleShot(0, this, &MarkerLayer::prepareSome);
    }
    emit prepareProgressed();
}

bool MarkerLayer::hasPicturesFor(const QList<MapMarker> &markers) const {
    if (markers.isEmpty()) return true;
    if (imageRatio_ <= 0) return false;
    // A shown large list's pictures count too: a small list that follows takes them.
    return std::all_of(markers.cbegin(), markers.cend(), [this](const MapMarker &marker) {
        return marker.contentKey == 0 || recent_.contains(marker.contentKey) || byKey_.contains(marker.contentKey);
    });
}

void MarkerLayer::paint(QPainter &painter, const MapViewport &viewport) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (ratio != imageRatio_) {
        recent_.clear();
        outgoing_.clear();
        imageRatio_ = ratio;
    }
    if (picturesRatio_ != ratio) {
        // Pictures kept for one pixel density are never shown at another. A
        // large list is made ready again meanwhile.
        picturesRatio_ = ratio;
        pictures_ = std::make_shared<std::vector<Picture>>(size_t(shown_.size()));
        painted_ = QBitArray(shown_.size());
        const bool wasReady = madeReady_;
        madeReady_ = complete_ = false;
        byKey_.clear();
        tiles_ = {};
        previous_ = {};
        if (wasReady && !listJob_) startListJob(shown_);
    }
    if (!prepared_.isEmpty() && !preparing_) {
        preparing_ = true;
        QTimer::singleShot(0, this, &MarkerLayer::prepareSome);
    }
    const Frame frame{viewport.zoom(), viewport.camera().bearing, ratio};
    const bool steady = frame == lastFrame_;
    lastFrame_ = frame;
    lastView_ = visibleArea(frame, viewport);
    if (wholeOnly_) {
        open_ = QRegion(QRect(QPoint(0, 0), viewport.size().toSize()));
        if (painter.hasClipping()) *open_ &= painter.clipRegion();
    }
    if (shown_.isEmpty()) return;
    painter.save();
    // Device pixels from here: pictures and tiles are blitted one to one.
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio), true);
    const bool tiled = madeReady_ && shown_.size() >= largeListSize;
    const bool tilesReady = tiles_.frame == frame && tiles_.generation == generation_;
    standingIn_ = false;
    if (tiled && (steady || tilesReady)) {
        drawTiles(painter, viewport);
    } else if (!tiled) {
        drawMarkers(painter, viewport);
    } else {
        // Until the tiles of a new zoom come, those of the last one stand
        // in, scaled: tens of thousands of markers drawn one by one, or
        // pictures painted only where a tile needs them, take workers longer
        // than a frame. With none to stand in, a list that keeps all its
        // pictures draws them one by one.
        retargetTiles();
        if (complete_ && !hasStandIn()) drawMarkers(painter, viewport);
        else drawStandIn(painter, viewport);
    }
    painter.restore();
    if (tiled) scheduleTiles();
}

void MarkerLayer::drawMarkers(QPainter &painter, const MapViewport &viewport) {
    const Frame &frame = lastFrame_;
    const QTransform transform = deviceTransform(frame);
    const QPoint offset = screenOffset(frame, viewport);
    const QRect &view = lastView_;
    const Placement &placement = *placement_;
    std::vector<int> found;
    placement.grid.query(worldAreaFor(transform, view, placement.largest, frame.ratio), found);
    for (const int i : found) {
        const QRectF &box = placement.boxes[size_t(i)];
        const QSizeF size = box.size();
        const QPoint anchor = anchorOf(transform, placement.grid.point(i), box, frame.ratio);
        // Pictures are painted when their marker first comes into view: a
        // large network mostly lies outside it.
        if (!QRect(anchor, (size * frame.ratio).toSize()).intersects(view)) continue;
        if (wholeOnly_ && !fitsWhole(QRectF(QPointF(anchor + offset) / frame.ratio, size))) continue;
        const Picture &picture = pictureAt(i);
        if (!picture.image.isNull()) painter.drawImage(anchor + picture.offset + offset, picture.image);
    }
}

void MarkerLayer::retargetTiles() {
    if (tiles_.frame == lastFrame_ && tiles_.generation == generation_) return;
    if (tiles_.generation == generation_ && tiles_.frame.ratio == lastFrame_.ratio && !tiles_.images.isEmpty())
        previous_ = std::move(tiles_);
    tiles_ = {lastFrame_, generation_, {}};
}

bool MarkerLayer::hasStandIn() const {
    return !previous_.images.isEmpty() && previous_.generation == generation_ && previous_.frame.ratio == lastFrame_.ratio;
}

void MarkerLayer::drawStandIn(QPainter &painter, const MapViewport &viewport) {
    standingIn_ = true;
    if (!hasStandIn()) return;
    // From the earlier frame's device pixels to this one's, then onto the
    // screen. Scaled without smoothing: it shows only while the view moves
    // or waits for its tiles, and must cost no more than a frame.
    const QPoint offset = screenOffset(lastFrame_, viewport);
    const QTransform between = deviceTransform(previous_.frame).inverted() * deviceTransform(lastFrame_) *
                               QTransform::fromTranslate(offset.x(), offset.y());
    const QRect screen(lastView_.topLeft() + offset, lastView_.size());
    painter.save();
    painter.setWorldTransform(between, true);
    for (auto it = previous_.images.cbegin(); it != previous_.images.cend(); ++it) {
        const QRect origin(tileOrigin(it.key()), QSize(tileSize, tileSize));
        if (!it->isNull() && between.mapRect(origin).intersects(screen)) painter.drawImage(origin.topLeft(), *it);
    }
    painter.restore();
}

void MarkerLayer::drawTiles(QPainter &painter, const MapViewport &viewport) {
    retargetTiles();
    const auto over = tilesOver(lastView_);
    std::vector<int> found;
    // Where every picture is at hand a missing tile is drawn here: all of
    // them where nothing else would show (a pan faster than the workers), as
    // many as a few milliseconds allow where the last zoom's tiles stand in.
    if (complete_) {
        const bool standIn = hasStandIn();
        QElapsedTimer spent;
        spent.start();
        for (const quint64 id : over) {
            if (tiles_.images.contains(id)) continue;
            if (standIn && spent.elapsed() >= tileDrawingBudgetMs) break;
            tiles_.images.insert(id, drawTile(lastFrame_, {*placement_, *pictures_}, id, found));
        }
    }
    // Tiles that must wait for a worker leave the stand-in on screen until all are in.
    if (std::all_of(over.begin(), over.end(), [this](quint64 id) { return tiles_.images.contains(id); })) {
        if (!previous_.images.isEmpty()) releaseOnWorker(std::move(previous_.images));
        previous_ = {};
    } else if (hasStandIn()) {
        drawStandIn(painter, viewport);
        return;
    }
    const QPoint offset = screenOffset(lastFrame_, viewport);
    // A clip of many rectangles (the controls floating over the map) sends
    // every blit down the painter's slow path: each tile is copied instead
    // rectangle by rectangle, the part of it the clip leaves open, unclipped.
    const QRegion open = painter.hasClipping() ? painter.clipRegion() : QRegion();
    const bool pieces = open.rectCount() > 1;
    if (pieces) painter.setClipping(false);
    for (const quint64 id : over) {
        const auto it = tiles_.images.constFind(id);
        // A worker draws it.
        if (it == tiles_.images.cend()) {
            standingIn_ = true;
            continue;
        }
        if (it->isNull()) continue;
        const QPoint origin = tileOrigin(id) + offset;
        if (!pieces) {
            painter.drawImage(origin, *it);
            continue;
        }
        for (const QRect &part : open.intersected(QRect(origin, it->size())))
            painter.drawImage(part.topLeft(), *it, part.translated(-origin));
    }
    if (pieces) painter.setClipRegion(open);
    // Tiles far behind the pan are let go.
    const QRect kept = lastView_.adjusted(-2 * tileSize, -2 * tileSize, 2 * tileSize, 2 * tileSize);
    if (tiles_.images.size() > 4 * qsizetype(over.size())) {
        for (auto it = tiles_.images.begin(); it != tiles_.images.end();) {
            if (QRect(tileOrigin(it.key()), QSize(tileSize, tileSize)).intersects(kept)) ++it;
            else it = tiles_.images.erase(it);
        }
    }
}

void MarkerLayer::scheduleTiles() {
    if (tileJob_ || listJob_) return;
    // While the camera keeps its zoom the tiles around the view are drawn
    // ahead at once; after a zoom they wait until it settles.
    const bool tilesReady = tiles_.frame == lastFrame_ && tiles_.generation == generation_;
    if (tilesReady) {
        const QRect around = lastView_.adjusted(-tileSize / 2, -tileSize / 2, tileSize / 2, tileSize / 2);
        const auto ids = tilesOver(around);
        if (std::all_of(ids.begin(), ids.end(), [this](quint64 id) { return tiles_.images.contains(id); })) return;
        if (!tileTimer_->isActive()) tileTimer_->start(0);
        return;
    }
    tileTimer_->start(tileDelayMs);
}

void MarkerLayer::startTileJob() {
    if (tileJob_ || !madeReady_ || shown_.size() < largeListSize || lastFrame_.ratio != picturesRatio_) return;
    retargetTiles();
    auto job = std::make_shared<TileJob>();
    job->frame = lastFrame_;
    job->generation = generation_;
    job->pictures = pictures_;
    job->placement = placement_;
    if (!complete_) {
        job->kept = painted_;
        job->markers = shown_;
    }
    for (const quint64 id : tilesOver(lastView_.adjusted(-tileSize / 2, -tileSize / 2, tileSize / 2, tileSize / 2)))
        if (!tiles_.images.contains(id)) job->ids.push_back(id);
    if (job->ids.empty()) return;
    tileJob_ = job;
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, job] {
        watcher->deleteLater();
        if (tileJob_ == job) tileJob_.reset();
        if (!job->cancelled && job->frame == tiles_.frame && job->generation == tiles_.generation) {
            for (size_t i = 0; i < job->images.size(); ++i)
                if (!tiles_.images.contains(job->ids[i])) tiles_.images.insert(job->ids[i], std::move(job->images[i]));
            // A frame that stood in, or a list that keeps only some
            // pictures, waits for these to show.
            if (!complete_ || standingIn_) emit changed();
        }
        // Tiles drawn for a list or a zoom that has passed meanwhile are a
        // dozen megabytes: freeing them takes the UI thread milliseconds.
        auto drop = QtConcurrent::run([images = std::move(job->images)]() mutable { images.clear(); });
        Q_UNUSED(drop);
    });
    watcher->setFuture(QtConcurrent::run([job] { job->run(); }));
}

qsizetype MarkerLayer::interactiveMarkerAt(const QPointF &screen, const MapViewport &viewport) const {
    const Placement &placement = *placement_;
    if (placement.grid.size() == 0 || placement.grid.size() != shown_.size()) return -1;
    // A marker's box holds the point only if its position lies within half
    // the box's diagonal of it, whatever the bearing.
    const double scale = std::exp2(viewport.zoom());
    const QPointF world = viewport.screenToWorld().map(screen) / scale;
    const double reach = std::hypot(placement.largest.width(), placement.largest.height()) / 2 / scale;
    std::vector<int> found;
    placement.grid.query(QRectF(world - QPointF(reach, reach), world + QPointF(reach, reach)), found);
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        const MapMarker &marker = shown_[*it];
        const QRectF box = boxOf(marker).translated(viewport.toScreen(marker.point));
        if (marker.interactive && box.contains(screen) && (!wholeOnly_ || fitsWhole(box))) return *it;
    }
    return -1;
}

bool MarkerLayer::fitsWhole(const QRectF &box) const {
    return !open_ || QRegion(box.toAlignedRect()).subtracted(*open_).isEmpty();
}

bool MarkerLayer::tapAt(const QPointF &screen, const MapViewport &viewport) {
    const qsizetype index = interactiveMarkerAt(screen, viewport);
    if (index < 0) return false;
    const MapMarker marker = shown_[index];
    if (marker.onTap) marker.onTap();
    emit markerTapped(marker.key);
    return true;
}

bool MarkerLayer::hitsInteractive(const QPointF &screen, const MapViewport &viewport) const {
    return interactiveMarkerAt(screen, viewport) >= 0;
}

} // namespace tovran
