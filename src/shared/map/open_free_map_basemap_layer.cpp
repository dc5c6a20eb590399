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

#include <algorithm>
#include <limits>

namespace tovran {

const QColor OpenFreeMapBasemapLayer::placeholderColor = QColor::fromRgba(0xFFE5E7EB);
const QString OpenFreeMapBasemapLayer::unavailableText = QStringLiteral("Basemap temporarily unavailable");

namespace {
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
    QList<QPointF> markers;
    QRegion covered;
    if (MapView *map = view()) {
        covered = map->coveredRegion();
        for (const MapLayer *layer : map->layers()) {
            const auto *markerLayer = qobject_cast<const MarkerLayer *>(layer);
            if (!markerLayer || !markerLayer->isVisible()) continue;
            for (const MapMarker &marker : markerLayer->markers()) {
                const QPointF at = viewport.toScreen(marker.point);
                if (area.contains(at)) markers.append(at);
            }
        }
    }
    // Still placed where it hides the fewest markers, as it covers them.
    const QRectF chip = unavailableBannerRect(area.size(), textSize + QSizeF(20, 12), markers, covered);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0xEE111827));
    painter.drawRoundedRect(chip, 6, 6);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(chip, Qt::AlignCenter, unavailableText);
}

QRectF OpenFreeMapBasemapLayer::unavailableBannerRect(const QSizeF &view, const QSizeF &banner,
                                                     const QList<QPointF> &markers, const QRegion &covered) {
    const qreal w = view.width();
    const qreal h = view.height();
    const qreal edge = 16 + banner.height() / 2;
    const QList<QPointF> centres{{w / 2, h / 2}, {w / 2, edge},      {w / 2, h - edge}, {w / 2, h / 4},
                                 {w / 2, 3 * h / 4}, {w / 4, h / 2}, {3 * w / 4, h / 2}};
    QRectF best;
    int bestScore = std::numeric_limits<int>::max();
    for (const QPointF &centre : centres) {
        const QRectF box(centre - QPointF(banner.width() / 2, banner.height() / 2), banner);
        // A marker just outside the box is hidden by it all the same.
        const QRectF reach = box.adjusted(-14, -14, 14, 14);
        int score = covered.intersects(box.toAlignedRect()) ? 1000 : 0;
        for (const QPointF &point : markers) score += reach.contains(point) ? 1 : 0;
        if (score < bestScore) {
            best = box;
            bestScore = score;
        }
        if (score == 0) break;
    }
    return best;
}

} // namespace tovran
