#include "shared/map/open_free_map_basemap_layer.h"

#include "core/config/map_config.h"
#include "core/map/marker_layer.h"
#include "core/map/tile_disk_cache.h"
#include "core/map/vector/vector_style_loader.h"
#include "core/map/vector/vector_tile_layer.h"
#include "shared/map/map_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

namespace tovran {

const QColor OpenFreeMapBasemapLayer::placeholderColor = QColor::fromRgba(0xFFE5E7EB);
const QString OpenFreeMapBasemapLayer::unavailableText = QStringLiteral("Basemap temporarily unavailable");

namespace {
// The unavailable banner weighs its places on a grid of cells this wide.
constexpr qreal bannerCell = 8;

// How many boxes touch each cell of a grid over the view, summed so that
// any box's total is four look-ups: the banner weighs thousands of places
// in every frame it is drawn, among up to tens of thousands of markers.
class BannerCells {
public:
    // Kept between frames: a fresh grid of this size would cost the frame
    // its memory's first touch every time.
    void reset(int columns, int rows) {
        columns_ = columns;
        rows_ = rows;
        cells_.assign(size_t(columns + 1) * (rows + 1), 0);
    }

    void add(const QRectF &box) {
        const int left = qMax(0, int(std::floor(box.left() / bannerCell)));
        const int top = qMax(0, int(std::floor(box.top() / bannerCell)));
        const int right = qMin(columns_, int(std::ceil(box.right() / bannerCell)));
        const int bottom = qMin(rows_, int(std::ceil(box.bottom() / bannerCell)));
        if (left >= right || top >= bottom) return;
        // Corners of a difference grid: summing it gives each cell's count.
        at(left, top) += 1;
        at(right, top) -= 1;
        at(left, bottom) -= 1;
        at(right, bottom) += 1;
    }

    // Turns the corners into each cell's count, then the counts into sums
    // over the cells above and left of each grid corner.
    void sum() {
        for (int row = 0; row <= rows_; ++row)
            for (int column = 1; column <= columns_; ++column) at(column, row) += at(column - 1, row);
        for (int row = 1; row <= rows_; ++row)
            for (int column = 0; column <= columns_; ++column) at(column, row) += at(column, row - 1);
        sums_.assign(cells_.size(), 0);
        const auto sumAt = [&](int column, int row) -> qint64 & { return sums_[size_t(row) * (columns_ + 1) + column]; };
        for (int row = 1; row <= rows_; ++row)
            for (int column = 1; column <= columns_; ++column)
                sumAt(column, row) = at(column - 1, row - 1) + sumAt(column, row - 1) + sumAt(column - 1, row) -
                                     sumAt(column - 1, row - 1);
        cells_.swap(sums_);
    }

    // The counts of every cell the box touches.
    qint64 total(const QRectF &box) const {
        return total(int(std::floor(box.left() / bannerCell)), int(std::floor(box.top() / bannerCell)),
                     int(std::ceil(box.right() / bannerCell)), int(std::ceil(box.bottom() / bannerCell)));
    }

    // The counts of a block of `span` cells from the one holding `topLeft`:
    // every place then weighs the same number of cells, so none looks
    // emptier only because it lines up with the grid.
    qint64 total(const QPointF &topLeft, const QSize &span) const {
        const int left = int(std::floor(topLeft.x() / bannerCell));
        const int top = int(std::floor(topLeft.y() / bannerCell));
        return total(left, top, left + span.width(), top + span.height());
    }

private:
    qint64 total(int left, int top, int right, int bottom) const {
        left = qBound(0, left, columns_);
        top = qBound(0, top, rows_);
        right = qBound(0, right, columns_);
        bottom = qBound(0, bottom, rows_);
        return at(right, bottom) - at(left, bottom) - at(right, top) + at(left, top);
    }

    qint64 &at(int column, int row) { return cells_[size_t(row) * (columns_ + 1) + column]; }
    qint64 at(int column, int row) const { return cells_[size_t(row) * (columns_ + 1) + column]; }

