#include "features/monitoring_map/widgets/monitoring_map_live_card.h"

#include "core/utils/release_on_worker.h"
#include "shared/map/map_view.h"
#include "core/map/marker_layer.h"
#include "core/map/polygon_layer.h"
#include "core/map/vector/vector_tile_layer.h"
#include "core/network/api_exception.h"
#include "features/monitoring_map/widgets/animated_floating.h"
#include "features/monitoring_map/widgets/map_card_painting.h"
#include "features/monitoring_map/widgets/monitoring_map_markers.h"
#include "shared/map/open_free_map_attribution.h"
#include "shared/map/open_free_map_basemap_layer.h"
#include "features/monitoring_map/widgets/weather_layer_legend_card.h"
#include "features/monitoring_map/models/barangay_focus_rules.h"
#include "core/map/map_label_placement.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/kept_picture.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace tovran {

// The small chip in the map's corner while the boundaries load or after they failed.
class MapStatusBadge : public QWidget {
public:
    explicit MapStatusBadge(QWidget *parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("mapStatusBadge"));
    }
    void setContent(const QString &icon, const QString &text) {
        icon_ = icon;
        text_ = text;
        setVisible(!text.isEmpty());
        const QFontMetricsF metrics(font_());
        resize(int(12 + 16 + 6 + metrics.horizontalAdvance(text) + 12), 30);
        update();
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const AppUiTheme ui = AppUiTheme::of(this);
        picture_.draw(painter, this, ui.key() + icon_ + QLatin1Char('|') + text_, [&](QPainter &p) {
            MapCardPainting::paintCard(p, QRectF(rect()), ui.panelRaised, ui.border, 6);
            MaterialIcon::paint(&p, QRectF(12, 7, 16, 16), icon_, ui.text);
            MapCardPainting::paintLine(p, QRectF(34, 0, width() - 44, height()), text_, font_(), ui.text);
        });
    }

private:
    static QFont font_() { return uiFont(12, QFont::Bold); }
    QString icon_;
    QString text_;
    KeptPicture picture_;
};

