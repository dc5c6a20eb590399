#include "features/citizen/pages/citizen_map_page.h"

#include "core/auth/auth_controller.h"
#include "core/config/map_config.h"
#include "core/map/marker_layer.h"
#include "core/map/polygon_layer.h"
#include "core/map/raster_tile_layer.h"
#include "features/citizen/controllers/citizen_home_controller.h"
#include "features/citizen/controllers/citizen_map_controller.h"
#include "features/citizen/widgets/citizen_bottom_navigation_bar.h"
#include "features/citizen/widgets/citizen_compact_layer_label.h"
#include "features/citizen/widgets/citizen_map_card.h"
#include "features/citizen/widgets/citizen_map_colors.h"
#include "features/citizen/widgets/citizen_map_control_button.h"
#include "features/citizen/widgets/citizen_map_layer_info_panel.h"
#include "features/citizen/widgets/citizen_map_top_info_card.h"
#include "features/citizen/widgets/citizen_weather_maps_panel.h"
#include "shared/auth/auth_scope.h"
#include "shared/map/map_view.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/theme_follower.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

QString boundaryAsset;

constexpr int edge = 16;
constexpr int topGap = 12;
constexpr int controlsBottom = 112;
constexpr int panelRight = 88;
constexpr int firstBadgeTop = 184;
constexpr int secondBadgeTop = 224;
constexpr int controlSpacing = 10;
constexpr int badgeSpacing = 8;

LatLng cityCentre() { return {MapConfig::cityCenterLatitude(), MapConfig::cityCenterLongitude()}; }

// A small pill over the map saying what is still on its way.
QWidget *statusBadge(const QString &icon, const QString &text, const char *objectName, QWidget *parent) {
    auto *badge = new CitizenMapCard(14, parent);
    badge->setObjectName(QString::fromLatin1(objectName));
    // It says something and does nothing: a click where it lies over a control reaches the control.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(10, 6, 12, 7);
    row->setSpacing(6);
    row->addWidget(citizenMapAccentIcon(icon, 16));
    auto *label = new ToneLabel(text, uiFont(12, QFont::DemiBold), textTone());
    label->setObjectName(QStringLiteral("badgeText"));
    row->addWidget(label);
    badge->hide();
    return badge;
}

// A panel that closes with the focus inside it (a layer just chosen, its
// close button) hands the focus to the button that opens it; Qt would pass
// it on to the next control in the window, the bottom bar's first tab.
void handFocusToOpener(QWidget *panel, bool staysOpen, QWidget *opener) {
    if (staysOpen || panel->isHidden()) return;
    QWidget *focused = panel->window()->focusWidget();
    if (!focused || !panel->isAncestorOf(focused)) return;
    opener->setFocus(FocusRing::ringedWidget() == focused ? Qt::TabFocusReason : Qt::MouseFocusReason);
}

QString badgeText(const QWidget *badge) {
    const auto *label = badge->findChild<QLabel *>(QStringLiteral("badgeText"));
    return label ? label->text() : QString();
}

} // namespace

void CitizenMapPage::setBoundaryAssetForTesting(const QString &path) { boundaryAsset = path; }

