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
#include "shared/widgets/material_icon.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/theme_follower.h"
#include "shared/widgets/ui_font.h"
#include "shared/widgets/form_widgets.h"

#include <QDialog>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tovran {

namespace {

int monitoringRefreshIntervalMs = BdrrmMonitoringPage::defaultRefreshIntervalMs;
QString boundaryAsset;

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
    valueText->setObjectName(QStringLiteral("reading:") + label);
    column->addWidget(labelText);
    column->addWidget(valueText);
    auto *panel = new AppPanel(chip, QMargins(12, 10, 12, 10));
    panel->setMinimumWidth(130);
    return panel;
}

} // namespace

BdrrmFocusPlan BdrrmFocusPlan::of(const std::optional<BarangayMapPolygon> &boundary,
                                  const QList<BdrrmStationModel> &stations) {
    BdrrmFocusPlan plan;
    if (boundary) {
        if (const auto bounds = boundary->bounds()) {
            plan.kind = Kind::fitBounds;
            plan.bounds = *bounds;
            plan.insets = QMarginsF(34, 120, 34, 80);
            return plan;
        }
    }
    QList<LatLng> points;
    for (const auto &station : stations) {
        if (station.hasCoordinates()) points.append({station.latitude, station.longitude});
    }
    if (points.size() == 1) {
        plan.kind = Kind::center;
        plan.point = points.first();
        plan.zoom = 15;
    } else if (points.size() > 1) {
        plan.kind = Kind::fitBounds;
        plan.bounds = *LatLngBounds::fromPoints(points);
        plan.insets = QMarginsF(52, 52, 52, 52);
    }
    return plan;
}

void BdrrmMonitoringPage::setRefreshIntervalForTesting(int ms) { monitoringRefreshIntervalMs = ms; }
void BdrrmMonitoringPage::setBoundaryAssetForTesting(const QString &path) { boundaryAsset = path; }

BdrrmMonitoringPage::BdrrmMonitoringPage(bool active, QWidget *parent)
    : QWidget(parent), active_(active), controller_(new BdrrmMonitoringController(this)), map_(new MapView(this)),
      boundaryLayer_(new PolygonLayer), stationLayer_(new MarkerLayer) {
    setObjectName(QStringLiteral("bdrrmMonitoringPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(map_);
    map_->setCamera({defaultCenter, defaultZoom, 0});
    map_->addLayer(new OpenFreeMapBasemapLayer(QStringLiteral("Light")));
    map_->addLayer(boundaryLayer_);
    map_->addLayer(stationLayer_);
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
    subtitle_->setMaximumHeight(QFontMetrics(subtitle_->font()).lineSpacing() * 2 + 2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    headerRow->addLayout(texts, 1);
    headerSpinner_ = new BusySpinner(20);
    headerRow->addWidget(headerSpinner_, 0, Qt::AlignVCenter);
    auto *headerCard = new AppPanel(header, QMargins(14, 12, 14, 12));
    headerCard->setObjectName(QStringLiteral("monitoringHeader"));
    headerCard_ = headerCard;
    map_->addOverlay(headerCard, Qt::AlignTop | Qt::AlignHCenter, QMargins(16, 16, 16, 0));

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
    connect(centerFailure_, &StateView::actionTriggered, this, [this] {
        auto task = controller_->loadStations();
        Q_UNUSED(task);
    });
    // The card gives the margins; a sentence wraps at a readable width.
    centerFailure_->layout()->setContentsMargins(0, 0, 0, 0);
    centerColumn->addWidget(centerFailure_);
    centerCard_ = new AppPanel(center, QMargins(20, 18, 20, 18));
    centerCard_->setMinimumWidth(300);
    centerCard_->setMaximumWidth(360);
    map_->addOverlay(centerCard_, Qt::AlignCenter);

    // Focus and refresh at the lower right.
    auto *buttons = new QWidget;
    auto *buttonColumn = new QVBoxLayout(buttons);
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    buttonColumn->setSpacing(10);
    auto *focus = roundButton(QStringLiteral("my_location"), QStringLiteral("Focus assigned barangay"), this);
    focus->setObjectName(QStringLiteral("focusAssignedBarangay"));
    connect(focus, &QToolButton::clicked, this, [this] { focusAssignedScope(); });
    auto *refresh = roundButton(QStringLiteral("refresh"), QStringLiteral("Refresh station data"), this);
    refresh->setObjectName(QStringLiteral("refreshStationData"));
    connect(refresh, &QToolButton::clicked, this, [this] {
        auto task = controller_->refreshStations();
        Q_UNUSED(task);
    });
    refreshSpinner_ = new BusySpinner(18, refresh);
    refreshSpinner_->move(11, 11);
    buttonColumn->addWidget(focus);
    buttonColumn->addWidget(refresh);
    focusButton_ = focus;
    refreshButton_ = refresh;
    map_->addOverlay(buttons, Qt::AlignRight | Qt::AlignBottom, QMargins(0, 0, 16, 40));

    connect(controller_, &BdrrmMonitoringController::changed, this, [this] {
        render();
        // Each refresh, its start and its end, brings the camera back to the barangay.
        if (!controller_->isInitialLoading()) scheduleFocus();
    });
    render();
}

BdrrmMonitoringPage::~BdrrmMonitoringPage() {
    disposed_ = true;
    if (timer_) timer_->stop();
    controller_->disconnect(this);
    controller_->dispose();
}

void BdrrmMonitoringPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Wide enough for the count and the live state on one line, never wider than the map.
    headerCard_->setFixedWidth(qBound(200, event->size().width() - 32, 640));
}

bool BdrrmMonitoringPage::event(QEvent *event) {
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) && !started_) {
        if (AuthScope::read(this)) start();
    }
    return QWidget::event(event);
}

