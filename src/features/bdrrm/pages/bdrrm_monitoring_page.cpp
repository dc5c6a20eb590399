/*
 * Shows the assigned barangay's boundary and weather stations on a map, with a details sheet for
 * one station. Once an auth scope can be read, start() takes the barangay name, loads the boundary
 * and the stations side by side and sets a refresh timer. The controller's changed signal leads to
 * render(), which updates the header, centred card, buttons, markers and open sheet from the same
 * state, and then to a new camera focus. heldFailure_ carries the last settled outcome through a
 * running fetch, so the page does not look current before a retry has succeeded. Work that
 * finishes late checks disposed_ before touching the page.
 */
#include "features/bdrrm/pages/bdrrm_monitoring_page.h"

#include "core/auth/auth_controller.h"
#include "core/auth/session_refresh_timer.h"
#include "shared/map/map_view.h"
#include "shared/widgets/card_dialog.h"
#include "core/map/marker_layer.h"
#include "core/map/polygon_layer.h"
#include "core/map/vector/vector_tile_layer.h"
#include "shared/map/open_free_map_attribution.h"
#include "shared/map/open_free_map_basemap_layer.h"
#include "features/bdrrm/controllers/bdrrm_monitoring_controller.h"
#include "shared/auth/auth_scope.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/held_data_watch.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/theme_follower.h"
#include "shared/widgets/ui_font.h"
#include "shared/widgets/form_widgets.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace tovran {

namespace {

// Shared by the pages in this process and read in restartTimer(), so a change does not reach a
// timer already running.
int monitoringRefreshIntervalMs = BdrrmMonitoringPage::defaultRefreshIntervalMs;
// A path set here is passed to BarangayGeoJsonService::load() in place of loadFromAsset(). It is
// read when the boundary load begins, so it has to be set before the page starts.
QString boundaryAsset;

// The overlays' distance from the map's edges; the buttons keep clear of the credits at the foot.
constexpr int edge = 16;
constexpr int buttonsFoot = 40;
// Below this the buttons stand side by side rather than one above the other.
constexpr int lowPage = 360;
// The least open map kept between the header card and the buttons.
constexpr int openGap = 24;

// The city centre; the camera starts here until the barangay is known.
const LatLng defaultCenter{14.196, 121.143};
constexpr double defaultZoom = 12.2;

QToolButton *roundButton(const QString &icon, const QString &tooltip, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFixedSize(40, 40);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    followTheme(button, [button, icon](const AppUiTheme &ui) {
        button->setIcon(QIcon(MaterialIcon::pixmap(icon, 20, ui.primary)));
        // The radius of 20 is half the fixed side of 40, which makes the button a circle.
        button->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:1px solid %2;border-radius:20px;}")
                                  .arg(ui.panelRaised.name(), ui.border.name()));
    });
    return button;
}

QWidget *readingChip(const QString &label, const QString &value) {
    auto *chip = new QWidget;
    auto *column = new QVBoxLayout(chip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *labelText = new ToneLabel(label, uiFont(11), mutedTone());
    auto *valueText = new ToneLabel(value, uiFont(14, QFont::Bold), textTone());
    // renderSheet() finds the value label by this name, for example "reading:Humidity", and
    // replaces its text.
    valueText->setObjectName(QStringLiteral("reading:") + label);
    column->addWidget(labelText);
    column->addWidget(valueText);
    auto *panel = new AppPanel(chip, QMargins(12, 10, 12, 10));
    panel->setMinimumWidth(130);
    return panel;
}

// The sheet's chips for one record, in order. A status the page could not
// refresh is not known any more.
QList<std::pair<QString, QString>> sheetReadings(const BdrrmStationModel &station, bool current) {
    // Builds the chips when the sheet opens and supplies their new values in renderSheet(). The
    // labels double as lookup keys, so they must stay unique and must not vary with the record.
    return {
        {QStringLiteral("Status"), current ? station.statusLabel() : QStringLiteral("Unknown")},
        {QStringLiteral("Quality"), BdrrmStationModel::qualityLabel(station.qcStatus)},
        {QStringLiteral("Temperature"), BdrrmStationModel::formatValue(station.temperature, QStringLiteral("°C"))},
        {QStringLiteral("Heat Index"), BdrrmStationModel::formatValue(station.heatIndex, QStringLiteral("°C"))},
        {QStringLiteral("Humidity"), BdrrmStationModel::formatValue(station.humidity, QStringLiteral("%"))},
        {QStringLiteral("Rain Rate"),
         BdrrmStationModel::formatValue(station.precipitationRate, QStringLiteral(" mm/hr"))},
        {QStringLiteral("Rain Total"),
         BdrrmStationModel::formatValue(station.precipitationTotal, QStringLiteral(" mm"))},
        {QStringLiteral("Wind"), BdrrmStationModel::formatValue(station.windSpeed, QStringLiteral(" km/h"))},
        {QStringLiteral("Wind Gust"), BdrrmStationModel::formatValue(station.windGust, QStringLiteral(" km/h"))},
        {QStringLiteral("Pressure"), BdrrmStationModel::formatValue(station.pressure, QStringLiteral(" hPa"))},
    };
}

QString sheetPlaceText(const BdrrmStationModel &station) {
    return station.stationId + QStringLiteral(" • ") + station.neighborhood;
}

} // namespace