CitizenMapPage::CitizenMapPage(CitizenHomeController *weatherController, QWidget *parent)
    : QWidget(parent), weather_(weatherController), controller_(new CitizenMapController(this)),
      map_(new MapView(this)), polygons_(new PolygonLayer), labels_(new MarkerLayer) {
    setObjectName(QStringLiteral("citizenMapPage"));
    map_->setCamera({cityCentre(), CitizenMapChoropleth::cityZoom, 0});
    map_->addLayer(new RasterTileLayer);
    map_->addLayer(polygons_);
    // A value cut by a card or the window edge would read as another number.
    labels_->setWholeOnly(true);
    map_->addLayer(labels_);
    // The keyboard steps through the barangays' labels in view; Enter picks one as a tap would.
    map_->setSteppedLayer(labels_);
    // Labels that stand apart at one zoom meet at a lower one; a pan changes nothing.
    connect(map_, &MapView::cameraChanged, this, [this] { placeLabels(false); });
    auto *attribution = new QLabel(QStringLiteral("© OpenStreetMap contributors"));
    attribution->setTextFormat(Qt::PlainText);
    attribution->setAttribute(Qt::WA_TransparentForMouseEvents);
    attribution->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,225); color: #334155;"
                                              " font-size: 10px; padding: 1px 5px; border-radius: 3px; }"));
    map_->addOverlay(attribution, Qt::AlignLeft | Qt::AlignBottom, QMargins(6, 0, 0, 80));

    topCard_ = new CitizenMapTopInfoCard(this);
    connect(topCard_, &CitizenMapTopInfoCard::refreshRequested, this, &CitizenMapPage::refresh);

    // The buttons are placed by relayout(): a column, or rows where the window is too low for one.
    controls_ = new QWidget(this);
    const auto addControl = [&](const QString &icon, const QString &label, void (CitizenMapPage::*action)()) {
        auto *button = new CitizenMapControlButton(icon, label, controls_);
        connect(button, &QAbstractButton::clicked, this, action);
        controlButtons_.append(button);
    };
    addControl(QStringLiteral("my_location"), QStringLiteral("Brgy"), &CitizenMapPage::focusMyBarangay);
    addControl(QStringLiteral("location_city"), QStringLiteral("City"), &CitizenMapPage::focusValmorant);
    addControl(QStringLiteral("cloud"), QStringLiteral("Weather"), &CitizenMapPage::toggleWeatherPanel);
    addControl(QStringLiteral("info"), QStringLiteral("Info"), &CitizenMapPage::toggleGuide);
    addControl(QStringLiteral("layers"), QStringLiteral("Layer"), &CitizenMapPage::toggleLayers);
    controlButtons_[0]->setToolTip(QStringLiteral("Focus on my barangay"));
    controlButtons_[1]->setToolTip(QStringLiteral("Show the whole city"));
    controlButtons_[2]->setToolTip(QStringLiteral("Weather layers"));
    controlButtons_[3]->setToolTip(QStringLiteral("Layer guide"));
    controlButtons_[4]->setToolTip(QStringLiteral("Show or hide the weather layer"));

    weatherPanel_ = new CitizenWeatherMapsPanel(this);
    weatherPanel_->hide();
    connect(weatherPanel_, &CitizenWeatherMapsPanel::layerChosen, this, &CitizenMapPage::chooseLayer);
    connect(weatherPanel_, &CitizenWeatherMapsPanel::closeRequested, this, [this] {
        weatherPanelOpen_ = false;
        render();
    });
    guidePanel_ = new CitizenMapLayerInfoPanel(this);
    guidePanel_->hide();
    connect(guidePanel_, &CitizenMapLayerInfoPanel::closeRequested, this, [this] {
        guideOpen_ = false;
        render();
    });

    loadingBadge_ = statusBadge(QStringLiteral("sync"), QStringLiteral("Loading weather layers..."), "layersBadge", this);
    boundariesBadge_ =
        statusBadge(QStringLiteral("map"), QStringLiteral("Loading barangays..."), "boundariesBadge", this);
    emptyBadge_ = statusBadge(QStringLiteral("info"), QStringLiteral("No weather layer data yet"), "emptyBadge", this);

    errorCard_ = new CitizenMapCard(16, this);
    errorCard_->setObjectName(QStringLiteral("citizenMapErrorCard"));
    auto *errorLayout = new QVBoxLayout(errorCard_);
    errorLayout->setContentsMargins(8, 4, 8, 8);
    errorView_ = new StateView;
    errorView_->setIconTone([](const AppUiTheme &ui) { return ui.danger; });
    connect(errorView_, &StateView::actionTriggered, this, &CitizenMapPage::runInitialDataLoad);
    errorLayout->addWidget(errorView_);
    errorCard_->hide();

    notCurrent_ = new NotCurrentStrip(this);
    connect(notCurrent_, &NotCurrentStrip::actionTriggered, this, &CitizenMapPage::refresh);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &CitizenMapPage::refresh);

    connect(controller_, &CitizenMapController::changed, this, &CitizenMapPage::render);
    if (weather_) connect(weather_, &CitizenHomeController::changed, this, &CitizenMapPage::render);

    auto boundaries = loadBoundaries();
    Q_UNUSED(boundaries);
    // The first read waits for the shell to have placed the page, so that the
    // session is reachable from it.
    QTimer::singleShot(0, this, &CitizenMapPage::runInitialDataLoad);
    render();
}

