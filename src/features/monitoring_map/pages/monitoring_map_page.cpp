#include "features/monitoring_map/pages/monitoring_map_page.h"

#include "core/config/map_config.h"
#include "core/services/station_map_api_service.h"
#include "core/utils/reading_age.h"
#include "features/monitoring_map/pages/monitoring_map_page_rules.h"
#include "features/monitoring_map/pages/monitoring_map_station_details.h"
#include "features/monitoring_map/widgets/animated_floating.h"
#include "features/monitoring_map/widgets/barangay_floating_selector_panel.h"
#include "features/stations/widgets/station_details_dialog.h"
#include "features/monitoring_map/widgets/facebook_post_dialog.h"
#include "features/monitoring_map/widgets/floating_map_buttons.h"
#include "features/monitoring_map/models/facebook_post_caption_builder.h"
#include "features/monitoring_map/widgets/map_alerts_panel.h"
#include "features/monitoring_map/widgets/map_card_painting.h"
#include "features/monitoring_map/widgets/map_floating_controls.h"
#include "features/monitoring_map/widgets/map_timeline_control.h"
#include "features/monitoring_map/widgets/monitoring_map_live_card.h"
#include "features/monitoring_map/widgets/weather_stations_panel.h"
#include "shared/map/map_view.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/held_data_watch.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/outside_press_dismissal.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/side_scroll_row.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/ui_font.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tovran {

namespace {

// Below a chip, for its shadow.
constexpr int chipShadowRoom = 3;

// A raised rounded holder of the page's floating parts.
class RaisedBox : public QWidget {
public:
    explicit RaisedBox(qreal radius, QWidget *parent = nullptr) : QWidget(parent), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const AppUiTheme ui = AppUiTheme::of(this);
        MapCardPainting::paintCard(painter, QRectF(rect()).adjusted(0, 0, 0, -3), ui.panelRaised, ui.border, radius_, 1);
    }

private:
    qreal radius_;
};

// The ten layer switches within the height the page has for them: a
// frameless, see-through area that scrolls them once they do not fit.
QScrollArea *layerColumnHolder(QWidget *column) {
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("layerColumnScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(column);
    return scroll;
}

// A folding button's look: tinted while what it folds away is shown.
void showFoldOpen(FloatingMapActionButton *button, const QString &icon, bool open) {
    button->setLook(icon, QString(), QColor::fromRgba(open ? 0xFFFFFFFF : 0xFF2563EB),
                    QColor::fromRgba(open ? 0xFF2563EB : 0xFFEFF6FF));
}

} // namespace

MapChip::MapChip(const QString &icon, bool spinner, QWidget *parent) : QWidget(parent), icon_(icon) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    showToolTipOnKeyboardFocus(this);
    FocusRing::setShadowMargins(this, QMargins(0, 0, 0, chipShadowRoom));
    if (spinner) {
        spinner_ = new BusySpinner(14, this);
        spinner_->move(10, 7);
    }
}

void MapChip::setText(const QString &text) {
    if (text == text_) return;
    text_ = text;
    textWidth_ = QFontMetricsF(uiFont(11, QFont::Bold)).horizontalAdvance(text_);
    if (detail_.isEmpty()) setToolTip(text);
    setAccessibleName(text);
    setMinimumSize(sizeHint());
    resize(sizeHint());
    updateGeometry();
    update();
}

void MapChip::setDetail(const QString &detail) {
    if (detail == detail_) return;
    detail_ = detail;
    setToolTip(detail_.isEmpty() ? text_ : detail_);
    setAccessibleDescription(detail_);
    setAttribute(Qt::WA_TransparentForMouseEvents, detail_.isEmpty());
}

void MapChip::setColors(QColor fill, QColor border, QColor foreground) {
    // The page hands its colours over on every change, twice in each refresh.
    if (fill == fill_ && border == border_ && foreground == foreground_) return;
    fill_ = fill;
    border_ = border;
    foreground_ = foreground;
    if (spinner_) {
        spinner_->setColor(foreground);
        spinner_->setBackground(fill);
    }
    update();
}

QSize MapChip::sizeHint() const {
    const bool lead = spinner_ || !icon_.isEmpty();
    return {int(std::ceil(10 + (lead ? 14 + 6 : 0) + textWidth_ + 12)), 28 + chipShadowRoom};
}

void MapChip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QString look = QStringList{text_, fill_.name(QColor::HexArgb), border_.name(QColor::HexArgb),
                                     foreground_.name(QColor::HexArgb)}
                             .join(QLatin1Char('|'));
    // The spinner is a control of its own over the chip: the chip stays still.
    picture_.draw(painter, this, look, [&](QPainter &p) {
        const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -chipShadowRoom);
        MapCardPainting::paintCard(p, box, fill_, border_, box.height() / 2, 1);
        qreal left = 10;
        if (spinner_) {
            left += 20;
        } else if (!icon_.isEmpty()) {
            MaterialIcon::paint(&p, QRectF(left, box.center().y() - 7, 14, 14), icon_, foreground_);
            left += 20;
        }
        MapCardPainting::paintLine(p, QRectF(left, 0, box.width() - left - 10, box.height()), text_,
                                   uiFont(11, QFont::Bold), foreground_);
    });
}