namespace {

// Paints the page colour outside the card's rounded corners, over the map.
class RoundedCorners : public QWidget {
public:
    explicit RoundedCorners(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    // Only the four corners are its own: a map frame beneath repaints those
    // alone instead of the whole card.
    void resizeEvent(QResizeEvent *) override {
        const int corner = std::min({24, width(), height()});
        QRegion corners;
        for (const QPoint &at : {QPoint(0, 0), QPoint(width() - corner, 0), QPoint(0, height() - corner),
                                 QPoint(width() - corner, height() - corner)})
            corners += QRect(at, QSize(corner, corner));
        setMask(corners);
    }

    void paintEvent(QPaintEvent *) override {
        // It repaints with every map frame beneath it; the shape changes only with the size.
        if (cornersSize_ != size()) {
            QPainterPath outside;
            outside.addRect(QRectF(rect()));
            QPainterPath inside;
            inside.addRoundedRect(QRectF(rect()), 24, 24);
            corners_ = outside.subtracted(inside);
            cornersSize_ = size();
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(corners_, palette().color(QPalette::Window));
    }

private:
    QPainterPath corners_;
    QSize cornersSize_;
};

constexpr int cornerInset = 14;
// The legend's button goes 48 below the badge.
constexpr int legendBelowBadge = 48;
// Above this many stations the wind and value chips keep their places: moving
// them apart on every zoom step would cost more than a frame.
constexpr qsizetype labelPlacementLimit = 300;
constexpr qint64 cardPictureBytes = 16LL * 1024 * 1024;

} // namespace

MonitoringMapLiveCard::MonitoringMapLiveCard(QWidget *parent, const QString &boundaryAsset)
    : QWidget(parent), map_(new MapView(this)), boundaryLayer_(new PolygonLayer),
      barangayLabelLayer_(new MarkerLayer), stationLayer_(new MarkerLayer), stationCardLayer_(new MarkerLayer),
      windArrowLayer_(new MarkerLayer), valueMarkerLayer_(new MarkerLayer), heatLabelLayer_(new MarkerLayer),
      maskLayer_(new PolygonLayer(MapLayer::Kind::labels, nullptr)) {
    setObjectName(QStringLiteral("monitoringMapLiveCard"));
    map_->setCamera({{14.196, 121.143}, 12, 0});
    map_->setMinZoom(1);
    basemap_ = new OpenFreeMapBasemapLayer(inputs_.basemap);
    map_->addLayer(basemap_);
    // Added in drawing order: the view keeps the order within a kind, and the
    // mask is of a later kind than every marker so it covers them.
    map_->addLayer(boundaryLayer_);
    map_->addLayer(barangayLabelLayer_);
    map_->addLayer(stationLayer_);
    map_->addLayer(stationCardLayer_);
    // Close in, tens of thousands of cards are placed; those kept are the
    // ones nearest the view, and a zoom waits for them to be painted: the
    // rest are painted by the tiles that show them.
    stationCardLayer_->setKeptPictureBytes(cardPictureBytes);
    // A zoom places a new screenful of names and cards at once: painting them
    // all in one frame stalls it, and their paint functions hold only values.
    for (MarkerLayer *layer : {barangayLabelLayer_, stationCardLayer_, heatLabelLayer_}) layer->setPaintsAheadOnWorker(true);
    map_->addLayer(windArrowLayer_);
    map_->addLayer(valueMarkerLayer_);
    map_->addLayer(heatLabelLayer_);
    map_->addLayer(maskLayer_);
    OpenFreeMapAttribution::attachTo(map_);
    connect(map_, &MapView::cameraChanged, this, &MonitoringMapLiveCard::handleMapPositionChanged);
    pendingLimit_ = new QTimer(this);
    pendingLimit_->setSingleShot(true);
    pendingLimit_->setInterval(500);
    connect(pendingLimit_, &QTimer::timeout, this, &MonitoringMapLiveCard::applyPending);
    for (MarkerLayer *layer : {stationLayer_, stationCardLayer_, windArrowLayer_, valueMarkerLayer_, heatLabelLayer_})
        connect(layer, &MarkerLayer::prepareProgressed, this, &MonitoringMapLiveCard::applyPendingIfPrepared);
    connect(boundaryLayer_, &PolygonLayer::prepared, this, &MonitoringMapLiveCard::applyPendingIfPrepared);

    corners_ = new RoundedCorners(this);
    badge_ = new MapStatusBadge(this);
    legendButton_ = new QToolButton(this);
    legendButton_->setObjectName(QStringLiteral("layerLegendToggle"));
    legendButton_->setFixedSize(40, 40);
    legendButton_->setIconSize(QSize(18, 18));
    legendButton_->setCursor(Qt::PointingHandCursor);
    KeptControlLook::keep(legendButton_);
    connect(legendButton_, &QToolButton::clicked, this, [this] { setLegendOpen(!isLegendOpen_); });

    updateBadge();
    rebuild();
    auto load = loadBarangayBoundaries(boundaryAsset);
    Q_UNUSED(load);
}

MonitoringMapLiveCard::~MonitoringMapLiveCard() {
    disposed_ = true;
    pendingLayers_.reset();
}

void MonitoringMapLiveCard::setRefreshHoldLimit(int milliseconds) { pendingLimit_->setInterval(milliseconds); }

QCoro::Task<void> MonitoringMapLiveCard::loadBarangayBoundaries(QString asset) {
    QPointer<MonitoringMapLiveCard> self(this);
    try {
        auto task = asset.isEmpty() ? BarangayGeoJsonService::loadFromAsset() : BarangayGeoJsonService::load(asset);
        QList<BarangayMapPolygon> boundaries = co_await std::move(task);
        if (!self || disposed_) co_return;
        boundaries_ = std::move(boundaries);
        isLoadingBoundaries_ = false;
        updateBadge();
        rebuild();
        scheduleCameraMove();
    } catch (...) {
        const QString text = failureDescription(std::current_exception());
        if (!self || disposed_) co_return;
        boundaryLoadError_ = text;
        isLoadingBoundaries_ = false;
        updateBadge();
        rebuild();
    }
}

void MonitoringMapLiveCard::setInputs(MonitoringMapLiveCardInputs inputs) {
    // The page hands over its whole state on every change; most changes (a
    // panel opening) leave the map as it is.
    if (inputs == inputs_) return;
    const bool selectionChanged = inputs.selectedBarangay != inputs_.selectedBarangay;
    const bool focusTurnedOn = inputs.cityFocus && !inputs_.cityFocus;
    const bool basemapChanged = inputs.basemap != inputs_.basemap;
    // Only the network changed: the 30-second refresh, which may wait for
    // its pictures; anything the user did shows at once.
    MonitoringMapLiveCardInputs sameNetwork = inputs;
    sameNetwork.stations = inputs_.stations;
    const bool dataRefresh = sameNetwork == inputs_;
    inputs_ = std::move(inputs);
    if (basemapChanged) {
        // A new name is a new layer with its own style load.
        map_->removeLayer(basemap_);
        basemap_ = new OpenFreeMapBasemapLayer(inputs_.basemap);
        basemap_->setPlaceNamesShown(barangayLabels_.isEmpty());
        map_->addLayer(basemap_);
    }
    rebuild(dataRefresh);
    if (selectionChanged || focusTurnedOn) scheduleCameraMove();
}

QString MonitoringMapLiveCard::normalizedSelectedBarangayName() const {
    if (!inputs_.selectedBarangay || inputs_.selectedBarangay->trimmed().isEmpty()) return QString();
    return BarangayGeoJsonService::normalizeName(*inputs_.selectedBarangay);
}

std::optional<BarangayMapPolygon> MonitoringMapLiveCard::selectedBarangayBoundary() const {
    return findSelectedBarangay(boundaries_, inputs_.selectedBarangay);
}

std::optional<LatLngBounds> MonitoringMapLiveCard::boundaryBounds() const { return cityBoundaryBounds(boundaries_); }

QList<QRectF> MonitoringMapLiveCard::stationCardRects() const {
    QList<QRectF> rects;
    const MapViewport viewport = map_->viewport();
    for (const MapMarker &card : stationCardLayer_->markers()) {
        const QSizeF size = MonitoringMapMarkers::stationCardBox(card).size();
        const QPointF centre = viewport.toScreen(card.point) + card.offset;
        rects << QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
    }
    return rects;
}

QString MonitoringMapLiveCard::statusBadgeText() const { return badge_->isHidden() ? QString() : badge_->text(); }

void MonitoringMapLiveCard::handleMapPositionChanged(const MapCamera &camera) {
    // Labels that fit apart at one zoom meet at a lower one.
    if (std::abs(camera.zoom - labelsPlacedZoom_) > 0.01) placeLabels();
    const int tier = zoomTierFor(camera.zoom);
    // Markers depend on the tier only, so a plain pan or zoom inside a tier
    // rebuilds nothing.
    if (tier == zoomTier_) return;
    zoomTier_ = tier;
    rebuildBarangayLabels();
    rebuildStationLayers();
}

void MonitoringMapLiveCard::rebuild(bool dataRefresh) {
    // A new network changes none of the city's outline, its mask or the
    // barangay names (the names make room for the new markers once those
    // are shown).
    if (!dataRefresh) {
        applyCityFocus();
        rebuildMask();
        rebuildBarangayLabels();
    }
    rebuildStationLayers(dataRefresh);
}

void MonitoringMapLiveCard::rebuildMask() {
    std::optional<MapPolygon> mask;
    if (inputs_.cityFocus && !isLoadingBoundaries_)
        mask = buildCityFocusMask(boundaries_, palette().color(QPalette::Window));
    maskLayer_->setPolygons(mask ? QList<MapPolygon>{*mask} : QList<MapPolygon>{});
}

void MonitoringMapLiveCard::rebuildBarangayLabels() {
    barangayLabels_ = zoomTier_ >= 1 && inputs_.showBarangayLabels
                          ? MonitoringMapMarkers::barangayLabels(boundaries_, normalizedSelectedBarangayName())
                          : QList<MapMarker>{};
    // The basemap's own barangay names would lie under these, half hidden.
    if (basemap_) basemap_->setPlaceNamesShown(barangayLabels_.isEmpty());
    placeLabels();
}

MonitoringMapLiveCard::PlacedLabels MonitoringMapLiveCard::placeLabelsFor(const LabelPlacementInput &in) {
    const auto at = [zoom = in.zoom](const LatLng &point) { return WebMercator::project(point, zoom); };
    // What must stay readable: each station's dot.
    QList<QRectF> obstacles;
    obstacles.reserve(in.dots.size());
    for (const MapMarker &station : in.dots) {
        const QPointF p = at(station.point);
        obstacles.append(QRectF(p.x() - 10, p.y() - 10, 20, 20));
    }

    // The selected name first, then readings by severity, then the other names.
    QList<MapLabelCandidate> candidates;
    candidates.reserve(in.names.size() + in.heat.size() + in.cards.size() + in.wind.size() + in.values.size());
    for (const MapMarker &name : in.names) {
        const bool selected =
            !in.selection.isEmpty() && BarangayGeoJsonService::normalizeName(name.key) == in.selection;
        candidates.append({QString(), at(name.point), name.size, selected ? 1000.0 : 0.0, {}});
    }
    for (qsizetype i = 0; i < in.heat.size(); ++i)
        candidates.append({QString(), at(in.heat[i].point), in.heat[i].size, 100 + in.heatValues.value(i), {}});
    // Names go before the barangays' heat readings, after the stations' own
    // readings; each keeps to its station's side.
    for (const MapMarker &card : in.cards) {
        const QRectF box = MonitoringMapMarkers::stationCardBox(card);
        const qreal across = box.width() / 2 + box.top();
        candidates.append(
            {QString(), at(card.point), box.size(), 300, {box.center(), -box.center(), {across, 0}, {-across, 0}}});
    }
    for (const QList<MapMarker> *chips : {&in.wind, &in.values}) {
        for (const MapMarker &chip : *chips) {
            const QRectF box = MonitoringMapMarkers::liftedChipBox(chip);
            const qreal across = box.width() / 2 + 14;
            candidates.append(
                {QString(), at(chip.point), box.size(), 500, {box.center(), -box.center(), {across, 0}, {-across, 0}}});
        }
    }

    const std::vector<std::optional<QPointF>> spots = placeMapLabelOffsets(candidates, obstacles);
    // Names and heat labels without room are left out; a station's reading
    // is never dropped, it stays in its own place instead.
    qsizetype next = 0;
    const auto place = [&](const QList<MapMarker> &markers, const QPointF &home) {
        QList<MapMarker> shown;
        for (qsizetype i = 0; i < markers.size(); ++i) {
            const std::optional<QPointF> &spot = spots[size_t(next++)];
            if (!spot) {
                if (!home.isNull()) shown.append(markers[i]);
                continue;
            }
            shown.append(MonitoringMapMarkers::shifted(markers[i], *spot - home));
        }
        return shown;
    };
    PlacedLabels placed;
    placed.zoom = in.zoom;
    placed.names = place(in.names, {});
    placed.heat = place(in.heat, {});
    // A card's home is below its station.
    for (qsizetype i = 0; i < in.cards.size(); ++i) {
        const std::optional<QPointF> &spot = spots[size_t(next++)];
        if (!spot) continue;
        const QPointF home = MonitoringMapMarkers::stationCardBox(in.cards[i]).center();
        placed.cards.append(MonitoringMapMarkers::shifted(in.cards[i], *spot - home));
    }
    const QPointF lifted(0, -MonitoringMapMarkers::liftedBy);
    placed.wind = place(in.wind, lifted);
    placed.values = place(in.values, lifted);
    return placed;
}

MonitoringMapLiveCard::LabelPlacementInput MonitoringMapLiveCard::labelPlacementInput() const {
    // Chips take part only in a network small enough to place them on every
    // zoom step; a large one keeps them where they are.
    const bool placeChips = inputs_.stations.size() < labelPlacementLimit;
    return {map_->camera().zoom,
            stationLayer_->markers(),
            barangayLabels_,
            normalizedSelectedBarangayName(),
            heatLabels_,
            heatLabelValues_,
            stationCards_,
            placeChips ? windArrows_ : QList<MapMarker>{},
            placeChips ? values_ : QList<MapMarker>{}};
}

void MonitoringMapLiveCard::placeLabels() {
    labelsPlacedZoom_ = map_->camera().zoom;
    // A large network's cards, and the labels placed after them, are placed
    // on a worker: the cards of tens of thousands of stations take longer
    // than a frame.
    if (!stationCards_.isEmpty() && inputs_.stations.size() >= labelPlacementLimit) {
        placeLabelsOnWorker();
        return;
    }
    const LabelPlacementInput input = labelPlacementInput();
    const bool anything = !input.names.isEmpty() || !input.heat.isEmpty() || !input.cards.isEmpty() ||
                          !input.wind.isEmpty() || !input.values.isEmpty();
    PlacedLabels none;
    none.zoom = input.zoom;
    showLabels(anything ? placeLabelsFor(input) : std::move(none), inputs_.stations.size() < labelPlacementLimit);
    shownLabelsTicket_ = labelListsTicket_;
}

void MonitoringMapLiveCard::placeLabelsOnWorker() {
    const double zoom = map_->camera().zoom;
    const bool sameZoom = std::abs(shownLabelsZoom_ - zoom) <= 0.01;
    if (sameZoom && shownLabelsTicket_ == labelListsTicket_) return;
    // What was placed for another zoom would cover other cards and dots
    // here: nothing shows until the placement for this one. New lists at the
    // same zoom (a refresh, every half minute) keep the earlier ones meanwhile
    // rather than blink.
    if (!sameZoom) {
        shownLabelsZoom_ = -1;
        stationCardLayer_->setMarkers({});
        heatLabelLayer_->setMarkers({});
    }
    // One placement at a time; the newest zoom is placed once it is done.
    if (isPlacingLabels_) return;
    isPlacingLabels_ = true;
    const quint64 ticket = labelListsTicket_;
    auto *watcher = new QFutureWatcher<PlacedLabels>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket] {
        watcher->deleteLater();
        if (disposed_) return;
        isPlacingLabels_ = false;
        PlacedLabels placed = watcher->future().takeResult();
        const bool stillLarge = !stationCards_.isEmpty() && inputs_.stations.size() >= labelPlacementLimit;
        if (!stillLarge || ticket != labelListsTicket_ || std::abs(placed.zoom - map_->camera().zoom) > 0.01) {
            // Tens of thousands of placed cards take milliseconds to let go.
            releaseOnWorker(std::move(placed));
            if (stillLarge) placeLabelsOnWorker();
            return;
        }
        showLabels(std::move(placed), false);
        shownLabelsTicket_ = ticket;
    });
    watcher->setFuture(QtConcurrent::run(&MonitoringMapLiveCard::placeLabelsFor, labelPlacementInput()));
}