// Chooses what the camera should show: the boundary if it has bounds, otherwise the stations that
// have coordinates. With neither, the plan is returned with its default values.
BdrrmFocusPlan BdrrmFocusPlan::of(const std::optional<BarangayMapPolygon> &boundary,
                                  const QList<BdrrmStationModel> &stations) {
    BdrrmFocusPlan plan;
    if (boundary) {
        if (const auto bounds = boundary->bounds()) {
            plan.kind = Kind::fitBounds;
            plan.bounds = *bounds;
            // Left, top, right, bottom: the top inset is the largest, where the header card covers
            // the map.
            plan.insets = QMarginsF(34, 120, 34, 80);
            return plan;
        }
    }
    QList<LatLng> points;
    for (const auto &station : stations) {
        if (station.hasCoordinates()) points.append({station.latitude, station.longitude});
    }
    // A single point has no extent to fit, so it gets a fixed zoom instead of bounds.
    if (points.size() == 1) {
        plan.kind = Kind::center;
        plan.point = points.first();
        plan.zoom = 15;
    } else if (points.size() > 1) {
        plan.kind = Kind::fitBounds;
        // The dereference needs fromPoints() to return a value; the list holds at least two points
        // here.
        plan.bounds = *LatLngBounds::fromPoints(points);
        plan.insets = QMarginsF(52, 52, 52, 52);
    }
    return plan;
}

void BdrrmMonitoringPage::setRefreshIntervalForTesting(int ms) { monitoringRefreshIntervalMs = ms; }
void BdrrmMonitoringPage::setBoundaryAssetForTesting(const QString &path) { boundaryAsset = path; }