void BdrrmMonitoringPage::start() {
    started_ = true;
    auth_ = AuthScope::of(this, [this] { render(); });
    if (auth_ && auth_->session()) {
        if (const auto scope = auth_->session()->barangayScope()) assignedName_ = scope->name.trimmed();
    }
    if (assignedName_.isEmpty()) {
        pageMessage_ = QStringLiteral("No active barangay assignment is available for this account.");
        render();
        return;
    }
    auto boundary = loadAssignedBoundary();
    Q_UNUSED(boundary);
    auto load = controller_->loadStations();
    Q_UNUSED(load);
    restartTimer();
    render();
}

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

QCoro::Task<void> BdrrmMonitoringPage::loadAssignedBoundary() {
    QPointer<BdrrmMonitoringPage> self(this);
    boundaryLoading_ = true;
    pageMessage_.reset();
    render();
    try {
        auto task = boundaryAsset.isEmpty() ? BarangayGeoJsonService::loadFromAsset()
                                            : BarangayGeoJsonService::load(boundaryAsset);
        const QList<BarangayMapPolygon> boundaries = co_await std::move(task);
        if (!self || disposed_) co_return;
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
        if (!self || disposed_) co_return;
        boundaryLoading_ = false;
        pageMessage_ = QStringLiteral("The barangay boundary could not be loaded.");
    }
    boundaryLayer_->setPolygons(boundary_ ? boundary_->polygons : QList<MapPolygon>());
    render();
    scheduleFocus();
}

void BdrrmMonitoringPage::scheduleFocus() {
    QTimer::singleShot(0, this, [this] {
        if (!disposed_) focusAssignedScope();
    });
}

void BdrrmMonitoringPage::focusAssignedScope() {
    const BdrrmFocusPlan plan = BdrrmFocusPlan::of(boundary_, controller_->stations());
    // A map not laid out yet cannot fit anything; the next focus will.
    switch (plan.kind) {
    case BdrrmFocusPlan::Kind::none: break;
    case BdrrmFocusPlan::Kind::fitBounds: map_->fitBounds(plan.bounds, plan.insets, 300); break;
    case BdrrmFocusPlan::Kind::center: map_->moveCamera({plan.point, plan.zoom, 0}); break;
    }
}

QString BdrrmMonitoringPage::headerTitle() const {
    return assignedName_.isEmpty() ? QStringLiteral("Barangay Monitoring") : assignedName_;
}

QString BdrrmMonitoringPage::headerText() const {
    if (controller_->error()) return *controller_->error();
    if (pageMessage_) return *pageMessage_;
    return QString::number(controller_->stations().size()) + QStringLiteral(" authorized station(s)") +
           QStringLiteral(" • ") +
           (controller_->isRefreshing() ? QStringLiteral("Refreshing…") : QStringLiteral("Live monitoring"));
}

QString BdrrmMonitoringPage::centeredText() const {
    if (!controller_->stations().isEmpty()) return QString();
    if (controller_->isInitialLoading()) return QStringLiteral("Loading barangay stations…");
    return controller_->error().value_or(QStringLiteral("No active weather station was returned for this barangay."));
}

QColor BdrrmMonitoringPage::statusColor(const QString &status, const QWidget *themed) {
    const AppUiTheme ui = AppUiTheme::of(themed);
    const QString key = status.trimmed().toLower();
    if (key == QLatin1String("online")) return ui.primary;
    if (key == QLatin1String("delayed")) return ui.warning;
    if (key == QLatin1String("offline")) return ui.danger;
    return ui.textMuted;
}