void MonitoringMapLiveCard::showLabels(PlacedLabels placed, bool chipsPlaced) {
    shownLabelsZoom_ = placed.zoom;
    barangayLabelLayer_->setMarkers(std::move(placed.names));
    stationCardLayer_->setMarkers(std::move(placed.cards));
    heatLabelLayer_->setMarkers(std::move(placed.heat));
    // A large network's chips stay as handed over: setting them again would
    // start their preparation on a worker anew.
    if (!chipsPlaced) return;
    windArrowLayer_->setMarkers(std::move(placed.wind));
    valueMarkerLayer_->setMarkers(std::move(placed.values));
}

MonitoringMapLiveCard::StationLayersInput MonitoringMapLiveCard::stationLayersInput() const {
    const AppUiTheme ui = AppUiTheme::of(this);
    QPointer<const MonitoringMapLiveCard> self(this);
    auto onTap = std::make_shared<const std::function<void(const MapStationModel &)>>(
        [self](const MapStationModel &station) {
            if (self && self->onStationTap) self->onStationTap(station);
        });
    return {boundaries_, inputs_.stations, inputs_.layers, normalizedSelectedBarangayName(), zoomTier_,
            inputs_.showBarangayLabels, ui.panelRaised, ui.text, std::move(onTap)};
}