BdrrmMonitoringPage::BdrrmMonitoringPage(bool active, QWidget *parent)
    : QWidget(parent), active_(active), controller_(new BdrrmMonitoringController(this)),
      watch_(new HeldDataWatch(this)), map_(new MapView(this)), boundaryLayer_(new PolygonLayer),
      stationLayer_(new MarkerLayer) {
    setObjectName(QStringLiteral("bdrrmMonitoringPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(map_);
    map_->setCamera({defaultCenter, defaultZoom, 0});
    map_->addLayer(new OpenFreeMapBasemapLayer(QStringLiteral("Light")));
    map_->addLayer(boundaryLayer_);
    map_->addLayer(stationLayer_);
    // The keyboard steps through the stations in view; Enter opens the one reached.
    map_->setSteppedLayer(stationLayer_);
    OpenFreeMapAttribution::attachTo(map_);

    // Header card across the top.
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    headerRow->addWidget(new IconTile(QStringLiteral("location_city"), 40, 22,
                                      [](const AppUiTheme &ui) { return ui.selected; }, nullptr,
                                      [](const AppUiTheme &ui) { return ui.onSelected; }),
                         0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new ToneLabel(QString(), uiFont(15, QFont::Bold), textTone());
    title_->setObjectName(QStringLiteral("monitoringTitle"));
    subtitle_ = new ToneLabel(QString(), uiFont(12), mutedTone());
    subtitle_->setObjectName(QStringLiteral("monitoringSubtitle"));
    subtitle_->setWordWrap(true);
    // Limits the wrapped subtitle to two lines of its font plus 2 px, so a long message cannot
    // push the header card down over the map.
    subtitle_->setMaximumHeight(QFontMetrics(subtitle_->font()).lineSpacing() * 2 + 2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    headerRow->addLayout(texts, 1);
    headerSpinner_ = new BusySpinner(20);
    headerRow->addWidget(headerSpinner_, 0, Qt::AlignVCenter);
    auto *headerColumn = new QWidget;
    auto *headerLines = new QVBoxLayout(headerColumn);
    headerLines->setContentsMargins(0, 0, 0, 0);
    headerLines->setSpacing(10);
    headerLines->addWidget(header);
    notCurrent_ = new NotCurrentStrip;
    notCurrent_->setObjectName(QStringLiteral("monitoringNotCurrent"));
    notCurrent_->setMessageLines(3);
    connect(notCurrent_, &NotCurrentStrip::actionTriggered, this, &BdrrmMonitoringPage::refresh);
    headerLines->addWidget(notCurrent_);
    auto *headerCard = new AppPanel(headerColumn, QMargins(14, 12, 14, 12));
    headerCard->setObjectName(QStringLiteral("monitoringHeader"));
    headerCard_ = headerCard;
    map_->addOverlay(headerCard, Qt::AlignTop | Qt::AlignHCenter, QMargins(edge, edge, edge, 0));

    // Centred card for the loading and empty states.
    auto *center = new QWidget;
    auto *centerColumn = new QVBoxLayout(center);
    centerColumn->setContentsMargins(0, 0, 0, 0);
    centerColumn->setSpacing(10);
    centerSpinner_ = new BusySpinner(28);
    centerColumn->addWidget(centerSpinner_, 0, Qt::AlignHCenter);
    centerText_ = new ToneLabel(QString(), uiFont(13), textTone());
    centerText_->setObjectName(QStringLiteral("monitoringCenterText"));
    centerText_->setWordWrap(true);
    centerText_->setAlignment(Qt::AlignCenter);
    centerColumn->addWidget(centerText_);
    centerFailure_ = new StateView;
    centerFailure_->setObjectName(QStringLiteral("monitoringFailure"));
    connect(centerFailure_, &StateView::actionTriggered, this, &BdrrmMonitoringPage::refresh);
    // The card gives the margins; a sentence wraps at a readable width.
    centerFailure_->layout()->setContentsMargins(0, 0, 0, 0);
    centerColumn->addWidget(centerFailure_);
    centerCard_ = new AppPanel(center, QMargins(20, 18, 20, 18));
    centerCard_->setMinimumWidth(300);
    centerCard_->setMaximumWidth(360);
    map_->addOverlay(centerCard_, Qt::AlignCenter);

    // Focus and refresh at the lower right.
    auto *buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("monitoringButtons"));
    auto *buttonColumn = new QBoxLayout(QBoxLayout::TopToBottom, buttons);
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    buttonColumn->setSpacing(10);
    buttons_ = buttons;
    buttonsLayout_ = buttonColumn;
    // The page is just the first parent; adding the button to the column's layout moves it into
    // the buttons widget.
    auto *focus = roundButton(QStringLiteral("my_location"), QStringLiteral("Focus assigned barangay"), this);
    focus->setObjectName(QStringLiteral("focusAssignedBarangay"));
    connect(focus, &QToolButton::clicked, this, [this] { focusAssignedScope(); });
    auto *refresh = roundButton(QStringLiteral("refresh"), QStringLiteral("Refresh station data"), this);
    refresh->setObjectName(QStringLiteral("refreshStationData"));
    connect(refresh, &QToolButton::clicked, this, [this] {
        auto task = controller_->refreshStations();
        Q_UNUSED(task);
    });
    // F5 as on the other pages. The page lives only while it is shown.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, &BdrrmMonitoringPage::refresh);
    refreshSpinner_ = new BusySpinner(18, refresh);
    // Centres the 18 px spinner in the 40 px button: (40 - 18) / 2 = 11.
    refreshSpinner_->move(11, 11);
    buttonColumn->addWidget(focus);
    buttonColumn->addWidget(refresh);
    focusButton_ = focus;
    refreshButton_ = refresh;
    map_->addOverlay(buttons, Qt::AlignRight | Qt::AlignBottom, QMargins(0, 0, edge, buttonsFoot));

    connect(controller_, &BdrrmMonitoringController::changed, this, [this] {
        render();
        // Each refresh, its start and its end, brings the camera back to the barangay.
        if (!controller_->isInitialLoading()) scheduleFocus();
    });
    connect(watch_, &HeldDataWatch::refusalChanged, this, [this] {
        if (!disposed_) render();
    });
    // The open sheet's reading grows older, refreshed or not.
    connect(watch_, &HeldDataWatch::aged, this, [this] {
        if (!disposed_) renderSheet();
    });
    render();
}

// The order matters. disposed_ is set first for callbacks that may still run, and the signals are
// cut before dispose(), so a change reported while the controller shuts down cannot render a page
// that is being destroyed.
BdrrmMonitoringPage::~BdrrmMonitoringPage() {
    disposed_ = true;
    if (timer_) timer_->stop();
    controller_->disconnect(this);
    controller_->dispose();
}

// The header width is min 200, max 640, otherwise the page less 16 on both sides: a page 800 wide
// gives 640, one 500 wide gives 468. It is set before fitToRoom(), because the wrapped text's
// height depends on it.
void BdrrmMonitoringPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Wide enough for the count and the live state on one line, never wider than the map.
    headerCard_->setFixedWidth(qBound(200, event->size().width() - 2 * edge, 640));
    fitToRoom();
}

bool BdrrmMonitoringPage::event(QEvent *event) {
    // started_ lets this run once. Until an auth scope can be read, each parent change or show
    // tries again.
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) && !started_) {
        if (AuthScope::read(this)) start();
    }
    // Repeated even after the start, since a new parent can put the page inside another scroll
    // area.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) followScrolling();
    return QWidget::event(event);
}

