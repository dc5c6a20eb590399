#include "shared/map/map_view.h"

#include "core/map/marker_layer.h"
#include "shared/theme/app_ui_theme.h"

#include <QFutureWatcher>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPinchGesture>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace tovran {

namespace {
constexpr double dragThreshold = 4.0;
constexpr qint64 velocityWindowMs = 80;
// Pixels per millisecond.
constexpr double maxFlingSpeed = 8.0;
// An arrow key moves the map by this share of the view's shorter side.
constexpr double keyPanShare = 0.2;

double normalizedBearing(double bearing) {
    double value = std::fmod(bearing, 360.0);
    if (value > 180) value -= 360;
    if (value <= -180) value += 360;
    return value;
}

double wrappedLongitude(double longitude) {
    if (longitude >= -180 && longitude <= 180) return longitude;
    return std::fmod(std::fmod(longitude + 180, 360) + 360, 360) - 180;
}
} // namespace

MapView::MapView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
    // The view draws its own focus ring inside its edges: a ring around it
    // would fall outside a map that fills its parent.
    setProperty("ownFocusIndicator", true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    moveClock_.start();
}

MapView::~MapView() {
    stopAnimation();
    // Layers may hold work in flight; they go before the widget's children.
    const auto layers = layers_;
    layers_.clear();
    qDeleteAll(layers);
}

MapViewport MapView::viewport() const { return MapViewport(camera_, QSizeF(size())); }

MapCamera MapView::constrained(MapCamera camera) const {
    camera.zoom = std::clamp(camera.zoom, minZoom_, std::max(minZoom_, maxZoom_));
    camera.bearing = rotationEnabled_ ? normalizedBearing(camera.bearing) : 0;
    camera.center.latitude = std::clamp(camera.center.latitude, -WebMercator::maxLatitude, WebMercator::maxLatitude);
    camera.center.longitude = wrappedLongitude(camera.center.longitude);
    if (centerBounds_) {
        camera.center.latitude =
            std::clamp(camera.center.latitude, centerBounds_->southWest.latitude, centerBounds_->northEast.latitude);
        camera.center.longitude =
            std::clamp(camera.center.longitude, centerBounds_->southWest.longitude, centerBounds_->northEast.longitude);
    }
    return camera;
}

void MapView::applyCamera(const MapCamera &camera) {
    const MapCamera next = constrained(camera);
    if (next == camera_) return;
    camera_ = next;
    update();
    emit cameraChanged(camera_);
}

void MapView::setCamera(const MapCamera &camera) {
    stopAnimation();
    applyCamera(camera);
}

void MapView::stopAnimation() {
    if (!animation_) return;
    auto *animation = animation_;
    animation_ = nullptr;
    zoomGoal_.reset();
    animation->stop();
    animation->deleteLater();
}

namespace {
// Runs `step(t)` for t from 0 to 1 over the duration.
QVariantAnimation *startAnimation(QObject *owner, int durationMs, QEasingCurve easing,
                                  std::function<void(double)> step) {
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(durationMs);
    animation->setEasingCurve(easing);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [step = std::move(step)](const QVariant &value) { step(value.toDouble()); });
    animation->start();
    return animation;
}
} // namespace

void MapView::moveCamera(const MapCamera &target, int durationMs) {
    const MapCamera goal = constrained(target);
    if (durationMs <= 0) {
        setCamera(goal);
        return;
    }
    stopAnimation();
    const MapCamera start = camera_;
    const QPointF from = WebMercator::project(start.center, 0);
    const QPointF to = WebMercator::project(goal.center, 0);
    const double bearingDelta = normalizedBearing(goal.bearing - start.bearing);
    animation_ = startAnimation(this, durationMs, QEasingCurve::InOutCubic, [this, start, goal, from, to, bearingDelta](double t) {
        const QPointF center = from + (to - from) * t;
        // The last step lands on the goal itself, not on a rounding of it:
        // what the layers got ready for it then fits.
        if (t >= 1.0) applyCamera(goal);
        else applyCamera({WebMercator::unproject(center, 0), start.zoom + (goal.zoom - start.zoom) * t,
                          start.bearing + bearingDelta * t});
        if (t >= 1.0) emit interactionFinished();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] { stopAnimation(); });
    prepareLayersFor(goal);
}