MonitoringMapLiveCard::StationLayers MonitoringMapLiveCard::buildStationLayers(const StationLayersInput &in) {
    StationLayers layers;
    const MapLayerFlags &flags = in.layers;
    layers.boundaries = buildBoundaryPolygons(in.boundaries, in.stations, flags, in.selection);
    // Close in, each station's name card is drawn apart from its dot, so
    // that it can go beside the dot where it covers no other.
    const bool named = in.zoomTier == 2 && !in.showBarangayLabels;
    if (named) layers.stationCards = MonitoringMapMarkers::stationCards(in.stations, flags.heatIndex);
    layers.stations = MonitoringMapMarkers::stations(in.stations, [onTap = in.onTap](const MapStationModel &station) {
        (*onTap)(station);
    });
    const bool detailed = in.zoomTier >= 1;
    if (detailed && flags.windDirection)
        layers.windArrows = MonitoringMapMarkers::windDirections(in.stations, in.panel, in.text);
    // A small network's other forms are painted ahead while idle, so that the
    // heat index and wind switches find them ready; a large one's would cost
    // more than they save.
    if (in.stations.size() < workerBuildThreshold) {
        if (named) layers.preparedStationCards = MonitoringMapMarkers::stationCards(in.stations, !flags.heatIndex);
        if (detailed && !flags.windDirection)
            layers.preparedWindArrows = MonitoringMapMarkers::windDirections(in.stations, in.panel, in.text);
    }
    const auto valueKey = flags.activeValueLayerKey();
    if (detailed && valueKey) layers.values = MonitoringMapMarkers::weatherValues(*valueKey, in.stations, in.panel);
    if (detailed && flags.heatIndex)
        layers.heatLabels = MonitoringMapMarkers::heatIndexLabels(in.boundaries, in.stations, &layers.heatLabelValues);

    // What the legend shows; an unchanged legend keeps its widget.
    const auto key = flags.legendLayerKey();
    layers.legendSignature = key.value_or(QString());
    if (key == QLatin1String("rainfall")) {
        const RainfallCoverage coverage = buildRainfallCoverageSummary(in.boundaries, in.stations);
        layers.coverage = coverage;
        layers.legendSignature += QStringLiteral("|%1|%2,%3,%4,%5,%6,%7,%8")
                                      .arg(rainSignalStationCount(in.stations))
                                      .arg(coverage.total)
                                      .arg(coverage.noRain)
                                      .arg(coverage.light)
                                      .arg(coverage.moderate)
                                      .arg(coverage.heavy)
                                      .arg(coverage.intense)
                                      .arg(coverage.torrential);
    } else if (key == QLatin1String("heat_index")) {
        layers.legendSignature += QLatin1Char('|') + QString::number(heatIndexStationCount(in.stations));
    } else if (key) {
        if (const auto content = weatherLayerLegendContent(*key, in.stations))
            layers.legendSignature += QLatin1Char('|') + content->countText;
    }
    return layers;
}