// Watches the viewport because its height can change while the page keeps its own size. The event
// is not consumed.
bool BdrrmMonitoringPage::eventFilter(QObject *watched, QEvent *event) {
    if (scroller_ && watched == scroller_->viewport() && event->type() == QEvent::Resize) fitToRoom();
    return QWidget::eventFilter(watched, event);
}

// Finds the nearest scroll area above the page and moves the event filter from the old viewport to
// the new one. Without the removal, a scroll area the page has left would go on triggering
// fitToRoom().
void BdrrmMonitoringPage::followScrolling() {
    QAbstractScrollArea *area = nullptr;
    for (QWidget *above = parentWidget(); above && !area; above = above->parentWidget())
        area = qobject_cast<QAbstractScrollArea *>(above);
    if (area == scroller_) return;
    if (scroller_) scroller_->viewport()->removeEventFilter(this);
    scroller_ = area;
    if (scroller_) scroller_->viewport()->installEventFilter(this);
    fitToRoom();
}

// The height the user can see at once. Inside a scroll area the page itself may be taller than
// that, so its own height would mislead.
int BdrrmMonitoringPage::roomHeight() const { return scroller_ ? scroller_->viewport()->height() : height(); }

QSize BdrrmMonitoringPage::minimumSizeHint() const {
    // The header card, the buttons and, while it shows, the centred card,
    // never on each other: a lower page scrolls, everything on it reachable.
    const auto heightOf = [](const QWidget *part) {
        const QSize hint = part->sizeHint();
        if (!part->hasHeightForWidth()) return hint.height();
        // Wrapped text grows taller as it gets narrower, so the height is asked for at the current
        // width, or at the minimum width if that is larger.
        return qMax(hint.height(), part->heightForWidth(qMax(part->width(), part->minimumWidth())));
    };
    const int top = edge + heightOf(headerCard_) + openGap;
    const int foot = heightOf(buttons_) + buttonsFoot;
    // With a header 60 high, top is 16 + 60 + 24 = 100. Two stacked buttons are 40 + 10 + 40 = 90,
    // so foot is 130 and the sum is 230.
    int needed = top + foot;
    // A centred card has equal room above and below, so the larger reserve counts twice: a card
    // 150 high needs 150 + 2 * 130 = 410 in the example above. isHidden() reports the card's own
    // state, which isVisible() would not do while the page is not shown.
    if (!centerCard_->isHidden()) needed = qMax(needed, heightOf(centerCard_) + 2 * qMax(top, foot));
    return {qMax(240, centerCard_->minimumWidth() + 2 * edge), needed};
}

// Matches the page to its visible height: button direction, minimum size and wheel behaviour.
// Called after a render, a resize or a change of scroll area, because each can alter one of these.
void BdrrmMonitoringPage::fitToRoom() {
    if (!buttonsLayout_) return;
    const auto direction = roomHeight() < lowPage ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Has to come before the size is measured: side by side the buttons are 40 high, stacked they
    // are 90.
    if (buttonsLayout_->direction() != direction) buttonsLayout_->setDirection(direction);
    // What the page needs changes with its header and its centred card.
    const QSize needed = minimumSizeHint();
    // A new layout pass is requested just when the need has changed. Asking each time would be
    // wasteful, as this also runs from resize events that layouts cause.
    if (needed != neededSize_) {
        neededSize_ = needed;
        updateGeometry();
    }
    // While the page is higher than its room it scrolls with the wheel, as
    // any page does; Ctrl and the wheel, + and - still zoom the map.
    map_->setWheelZoomEnabled(!scroller_ || needed.height() <= roomHeight());
}