void MapView::prepareLayersFor(const MapCamera &goal) {
    const MapViewport ahead(constrained(goal), QSizeF(size()));
    for (MapLayer *layer : std::as_const(layers_))
        if (layer->isVisible()) layer->prepareView(ahead, devicePixelRatioF());
}

bool MapView::fitBounds(const LatLngBounds &bounds, const QMarginsF &padding, int durationMs) {
    if (width() <= 0 || height() <= 0 || !testAttribute(Qt::WA_Resized)) return false;
    const auto camera = cameraFittingBounds(bounds, QSizeF(size()), padding, camera_.bearing, maxZoom_);
    if (!camera) return false;
    moveCamera(*camera, durationMs);
    return true;
}

void MapView::setMinZoom(double zoom) {
    minZoom_ = zoom;
    applyCamera(camera_);
}

void MapView::setMaxZoom(double zoom) {
    maxZoom_ = zoom;
    applyCamera(camera_);
}

void MapView::setCenterBounds(std::optional<LatLngBounds> bounds) {
    centerBounds_ = bounds;
    applyCamera(camera_);
}

void MapView::setBackgroundColor(const QColor &color) {
    background_ = color;
    dropKeptLayers();
    update();
}

void MapView::addLayer(MapLayer *layer) {
    if (!layer || layers_.contains(layer)) return;
    layer->setParent(this);
    // Stable by kind: a new layer goes after every layer of its kind or below.
    auto it = std::upper_bound(layers_.begin(), layers_.end(), layer,
                               [](const MapLayer *a, const MapLayer *b) { return a->kind() < b->kind(); });
    dropKeptLayers(it - layers_.begin());
    layers_.insert(it, layer);
    connect(layer, &MapLayer::changed, this, [this, layer] { layerChanged(layer); });
    connect(layer, &MapLayer::changed, this, qOverload<>(&QWidget::update));
    layer->attachTo(this);
    update();
}

void MapView::removeLayer(MapLayer *layer) {
    const qsizetype index = layers_.indexOf(layer);
    if (index < 0) return;
    dropKeptLayers(index);
    layers_.removeAt(index);
    layer->attachTo(nullptr);
    delete layer;
    update();
}

void MapView::addOverlay(QWidget *overlay, Qt::Alignment alignment, const QMargins &margins) {
    overlay->setParent(this);
    overlays_.append({overlay, alignment, margins});
    overlay->show();
    overlay->raise();
    placeOverlays();
}

void MapView::placeOverlays() {
    for (const auto &overlay : overlays_) {
        if (!overlay.widget) continue;
        QWidget *widget = overlay.widget;
        const QSize hint = widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
        const QRect area = rect().marginsRemoved(overlay.margins);
        QSize size = hint;
        if (overlay.alignment == Qt::Alignment()) {
            size = area.size();
        } else {
            // Never wider than the view, and as tall as wrapped text needs at that width.
            size.setWidth(std::max(0, std::min(hint.width(), area.width())));
            if (widget->hasHeightForWidth()) size.setHeight(std::max(hint.height(), widget->heightForWidth(size.width())));
        }
        QPoint position(area.left(), area.top());
        if (overlay.alignment & Qt::AlignRight) position.setX(area.right() - size.width() + 1);
        if (overlay.alignment & Qt::AlignHCenter) position.setX(area.left() + (area.width() - size.width()) / 2);
        if (overlay.alignment & Qt::AlignBottom) position.setY(area.bottom() - size.height() + 1);
        if (overlay.alignment & Qt::AlignVCenter) position.setY(area.top() + (area.height() - size.height()) / 2);
        widget->setGeometry(QRect(position, size));
    }
}

bool MapView::isInteracting() const { return dragging_ || gesturing_ || animation_ != nullptr; }

void MapView::layerChanged(const MapLayer *layer) {
    const qsizetype index = layers_.indexOf(layer);
    if (index >= 0) dropKeptLayers(index);
}

void MapView::dropKeptLayers(qsizetype changedFrom) {
    if (changedFrom < keptLayers_) {
        const bool base = baseLayers_ > 0 && changedFrom >= baseLayers_;
        if (base) std::swap(keptImage_, baseImage_);
        keptLayers_ = base ? baseLayers_ : 0;
        baseLayers_ = 0;
    }
    unchangedLayers_ = std::min(unchangedLayers_, changedFrom);
}