void MonitoringMapLiveCard::rebuildStationLayers(bool dataRefresh) {
    // Whatever a worker is building now, or a refresh waits to show, is older than this.
    const quint64 ticket = ++buildTicket_;
    pendingLayers_.reset();
    pendingLimit_->stop();
    if (inputs_.stations.size() < workerBuildThreshold) {
        isBuildingLayers_ = false;
        if (dataRefresh) holdUntilPrepared(buildStationLayers(stationLayersInput()));
        else applyStationLayers(buildStationLayers(stationLayersInput()));
        return;
    }
    // A large network takes longer to colour and mark than a frame lasts:
    // the layers are built on a worker and handed back as a value. The
    // watcher goes with the card, so a closed card receives nothing.
    isBuildingLayers_ = true;
    auto *watcher = new QFutureWatcher<StationLayers>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket, dataRefresh] {
        watcher->deleteLater();
        if (disposed_ || ticket != buildTicket_) return;
        isBuildingLayers_ = false;
        // Its markers make themselves ready on workers once handed over; a
        // refresh waits only for the recoloured barangays, drawn on a worker.
        if (dataRefresh && stationLayer_->canPrepare()) {
            StationLayers layers = watcher->result();
            boundaryLayer_->prepare(layers.boundaries);
            pendingLayers_ = std::move(layers);
            pendingLimit_->start();
            applyPendingIfPrepared();
            return;
        }
        applyStationLayers(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&MonitoringMapLiveCard::buildStationLayers, stationLayersInput()));
}