// Begins the page's work once a scope is readable. The barangay name is taken here; the callback
// given to AuthScope renders again but does not read the name anew.
void BdrrmMonitoringPage::start() {
    started_ = true;
    auth_ = AuthScope::of(this, [this] { render(); });
    if (auth_ && auth_->session()) {
        if (const auto scope = auth_->session()->barangayScope()) assignedName_ = scope->name.trimmed();
    }
    // Without a name there is no boundary to match, so neither the loads nor the timer are started
    // and the header shows the message.
    if (assignedName_.isEmpty()) {
        pageMessage_ = QStringLiteral("No active barangay assignment is available for this account.");
        render();
        return;
    }
    // The two loads are not awaited, so neither holds up the other. Dropping the handle of a QCoro
    // task does not stop the coroutine; the boundary load runs on and reports through render().
    auto boundary = loadAssignedBoundary();
    Q_UNUSED(boundary);
    auto load = controller_->loadStations();
    Q_UNUSED(load);
    restartTimer();
    render();
}

// Replaces a timer already there, so repeated calls cannot leave two running. An inactive page or
// one without a barangay name ends up with no timer.
void BdrrmMonitoringPage::restartTimer() {
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
        timer_ = nullptr;
    }
    if (!active_ || assignedName_.isEmpty()) return;
    timer_ = new SessionRefreshTimer(this);
    timer_->setInterval(monitoringRefreshIntervalMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (disposed_) return;
        auto task = controller_->refreshStations();
        Q_UNUSED(task);
    });
    timer_->start();
}

bool BdrrmMonitoringPage::isTimerRunning() const { return timer_ && timer_->isActive(); }
QDialog *BdrrmMonitoringPage::stationSheet() const { return sheet_; }
// Judged by heldFailure_ and not by the controller's present error, so a retry in progress does
// not make old data count as current.
bool BdrrmMonitoringPage::isCurrent() const { return !HeldDataWatch::failure(heldFailure_); }
QString BdrrmMonitoringPage::openStationId() const { return sheet_ ? sheetStationId_ : QString(); }

void BdrrmMonitoringPage::refresh() {
    // Without stations a refresh is the first load again.
    auto task = controller_->stations().isEmpty() ? controller_->loadStations() : controller_->refreshStations();
    Q_UNUSED(task);
}

// Remembers one station id, the latest asked for, and tries at once. If the stations are not
// ready, render() tries again after later changes.
void BdrrmMonitoringPage::showStationWhenLoaded(const QString &stationId) {
    pendingSheetId_ = stationId;
    openPendingSheet();
}

void BdrrmMonitoringPage::openPendingSheet() {
    // Waits for a finished fetch with an update time, so the sheet does not open on records about
    // to be replaced.
    if (pendingSheetId_.isEmpty() || controller_->isFetching() || !controller_->updatedAt()) return;
    // The id is cleared before the search. A station missing from the loaded list is therefore
    // dropped and does not open unexpectedly after some later refresh.
    const QString wanted = std::exchange(pendingSheetId_, QString());
    for (const auto &station : controller_->stations()) {
        if (station.stationId != wanted) continue;
        // Opened after the notification that brought the stations, not inside it.
        QTimer::singleShot(0, this, [this, station] {
            if (!disposed_) showStationDetails(station);
        });
        return;
    }
}

// Loads the boundaries, keeps the one whose name matches the assigned barangay and hands its
// polygons to the map layer. A load error or a missing match becomes a header message; the
// stations load on regardless.
QCoro::Task<void> BdrrmMonitoringPage::loadAssignedBoundary() {
    // The page may be deleted while the coroutine is suspended. The guard is tested first after
    // resuming, because reading disposed_ through a deleted page would be invalid.
    QPointer<BdrrmMonitoringPage> self(this);
    boundaryLoading_ = true;
    pageMessage_.reset();
    render();
    try {
        auto task = boundaryAsset.isEmpty() ? BarangayGeoJsonService::loadFromAsset()
                                            : BarangayGeoJsonService::load(boundaryAsset);
        const QList<BarangayMapPolygon> boundaries = co_await std::move(task);
        if (!self || disposed_) co_return;
        // Both names go through the same normalization before they are compared. The first match
        // wins.
        const QString wanted = BarangayGeoJsonService::normalizeName(assignedName_);
        boundary_.reset();
        for (const auto &candidate : boundaries) {
            if (BarangayGeoJsonService::normalizeName(candidate.name) == wanted) {
                boundary_ = candidate;
                break;
            }
        }
        boundaryLoading_ = false;
        if (!boundary_)
            pageMessage_ =
                QStringLiteral("The assigned barangay boundary could not be matched in the local map boundary data.");
    } catch (...) {
        // The exception may arrive after the page is gone, so the same check is needed before any
        // member is written.
        if (!self || disposed_) co_return;
        boundaryLoading_ = false;
        pageMessage_ = QStringLiteral("The barangay boundary could not be loaded.");
    }
    // With no boundary an empty list is set, which leaves the layer without polygons.
    boundaryLayer_->setPolygons(boundary_ ? boundary_->polygons : QList<MapPolygon>());
    render();
    scheduleFocus();
}