MonitoringMapPage::MonitoringMapPage(QWidget *parent) : MonitoringMapPage(Options{}, parent) {}

MonitoringMapPage::MonitoringMapPage(Options options, QWidget *parent)
    : QWidget(parent), options_(std::move(options)),
      controller_(new MonitoringMapController(new StationMapApiService, options_.clock, this)),
      watch_(new HeldDataWatch(this)) {
    setObjectName(QStringLiteral("monitoringMapPage"));
    controller_->setLiveRefreshInterval(options_.liveRefreshMs);
    watch_->setClock([controller = controller_] { return controller->now(); });

    // What the first frame shows, a spinner over the map's own early work and
    // the buttons at the side, is built here; the rest is hidden until the
    // network is in, and is built in steps of its own after the first frame.
    // In one go, a fresh process spent 40 to 70 ms here.
    card_ = new MonitoringMapLiveCard(this, options_.boundaryAsset);
    QPointer<MonitoringMapPage> self(this);
    card_->onStationTap = [self](const MapStationModel &station) {
        if (self) emit self->stationDetailsRequested(station);
    };
    connect(card_, &MonitoringMapLiveCard::floatingPartsPlaced, this, &MonitoringMapPage::coverMapUnderControls);

    spinner_ = new BusySpinner(36, this);

    rightColumn_ = new QWidget(this);
    auto *column = new QVBoxLayout(rightColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12 - 3);
    auto *columnButtons = new QHBoxLayout;
    columnButtons->setSpacing(8);
    columnButtons->addStretch();
    // Where the layer switches do not fit the page's height they fold away
    // behind this button.
    layersButton_ = new FloatingMapActionButton(QStringLiteral("layers"), QString(), QStringLiteral("Weather Layers"),
                                                QColor(), QColor());
    layersButton_->setObjectName(QStringLiteral("layersButton"));
    layersButton_->setCheckable(true);
    showFoldOpen(layersButton_, QStringLiteral("layers"), false);
    layersButton_->hide();
    connect(layersButton_, &QAbstractButton::toggled, this, [this](bool open) {
        showFoldOpen(layersButton_, QStringLiteral("layers"), open);
        if (open && optionsButton_) optionsButton_->setChecked(false);
        place();
    });
    columnButtons->addWidget(layersButton_);
    stationsButton_ = new FloatingMapActionButton(QStringLiteral("sensors"), QStringLiteral("Stations"),
                                                  QStringLiteral("Weather Stations"), QColor::fromRgba(0xFF2563EB),
                                                  QColor::fromRgba(0xFFEFF6FF));
    stationsButton_->setObjectName(QStringLiteral("stationsButton"));
    connect(stationsButton_, &QAbstractButton::clicked, controller_, &MonitoringMapController::toggleStationsPanel);
    columnButtons->addWidget(stationsButton_);
    column->addLayout(columnButtons);
    layerButtons_ = new WeatherLayerFloatingButtons(controller_->layers());
    layerButtons_->onToggle = [this](const QString &id) { controller_->toggleWeatherLayer(id); };
    layersScroll_ = layerColumnHolder(layerButtons_);
    column->addWidget(layersScroll_, 0, Qt::AlignRight);

    alertsButton_ = new FloatingMapActionButton(QStringLiteral("check_circle"), QStringLiteral("Alerts"),
                                                QStringLiteral("Operational Weather Alerts"),
                                                QColor::fromRgba(0xFF15803D), QColor::fromRgba(0xFFDCFCE7), this);
    alertsButton_->setObjectName(QStringLiteral("alertsButton"));
    connect(alertsButton_, &QAbstractButton::clicked, controller_, &MonitoringMapController::toggleAlertsPanel);

    // The panels slide out of the way and their buttons slide back in.
    rightColumnSlide_ = new AnimatedFloating(rightColumn_, QPointF(0.18, 0), true, this);
    alertsButtonSlide_ = new AnimatedFloating(alertsButton_, QPointF(0, 0.18), true, this);

    connect(controller_, &MonitoringMapController::changed, this, &MonitoringMapPage::render);
    // The refusal and the clock change what the page says without a load;
    // before the first network comes there is no age to count.
    connect(watch_, &HeldDataWatch::refusalChanged, this, [this] {
        if (!controller_->isDisposed()) render();
    });
    connect(watch_, &HeldDataWatch::aged, this, [this] {
        if (!controller_->isDisposed() && isBuilt()) render();
    });
    connect(this, &MonitoringMapPage::stationDetailsRequested, this, &MonitoringMapPage::openStationDetails);
    // Panels slide and the timeline is dragged: the map's keep-out follows.
    for (QWidget *part : std::initializer_list<QWidget *>{rightColumn_, alertsButton_}) part->installEventFilter(this);

    // Started by the first frame (see paintEvent and showEvent).
    buildTimer_ = new QTimer(this);
    buildTimer_->setSingleShot(true);
    connect(buildTimer_, &QTimer::timeout, this, [this] { buildNextStep(); });
    render();
}