CitizenMapPage::~CitizenMapPage() {
    disposed_ = true;
    controller_->disconnect(this);
    controller_->dispose();
}

CitizenMapControlButton *CitizenMapPage::controlButton(const QString &label) const {
    for (auto *button : controlButtons_)
        if (button->label() == label) return button;
    return nullptr;
}

QStringList CitizenMapPage::badgeTexts() const {
    QStringList texts;
    for (const QWidget *badge : {loadingBadge_, emptyBadge_, boundariesBadge_})
        if (!badge->isHidden()) texts << badgeText(badge);
    return texts;
}

QCoro::Task<void> CitizenMapPage::loadBoundaries() {
    QPointer<CitizenMapPage> self(this);
    try {
        auto task = boundaryAsset.isEmpty() ? BarangayGeoJsonService::loadFromAsset()
                                            : BarangayGeoJsonService::load(boundaryAsset);
        QList<BarangayMapPolygon> loaded = co_await std::move(task);
        if (!self || disposed_) co_return;
        boundaries_ = std::move(loaded);
        ++boundariesGeneration_;
        boundariesLoading_ = false;
        render();
        QTimer::singleShot(0, this, [this] {
            if (!disposed_) focusMyBarangay();
        });
    } catch (...) {
        // Without boundaries the map shows its tiles only; there is nothing the citizen could do about it.
        if (!self || disposed_) co_return;
        boundariesLoading_ = false;
        render();
    }
}

QString CitizenMapPage::sessionToken() const {
    const AuthController *auth = auth_ ? auth_.data() : AuthScope::read(this);
    if (!auth || !auth->session()) return QString();
    return auth->session()->token();
}

void CitizenMapPage::runInitialDataLoad() {
    if (disposed_) return;
    if (!subscribed_) {
        // The drawing follows the session: its barangay is outlined and named on the card.
        auth_ = AuthScope::of(this, [this] { render(); });
        subscribed_ = auth_ != nullptr;
    }
    const QString token = sessionToken().trimmed();
    if (token.isEmpty()) {
        controller_->setAuthRequired();
        return;
    }
    auto layers = controller_->loadLayers(token);
    Q_UNUSED(layers);
    if (weather_ && !weather_->forecast()) {
        auto forecast = weather_->loadForecast();
        Q_UNUSED(forecast);
    }
}

void CitizenMapPage::refresh() {
    const QString token = sessionToken().trimmed();
    if (token.isEmpty()) {
        controller_->setAuthRequired();
        return;
    }
    // Both start now and run side by side; the button stays busy until both have ended.
    auto layers = controller_->refreshLayers(token);
    Q_UNUSED(layers);
    if (weather_) {
        auto forecast = weather_->refreshForecast();
        Q_UNUSED(forecast);
    }
}

CitizenMapChoropleth::Scene CitizenMapPage::scene() const {
    CitizenMapChoropleth::Scene scene;
    scene.boundaries = boundaries_;
    if (const auto &summary = controller_->summary()) scene.rows = summary->layers;
    scene.layer = layer_;
    scene.layersShown = layersShown_;
    scene.selectedId = selectedId_;
    const AuthController *auth = auth_ ? auth_.data() : AuthScope::read(this);
    scene.sessionBarangayName =
        CitizenMapChoropleth::sessionBarangayName(auth && auth->session() ? &*auth->session() : nullptr);
    return scene;
}

void CitizenMapPage::closePanels() {
    weatherPanelOpen_ = false;
    guideOpen_ = false;
}

void CitizenMapPage::toggleWeatherPanel() {
    weatherPanelOpen_ = !weatherPanelOpen_;
    guideOpen_ = false;
    render();
}

void CitizenMapPage::toggleGuide() {
    guideOpen_ = !guideOpen_;
    weatherPanelOpen_ = false;
    render();
}

void CitizenMapPage::toggleLayers() {
    layersShown_ = !layersShown_;
    closePanels();
    render();
}

void CitizenMapPage::chooseLayer(CitizenMapLayerType layer) {
    layer_ = layer;
    layersShown_ = true;
    closePanels();
    render();
}