    int columns_ = 0;
    int rows_ = 0;
    std::vector<qint64> cells_;
    std::vector<qint64> sums_;
};

VectorTileLayerSettings basemapSettings() {
    VectorTileLayerSettings settings;
    settings.tileOffset = -1;
    settings.diskCacheBytes = 52428800;
    settings.diskCacheAge = std::chrono::hours(24 * 14);
    settings.concurrency = 3;
    settings.memoryDataBytes = 25165824;
    return settings;
}

std::shared_ptr<TileDiskCache> sharedTileCache() {
    // One disk cache for every basemap of the run, so its budget holds across layers.
    static std::weak_ptr<TileDiskCache> shared;
    auto cache = shared.lock();
    if (!cache) {
        const auto settings = basemapSettings();
        cache = std::make_shared<TileDiskCache>(TileDiskCache::defaultDirectory(QStringLiteral("basemap")),
                                                settings.diskCacheBytes, settings.diskCacheAge);
        shared = cache;
    }
    return cache;
}
} // namespace

OpenFreeMapBasemapLayer::OpenFreeMapBasemapLayer(QString basemap, QObject *parent)
    : MapLayer(Kind::basemap, parent), basemap_(std::move(basemap)),
      loader_(new VectorStyleLoader(
          VectorStyleLoader::Options{std::chrono::seconds(43200), {}, std::chrono::milliseconds(20000)},
          std::make_shared<TileDiskCache>(TileDiskCache::defaultDirectory(QStringLiteral("styles")), 8LL * 1024 * 1024,
                                          std::chrono::seconds(43200)),
          this)),
      spinnerTimer_(new QTimer(this)) {
    spinnerTimer_->setInterval(50);
    connect(spinnerTimer_, &QTimer::timeout, this, [this] {
        spinnerAngle_ = (spinnerAngle_ + 24) % 360;
        emit changed();
    });
}

OpenFreeMapBasemapLayer::~OpenFreeMapBasemapLayer() {
    disposed_ = true;
    spinnerTimer_->stop();
    // Aborts a pending read; the awaiting load sees the disposal and stops.
    loader_->dispose();
    delete tiles_.data();
}

void OpenFreeMapBasemapLayer::setState(State state) {
    if (state_ == state) return;
    state_ = state;
    if (state == State::pending)
        spinnerTimer_->start();
    else
        spinnerTimer_->stop();
    emit stateChanged(state);
    emit changed();
}

QCoro::Task<void> OpenFreeMapBasemapLayer::loadStyle() {
    QPointer<OpenFreeMapBasemapLayer> self(this);
    const QUrl styleUrl(MapConfig::openFreeMapStyleUrl(basemap_));
    std::shared_ptr<VectorStyle> style;
    try {
        style = co_await loader_->load(styleUrl);
    } catch (const std::exception &) {
        if (!self || self->disposed_) co_return;
        self->setState(State::failed);
        co_return;
    }
    if (!self || self->disposed_) co_return;
    tiles_ = new VectorTileLayer(style, basemapSettings(), sharedTileCache(), this);
    connect(tiles_, &MapLayer::changed, this, &MapLayer::changed);
    applyPlaceNames();
    setState(State::loaded);
}

void OpenFreeMapBasemapLayer::setPlaceNamesShown(bool shown) {
    if (shown == placeNamesShown_) return;
    placeNamesShown_ = shown;
    applyPlaceNames();
}

void OpenFreeMapBasemapLayer::applyPlaceNames() {
    if (!tiles_) return;
    QSet<int> hidden;
    if (!placeNamesShown_) {
        // Place names of the OpenMapTiles "place" layer, all but the large
        // places: the city's own name and those around it stay.
        static const QStringList large{QStringLiteral("city"),  QStringLiteral("town"),    QStringLiteral("capital"),
                                       QStringLiteral("state"), QStringLiteral("country"), QStringLiteral("continent")};
        const auto &layers = tiles_->style()->layers;
        for (int i = 0; i < layers.size(); ++i) {
            const StyleLayer &layer = layers.at(i);
            if (layer.type != StyleLayer::Type::symbol || layer.sourceLayer != QLatin1String("place")) continue;
            const bool isLarge = std::any_of(large.cbegin(), large.cend(), [&](const QString &word) {
                return layer.id.contains(word, Qt::CaseInsensitive);
            });
            if (!isLarge) hidden.insert(i);
        }
    }
    tiles_->setHiddenSymbolLayers(std::move(hidden));
}

void OpenFreeMapBasemapLayer::paint(QPainter &painter, const MapViewport &viewport) {
    if (state_ == State::notStarted) {
        setState(State::pending);
        loadStyle();
    }
    if (state_ == State::loaded && tiles_) {
        tiles_->paint(painter, viewport);
        return;
    }
    paintPlaceholder(painter, viewport);
}

bool OpenFreeMapBasemapLayer::coversViewport(const MapViewport &viewport) const {
    // The tiles start from the style's background; the placeholder from its own colour.
    if (state_ == State::loaded && tiles_)
        return tiles_->style()->backgroundColor(tiles_->tileZoomFor(viewport.zoom())).alpha() == 255;
    return placeholderColor.alpha() == 255;
}

bool OpenFreeMapBasemapLayer::isPictureSteady() const {
    // A tile still missing is asked for on the next paint; the unavailable
    // banner moves with the markers and the controls, which are not its own.
    return state_ == State::loaded && tiles_ && tiles_->lastPaintComplete();
}

void OpenFreeMapBasemapLayer::paintPlaceholder(QPainter &painter, const MapViewport &viewport) {
    const QRectF area(QPointF(0, 0), viewport.size());
    painter.fillRect(area, placeholderColor);
    if (state_ == State::failed) return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF spinner(area.center() - QPointF(11, 11), QSizeF(22, 22));
    QPen pen(QColor::fromRgba(0xFF6B7280), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(spinner.adjusted(1, 1, -1, -1), -spinnerAngle_ * 16, 270 * 16);
}

void OpenFreeMapBasemapLayer::paintAbove(QPainter &painter, const MapViewport &viewport) {
    if (state_ != State::failed) return;
    const QRectF area(QPointF(0, 0), viewport.size());
    QFont font = painter.font();
    font.setPointSizeF(11);
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const QSizeF textSize(metrics.horizontalAdvance(unavailableText), metrics.height());
    QList<QRectF> markers;
    QRegion occupied;
    if (MapView *map = view()) {
        occupied = map->occupiedRegion();
        for (const MapLayer *layer : map->layers()) {
            const auto *markerLayer = qobject_cast<const MarkerLayer *>(layer);
            if (!markerLayer || !markerLayer->isVisible()) continue;
            for (const MapMarker &marker : markerLayer->markers()) {
                const QRectF box(viewport.toScreen(marker.point) + marker.offset -
                                     QPointF(marker.size.width() / 2, marker.size.height() / 2),
                                 marker.size);
                if (area.intersects(box)) markers.append(box);
            }
        }
    }
    const QRectF chip = unavailableBannerRect(area.size(), textSize + QSizeF(20, 12), markers, occupied);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0xEE111827));
    painter.drawRoundedRect(chip, 6, 6);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(chip, Qt::AlignCenter, unavailableText);
}