// A zero timer waits until control is back in the event loop, so focusing does not run inside the
// signal or coroutine that asked for it. With the page as context, Qt drops the call if the page
// is destroyed first.
void BdrrmMonitoringPage::scheduleFocus() {
    QTimer::singleShot(0, this, [this] {
        if (!disposed_) focusAssignedScope();
    });
}

void BdrrmMonitoringPage::focusAssignedScope() {
    const BdrrmFocusPlan plan = BdrrmFocusPlan::of(boundary_, controller_->stations());
    // A map not laid out yet cannot fit anything; the next focus will.
    switch (plan.kind) {
    // Nothing to frame, so the camera stays where it is.
    case BdrrmFocusPlan::Kind::none: break;
    case BdrrmFocusPlan::Kind::fitBounds: map_->fitBounds(plan.bounds, plan.insets, 300); break;
    case BdrrmFocusPlan::Kind::center: map_->moveCamera({plan.point, plan.zoom, 0}); break;
    }
}

QString BdrrmMonitoringPage::headerTitle() const {
    return assignedName_.isEmpty() ? QStringLiteral("Barangay Monitoring") : assignedName_;
}

QString BdrrmMonitoringPage::headerText() const {
    // Over stations held from before the failure is the strip's, said in
    // full with since when; the line does not repeat it.
    if (controller_->error() && controller_->stations().isEmpty()) return *controller_->error();
    // The order sets the priority: a load error without stations, then a page message, then the
    // count. Three stations read "3 authorized station(s) • Live monitoring"; after a failed
    // refresh the ending is left off.
    if (pageMessage_) return *pageMessage_;
    const QString count = QString::number(controller_->stations().size()) + QStringLiteral(" authorized station(s)");
    if (controller_->isRefreshing()) return count + QStringLiteral(" • Refreshing…");
    if (!isCurrent()) return count;
    return count + QStringLiteral(" • Live monitoring");
}

// An empty result also tells render() to hide the centred card, so this text decides whether the
// card is there.
QString BdrrmMonitoringPage::centeredText() const {
    if (!controller_->stations().isEmpty()) return QString();
    if (controller_->isInitialLoading()) return QStringLiteral("Loading barangay stations…");
    return controller_->error().value_or(QStringLiteral("No active weather station was returned for this barangay."));
}

// Case and outer spaces do not matter: " Online " gives the primary colour. An unrecognised or
// empty status gives the muted one, and renderMarkers() passes an empty status on purpose when the
// data is not current.
QColor BdrrmMonitoringPage::statusColor(const QString &status, const QWidget *themed) {
    const AppUiTheme ui = AppUiTheme::of(themed);
    const QString key = status.trimmed().toLower();
    if (key == QLatin1String("online")) return ui.primary;
    if (key == QLatin1String("delayed")) return ui.warning;
    if (key == QLatin1String("offline")) return ui.danger;
    return ui.textMuted;
}