void MapView::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // A hidden map holds no picture; the next frames draw one again.
    keptImage_ = QImage();
    keptLayers_ = 0;
    baseImage_ = QImage();
    baseLayers_ = 0;
}

namespace {
// Fills the view with the background unless its lowest shown layer paints every pixel.
void paintMapBackground(QPainter &painter, const QList<MapLayer *> &layers, const MapViewport &viewport,
                        const QColor &background) {
    const auto lowest = std::find_if(layers.cbegin(), layers.cend(), [](const MapLayer *layer) { return layer->isVisible(); });
    if (lowest == layers.cend() || !(*lowest)->coversViewport(viewport))
        painter.fillRect(QRectF(QPointF(0, 0), viewport.size()), background);
}
} // namespace

namespace {
// The device pixels a view of this size fills through the painter's device
// transform: its corners rounded to the nearest pixel, as the clip Qt gives a
// widget's paint is, also where a fractional ratio or the widget's place
// puts them between pixels.
QRect devicePixelsOf(const QTransform &toDevice, const QSize &size) {
    const QPoint topLeft = toDevice.map(QPointF(0, 0)).toPoint();
    const QPoint bottomRight = toDevice.map(QPointF(size.width(), size.height())).toPoint();
    return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

// A block of one image's pixels into the top left of another of its format and size.
void copyPixels(const QImage &from, const QRect &block, QImage &to) {
    const qsizetype pixelBytes = from.depth() / 8;
    const size_t rowBytes = size_t(block.width() * pixelBytes);
    for (int y = 0; y < block.height(); ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(block.top() + y) + block.left() * pixelBytes, rowBytes);
}
} // namespace

qsizetype MapView::paintKeptLayers(QPainter &painter, const QPaintEvent &event, const MapViewport &viewport) {
    const qsizetype unchanged = unchangedLayers_;
    unchangedLayers_ = layers_.size();
    const bool still = lastFrame_ && lastFrame_->first == camera_ && lastFrame_->second == size();
    lastFrame_ = {camera_, size()};
    // The picture is the view's own pixels as painting the layers left them
    // on the device, put back onto those very pixels. It then shows what
    // painting them gives at any pixel ratio and wherever the view lies on
    // the device; a picture painted apart would start on a whole pixel where
    // the view, at a fractional ratio, may start between two.
    const QPaintEngine *engine = painter.paintEngine();
    const QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    const auto *target = device && device->devType() == QInternal::Image ? static_cast<const QImage *>(device) : nullptr;
    const QTransform toDevice = painter.deviceTransform();
    if (!target || target->depth() < 8 || toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 ||
        toDevice.m22() <= 0)
        return 0;
    const QRect pixels = devicePixelsOf(toDevice, size());
    const QRegion clip = engine->systemClip();
    if (clip.isEmpty() || pixels.isEmpty() || !target->rect().contains(pixels)) return 0;
    const QImage::Format format = target->format();
    const qreal ratio = devicePixelRatioF();
    keptSizeWanted_ = pixels.size();
    qsizetype shownFrom = 0;
    if (keptLayers_ > 0 && keptCamera_ == camera_ && keptDevice_ == toDevice && keptRatio_ == ratio &&
        keptImage_.size() == pixels.size() && keptImage_.format() == format && clip.subtracted(pixels).isEmpty()) {
        painter.save();
        // Put back in device pixels, the painter's scale undone, and copied
        // rather than blended onto what lies there.
        painter.setTransform(QTransform::fromScale(1 / toDevice.m11(), 1 / toDevice.m22()));
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(pixels.topLeft()) - QPointF(toDevice.dx(), toDevice.dy()), keptImage_);
        painter.restore();
        shownFrom = keptLayers_;
    } else {
        keptLayers_ = baseLayers_ = 0;
    }
    // Kept only once the view holds still and its every pixel is painted: a
    // pan, a zoom or a loading basemap would pay for a picture that is never
    // shown again.
    if (!still || !QRegion(rect()).subtracted(event.region()).isEmpty() || clip != QRegion(pixels)) {
        if (shownFrom == 0) prepareKeptImage(pixels.size(), format);
        return shownFrom;
    }
    // A layer above the picture that has settled since it was taken (the
    // boundaries' picture for this zoom arrived, or their new colours were
    // shown a frame ago) joins it: otherwise it would be painted on every
    // frame until the camera moves.
    qsizetype count = shownFrom;
    bool shown = false;
    for (; count < std::min(unchanged, layers_.size()); ++count) {
        const MapLayer *layer = layers_.at(count);
        if (layer->kind() >= MapLayer::Kind::markers || (layer->isVisible() && !layer->isPictureSteady())) break;
        shown = shown || layer->isVisible();
    }
    if (!shown) return shownFrom;
    if (shownFrom == 0) paintMapBackground(painter, layers_, viewport, background_);
    for (qsizetype i = shownFrom; i < count; ++i) {
        if (!layers_.at(i)->isVisible()) continue;
        painter.save();
        layers_.at(i)->paint(painter, viewport);
        painter.restore();
    }
    // Kept only when drawing them left every layer in it steady.
    bool steady = unchangedLayers_ >= count;
    for (qsizetype i = 0; i < count && steady; ++i)
        steady = !layers_.at(i)->isVisible() || layers_.at(i)->isPictureSteady();
    if (steady) {
        // The picture it grows from stays as the base, in the memory of
        // the base it replaces.
        if (shownFrom > 0) std::swap(keptImage_, baseImage_);
        baseLayers_ = shownFrom;
        if (keptImage_.size() != pixels.size() || keptImage_.format() != format) keptImage_ = QImage(pixels.size(), format);
        copyPixels(*target, pixels, keptImage_);
        keptLayers_ = count;
        keptCamera_ = camera_;
        keptDevice_ = toDevice;
        keptRatio_ = ratio;
    }
    return count;
}