void CitizenMapPage::selectLabel(const CitizenMapLabel &label) {
    selectedId_ = label.row.barangay.id;
    weatherPanelOpen_ = false;
    render();
    if (label.boundaryIndex >= 0 && label.boundaryIndex < boundaries_.size()) {
        const auto target = CitizenMapChoropleth::boundaryFocus(boundaries_[label.boundaryIndex]);
        if (target.kind == CitizenMapCameraTarget::Kind::fitBounds) applyCamera(target);
    }
}

void CitizenMapPage::focusMyBarangay() {
    closePanels();
    render();
    applyCamera(CitizenMapChoropleth::ownBarangayFocus(scene(), cityCentre()));
}

void CitizenMapPage::focusValmorant() {
    closePanels();
    selectedId_.reset();
    render();
    applyCamera(CitizenMapChoropleth::cityFocus(cityCentre()));
}

void CitizenMapPage::applyCamera(const CitizenMapCameraTarget &target) {
    switch (target.kind) {
    case CitizenMapCameraTarget::Kind::none: return;
    case CitizenMapCameraTarget::Kind::moveTo:
        pendingCamera_.reset();
        map_->setCamera({target.center, target.zoom, map_->camera().bearing});
        return;
    case CitizenMapCameraTarget::Kind::fitBounds:
        // A page not shown yet (the shell builds every tab at once) has no size of its own: the
        // fit waits until it is shown, or it would frame the barangay for a size it never has.
        if (isVisible() && map_->fitBounds(target.bounds, target.padding, 0))
            pendingCamera_.reset();
        else
            pendingCamera_ = target;
        return;
    }
}

void CitizenMapPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    relayout();
}

void CitizenMapPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void CitizenMapPage::render() {
    if (disposed_) return;
    const AuthController *auth = auth_ ? auth_.data() : AuthScope::read(this);
    const CitizenForecastModel *forecast = weather_ && weather_->forecast() ? &*weather_->forecast() : nullptr;
    topCard_->setValues(
        CitizenMapChoropleth::sessionBarangayName(auth && auth->session() ? &*auth->session() : nullptr),
        forecast ? forecast->current.temperature : std::nullopt, forecast ? forecast->current.rain : std::nullopt,
        controller_->isRefreshing() || (weather_ && weather_->isRefreshing()));

    controlButtons_[0]->setActive(true);
    controlButtons_[2]->setActive(weatherPanelOpen_);
    controlButtons_[3]->setActive(guideOpen_);
    controlButtons_[4]->setActive(layersShown_);
    controlButtons_[4]->setIconName(layersShown_ ? QStringLiteral("layers") : QStringLiteral("layers_clear"));
    weatherPanel_->setChosenLayer(layer_);
    guidePanel_->setLayer(layer_);
    handFocusToOpener(weatherPanel_, weatherPanelOpen_, controlButtons_[2]);
    handFocusToOpener(guidePanel_, guideOpen_, controlButtons_[3]);
    weatherPanel_->setVisible(weatherPanelOpen_);
    guidePanel_->setVisible(guideOpen_);

    const auto &summary = controller_->summary();
    loadingBadge_->setVisible(controller_->isLoading() && !summary);
    emptyBadge_->setVisible(!controller_->isLoading() && summary && summary->layers.isEmpty());
    boundariesBadge_->setVisible(boundariesLoading_);
    const bool failed = controller_->errorMessage() && !summary;
    errorCard_->setVisible(failed);
    if (failed)
        errorView_->setState(StateView::Kind::failed, QStringLiteral("Weather layers unavailable"),
                             *controller_->errorMessage(), QStringLiteral("Retry"), QStringLiteral("cloud_off"));
    // The rows and the top card's weather held from before stay up after a
    // failed refresh, said to be not current since the older of the two.
    std::optional<QString> failure = controller_->errorMessage();
    std::optional<QDateTime> updatedAt = controller_->updatedAt();
    if (weather_ && weather_->errorText() && weather_->forecast()) {
        if (!failure) failure = weather_->errorText();
        if (!updatedAt || (weather_->updatedAt() && *weather_->updatedAt() < *updatedAt))
            updatedAt = weather_->updatedAt();
    }
    notCurrent_->showFor(presentLoad(loadFacts(controller_->isLoading(), summary.has_value(), failure), updatedAt));
    renderMap();
    relayout();
}

