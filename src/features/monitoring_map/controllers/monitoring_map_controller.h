#pragma once

#include "core/auth/session_refresh_timer.h"
#include "core/services/map_station_model.h"
#include "features/monitoring_map/models/map_timeline_rules.h"
#include "features/monitoring_map/models/weather_layer_option_model.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tovran {

class StationMapApiService;

// The monitoring map's state: the station network as last loaded, the time it
// shows (live, or a past moment), the one enabled weather layer and the map's
// own choices. Loads are numbered: a newer load never waits for an older one,
// and an older answer that arrives late is dropped, so whatever was asked for
// last is what the map shows.
class MonitoringMapController : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Takes ownership of the service.
    explicit MonitoringMapController(StationMapApiService *service, Clock clock = {}, QObject *parent = nullptr);
    ~MonitoringMapController() override;

    // The station list and its loads.
    const QList<MapStationModel> &stations() const { return stations_; }
    bool isLoading() const { return inFlight_ > 0; }
    bool isInitialLoading() const { return isInitialLoading_; }
    bool isSilentRefreshing() const { return isSilentRefreshing_; }
    const std::optional<QString> &errorText() const { return errorText_; }
    // When the shown network was last loaded; none before the first success.
    const std::optional<QDateTime> &lastUpdatedAt() const { return lastUpdatedAt_; }
    // Set while the latest load failed over a shown map, live or historical:
    // what is on screen is not what was last asked for.
    bool isUpdateFailed() const { return isUpdateFailed_; }
    bool isLiveUpdateFailed() const { return isLive_ && isUpdateFailed_; }
    // The moment of the network on screen: none for a live one.
    const std::optional<QDateTime> &shownAsOf() const { return shownAsOf_; }
    // Set when playback gave up after repeated failed steps; cleared by the
    // next play, time choice or live.
    bool isPlaybackStoppedByFailure() const { return isPlaybackStoppedByFailure_; }

    // Time shown: live, or the network as of `timelineTime`.
    bool isLive() const { return isLive_; }
    bool isPlaying() const { return isPlaying_; }
    // The moment the timeline shows: the one asked for, or live the moment
    // the network on screen was loaded.
    const QDateTime &timelineTime() const { return timelineTime_; }
    // The controller's clock: what "now" is for live labels.
    QDateTime now() const { return clock_(); }
    // The moment a load for the current mode asks for: none while live.
    std::optional<QDateTime> currentAsOf() const;

    // The host shows the page: refreshing runs only while active.
    bool isActive() const { return isActive_; }
    void setActive(bool active);

    struct LoadRequest {
        bool initial = false;
        std::optional<QDateTime> asOf;
        bool silentRefresh = false;
    };
    // Loads the network (live without `asOf`). Returns whether this load's
    // answer was taken: false on failure and when a newer load superseded it.
    QCoro::Task<bool> loadStations(LoadRequest request);
    // The first show: load, then start the live refresh.
    QCoro::Task<void> initialize();
    // The failure card's "Retry": the current mode's moment, as a first load.
    QCoro::Task<bool> retry();

    void startLiveRefresh();
    void stopLiveRefresh();
    bool isLiveRefreshRunning() const { return liveTimer_.isActive(); }
    void setLiveRefreshInterval(int milliseconds);

    // History. A chosen date, hour or minute (seconds zero) shows the network
    // as it was then and stops the live refresh; a time after now is brought
    // back to the latest one the timeline offers (there is no network of the
    // future to show).
    void changeTimelineDate(const QDate &date);
    void changeTimelineHour(int hour);
    void changeTimelineMinute(int minute);
    void switchToHistorical(const QDateTime &time);
    // Back to now: reloads the live network and restarts the live refresh.
    void setTimelineLive();
    // Play steps forward five minutes per tick until the next step would
    // reach now, which returns to live; pause holds the current time.
    void toggleTimelinePlaying();
    bool isPlaybackRunning() const { return playTimer_.isActive(); }
    void setPlaybackInterval(int milliseconds);
    // Failed steps in a row after which playback stops rather than retrying
    // the same moment for ever.
    static constexpr int maxFailedPlaybackSteps = 3;

    // Layers: at most one on.
    const QList<WeatherLayerOptionModel> &layers() const { return layers_; }
    bool isLayerEnabled(const QString &id) const;
    void toggleWeatherLayer(const QString &id);
    std::optional<WeatherLayerOptionModel> enabledLayer() const;

    QString basemap() const { return basemap_; }
    void setBasemap(const QString &basemap);
    bool cityFocus() const { return cityFocus_; }
    void setCityFocus(bool on);
    bool showBarangayLabels() const { return showBarangayLabels_; }
    void setShowBarangayLabels(bool on);
    const std::optional<QString> &selectedBarangay() const { return selectedBarangay_; }
    // Choosing or clearing a barangay also closes the picker.
    void selectBarangay(const std::optional<QString> &name);
    void clearSelectedBarangay() { selectBarangay(std::nullopt); }
    bool isBarangaySelectorOpen() const { return isBarangaySelectorOpen_; }
    void toggleBarangaySelector();
    void closeBarangaySelector();

    bool isStationsPanelOpen() const { return isStationsPanelOpen_; }
    void toggleStationsPanel();
    bool isAlertsPanelOpen() const { return isAlertsPanelOpen_; }
    void toggleAlertsPanel();

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    void notify();
    void resetFloatingUi();
    void onLiveTick();
    QCoro::Task<void> playbackStep();
    void stopPlayback();

    StationMapApiService *service_;
    Clock clock_;
    SessionRefreshTimer liveTimer_;
    QTimer playTimer_;

    quint64 loadSequence_ = 0;
    int inFlight_ = 0;
    bool isInitialLoading_ = true;
    bool isSilentRefreshing_ = false;
    std::optional<QString> errorText_;
    std::optional<QDateTime> lastUpdatedAt_;
    bool isUpdateFailed_ = false;
    std::optional<QDateTime> shownAsOf_;
    QList<MapStationModel> stations_;
    // The load of the playback step in flight (0: none) and the failed steps
    // since the last one that arrived.
    quint64 playbackTicket_ = 0;
    int failedPlaybackSteps_ = 0;
    bool isPlaybackStoppedByFailure_ = false;

    bool isActive_ = true;
    bool isLive_ = true;
    bool isPlaying_ = false;
    QDateTime timelineTime_;

    QList<WeatherLayerOptionModel> layers_;
    QString basemap_ = QStringLiteral("Light");
    bool cityFocus_ = false;
    bool showBarangayLabels_ = false;
    std::optional<QString> selectedBarangay_;
    bool isStationsPanelOpen_ = false;
    bool isAlertsPanelOpen_ = false;
    bool isBarangaySelectorOpen_ = false;
    bool disposed_ = false;
};

} // namespace tovran