void MonitoringMapPage::buildNextStep() {
    if (builtSteps_ == 0) {
        // The control bar: the network's size, basemap, city focus, barangay,
        // labels and the advisory.
        controls_ = new MapFloatingControls;
        // Folded, the bar is one row that scrolls sideways under its button.
        controlsRow_ = new SideScrollRow(controls_, this);
        controlsRow_->setObjectName(QStringLiteral("mapControlsRow"));
        optionsButton_ = new FloatingMapActionButton(QStringLiteral("tune"), QString(), QStringLiteral("Map Options"),
                                                     QColor(), QColor(), this);
        optionsButton_->setObjectName(QStringLiteral("mapOptionsButton"));
        optionsButton_->setCheckable(true);
        showFoldOpen(optionsButton_, QStringLiteral("tune"), false);
        // Folded, the bar and the layer switches open one at a time: both
        // would cover each other.
        connect(optionsButton_, &QAbstractButton::toggled, this, [this](bool open) {
            showFoldOpen(optionsButton_, QStringLiteral("tune"), open);
            if (open) layersButton_->setChecked(false);
            render();
        });
        controls_->onBasemapChosen = [this](const QString &name) { controller_->setBasemap(name); };
        controls_->onCityFocusSwitched = [this](bool on) { controller_->setCityFocus(on); };
        controls_->onLabelsSwitched = [this](bool on) { controller_->setShowBarangayLabels(on); };
        controls_->onBarangayPressed = [this] { controller_->toggleBarangaySelector(); };
        controls_->onClearBarangay = [this] { controller_->clearSelectedBarangay(); };
        controls_->onAdvisoryPressed = [this] { openFacebookPostDialog(); };

        updatingChip_ = new MapChip(QString(), true, this);
        updatingChip_->setObjectName(QStringLiteral("updatingChip"));
        updatingChip_->setText(QStringLiteral("Updating"));
        // Hidden until the page's state says otherwise.
        for (QWidget *part : std::initializer_list<QWidget *>{controlsRow_, optionsButton_, updatingChip_}) {
            part->setVisible(false);
            part->installEventFilter(this);
        }
        builtSteps_ = 1;
        buildTimer_->start(0);
        return;
    }
    if (builtSteps_ == 1) {
        statusRow_ = new QWidget(this);
        statusRow_->setObjectName(QStringLiteral("mapStatusRow"));
        // The strip, the timeline and the chip stay direct children of the row:
        // the map keeps its markers out from under each of them, not the gaps.
        auto *statusColumn = new QVBoxLayout(statusRow_);
        statusColumn->setContentsMargins(0, 0, 0, 0);
        statusColumn->setSpacing(8);
        notCurrent_ = new NotCurrentStrip;
        statusColumn->addWidget(notCurrent_);
        auto *status = new QHBoxLayout;
        status->setSpacing(8);
        statusColumn->addLayout(status);
        statusLine_ = status;
        timeline_ = new MapTimelineControl([this] { return controller_->now(); });
        timeline_->onPlayPause = [this] { controller_->toggleTimelinePlaying(); };
        timeline_->onLive = [this] { controller_->setTimelineLive(); };
        timeline_->onDate = [this](const QDate &date) { controller_->changeTimelineDate(date); };
        timeline_->onHour = [this](int hour) { controller_->changeTimelineHour(hour); };
        timeline_->onMinute = [this](int minute) { controller_->changeTimelineMinute(minute); };
        timeline_->onDrag = [this](const QPoint &delta) {
            timelineOffset_ = clampTimelineOffset(timelineOffset_ + delta);
            place();
        };
        timeline_->onCentre = [this] {
            timelineOffset_ = {};
            place();
        };
        failedChip_ = new MapChip(QStringLiteral("sync_problem"), false);
        failedChip_->setObjectName(QStringLiteral("updateFailedChip"));
        // A keyboard user reads the cause by tabbing to the chip.
        failedChip_->setFocusPolicy(Qt::TabFocus);
        // Centred over each other where they stack.
        status->addWidget(timeline_, 0, Qt::AlignHCenter);
        status->addWidget(failedChip_, 0, Qt::AlignHCenter);
        statusRow_->setVisible(false);
        statusRow_->installEventFilter(this);
        builtSteps_ = 2;
        buildTimer_->start(0);
        return;
    }
    if (builtSteps_ != 2) return;

    errorCard_ = new RaisedBox(12, this);
    errorCard_->setObjectName(QStringLiteral("monitoringMapErrorCard"));
    auto *errorColumn = new QVBoxLayout(errorCard_);
    errorColumn->setContentsMargins(8, 8, 8, 11);
    errorView_ = new StateView;
    errorColumn->addWidget(errorView_);
    errorCard_->setVisible(false);
    connect(errorView_, &StateView::actionTriggered, this, [this] {
        auto task = controller_->retry();
        Q_UNUSED(task);
    });

    QPointer<MonitoringMapPage> self(this);
    stationsPanel_ = new WeatherStationsPanel(this);
    // A panel closed with its X hands focus back to the button that opens
    // it, shown again as the panel goes: left inside the hidden panel, focus
    // would fall to whatever comes next in the window (its Minimize button).
    stationsPanel_->onClose = [this] {
        controller_->toggleStationsPanel();
        stationsButton_->setFocus(Qt::OtherFocusReason);
    };
    stationsPanel_->onStationTap = [self](const MapStationModel &station) {
        if (self) emit self->stationDetailsRequested(station);
    };
    alertsPanel_ = new MapAlertsPanel(this);
    alertsPanel_->onClose = [this] {
        controller_->toggleAlertsPanel();
        alertsButton_->setFocus(Qt::OtherFocusReason);
    };
    stationsSlide_ = new AnimatedFloating(stationsPanel_, QPointF(1.08, 0), false, this);
    alertsSlide_ = new AnimatedFloating(alertsPanel_, QPointF(0, 1.08), false, this);
    for (QWidget *part : std::initializer_list<QWidget *>{stationsPanel_, alertsPanel_}) part->installEventFilter(this);
    keepTabOrder(monitoringMapFoldsAt(size()));
    builtSteps_ = 3;
    buildTimer_->stop();
    render();
    if (loadWhenBuilt_) startFirstLoad();
}