void MonitoringMapLiveCard::holdUntilPrepared(StationLayers layers) {
    // Before the first frame nothing is shown to keep, and no picture can be
    // painted ahead.
    if (!stationLayer_->canPrepare()) {
        applyStationLayers(layers);
        return;
    }
    // Barangays recoloured by the new readings are drawn on a worker; the new
    // pictures are painted first, the other forms after them.
    boundaryLayer_->prepare(layers.boundaries);
    stationLayer_->prepare(layers.stations);
    stationCardLayer_->prepare(layers.preparedStationCards + layers.stationCards);
    windArrowLayer_->prepare(layers.preparedWindArrows + layers.windArrows);
    valueMarkerLayer_->prepare(layers.values);
    heatLabelLayer_->prepare(layers.heatLabels);
    pendingLayers_ = std::move(layers);
    pendingLimit_->start();
    applyPendingIfPrepared();
}

void MonitoringMapLiveCard::applyPendingIfPrepared() {
    if (disposed_ || !pendingLayers_) return;
    const StationLayers &pending = *pendingLayers_;
    const bool large = inputs_.stations.size() >= workerBuildThreshold;
    if (!boundaryLayer_->hasPictureFor(pending.boundaries) ||
        (!large && (!stationLayer_->hasPicturesFor(pending.stations) ||
                    // Before its first frame the card layer paints nothing ahead.
                    (stationCardLayer_->canPrepare() && !stationCardLayer_->hasPicturesFor(pending.stationCards)) ||
                    !windArrowLayer_->hasPicturesFor(pending.windArrows) ||
                    !valueMarkerLayer_->hasPicturesFor(pending.values) || !heatLabelLayer_->hasPicturesFor(pending.heatLabels))))
        return;
    applyPending();
}