QRectF OpenFreeMapBasemapLayer::unavailableBannerRect(const QSizeF &view, const QSizeF &banner,
                                                     const QList<QRectF> &markers, const QRegion &occupied) {
    constexpr int inset = 16;
    // The banner keeps this far from a control, and a marker's box at least
    // this far from the banner: one just beside it is hidden by it all the
    // same. A whole cell, as a place's block of cells may end up to one
    // cell short of its right and bottom edges.
    constexpr int controlGap = 8;
    constexpr int markerGap = int(bannerCell);
    const int columns = qMax(1, qCeil(view.width() / bannerCell));
    const int rows = qMax(1, qCeil(view.height() / bannerCell));
    thread_local BannerCells blocked, marked;
    blocked.reset(columns, rows);
    marked.reset(columns, rows);
    for (const QRect &rect : occupied) blocked.add(QRectF(rect).adjusted(-controlGap, -controlGap, controlGap, controlGap));
    for (const QRectF &box : markers) marked.add(box.adjusted(-markerGap, -markerGap, markerGap, markerGap));
    blocked.sum();
    marked.sum();

    const qreal width = banner.width();
    const qreal height = banner.height();
    const QSize span(qCeil(width / bannerCell), qCeil(height / bannerCell));
    const qreal centreLeft = (view.width() - width) / 2;
    const qreal leftMost = qMin(centreLeft, qreal(inset));
    const qreal rightMost = qMax(centreLeft, view.width() - inset - width);
    const qreal topMost = qMin((view.height() - height) / 2, qreal(inset));
    const qreal bottomMost = qMax(topMost, view.height() - inset - height);
    // Lexically least: what the banner would hide, then how far it lies
    // from the nearer edge (the top first), then from the middle. Places are
    // tried in that order of edge and middle, so the first that hides
    // nothing is the one.
    using Key = std::tuple<qint64, qint64, qreal, bool, qreal>;
    std::optional<Key> best;
    QRectF chosen;
    const auto consider = [&](qreal left, qreal top) {
        const QRectF box(left, top, width, height);
        const qreal fromTop = top - topMost;
        const qreal fromBottom = bottomMost - top;
        const Key key{blocked.total(box), marked.total(box.topLeft(), span), qMin(fromTop, fromBottom),
                      fromBottom < fromTop, qAbs(left - centreLeft)};
        if (!best || key < *best) {
            best = key;
            chosen = box;
        }
        return std::get<0>(key) == 0 && std::get<1>(key) == 0;
    };
    const auto alongRow = [&](qreal top) {
        if (consider(centreLeft, top)) return true;
        for (qreal offset = bannerCell; centreLeft - offset >= leftMost; offset += bannerCell) {
            if (consider(centreLeft - offset, top) || consider(centreLeft + offset, top)) return true;
        }
        // The room left at either end, less than a step.
        return consider(leftMost, top) || consider(rightMost, top);
    };
    for (qreal inward = 0; topMost + inward <= bottomMost - inward; inward += bannerCell) {
        if (alongRow(topMost + inward)) break;
        if (bottomMost - inward > topMost + inward && alongRow(bottomMost - inward)) break;
    }
    return chosen;
}

} // namespace tovran