void MonitoringMapPage::keepTabOrder(bool folded) {
    // Tab goes through the parts as they stand on the page, top left to
    // bottom, not in the order they were built in; within a part, as it was.
    // Folded, the alerts button joins the top row and the bar opens below it.
    tabsFolded_ = folded;
    const QList<QWidget *> parts =
        folded ? QList<QWidget *>{card_,        errorCard_,     optionsButton_, controlsRow_,  alertsButton_,
                                  alertsPanel_, rightColumn_,   stationsPanel_, updatingChip_, statusRow_}
               : QList<QWidget *>{card_,        errorCard_,     optionsButton_, controlsRow_,  updatingChip_,
                                  statusRow_,   rightColumn_,   stationsPanel_, alertsButton_, alertsPanel_};
    const auto partOf = [&](const QWidget *widget) {
        for (qsizetype at = 0; at < parts.size(); ++at)
            if (parts[at] == widget || parts[at]->isAncestorOf(widget)) return at;
        return qsizetype(-1);
    };
    QList<QWidget *> chain;
    for (QWidget *widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain())
        if ((widget->focusPolicy() & Qt::TabFocus) && partOf(widget) >= 0) chain << widget;
    std::stable_sort(chain.begin(), chain.end(),
                     [&](const QWidget *a, const QWidget *b) { return partOf(a) < partOf(b); });
    for (qsizetype at = 1; at < chain.size(); ++at) setTabOrder(chain[at - 1], chain[at]);
}

void MonitoringMapPage::ensureBuilt() const {
    auto *self = const_cast<MonitoringMapPage *>(this);
    while (!self->isBuilt()) self->buildNextStep();
}