// Brings the whole page in line with the controller's state. It may run at any time after
// construction, with or without stations, a boundary or an open sheet.
void BdrrmMonitoringPage::render() {
    // Comes first because headerText(), the markers and the sheet depend on isCurrent(). During a
    // fetch the earlier outcome is kept: after a failure the page stays marked as not current
    // until the new attempt ends.
    if (!controller_->isFetching()) heldFailure_ = controller_->error();
    title_->setText(headerTitle());
    title_->setToolTip(headerTitle());
    subtitle_->setText(headerText());
    headerSpinner_->setVisible(controller_->isInitialLoading() || boundaryLoading_);
    const QString center = centeredText();
    centerCard_->setVisible(!center.isEmpty());
    centerText_->setText(center);
    centerSpinner_->setVisible(controller_->isInitialLoading());
    // Without stations a failure is shown as such, with its retry, never as an empty barangay.
    const LoadPresentation shown = presentLoad(
        HeldDataWatch::facts(controller_->isInitialLoading(), !controller_->stations().isEmpty(), controller_->error()));
    const bool failed = shown.kind == LoadPresentation::Kind::failed;
    centerFailure_->setVisible(failed);
    // The failure view takes the place of the plain text, so the same error is not shown twice in
    // one card.
    centerText_->setVisible(!failed);
    if (failed) {
        // A refused session keeps the shared "Sign in again"; a retry could not succeed.
        LoadPresentation view = shown;
        if (!view.signInAgain) view.actionText = QStringLiteral("Retry");
        centerFailure_->showFailure(view, QStringLiteral("Stations could not be loaded"));
    }
    refreshButton_->setEnabled(!controller_->isRefreshing());
    refreshSpinner_->setVisible(controller_->isRefreshing());
    // The icon is removed while refreshing, because the spinner sits on top of the button in the
    // same spot.
    refreshButton_->setIcon(controller_->isRefreshing()
                                ? QIcon()
                                : QIcon(MaterialIcon::pixmap(QStringLiteral("refresh"), 20, AppUiTheme::of(this).primary)));
    // The loading flag is passed as false and the held failure is used, so the strip keeps judging
    // the older data while a refresh runs.
    notCurrent_->showFor(presentLoad(HeldDataWatch::facts(false, !controller_->stations().isEmpty(), heldFailure_),
                                     controller_->updatedAt()));
    renderMarkers();
    renderSheet();
    openPendingSheet();
    // Runs last: the size it measures depends on the header text, the strip and whether the
    // centred card is hidden, which are settled above.
    fitToRoom();
}

// Updates the open sheet in place, finding its labels by object name, so a refresh does not close
// it or build it again.
void BdrrmMonitoringPage::renderSheet() {
    if (!sheet_) return;
    // The sheet follows its station's newest record: values, status and age
    // together, from the same list.
    for (const auto &station : controller_->stations()) {
        // If the station is no longer in the list, the loop changes nothing and the sheet keeps
        // the last record together with the time that record was received.
        if (station.stationId != sheetStationId_) continue;
        sheetStation_ = station;
        sheetReceivedAt_ = controller_->updatedAt();
        break;
    }
    if (!sheetStation_) return;
    const BdrrmStationModel &station = *sheetStation_;
    if (auto *name = sheet_->findChild<QLabel *>(QStringLiteral("sheetStationName"))) name->setText(station.stationName);
    if (auto *place = sheet_->findChild<QLabel *>(QStringLiteral("sheetStationPlace")))
        place->setText(sheetPlaceText(station));
    for (const auto &[label, value] : sheetReadings(station, isCurrent()))
        if (auto *shown = sheet_->findChild<QLabel *>(QStringLiteral("reading:") + label)) shown->setText(value);
    if (auto *latest = sheet_->findChild<QLabel *>(QStringLiteral("sheetLatestReading"))) {
        // The text gets both the time the record was received and the present time, so the aged
        // signal can move it on without a new fetch. Without a received time the line is hidden.
        const QString age =
            sheetReceivedAt_ ? station.latestReadingText(*sheetReceivedAt_, controller_->now()) : QString();
        latest->setText(age);
        latest->setVisible(!age.isEmpty());
    }
    // The sheet says the page could not refresh, since when, and offers to try again.
    if (auto *strip = sheet_->findChild<NotCurrentStrip *>(QStringLiteral("sheetNotCurrent")))
        strip->showFor(presentLoad(HeldDataWatch::facts(false, true, heldFailure_), controller_->updatedAt()));
}