void CitizenMapPage::renderMap() {
    const CitizenMapChoropleth::Scene now = scene();
    SceneKey key{boundariesGeneration_, now.rows, now.layer, now.layersShown, now.selectedId, now.sessionBarangayName};
    if (shownScene_ && *shownScene_ == key) return;
    shownScene_ = std::move(key);

    polygons_->setPolygons(CitizenMapChoropleth::buildLayerPolygons(now));
    shownLabels_ = CitizenMapChoropleth::buildCompactReadingLabels(now);
    placeLabels(true);
}

void CitizenMapPage::placeLabels(bool changed) {
    const MapCamera camera = map_->camera();
    if (!changed && camera.zoom == labelsZoom_ && camera.bearing == labelsBearing_) return;
    labelsZoom_ = camera.zoom;
    labelsBearing_ = camera.bearing;
    auto offsets = CitizenMapChoropleth::placeCompactReadingLabels(shownLabels_, camera.zoom, camera.bearing);
    // Most zoom steps leave every label where it was: the layer keeps its list.
    if (!changed && offsets == labelOffsets_) return;
    labelOffsets_ = std::move(offsets);
    if (!shownScene_) return;

    QList<MapMarker> markers;
    markers.reserve(shownLabels_.size());
    QPointer<CitizenMapPage> self(this);
    for (qsizetype i = 0; i < shownLabels_.size(); ++i) {
        const std::optional<QPointF> &offset = labelOffsets_[size_t(i)];
        if (!offset) continue;
        const CitizenMapLabel &label = shownLabels_[i];
        const CitizenCompactLayerLabel look = CitizenCompactLayerLabel::of(shownScene_->layer, label.row, label.own);
        MapMarker marker;
        marker.point = label.place;
        marker.size = CitizenMapChoropleth::labelBox;
        marker.offset = *offset;
        marker.paint = [look](QPainter &painter, const QRectF &box) { look.paint(painter, box); };
        marker.contentKey = look.contentKey();
        marker.interactive = true;
        marker.key = QString::number(label.row.barangay.id) + QLatin1Char(':') + label.row.barangay.name;
        marker.onTap = [self, label] {
            if (self) self->selectLabel(label);
        };
        markers.append(std::move(marker));
    }
    labels_->setMarkers(std::move(markers));
}

CitizenMapOverlayLayout CitizenMapPage::overlayLayout(QSize page, int bandBottom, int controlCount, QSize button) {
    CitizenMapOverlayLayout layout;
    const int bottom = page.height() - controlsBottom;
    const int top = bandBottom + 1 + topGap;
    const int step = button.height() + controlSpacing;
    // One column above the bottom bar where it fits under the top card; else
    // as many rows as fit there, read left to right.
    int rows = controlCount;
    if (controlCount * step - controlSpacing > bottom - top)
        rows = qBound(1, (bottom - top + controlSpacing) / step, qMax(1, controlCount));
    const int columns = controlCount > 0 ? (controlCount + rows - 1) / rows : 0;
    layout.column = columns <= 1;
    const int width = columns * button.width() + qMax(0, columns - 1) * controlSpacing;
    const int height = rows * step - controlSpacing;
    // A row that does not fit above the usual gap takes some of it, never the bar's room.
    const int gridTop = qMax(qMin(top, page.height() - CitizenBottomNavigationBar::clearance - height), bottom - height);
    layout.controls = QRect(page.width() - edge - width, gridTop, width, height);
    for (int i = 0; i < controlCount; ++i) {
        const int row = layout.column ? i : i / columns;
        const int column = layout.column ? 0 : i % columns;
        layout.buttons << QRect(QPoint(column * (button.width() + controlSpacing), row * step), button);
    }
    // The panels open beside the column, or above the rows; as tall as they
    // need, or as there is room for (their bodies scroll).
    layout.panelRight = layout.column ? page.width() - panelRight : page.width() - edge;
    layout.panelBottom = layout.column ? bottom : layout.controls.top() - controlSpacing;
    return layout;
}