bool MonitoringMapPage::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide: coverMapUnderControls(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void MonitoringMapPage::coverMapUnderControls() {
    MapView *map = card_->mapView();
    QRegion covered;
    // Within `within` (a scrolling holder's view) only what shows there.
    const auto cover = [&](const QWidget *part, const QWidget *within = nullptr) {
        if (!part || !part->isVisible()) return;
        QRect box(part->mapTo(this, QPoint()), part->size());
        if (within) box &= QRect(within->mapTo(this, QPoint()), within->size());
        if (!box.isEmpty()) covered += box.translated(map->mapFrom(this, QPoint()));
    };
    // Rows and columns of separate buttons are covered button by button, so
    // the map stays whole in the gaps between them.
    const auto coverEach = [&](const QWidget *row, const QWidget *within = nullptr) {
        if (!row || !row->isVisible()) return;
        for (const QWidget *part : row->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            cover(part, within);
    };
    if (controlsRow_ && controlsRow_->isVisible()) coverEach(controls_, controlsRow_->viewport());
    coverEach(statusRow_);
    coverEach(layerButtons_, layersScroll_->viewport());
    for (const QWidget *part : std::initializer_list<const QWidget *>{stationsButton_, layersButton_, optionsButton_,
                                                                      picker_, updatingChip_, stationsPanel_,
                                                                      alertsButton_, alertsPanel_})
        cover(part);
    for (const QWidget *part : card_->floatingParts()) cover(part);
    map->setCoveredRegion(covered);
}

StationDetailsDialog *MonitoringMapPage::openStationDetails(const MapStationModel &station) {
    QPointer<MonitoringMapController> controller(controller_);
    auto *dialog = new StationDetailsDialog(stationRecordFromMap(station), this, [controller] {
        return controller ? controller->now() : QDateTime::currentDateTime();
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

MonitoringMapPage::~MonitoringMapPage() {
    // The children go after this body: none reports a move to a half-gone page.
    for (QWidget *child : findChildren<QWidget *>()) child->removeEventFilter(this);
    disconnect(card_, &MonitoringMapLiveCard::floatingPartsPlaced, this, nullptr);
    controller_->dispose();
}

BarangayFloatingSelectorPanel *MonitoringMapPage::barangayPicker() const { return picker_; }

QComboBox *MonitoringMapPage::basemapChoice() const { return floatingControls()->basemapChoice(); }

FacebookPostControlButton *MonitoringMapPage::advisoryButton() const { return floatingControls()->advisoryButton(); }

void MonitoringMapPage::syncBarangayPicker() {
    const bool open = controller_->isBarangaySelectorOpen() && controlsShown();
    if (!open) {
        // Closing forgets the search: the next opening starts afresh.
        if (picker_) picker_->deleteLater();
        picker_ = nullptr;
        return;
    }
    if (picker_) return;
    BarangayFloatingSelectorPanel::Loader loader;
    if (!options_.boundaryAsset.isEmpty()) {
        const QString asset = options_.boundaryAsset;
        loader = [asset] { return BarangayGeoJsonService::load(asset); };
    }
    picker_ = new BarangayFloatingSelectorPanel(controller_->selectedBarangay(), loader, this);
    picker_->onChosen = [this](const QString &name) { controller_->selectBarangay(name); };
    picker_->onClear = [this] { controller_->clearSelectedBarangay(); };
    picker_->onClose = [this] { controller_->closeBarangaySelector(); };
    picker_->installEventFilter(this);
    picker_->show();
    picker_->searchField()->setFocus();
}

FacebookPostDialog *MonitoringMapPage::openFacebookPostDialog() {
    const auto layer = controller_->enabledLayer();
    const QString key = layer ? layer->id : QStringLiteral("general_conditions");
    const QString label = layer ? layer->label : QStringLiteral("General Weather Conditions");
    const MonitoringMapController &c = *controller_;
    const QString caption = FacebookPostCaptionBuilder(c.stations(), c.isLive(), c.timelineTime(), c.now()).build(key);
    auto *dialog = new FacebookPostDialog(label, c.isLive(), c.timelineTime(), caption, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Centred over the console rather than wherever the window manager puts it.
    const QRect host = window()->geometry();
    dialog->move(host.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    // A press on the map beside the dialog closes it.
    openDismissibleOutside(dialog);
    return dialog;
}

void MonitoringMapPage::setActive(bool active) { controller_->setActive(active); }

void MonitoringMapPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (initialized_) return;
    initialized_ = true;
    // The first load starts once the first frame is out and the rest of the
    // page is built: reading the stored sign-in and sending the request would
    // hold up the frame, and a network in before the build would have the
    // rest built in one go. Should no frame come, the build starts anyway.
    loadWhenBuilt_ = true;
    if (isBuilt()) startFirstLoad();
    else if (builtSteps_ == 0 && !buildTimer_->isActive()) buildTimer_->start(100);
}

void MonitoringMapPage::startFirstLoad() {
    loadWhenBuilt_ = false;
    // A timer rather than a queued call, which would run with the layout and
    // frame the last change asked for.
    auto *start = new QTimer(this);
    start->setSingleShot(true);
    connect(start, &QTimer::timeout, this, [this, start] {
        start->deleteLater();
        auto task = controller_->initialize();
        Q_UNUSED(task);
    });
    start->start(0);
}

void MonitoringMapPage::render() {
    const AppUiTheme ui = AppUiTheme::of(this);
    const MonitoringMapController &c = *controller_;
    const bool loading = c.isInitialLoading();
    // Past the first load the whole page shows: what is not built yet is built
    // now, and renders the page once it is.
    if (!loading && !isBuilt()) {
        ensureBuilt();
        return;
    }

    MonitoringMapLiveCardInputs inputs;
    inputs.stations = c.stations();
    inputs.basemap = c.basemap();
    inputs.cityFocus = c.cityFocus();
    inputs.showBarangayLabels = c.showBarangayLabels();
    inputs.selectedBarangay = c.selectedBarangay();
    inputs.layers = MapLayerFlags::fromLayers(c.layers());
    card_->setInputs(std::move(inputs));

    const bool failed = !loading && c.errorText() && c.stations().isEmpty();
    const bool mapShown = !loading && !failed;
    spinner_->setVisible(loading);
    card_->setVisible(mapShown);
    if (isBuilt()) {
        errorCard_->setVisible(failed);
        if (failed)
            errorView_->setState(StateView::Kind::failed, *c.errorText(), QString(), QStringLiteral("Retry"));
        controls_->setState({c.basemap(), c.cityFocus(), c.showBarangayLabels(), c.selectedBarangay(),
                             int(c.stations().size())});
        syncBarangayPicker();

        updatingChip_->setColors(ui.panelRaised, ui.border, ui.text);
        updatingChip_->setVisible(c.isSilentRefreshing());

        statusRow_->setVisible(mapShown);
        timeline_->setState(c.isLive(), c.isPlaying(), c.timelineTime(), c.isLiveUpdateFailed());
        // History fails as visibly as live: the chip says which network is still
        // on screen, and the cause is one hover away.
        const QString failedText = mapUpdateFailedText(
            {c.isUpdateFailed(), c.isPlaybackStoppedByFailure(), c.shownAsOf(), c.lastUpdatedAt()});
        if (c.errorText()) shownFailure_ = c.errorText();
        else if (!c.isLoading()) shownFailure_.reset();
        failedChip_->setVisible(!failedText.isEmpty());
        failedChip_->setText(failedText);
        failedChip_->setDetail(shownFailure_.value_or(QString()));
        // The next refresh may mend any other failure on its own; a refused
        // session fails every one after it (and holds the live refresh, so
        // none may come to say so), so the user is told and offered the way
        // out. The chip, where it shows, already gives the time.
        const LoadPresentation held =
            presentLoad(HeldDataWatch::facts(false, mapShown, shownFailure_),
                        failedText.isEmpty() ? c.lastUpdatedAt() : std::nullopt);
        notCurrent_->showFor(mapShown && held.signInAgain ? held : LoadPresentation{});
        failedChip_->setColors(ui.warningSurface, ui.warning, ui.isDark ? ui.warning : QColor::fromRgba(0xFF92400E));
        stationsPanel_->setStations(c.stations());
        stationsSlide_->setShown(c.isStationsPanelOpen());
    }

    layerButtons_->setLayers(c.layers());
    rightColumnSlide_->setShown(!c.isStationsPanelOpen());

    const QList<AlertItemModel> &alerts = currentAlerts();
    const int active = countActiveMapAlerts(alerts);
    if (active == 0) {
        alertsButton_->setLook(QStringLiteral("check_circle"), QStringLiteral("Alerts"), QColor::fromRgba(0xFF15803D),
                               QColor::fromRgba(0xFFDCFCE7));
    } else if (hasCriticalMapAlert(alerts)) {
        alertsButton_->setLook(QStringLiteral("notification_important"),
                               QStringLiteral("Alerts (%1)").arg(active), QColor::fromRgba(0xFFDC2626),
                               QColor::fromRgba(0xFFFEE2E2));
    } else {
        alertsButton_->setLook(QStringLiteral("notification_important"),
                               QStringLiteral("Alerts (%1)").arg(active), QColor::fromRgba(0xFFD97706),
                               QColor::fromRgba(0xFFFEF3C7));
    }
    if (isBuilt()) {
        alertsPanel_->setAlerts(alerts);
        alertsSlide_->setShown(mapShown && c.isAlertsPanelOpen());
    }
    alertsButtonSlide_->setShown(mapShown && !c.isAlertsPanelOpen());
    place();
}

const QList<AlertItemModel> &MonitoringMapPage::currentAlerts() {
    const MonitoringMapController &c = *controller_;
    // Over a large network the rules take a millisecond, and the page renders
    // on every change of the controller, twice in each refresh: once as the
    // load starts, with the stations it had.
    const QDateTime now = c.now();
    const std::optional<QDateTime> receivedAt = c.isLive() ? c.lastUpdatedAt() : std::nullopt;
    AlertInputs inputs{c.stations(), c.selectedBarangay(),
                       MonitoringMapAlertPolicy::timeLabel(c.isLive(), c.timelineTime(), now),
                       receivedAt ? wholeMinutesOfAge(readingAgeMinutesNow(0, *receivedAt, now)) : std::nullopt};
    if (inputs == alertInputs_) return alerts_;
    alerts_ = MonitoringMapAlertPolicy::build(c.isLive(), c.selectedBarangay(), c.timelineTime(), c.stations(), now,
                                              receivedAt);
    alertInputs_ = std::move(inputs);
    return alerts_;
}

bool MonitoringMapPage::controlsShown() const {
    return !card_->isHidden() && (!monitoringMapFoldsAt(size()) || (optionsButton_ && optionsButton_->isChecked()));
}

void MonitoringMapPage::place() {
    const MonitoringMapPageLayout layout = monitoringMapPageLayout(size());
    const bool mapShown = !card_->isHidden();
    card_->setGeometry(rect());
    spinner_->move(width() / 2 - spinner_->width() / 2, height() / 2 - spinner_->height() / 2);

    // The right column: the stations button, then the layer switches, which
    // fold away behind their own button where the page is folded or too low
    // for them, and scroll where they do not fit when shown.
    stationsButton_->setLook(QStringLiteral("sensors"), layout.folded ? QString() : QStringLiteral("Stations"),
                             QColor::fromRgba(0xFF2563EB), QColor::fromRgba(0xFFEFF6FF));
    const int columnButtons = stationsButton_->sizeHint().height();
    const QSize layers = layerButtons_->sizeHint();
    const int layersRoom = std::max(0, height() - 16 - layout.stationsButtonTopRight.y() - columnButtons - 9);
    const bool layersFold = layout.folded || layers.height() > layersRoom;
    if (!layersFold && layersButton_->isChecked()) {
        const QSignalBlocker quiet(layersButton_);
        layersButton_->setChecked(false);
        showFoldOpen(layersButton_, QStringLiteral("layers"), false);
    }
    layersButton_->setVisible(layersFold);
    layersScroll_->setVisible(!layersFold || layersButton_->isChecked());
    const int layersHeight = std::min(layers.height(), layersRoom);
    const int scrollBar = layersHeight < layers.height() ? layersScroll_->verticalScrollBar()->sizeHint().width() : 0;
    layersScroll_->setFixedSize(layers.width() + scrollBar, layersHeight);
    rightColumn_->layout()->activate();
    const QSize columnSize = rightColumn_->sizeHint();
    const QPoint columnTopLeft(layout.stationsButtonTopRight.x() - columnSize.width(), layout.stationsButtonTopRight.y());
    rightColumnSlide_->setRestGeometry(QRect(columnTopLeft, columnSize));

    // Folded, the alerts button joins the top row.
    const QSize buttonSize = alertsButton_->sizeHint();
    const QPoint alertsAt = layout.folded ? layout.alertsButtonTopLeft
                                          : QPoint(layout.alertsButtonBottomLeft.x(),
                                                   layout.alertsButtonBottomLeft.y() - buttonSize.height());
    const QRect alertsBox(alertsAt, buttonSize);
    alertsButtonSlide_->setRestGeometry(alertsBox);
    if (!isBuilt()) {
        raiseInOrder({rightColumn_, alertsButton_, spinner_});
        coverMapUnderControls();
        return;
    }

    if (tabsFolded_ != layout.folded) keepTabOrder(layout.folded);
    const int errorWidth = std::min(380, width() - 32);
    errorCard_->resize(errorWidth, errorCard_->sizeHint().height());
    errorCard_->move((width() - errorWidth) / 2, (height() - errorCard_->height()) / 2);
    stationsSlide_->setRestGeometry(layout.stationsPanel);

    // The control bar. Folded, it waits behind its button and opens as one
    // row that scrolls sideways; else it is as wide as its widest row, up to
    // 940 (the page width on compact pages), and wraps rather than run under
    // the right-hand column.
    if (!layout.folded && optionsButton_->isChecked()) {
        const QSignalBlocker quiet(optionsButton_);
        optionsButton_->setChecked(false);
        showFoldOpen(optionsButton_, QStringLiteral("tune"), false);
    }
    optionsButton_->setVisible(mapShown && layout.folded);
    optionsButton_->move(layout.optionsButtonTopLeft);
    controlsRow_->setVisible(controlsShown());
    QSize controlsSize;
    if (layout.folded) {
        const int rowWidth = controls_->preferredWidth(QWIDGETSIZE_MAX);
        controlsSize = QSize(rowWidth, controls_->heightForWidth(rowWidth));
    } else {
        int controlsLimit = layout.controlsMaxWidth > 0 ? layout.controlsMaxWidth : 940;
        if (layout.form != MonitoringMapForm::compact) {
            const int rightSide = controller_->isStationsPanelOpen() ? layout.stationsPanel.width() : columnSize.width();
            controlsLimit = std::min(controlsLimit, width() - 16 - 16 - rightSide - 12);
        }
        const int controlsWidth = controls_->preferredWidth(std::max(120, controlsLimit));
        controlsSize = QSize(controlsWidth, controls_->heightForWidth(controlsWidth));
    }
    controls_->resize(controlsSize);
    controls_->layout()->activate();
    controlsRow_->setFixedSize(layout.folded ? std::min(controlsSize.width(), layout.controlsMaxWidth) : controlsSize.width(),
                               controlsSize.height());
    controlsRow_->move(layout.controlsTopLeft);
    // The map's own badge and legend go below whatever lies at the top left.
    int overlayTop = layout.folded ? layout.foldedRowBottom + 3 + 12 : 76;
    if (!controlsRow_->isHidden()) overlayTop = std::max(overlayTop, controlsRow_->geometry().bottom() + 1 + 12);
    card_->setOverlayTop(overlayTop);
    if (picker_) {
        const QWidget *anchor = controls_->barangayButton();
        QPoint at = anchor->mapTo(this, QPoint(0, anchor->height() + 8));
        at.setX(std::max(16, std::min(at.x(), width() - 16 - std::min(290, width() - 32))));
        // Where it has no room below its button it covers the page from the top.
        int room = height() - 16 - at.y();
        if (room < 200) {
            at.setY(16);
            room = height() - 32;
        }
        picker_->setFixedSize(std::min(290, width() - 32), std::clamp(room, 120, 300));
        picker_->move(at);
    }

    // Left of the button column, so the button never hides it; where the
    // top row holds other buttons there, below the row.
    updatingChip_->resize(updatingChip_->sizeHint());
    QRect chipBox(QPoint(columnTopLeft.x() - 12 - updatingChip_->width(), 18), updatingChip_->size());
    if (chipBox.left() < 16 || chipBox.intersects(alertsBox) || (layout.folded && chipBox.left() < alertsBox.right()))
        chipBox.moveTopLeft(QPoint((width() - chipBox.width()) / 2,
                                   (controlsRow_->isHidden() ? layout.foldedRowBottom : controlsRow_->geometry().bottom()) + 12));
    updatingChip_->move(chipBox.topLeft());

    // The status row: a narrow page takes the compact timeline and the
    // failure chip above it where the two do not fit side by side.
    timeline_->setCompact(layout.folded);
    const bool stacked = !failedChip_->isHidden() &&
                         timeline_->sizeHint().width() + 8 + failedChip_->sizeHint().width() > width() - 32;
    statusLine_->setDirection(stacked ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight);
    // The row is measured before it lays itself out again: a size that
    // changed meanwhile (the failure chip's new text) reaches its inner row
    // only as the row is laid out. Measured stale, the row kept the chip's
    // old width and squeezed the timeline until the next refresh.
    statusRow_->layout()->activate();
    statusRow_->adjustSize();
    const QPoint offset = layout.folded ? QPoint() : timelineOffset_;
    QRect statusBox(QPoint(layout.statusBottomCentre.x() - statusRow_->width() / 2 + offset.x(),
                           layout.statusBottomCentre.y() - statusRow_->height() + offset.y()),
                    statusRow_->size());
    // At rest it keeps clear of the alerts button: beside it where the page
    // has room, else above it.
    if (offset.isNull() && statusBox.intersects(alertsBox)) {
        statusBox.moveLeft(alertsBox.right() + 1 + 12);
        if (statusBox.right() > width() - 16) {
            statusBox.moveLeft((width() - statusBox.width()) / 2);
            statusBox.moveBottom(alertsBox.top() - 12);
        }
    }
    statusBox.moveLeft(std::max(8, std::min(statusBox.left(), width() - 8 - statusBox.width())));
    statusRow_->move(statusBox.topLeft());

    // A closed panel is not measured: that would build its tiles on every refresh.
    const int alertsHeight = controller_->isAlertsPanelOpen()
                                 ? std::min(alertsPanel_->heightAt(layout.alertsPanel.width()), std::max(0, height() - 32))
                                 : alertsPanel_->height();
    alertsSlide_->setRestGeometry(QRect(layout.alertsPanel.x(), layout.alertsPanel.bottom() + 1 - alertsHeight,
                                        layout.alertsPanel.width(), alertsHeight));
    QList<QWidget *> floating{optionsButton_, controlsRow_};
    if (picker_) floating << picker_;
    floating << QList<QWidget *>{updatingChip_, statusRow_, stationsPanel_, rightColumn_, alertsButton_, alertsPanel_,
                                 errorCard_, spinner_};
    raiseInOrder(floating);
    coverMapUnderControls();
}

void MonitoringMapPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

void MonitoringMapPage::paintEvent(QPaintEvent *) {
    // The rest of the page is built once its first frame is out, not before:
    // a zero timer started sooner may run ahead of that frame.
    if (builtSteps_ == 0 && (!buildTimer_->isActive() || buildTimer_->interval() > 0)) buildTimer_->start(0);
    QPainter painter(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    painter.fillRect(rect(), ui.isDark ? palette().color(QPalette::Window) : QColor::fromRgba(0xFFF4F7FB));
}

} // namespace tovran