// Builds the full marker list from the controller's stations and replaces the old one, so stations
// that have gone leave no marker behind.
void BdrrmMonitoringPage::renderMarkers() {
    QList<MapMarker> markers;
    const AppUiTheme ui = AppUiTheme::of(this);
    const QFont labelFont = uiFont(11, QFont::DemiBold);
    for (const auto &station : controller_->stations()) {
        // Such a station has no marker, though the header's count still includes it.
        if (!station.hasCoordinates()) continue;
        MapMarker marker;
        marker.point = {station.latitude, station.longitude};
        // The dot centred on the station, the name below it; the box holds
        // just the two, so a tap and the keyboard's ring take them alone.
        marker.size = QSizeF(120, 56);
        // The box is 56 high, so its middle is 28 below the top, while the dot's centre is 15
        // below. Moving the box down by 28 - 15 = 13 puts the dot on the station's point.
        marker.offset = QPointF(0, 13);
        // Colours say a status only while it is current.
        const QColor fill = statusColor(isCurrent() ? station.status : QString(), this);
        const QString name = station.stationName;
        // Captures are copies, since the painter calls this after the loop's variables are gone.
        marker.paint = [fill, name, ui, labelFont](QPainter &painter, const QRectF &box) {
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF dot(box.center().x() - 15, box.top(), 30, 30);
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(fill);
            painter.drawEllipse(dot);
            const QPixmap icon = MaterialIcon::pixmap(QStringLiteral("sensors"), 16, Qt::white, 1);
            painter.drawPixmap(QPointF(dot.center().x() - 8, dot.center().y() - 8), icon);
            const QFontMetricsF metrics(labelFont);
            // The name is cut to 120 - 12 = 108 px. The 12 is added back as 6 px of padding on
            // both sides, so the label stays within the box.
            const QString shown = metrics.elidedText(name, Qt::ElideRight, box.width() - 12);
            const qreal width = metrics.horizontalAdvance(shown) + 12;
            const QRectF label(box.center().x() - width / 2, dot.bottom() + 3, width, metrics.height() + 4);
            painter.setPen(ui.border);
            painter.setBrush(ui.panelRaised);
            painter.drawRoundedRect(label, 6, 6);
            painter.setFont(labelFont);
            painter.setPen(ui.text);
            painter.drawText(label, Qt::AlignCenter, shown);
        };
        marker.interactive = true;
        marker.key = station.stationId;
        // The tap holds a copy of the station as it was at this render. Once the sheet is open,
        // renderSheet() replaces it with newer records by id.
        marker.onTap = [this, station] { showStationDetails(station); };
        markers.append(std::move(marker));
    }
    stationLayer_->setMarkers(std::move(markers));
}

// Opens a modal sheet for one station, closing an earlier one first. The labels are filled here,
// then renderSheet() adds the reading's age and the state of the strip.
void BdrrmMonitoringPage::showStationDetails(const BdrrmStationModel &station) {
    if (sheet_) sheet_->close();
    auto *sheet = new CardDialog(this);
    sheet->setObjectName(QStringLiteral("stationSheet"));
    // The dialog deletes itself on closing, so code that uses sheet_ later has to test it first.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(station.stationName);
    sheet->setModal(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(22, 14, 22, 22);
    column->setSpacing(10);
    auto *handle = new ToneBox([](const AppUiTheme &ui) { return ui.borderStrong; }, nullptr);
    handle->setFixedSize(40, 4);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *name = new ToneLabel(station.stationName, uiFont(20, QFont::Bold), textTone());
    // These object names must match the ones renderSheet() searches for. A label with another name
    // would be skipped there and keep its first text.
    name->setObjectName(QStringLiteral("sheetStationName"));
    name->setWordWrap(true);
    column->addWidget(name);
    auto *place = new ToneLabel(sheetPlaceText(station), uiFont(13), mutedTone());
    place->setObjectName(QStringLiteral("sheetStationPlace"));
    column->addWidget(place);
    auto *notCurrent = new NotCurrentStrip;
    notCurrent->setObjectName(QStringLiteral("sheetNotCurrent"));
    notCurrent->setMessageLines(3);
    connect(notCurrent, &NotCurrentStrip::actionTriggered, this, &BdrrmMonitoringPage::refresh);
    column->addWidget(notCurrent);
    const auto chips = sheetReadings(station, isCurrent());
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    constexpr int perRow = 3;
    // Fills rows of three: the ten readings take four rows, with index 9 alone at row 3, column 0.
    for (int i = 0; i < chips.size(); ++i) grid->addWidget(readingChip(chips[i].first, chips[i].second), i / perRow, i % perRow);
    column->addLayout(grid);
    auto *latest = new ToneLabel(QString(), uiFont(12), mutedTone());
    latest->setObjectName(QStringLiteral("sheetLatestReading"));
    column->addWidget(latest);
    column->addStretch();
    // Lets the content scroll when it is taller than the sheet, whose height is capped below.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(sheet->card());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // F5 refreshes under the sheet too; the sheet follows.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), sheet);
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, &BdrrmMonitoringPage::refresh);
    // As tall as the readings need, up to 460: no empty foot under them.
    sheet->setSheetSize(QSize(520, qMin(460, content->sizeHint().height())));
    // The sheet, the id and the record must be set before renderSheet(), which returns early
    // without a sheet and looks up its station by this id.
    sheet_ = sheet;
    sheetStationId_ = station.stationId;
    sheetStation_ = station;
    sheetReceivedAt_ = controller_->updatedAt();
    renderSheet();
    // open() returns at once instead of blocking as exec() would, so refreshes go on and reach the
    // sheet while it is showing.
    sheet->open();
}

} // namespace tovran