void MonitoringMapLiveCard::applyPending() {
    pendingLimit_->stop();
    if (disposed_ || !pendingLayers_) return;
    StationLayers layers = std::move(*pendingLayers_);
    pendingLayers_.reset();
    applyStationLayers(layers);
}

void MonitoringMapLiveCard::applyStationLayers(const StationLayers &layers) {
    // Letting go of a large network's outgoing markers takes milliseconds of
    // its own: a worker drops the last hold on them.
    QList<QList<MapMarker>> outgoing;
    if (inputs_.stations.size() >= workerBuildThreshold)
        outgoing = {stationLayer_->markers(), windArrowLayer_->markers(), valueMarkerLayer_->markers(),
                    heatLabelLayer_->markers()};
    boundaryLayer_->setPolygons(layers.boundaries);
    stationLayer_->setMarkers(layers.stations);
    windArrowLayer_->setMarkers(layers.windArrows);
    valueMarkerLayer_->setMarkers(layers.values);
    stationCards_ = layers.stationCards;
    windArrows_ = layers.windArrows;
    values_ = layers.values;
    heatLabels_ = layers.heatLabels;
    heatLabelValues_ = layers.heatLabelValues;
    ++labelListsTicket_;
    placeLabels();
    if (!layers.preparedStationCards.isEmpty()) stationCardLayer_->prepare(layers.preparedStationCards);
    if (!layers.preparedWindArrows.isEmpty()) windArrowLayer_->prepare(layers.preparedWindArrows);
    rebuildLegend(layers.legendSignature, layers.coverage);
    if (!outgoing.isEmpty()) {
        auto release = QtConcurrent::run([outgoing = std::move(outgoing)]() mutable { outgoing.clear(); });
        Q_UNUSED(release);
    }
}

void MonitoringMapLiveCard::rebuildLegend(const QString &signature, const std::optional<RainfallCoverage> &coverage) {
    const auto key = inputs_.layers.legendLayerKey();
    if ((legend_ || legendSource_) && signature == legendSignature_) return;
    legendSignature_ = signature;
    delete legend_;
    // After a refresh this holds the last of the old network's stations.
    if (legendSource_) releaseOnWorker(*std::exchange(legendSource_, std::nullopt));
    legendKey_ = key;
    legendButton_->setVisible(key.has_value());
    if (!key) {
        placeOverlays();
        return;
    }
    // A closed legend is built when it opens: a refresh changes its counts
    // every time, and its cards cost the refresh a millisecond to build.
    legendSource_ = LegendSource{inputs_.stations, boundaries_, coverage};
    setLegendOpen(isLegendOpen_);
}

void MonitoringMapLiveCard::buildLegend() {
    if (!legendSource_ || !legendKey_) return;
    const LegendSource source = std::move(*legendSource_);
    legendSource_.reset();
    const QString &key = *legendKey_;
    QWidget *legend = nullptr;
    if (key == QLatin1String("rainfall")) {
        legend = new QWidget(this);
        auto *column = new QVBoxLayout(legend);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8 - 4);  // the cards keep 4 below them for their shadow
        column->addWidget(LegendRangeCard::rainfall(source.stations));
        column->addWidget(new RainfallCoverageCard(
            source.coverage ? *source.coverage : buildRainfallCoverageSummary(source.boundaries, source.stations)));
        legend->adjustSize();
    } else if (key == QLatin1String("heat_index")) {
        legend = LegendRangeCard::heatIndex(source.stations, this);
    } else if (const auto content = weatherLayerLegendContent(key, source.stations)) {
        legend = new WeatherLayerLegendCard(*content, this);
    }
    legend_ = legend;
    if (legend_) {
        legend_->setObjectName(legend_->objectName().isEmpty() ? QStringLiteral("layerLegend") : legend_->objectName());
        legend_->setVisible(isLegendOpen_);
    }
}