void MapView::prepareKeptImage(const QSize &pixels, QImage::Format format) {
    // Megabytes of fresh memory cost the thread that first writes them a
    // page fault every few kilobytes: the picture's image is made and touched
    // on a worker while the view still moves, ready for when it holds still.
    if (makingKeptImage_ || (keptImage_.size() == pixels && keptImage_.format() == format)) return;
    makingKeptImage_ = true;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        makingKeptImage_ = false;
        QImage image = watcher->result();
        // Only in place of an image of another size or kind, never of one in use.
        if (keptLayers_ == 0 && (keptImage_.size() != image.size() || keptImage_.format() != image.format()) &&
            image.size() == keptSizeWanted_)
            keptImage_ = std::move(image);
    });
    watcher->setFuture(QtConcurrent::run([pixels, format] {
        QImage image(pixels, format);
        image.fill(0);
        return image;
    }));
}

void MapView::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const MapViewport current = viewport();
    const qsizetype kept = paintKeptLayers(painter, *event, current);
    // A full-view pass saved on every frame when the lowest layer paints it all.
    if (kept == 0) paintMapBackground(painter, layers_, current, background_);
    const QRegion open = covered_.isEmpty() ? QRegion() : QRegion(rect()).subtracted(covered_);
    for (qsizetype i = kept; i < layers_.size(); ++i) {
        MapLayer *layer = layers_.at(i);
        if (!layer->isVisible()) continue;
        painter.save();
        if (!covered_.isEmpty() && layer->kind() == MapLayer::Kind::markers) painter.setClipRegion(open);
        layer->paint(painter, current);
        painter.restore();
    }
    for (MapLayer *layer : std::as_const(layers_)) {
        if (!layer->isVisible()) continue;
        painter.save();
        layer->paintAbove(painter, current);
        painter.restore();
    }
    if (hasFocus() && showsFocus_) {
        painter.setClipping(false);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppUiTheme ui = AppUiTheme::of(this);
        painter.setPen(QPen(ui.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
        if (const auto place = reached()) {
            // A ring on the page's own colour under one in the focus colour
            // reads over any basemap, light or dark.
            const QRectF ring = place->box.adjusted(-3, -3, 3, 3);
            painter.setPen(QPen(ui.panelRaised, 6));
            painter.drawRoundedRect(ring, 8, 8);
            painter.setPen(QPen(ui.primary, 3));
            painter.drawRoundedRect(ring, 8, 8);
        }
    }
}

void MapView::setSteppedLayer(MarkerLayer *layer) {
    steppedLayer_ = layer;
    reach(std::nullopt);
}

QList<MapView::Reachable> MapView::reachable() const {
    QList<Reachable> places;
    if (!steppedLayer_ || !steppedLayer_->isVisible() || !layers_.contains(steppedLayer_)) return places;
    const MapViewport current = viewport();
    const QRegion open = QRegion(rect()).subtracted(occupiedRegion());
    const bool wholeOnly = steppedLayer_->isWholeOnly();
    for (const MapMarker &marker : steppedLayer_->markers()) {
        if (!marker.interactive) continue;
        const QPointF centre = current.toScreen(marker.point) + marker.offset;
        const QRectF box(centre - QPointF(marker.size.width() / 2, marker.size.height() / 2), marker.size);
        const bool inView = wholeOnly ? QRegion(box.toAlignedRect()).subtracted(open).isEmpty()
                                      : open.contains(centre.toPoint());
        if (inView) places.append({marker.key, box});
    }
    std::stable_sort(places.begin(), places.end(), [](const Reachable &a, const Reachable &b) {
        const QPointF p = a.box.center();
        const QPointF q = b.box.center();
        return p.y() != q.y() ? p.y() < q.y() : p.x() < q.x();
    });
    return places;
}

std::optional<MapView::Reachable> MapView::reached() const {
    if (!reachedKey_) return std::nullopt;
    for (const Reachable &place : reachable())
        if (place.key == *reachedKey_) return place;
    return std::nullopt;
}

std::optional<QString> MapView::reachedKey() const {
    const auto place = reached();
    return place ? std::optional(place->key) : std::nullopt;
}

void MapView::reach(const std::optional<QString> &key) {
    if (key == reachedKey_) return;
    reachedKey_ = key;
    update();
}

bool MapView::focusNextPrevChild(bool next) {
    if (hasFocus() && steppedLayer_) {
        const QList<Reachable> places = reachable();
        qsizetype at = -1;
        if (reachedKey_)
            for (qsizetype i = 0; i < places.size(); ++i)
                if (places[i].key == *reachedKey_) at = i;
        const qsizetype to = at < 0 ? (next ? 0 : places.size() - 1) : at + (next ? 1 : -1);
        if (to >= 0 && to < places.size()) {
            showsFocus_ = true;
            reach(places[to].key);
            return true;
        }
        reach(std::nullopt);
    }
    return QWidget::focusNextPrevChild(next);
}

QRegion MapView::occupiedRegion() const {
    QRegion occupied = covered_;
    for (const auto &overlay : overlays_) {
        // An overlay laid over the whole view is a frame or a tint, not a chip.
        if (overlay.widget && overlay.widget->isVisible() && overlay.alignment != Qt::Alignment())
            occupied += overlay.widget->geometry();
    }
    return occupied;
}

void MapView::setCoveredRegion(const QRegion &region) {
    if (region == covered_) return;
    // Markers are clipped only where the cover changed: a chip that shows
    // and hides with each refresh repaints its own place, not the whole map.
    const QRegion changed = covered_.xored(region);
    covered_ = region;
    update(changed);
}

void MapView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeOverlays();
    applyCamera(camera_);
}