void BdrrmMonitoringPage::render() {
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
        loadFacts(controller_->isInitialLoading(), !controller_->stations().isEmpty(), controller_->error()));
    const bool failed = shown.kind == LoadPresentation::Kind::failed;
    centerFailure_->setVisible(failed);
    centerText_->setVisible(!failed);
    if (failed) {
        // A refused session keeps the shared "Sign in again"; a retry could not succeed.
        LoadPresentation view = shown;
        if (!view.signInAgain) view.actionText = QStringLiteral("Retry");
        centerFailure_->showFailure(view, QStringLiteral("Stations could not be loaded"));
    }
    refreshButton_->setEnabled(!controller_->isRefreshing());
    refreshSpinner_->setVisible(controller_->isRefreshing());
    refreshButton_->setIcon(controller_->isRefreshing()
                                ? QIcon()
                                : QIcon(MaterialIcon::pixmap(QStringLiteral("refresh"), 20, AppUiTheme::of(this).primary)));
    renderMarkers();
    renderSheet();
}

void BdrrmMonitoringPage::renderSheet() {
    if (!sheet_ || !sheetLatest_ || !sheetNotCurrent_) return;
    const auto &stations = controller_->stations();
    const auto held = std::find_if(stations.cbegin(), stations.cend(),
                                   [this](const BdrrmStationModel &s) { return s.stationId == sheetStationId_; });
    if (held != stations.cend() && controller_->updatedAt()) {
        const QString age = held->latestReadingText(*controller_->updatedAt(), controller_->now());
        sheetLatest_->setText(age);
        sheetLatest_->setVisible(!age.isEmpty());
    } else {
        sheetLatest_->setVisible(!sheetLatest_->text().isEmpty());
    }
    // The sheet says the page could not refresh, since when, and offers to try again.
    sheetNotCurrent_->showFor(presentLoad(loadFacts(controller_->isFetching(), true, controller_->error()),
                                          controller_->updatedAt()));
}

void BdrrmMonitoringPage::renderMarkers() {
    QList<MapMarker> markers;
    const AppUiTheme ui = AppUiTheme::of(this);
    const QFont labelFont = uiFont(11, QFont::DemiBold);
    for (const auto &station : controller_->stations()) {
        if (!station.hasCoordinates()) continue;
        MapMarker marker;
        marker.point = {station.latitude, station.longitude};
        // Centred on the station: the dot sits in the middle, the name below it.
        marker.size = QSizeF(120, 84);
        const QColor fill = statusColor(station.status, this);
        const QString name = station.stationName;
        marker.paint = [fill, name, ui, labelFont](QPainter &painter, const QRectF &box) {
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF dot(box.center().x() - 15, box.center().y() - 15, 30, 30);
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(fill);
            painter.drawEllipse(dot);
            const QPixmap icon = MaterialIcon::pixmap(QStringLiteral("sensors"), 16, Qt::white, 1);
            painter.drawPixmap(QPointF(dot.center().x() - 8, dot.center().y() - 8), icon);
            const QFontMetricsF metrics(labelFont);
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
        marker.onTap = [this, station] { showStationDetails(station); };
        markers.append(std::move(marker));
    }
    stationLayer_->setMarkers(std::move(markers));
}

void BdrrmMonitoringPage::showStationDetails(const BdrrmStationModel &station) {
    if (sheet_) sheet_->close();
    auto *sheet = new CardDialog(this);
    sheet->setObjectName(QStringLiteral("stationSheet"));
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
    name->setObjectName(QStringLiteral("sheetStationName"));
    name->setWordWrap(true);
    column->addWidget(name);
    column->addWidget(new ToneLabel(station.stationId + QStringLiteral(" • ") + station.neighborhood, uiFont(13),
                                    mutedTone()));
    auto *notCurrent = new NotCurrentStrip;
    notCurrent->setObjectName(QStringLiteral("sheetNotCurrent"));
    connect(notCurrent, &NotCurrentStrip::actionTriggered, this, [this] {
        auto task = controller_->refreshStations();
        Q_UNUSED(task);
    });
    column->addWidget(notCurrent);
    sheetNotCurrent_ = notCurrent;
    const QList<std::pair<QString, QString>> chips{
        {QStringLiteral("Status"), station.statusLabel()},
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
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    constexpr int perRow = 3;
    for (int i = 0; i < chips.size(); ++i) grid->addWidget(readingChip(chips[i].first, chips[i].second), i / perRow, i % perRow);
    column->addLayout(grid);
    auto *latest = new ToneLabel(QString(), uiFont(12), mutedTone());
    latest->setObjectName(QStringLiteral("sheetLatestReading"));
    column->addWidget(latest);
    sheetLatest_ = latest;
    column->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(sheet->card());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // As tall as the readings need, up to 460: no empty foot under them.
    sheet->setSheetSize(QSize(520, qMin(460, content->sizeHint().height())));
    sheet_ = sheet;
    sheetStationId_ = station.stationId;
    // The reading's age grows while the sheet is open, refreshed or not.
    auto *ageTimer = new QTimer(sheet);
    ageTimer->setInterval(30000);
    connect(ageTimer, &QTimer::timeout, this, &BdrrmMonitoringPage::renderSheet);
    ageTimer->start();
    renderSheet();
    sheet->open();
}

} // namespace tovran