void MonitoringMapLiveCard::setLegendOpen(bool open) {
    isLegendOpen_ = open;
    if (open) buildLegend();
    const AppUiTheme ui = AppUiTheme::of(this);
    // A refresh that changes the legend's counts comes here too: a new icon
    // would repaint the button, and the map under it, for the same look.
    const QString icon = open ? QStringLiteral("close") : QStringLiteral("info");
    const QString iconLook = icon + QLatin1Char('|') + ui.text.name(QColor::HexArgb);
    if (iconLook != legendIconLook_) {
        legendIconLook_ = iconLook;
        legendButton_->setIcon(MaterialIcon::icon(icon, 18, ui.text));
    }
    legendButton_->setToolTip(open ? QStringLiteral("Hide layer information") : QStringLiteral("Show layer information"));
    legendButton_->setAccessibleName(legendButton_->toolTip());
    // Keyboard focus shows through the application's shared ring alone.
    const QString sheet = QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 4px; }")
                              .arg(ui.panelRaised.name(), ui.border.name());
    // Setting even the same sheet again restyles the button; a refresh that
    // changes the legend's counts should not.
    if (legendButton_->styleSheet() != sheet) legendButton_->setStyleSheet(sheet);
    if (legend_) legend_->setVisible(open && legendKey_.has_value());
    placeOverlays();
}

void MonitoringMapLiveCard::applyCityFocus() {
    if (inputs_.cityFocus) {
        map_->setMinZoom(9);
        map_->setCenterBounds(boundaryBounds());
    } else {
        map_->setMinZoom(1);
        map_->setCenterBounds(std::nullopt);
    }
}

void MonitoringMapLiveCard::scheduleCameraMove() {
    // After the next frame, so a freshly laid-out view knows its size.
    if (cameraMovePending_) return;
    cameraMovePending_ = true;
    QPointer<MonitoringMapLiveCard> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || self->disposed_) return;
        self->cameraMovePending_ = false;
        self->moveCameraForCurrentBarangaySelection();
    });
}

void MonitoringMapLiveCard::moveCameraForCurrentBarangaySelection() {
    if (const auto target = barangayCameraTarget(boundaries_, inputs_.selectedBarangay)) {
        const double pad = target->padding;
        if (!map_->fitBounds(target->bounds, QMarginsF(pad, pad, pad, pad), 450)) cameraMoveAwaitsSize_ = true;
    }
}

void MonitoringMapLiveCard::updateBadge() {
    if (isLoadingBoundaries_) badge_->setContent(QStringLiteral("sync"), QStringLiteral("Loading boundaries..."));
    else if (boundaryLoadError_) badge_->setContent(QStringLiteral("error_outline"), QStringLiteral("Boundary load issue"));
    else badge_->setContent(QString(), QString());
    placeOverlays();
}

void MonitoringMapLiveCard::placeOverlays() {
    const int legendTop = overlayTop_ + legendBelowBadge;
    badge_->move(cornerInset, overlayTop_);
    legendButton_->move(cornerInset, legendTop);
    if (legend_) {
        legend_->adjustSize();
        legend_->move(cornerInset, legendTop + 40 + 8);
    }
    raiseInOrder({corners_, badge_, legendButton_, legend_});
    emit floatingPartsPlaced();
}

void MonitoringMapLiveCard::setOverlayTop(int top) {
    if (top == overlayTop_) return;
    overlayTop_ = top;
    placeOverlays();
}

QList<const QWidget *> MonitoringMapLiveCard::floatingParts() const {
    QList<const QWidget *> parts{badge_, legendButton_};
    if (legend_) parts << legend_;
    return parts;
}

void MonitoringMapLiveCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    map_->setGeometry(rect());
    corners_->setGeometry(rect());
    placeOverlays();
    // A camera move asked for before the view had a size happens now.
    if (cameraMoveAwaitsSize_ && width() > 0 && height() > 0) {
        cameraMoveAwaitsSize_ = false;
        scheduleCameraMove();
    }
}

void MonitoringMapLiveCard::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        rebuildMask();
        rebuildBarangayLabels();
        rebuildStationLayers();
        setLegendOpen(isLegendOpen_);
    }
}

} // namespace tovran
