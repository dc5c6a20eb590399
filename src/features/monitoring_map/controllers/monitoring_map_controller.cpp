#include "features/monitoring_map/controllers/monitoring_map_controller.h"

#include "core/network/api_exception.h"
#include "core/services/station_map_api_service.h"
#include "core/utils/app_time_formatter.h"

#include <QPointer>
#include <QTimeZone>

namespace tovran {

namespace {
constexpr int liveRefreshMs = 30000;
constexpr int playbackMs = 1000;
constexpr int playbackStepSeconds = 300;

QDateTime wholeMinute(const QDateTime &time) {
    return QDateTime(time.date(), QTime(time.time().hour(), time.time().minute()), time.timeZone());
}
} // namespace

MonitoringMapController::MonitoringMapController(StationMapApiService *service, Clock clock, QObject *parent)
    : QObject(parent), service_(service), clock_(std::move(clock)), layers_(WeatherLayerOptionModel::defaultLayers()) {
    service_->setParent(this);
    // The timeline's day, hours and minutes are the city's, whatever the machine's zone.
    clock_ = [clock = std::move(clock_)] {
        return AppTimeFormatter::inCity(clock ? clock() : QDateTime::currentDateTime());
    };
    timelineTime_ = clock_();
    liveTimer_.setInterval(liveRefreshMs);
    connect(&liveTimer_, &QTimer::timeout, this, &MonitoringMapController::onLiveTick);
    playTimer_.setInterval(playbackMs);
    connect(&playTimer_, &QTimer::timeout, this, [this] {
        auto task = playbackStep();
        Q_UNUSED(task);
    });
}

MonitoringMapController::~MonitoringMapController() { dispose(); }

void MonitoringMapController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    liveTimer_.stop();
    playTimer_.stop();
    service_->dispose();
}

void MonitoringMapController::notify() {
    if (!disposed_) emit changed();
}

std::optional<QDateTime> MonitoringMapController::currentAsOf() const {
    if (isLive_) return std::nullopt;
    return timelineTime_;
}

QCoro::Task<bool> MonitoringMapController::loadStations(LoadRequest request) {
    if (disposed_) co_return false;
    QPointer<MonitoringMapController> self(this);
    const quint64 ticket = ++loadSequence_;
    ++inFlight_;
    errorText_.reset();
    isInitialLoading_ = request.initial || stations_.isEmpty();
    isSilentRefreshing_ = request.silentRefresh && !stations_.isEmpty();
    notify();

    bool taken = false;
    std::optional<QList<MapStationModel>> answer;
    std::optional<QString> failure;
    try {
        auto task = service_->fetchStations(request.asOf);
        answer = co_await std::move(task);
    } catch (...) {
        failure = failureDescription(std::current_exception());
    }
    if (!self || disposed_) co_return false;
    --inFlight_;
    // Only the newest load writes: an older one that answers late would show
    // a network the user has already moved away from.
    if (ticket != loadSequence_) co_return false;

    if (answer) {
        stations_ = std::move(*answer);
        errorText_.reset();
        lastUpdatedAt_ = clock_();
        shownAsOf_ = request.asOf;
        // Live, the timeline tells the time of the network on screen, not
        // the moment the page went live.
        if (!request.asOf && isLive_) timelineTime_ = *lastUpdatedAt_;
        isUpdateFailed_ = false;
        taken = true;
    } else {
        errorText_ = failure;
        // Over a shown map a failed load would otherwise pass silently for the
        // network the user asked for, live or past.
        isUpdateFailed_ = !stations_.isEmpty();
    }
    isInitialLoading_ = false;
    isSilentRefreshing_ = false;
    notify();
    co_return taken;
}

QCoro::Task<void> MonitoringMapController::initialize() {
    QPointer<MonitoringMapController> self(this);
    auto task = loadStations({true, std::nullopt, false});
    co_await std::move(task);
    if (!self || disposed_) co_return;
    if (isActive_ && isLive_) startLiveRefresh();
}

QCoro::Task<bool> MonitoringMapController::retry() {
    return loadStations({true, currentAsOf(), false});
}

void MonitoringMapController::startLiveRefresh() {
    if (disposed_) return;
    liveTimer_.start();
}

void MonitoringMapController::stopLiveRefresh() { liveTimer_.stop(); }

void MonitoringMapController::setLiveRefreshInterval(int milliseconds) { liveTimer_.setInterval(milliseconds); }

void MonitoringMapController::onLiveTick() {
    // A tick while a load runs adds nothing: that load is at least as fresh.
    if (disposed_ || !isActive_ || !isLive_ || isLoading()) return;
    auto task = loadStations({false, std::nullopt, true});
    Q_UNUSED(task);
}

void MonitoringMapController::setPlaybackInterval(int milliseconds) { playTimer_.setInterval(milliseconds); }

void MonitoringMapController::changeTimelineDate(const QDate &date) {
    if (!date.isValid()) return;
    switchToHistorical(wholeMinute(QDateTime(date, timelineTime_.time(), timelineTime_.timeZone())));
}

void MonitoringMapController::changeTimelineHour(int hour) {
    if (hour < 0 || hour > 23) return;
    switchToHistorical(QDateTime(timelineTime_.date(), QTime(hour, timelineTime_.time().minute()),
                                 timelineTime_.timeZone()));
}

void MonitoringMapController::changeTimelineMinute(int minute) {
    if (minute < 0 || minute > 59) return;
    switchToHistorical(QDateTime(timelineTime_.date(), QTime(timelineTime_.time().hour(), minute),
                                 timelineTime_.timeZone()));
}