void MapView::zoomAround(const QPointF &anchor, double zoom, double bearing) {
    applyCamera(zoomedAround(anchor, zoom, bearing));
}

MapCamera MapView::zoomedAround(const QPointF &anchor, double zoom, double bearing) const {
    const MapViewport before = viewport();
    const LatLng anchored = before.toLatLng(anchor);
    MapCamera next = constrained({camera_.center, zoom, bearing});
    // Put the anchored position back under the anchor at the new zoom and bearing.
    const MapViewport after(next, QSizeF(size()));
    const QPointF anchorWorld = WebMercator::project(anchored, next.zoom);
    const QPointF offset = after.screenToWorld().map(anchor) - after.centerWorld();
    next.center = WebMercator::unproject(anchorWorld - offset, next.zoom);
    return next;
}

void MapView::animateZoomAround(const QPointF &anchor, double zoom) {
    stopAnimation();
    const double start = camera_.zoom;
    const double goal = std::clamp(zoom, minZoom_, maxZoom_);
    animation_ = startAnimation(this, 220, QEasingCurve::OutCubic, [this, anchor, start, goal](double t) {
        zoomAround(anchor, t >= 1.0 ? goal : start + (goal - start) * t, camera_.bearing);
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        stopAnimation();
        emit interactionFinished();
    });
    zoomGoal_ = goal;
    prepareLayersFor(zoomedAround(anchor, goal, camera_.bearing));
}