void CitizenMapPage::relayout() {
    const int w = width();
    map_->setGeometry(rect());
    const int cardWidth = qMax(0, w - 2 * edge);
    topCard_->setGeometry(edge, topGap, cardWidth, topCard_->heightForWidth(cardWidth));
    // The band across the top: the card and the strip under it.
    int bandBottom = topCard_->geometry().bottom();
    if (!notCurrent_->isHidden()) {
        const int top = topCard_->geometry().bottom() + 9;
        notCurrent_->setGeometry(edge, top, cardWidth, notCurrent_->sizeHint().height());
        notCurrent_->raise();
        bandBottom = notCurrent_->geometry().bottom();
    }

    const CitizenMapOverlayLayout layout =
        overlayLayout(size(), bandBottom, int(controlButtons_.size()), CitizenMapControlButton::fixedSize());
    controls_->setGeometry(layout.controls);
    for (qsizetype i = 0; i < controlButtons_.size(); ++i) controlButtons_[i]->setGeometry(layout.buttons[i]);

    for (QWidget *panel : {static_cast<QWidget *>(weatherPanel_), static_cast<QWidget *>(guidePanel_)}) {
        if (panel->isHidden()) continue;
        const int panelWidth = panel->minimumWidth();
        const int panelHeight = panel->heightForWidth(panelWidth) > 0 ? panel->heightForWidth(panelWidth)
                                                                       : panel->sizeHint().height();
        const int top = qMax(topGap, layout.panelBottom - panelHeight);
        panel->setGeometry(layout.panelRight - panelWidth, top, panelWidth, qMax(0, layout.panelBottom - top));
        panel->raise();
    }

    // The notes of what is still loading: under the band in a low window,
    // side by side, clear of the control rows.
    const int badgesTop = layout.column ? firstBadgeTop : bandBottom + 1 + topGap;
    int badgeLeft = edge;
    for (QWidget *badge : {loadingBadge_, emptyBadge_, boundariesBadge_}) {
        const QSize size = badge->sizeHint();
        if (layout.column) {
            badge->setGeometry(edge, badge == boundariesBadge_ ? secondBadgeTop : firstBadgeTop, size.width(),
                               size.height());
        } else if (!badge->isHidden()) {
            badge->setGeometry(badgeLeft, badgesTop, size.width(), size.height());
            badgeLeft += size.width() + badgeSpacing;
        }
    }
    // The failure with nothing to show: in a low window it takes the band's
    // place (its Retry does what the card's Refresh does), above the control rows.
    const bool errorOverBand = !layout.column && !errorCard_->isHidden();
    topCard_->setVisible(!errorOverBand);
    const int errorTop = layout.column ? firstBadgeTop : topGap;
    errorView_->setCompact(!layout.column);
    const auto errorHeightFor = [this](int width) {
        const int height = errorCard_->heightForWidth(width);
        return height > 0 ? height : errorCard_->sizeHint().height();
    };
    int errorWidth = cardWidth;
    int errorHeight = errorHeightFor(errorWidth);
    // Beside a column that reaches up to it, the card ends where the panels
    // do, clear of the buttons: none is hidden under it.
    if (layout.column && errorTop + errorHeight > layout.controls.top()) {
        errorWidth = qMax(0, layout.panelRight - edge);
        errorHeight = errorHeightFor(errorWidth);
    }
    errorCard_->setGeometry(edge, errorTop, errorWidth,
                            layout.column ? errorHeight : qMin(errorHeight, layout.panelBottom - errorTop));
    if (!errorCard_->isHidden()) errorCard_->raise();

    // Labels are not drawn under the cards and controls, so none shows through
    // or over one; nor above the top card, between it and the window's edge.
    QRegion covered;
    if (!topCard_->isHidden()) covered += QRect(0, 0, w, topCard_->geometry().bottom() + 1);
    for (QWidget *overlay : {static_cast<QWidget *>(topCard_), controls_, static_cast<QWidget *>(weatherPanel_),
                             static_cast<QWidget *>(guidePanel_), errorCard_, static_cast<QWidget *>(notCurrent_)})
        if (!overlay->isHidden()) covered += overlay->geometry();
    map_->setCoveredRegion(covered);

    if (pendingCamera_ && map_->width() > 0 && isVisible()) {
        const CitizenMapCameraTarget target = *pendingCamera_;
        applyCamera(target);
    }
}

} // namespace tovran