void MonitoringMapController::switchToHistorical(const QDateTime &chosen) {
    if (disposed_) return;
    const QDateTime time = clampTimelineChoice(chosen, clock_());
    playTimer_.stop();
    stopLiveRefresh();
    isLive_ = false;
    isPlaying_ = false;
    timelineTime_ = time;
    isUpdateFailed_ = false;
    isPlaybackStoppedByFailure_ = false;
    notify();
    auto task = loadStations({stations_.isEmpty(), time, !stations_.isEmpty()});
    Q_UNUSED(task);
}

void MonitoringMapController::setTimelineLive() {
    if (disposed_) return;
    playTimer_.stop();
    isLive_ = true;
    isPlaying_ = false;
    isPlaybackStoppedByFailure_ = false;
    timelineTime_ = clock_();
    notify();
    // This load is the newest, so a historical answer still on its way is
    // dropped when it lands and never covers the live network.
    auto task = loadStations({stations_.isEmpty(), std::nullopt, !stations_.isEmpty()});
    Q_UNUSED(task);
    if (isActive_) startLiveRefresh();
}

void MonitoringMapController::toggleTimelinePlaying() {
    if (disposed_) return;
    if (isPlaying_) {
        stopPlayback();
        notify();
        return;
    }
    stopLiveRefresh();
    isLive_ = false;
    isPlaying_ = true;
    isUpdateFailed_ = false;
    isPlaybackStoppedByFailure_ = false;
    failedPlaybackSteps_ = 0;
    playTimer_.start();
    notify();
}

void MonitoringMapController::stopPlayback() {
    playTimer_.stop();
    isPlaying_ = false;
    // A step still on its way would show its moment's network under the
    // paused time: it is dropped when it lands.
    if (playbackTicket_ != 0 && playbackTicket_ == loadSequence_) {
        ++loadSequence_;
        isSilentRefreshing_ = false;
        isInitialLoading_ = false;
    }
    playbackTicket_ = 0;
}

QCoro::Task<void> MonitoringMapController::playbackStep() {
    if (disposed_ || !isPlaying_) co_return;
    const QDateTime next = timelineTime_.addSecs(playbackStepSeconds);
    if (next >= clock_()) {
        setTimelineLive();
        co_return;
    }
    // A step waits for the one before it: stepping past a time whose network
    // never arrived would label the map with a time it does not show.
    if (isLoading()) co_return;
    QPointer<MonitoringMapController> self(this);
    const quint64 ticket = loadSequence_ + 1;
    playbackTicket_ = ticket;
    auto task = loadStations({false, next, true});
    const bool taken = co_await std::move(task);
    if (!self || disposed_) co_return;
    if (playbackTicket_ == ticket) playbackTicket_ = 0;
    // A pause, a new choice or live meanwhile superseded the step.
    if (!isPlaying_ || ticket != loadSequence_) co_return;
    if (taken) {
        failedPlaybackSteps_ = 0;
        timelineTime_ = next;
        notify();
        co_return;
    }
    if (++failedPlaybackSteps_ < maxFailedPlaybackSteps) co_return;
    stopPlayback();
    isPlaybackStoppedByFailure_ = true;
    notify();
}

void MonitoringMapController::setActive(bool active) {
    if (disposed_ || active == isActive_) return;
    isActive_ = active;
    if (!active) {
        stopLiveRefresh();
        notify();
        return;
    }
    resetFloatingUi();
    if (isLive_) {
        auto task = loadStations({stations_.isEmpty(), std::nullopt, !stations_.isEmpty()});
        Q_UNUSED(task);
        startLiveRefresh();
    }
}

void MonitoringMapController::resetFloatingUi() {
    // Coming back to the page starts from a clean map; the basemap, the chosen
    // barangay and the time stay.
    isStationsPanelOpen_ = false;
    isAlertsPanelOpen_ = false;
    cityFocus_ = false;
    showBarangayLabels_ = false;
    for (auto &layer : layers_) layer = layer.copyWith(false);
    notify();
}

bool MonitoringMapController::isLayerEnabled(const QString &id) const {
    for (const auto &layer : layers_)
        if (layer.id == id) return layer.enabled;
    return false;
}

void MonitoringMapController::toggleWeatherLayer(const QString &id) {
    const bool wasOn = isLayerEnabled(id);
    for (auto &layer : layers_) layer = layer.copyWith(layer.id == id && !wasOn);
    notify();
}

std::optional<WeatherLayerOptionModel> MonitoringMapController::enabledLayer() const {
    for (const auto &layer : layers_)
        if (layer.enabled) return layer;
    return std::nullopt;
}

void MonitoringMapController::setBasemap(const QString &basemap) {
    if (basemap == basemap_) return;
    basemap_ = basemap;
    notify();
}

void MonitoringMapController::setCityFocus(bool on) {
    if (on == cityFocus_) return;
    cityFocus_ = on;
    notify();
}

void MonitoringMapController::setShowBarangayLabels(bool on) {
    if (on == showBarangayLabels_) return;
    showBarangayLabels_ = on;
    notify();
}

void MonitoringMapController::selectBarangay(const std::optional<QString> &name) {
    if (name == selectedBarangay_ && !isBarangaySelectorOpen_) return;
    selectedBarangay_ = name;
    isBarangaySelectorOpen_ = false;
    notify();
}

void MonitoringMapController::toggleBarangaySelector() {
    isBarangaySelectorOpen_ = !isBarangaySelectorOpen_;
    notify();
}

void MonitoringMapController::closeBarangaySelector() {
    if (!isBarangaySelectorOpen_) return;
    isBarangaySelectorOpen_ = false;
    notify();
}

void MonitoringMapController::toggleStationsPanel() {
    isStationsPanelOpen_ = !isStationsPanelOpen_;
    notify();
}

void MonitoringMapController::toggleAlertsPanel() {
    isAlertsPanelOpen_ = !isAlertsPanelOpen_;
    notify();
}

} // namespace tovran