void MapView::panBy(const QPointF &screenDelta) {
    stopAnimation();
    const QPointF centerScreen(width() / 2.0, height() / 2.0);
    const QPointF centerWorld = viewport().screenToWorld().map(centerScreen + screenDelta);
    applyCamera({WebMercator::unproject(centerWorld, camera_.zoom), camera_.zoom, camera_.bearing});
    emit interactionFinished();
}

QPointF MapView::velocity() const {
    if (recentMoves_.size() < 2) return {};
    const auto &first = recentMoves_.first();
    const auto &last = recentMoves_.last();
    const qint64 elapsed = last.first - first.first;
    if (elapsed <= 0 || moveClock_.elapsed() - last.first > 50) return {};
    return (last.second - first.second) / double(elapsed);  // pixels per millisecond
}

void MapView::startFling(QPointF velocity) {
    double speed = std::hypot(velocity.x(), velocity.y());
    if (speed < 0.3) {
        emit interactionFinished();
        return;
    }
    // Moves bunched into a millisecond or two read as a speed no hand makes
    // and would throw the map far off the city: a glide starts no faster.
    if (speed > maxFlingSpeed) {
        velocity *= maxFlingSpeed / speed;
        speed = maxFlingSpeed;
    }
    stopAnimation();
    const int duration = int(std::clamp(speed * 500, 250.0, 900.0));
    // OutCubic starts at three times the mean speed; match the release speed.
    const QPointF travel = velocity * duration / 3.0;
    const QPointF startWorld = viewport().centerWorld();
    const double zoom = camera_.zoom;
    QTransform unrotate;
    unrotate.rotate(camera_.bearing);
    const QPointF worldTravel = unrotate.map(travel);
    animation_ = startAnimation(this, duration, QEasingCurve::OutCubic, [this, startWorld, worldTravel, zoom](double t) {
        applyCamera({WebMercator::unproject(startWorld - worldTravel * t, zoom), zoom, camera_.bearing});
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        stopAnimation();
        emit interactionFinished();
    });
}

void MapView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    stopAnimation();
    pressed_ = true;
    dragging_ = false;
    pressPosition_ = lastPosition_ = event->position();
    recentMoves_.clear();
    recentMoves_.append({moveClock_.elapsed(), event->position()});
}

void MapView::mouseMoveEvent(QMouseEvent *event) {
    const QPointF position = event->position();
    if (!pressed_) {
        const MapViewport current = viewport();
        bool interactive = false;
        for (auto it = layers_.crbegin(); it != layers_.crend() && !interactive; ++it)
            interactive = (*it)->isVisible() && (*it)->hitsInteractive(position, current);
        setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    if (!dragging_ && QLineF(pressPosition_, position).length() < dragThreshold) return;
    dragging_ = true;
    const QPointF delta = position - lastPosition_;
    lastPosition_ = position;
    const MapViewport current = viewport();
    const QPointF centerScreen(width() / 2.0, height() / 2.0);
    const QPointF newCenterWorld = current.screenToWorld().map(centerScreen - delta);
    applyCamera({WebMercator::unproject(newCenterWorld, camera_.zoom), camera_.zoom, camera_.bearing});
    const qint64 now = moveClock_.elapsed();
    recentMoves_.append({now, position});
    while (recentMoves_.size() > 2 && now - recentMoves_.first().first > velocityWindowMs) recentMoves_.removeFirst();
}

void MapView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    if (dragging_) {
        const QPointF flingVelocity = flingEnabled_ ? velocity() : QPointF();
        dragging_ = false;
        startFling(flingVelocity);
        return;
    }
    const MapViewport current = viewport();
    for (auto it = layers_.crbegin(); it != layers_.crend(); ++it) {
        if ((*it)->isVisible() && (*it)->tapAt(event->position(), current)) return;
    }
    emit tapped(current.toLatLng(event->position()));
}

void MapView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    const double step = event->modifiers() & Qt::ShiftModifier ? -1 : 1;
    animateZoomAround(event->position(), std::round(camera_.zoom) + step);
}

void MapView::wheelEvent(QWheelEvent *event) {
    if (!wheelZoomEnabled_ && !(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    const QPoint angle = event->angleDelta();
    if (angle.y() == 0) return;
    stopAnimation();
    // One notch is half a zoom level; touchpads send fractions of a notch.
    zoomAround(event->position(), camera_.zoom + angle.y() / 240.0, camera_.bearing);
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent *event) {
    // Shortcuts with Ctrl or Alt belong to the window, not to the map.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QWidget::keyPressEvent(event);
    const double step = std::max(1.0, std::min(width(), height()) * keyPanShare);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // A key repeated while a zoom still runs steps on from where it goes;
    // a fractional zoom steps to the next whole level in that direction.
    const double zoom = zoomGoal_.value_or(camera_.zoom);
    switch (event->key()) {
    case Qt::Key_Left: panBy({-step, 0}); break;
    case Qt::Key_Right: panBy({step, 0}); break;
    case Qt::Key_Up: panBy({0, -step}); break;
    case Qt::Key_Down: panBy({0, step}); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: animateZoomAround(centre, std::floor(zoom + 1e-6) + 1); break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: animateZoomAround(centre, std::ceil(zoom - 1e-6) - 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const auto place = reached();
        if (!place) return QWidget::keyPressEvent(event);
        for (const MapMarker &marker : steppedLayer_->markers())
            if (marker.key == place->key && marker.onTap) {
                // A tap may replace the markers, this one's function with them.
                const auto tap = marker.onTap;
                tap();
                break;
            }
        break;
    }
    case Qt::Key_Escape:
        if (!reachedKey_) return QWidget::keyPressEvent(event);
        reach(std::nullopt);
        break;
    default: return QWidget::keyPressEvent(event);
    }
    event->accept();
}

void MapView::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    // Tabbing in starts the stepping afresh; Shift+Tab in comes from after
    // the places and rings the last in view, so that Enter opens it, as
    // Shift+Tab from the next place would. Coming back from a sheet the place
    // reached keeps it.
    if (event->reason() == Qt::TabFocusReason) reach(std::nullopt);
    if (event->reason() == Qt::BacktabFocusReason) {
        const QList<Reachable> places = reachable();
        reach(places.isEmpty() ? std::nullopt : std::optional(places.constLast().key));
    }
    // Coming back to the window keeps what the view showed before.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        showsFocus_ = event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason;
    update();
}

void MapView::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    update();
}

bool MapView::event(QEvent *event) {
    // A window's own Escape (going back a screen) is a shortcut, and a
    // shortcut takes the key before the focused widget sees it: while a
    // place is ringed, Escape is the view's, to let it go.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && reached()) {
            event->accept();
            return true;
        }
    }
    // An overlay whose content changed (a failure in place of a spinner)
    // asks for a new size: it is placed again, not left clipped at the old one.
    if (event->type() == QEvent::LayoutRequest) placeOverlays();
    if (event->type() == QEvent::Gesture) {
        auto *gestureEvent = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestureEvent->gesture(Qt::PinchGesture))) {
            stopAnimation();
            gesturing_ = pinch->state() != Qt::GestureFinished && pinch->state() != Qt::GestureCanceled;
            const QPointF anchor = mapFromGlobal(pinch->centerPoint().toPoint());
            double bearing = camera_.bearing;
            if (rotationEnabled_ && (pinch->changeFlags() & QPinchGesture::RotationAngleChanged))
                bearing -= pinch->rotationAngle() - pinch->lastRotationAngle();
            double zoom = camera_.zoom;
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged && pinch->scaleFactor() > 0)
                zoom += std::log2(pinch->scaleFactor());
            zoomAround(anchor, zoom, bearing);
            if (!gesturing_) emit interactionFinished();
            gestureEvent->accept(pinch);
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture) {
        auto *native = static_cast<QNativeGestureEvent *>(event);
        const QPointF anchor = native->position();
        switch (native->gestureType()) {
        case Qt::BeginNativeGesture: gesturing_ = true; stopAnimation(); return true;
        case Qt::EndNativeGesture: gesturing_ = false; emit interactionFinished(); return true;
        case Qt::ZoomNativeGesture:
            zoomAround(anchor, camera_.zoom + std::log2(std::max(0.01, 1 + native->value())), camera_.bearing);
            return true;
        case Qt::RotateNativeGesture:
            if (rotationEnabled_) zoomAround(anchor, camera_.zoom, camera_.bearing - native->value());
            return true;
        case Qt::SmartZoomNativeGesture: animateZoomAround(anchor, std::round(camera_.zoom) + 1); return true;
        default: break;
        }
    }
    return QWidget::event(event);
}

} // namespace tovran
