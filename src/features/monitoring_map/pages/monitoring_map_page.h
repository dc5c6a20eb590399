#pragma once

#include "features/monitoring_map/controllers/monitoring_map_controller.h"
#include "features/monitoring_map/models/monitoring_map_alert_policy.h"
#include "shared/widgets/kept_picture.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QComboBox;
class QScrollArea;
class QTimer;

namespace tovran {

class AnimatedFloating;
class BarangayFloatingSelectorPanel;
class BusySpinner;
class FloatingMapActionButton;
class FacebookPostControlButton;
class FacebookPostDialog;
class MapAlertsPanel;
class MapChip;
class MapFloatingControls;
class MapTimelineControl;
class MonitoringMapLiveCard;
class HeldDataWatch;
class NotCurrentStrip;
class SideScrollRow;
class StateView;
class StationDetailsDialog;
class WeatherLayerFloatingButtons;
class WeatherStationsPanel;

// The console's live map of the station network: the live canvas under the
// floating controls, the layer buttons and the stations panel.
class MonitoringMapPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        MonitoringMapController::Clock clock;
        // Empty: the city's shipped boundaries.
        QString boundaryAsset;
        int liveRefreshMs = 30000;
    };

    explicit MonitoringMapPage(QWidget *parent = nullptr);
    explicit MonitoringMapPage(Options options, QWidget *parent = nullptr);
    ~MonitoringMapPage() override;

    MonitoringMapController *controller() const { return controller_; }
    MonitoringMapLiveCard *liveCard() const { return card_; }
    WeatherLayerFloatingButtons *layerButtons() const { return layerButtons_; }
    WeatherStationsPanel *stationsPanel() const { return (ensureBuilt(), stationsPanel_); }
    FloatingMapActionButton *stationsButton() const { return stationsButton_; }
    // Where the page is folded: the buttons that show the control bar and
    // the weather layers, and the row that holds the bar.
    FloatingMapActionButton *optionsButton() const { return (ensureBuilt(), optionsButton_); }
    FloatingMapActionButton *layersButton() const { return layersButton_; }
    SideScrollRow *controlsRow() const { return (ensureBuilt(), controlsRow_); }
    FloatingMapActionButton *alertsButton() const { return alertsButton_; }
    MapAlertsPanel *alertsPanel() const { return (ensureBuilt(), alertsPanel_); }
    QComboBox *basemapChoice() const;
    MapFloatingControls *floatingControls() const { return (ensureBuilt(), controls_); }
    // The barangay picker while it is open.
    BarangayFloatingSelectorPanel *barangayPicker() const;
    AnimatedFloating *stationsPanelSlide() const { return (ensureBuilt(), stationsSlide_); }
    AnimatedFloating *alertsPanelSlide() const { return (ensureBuilt(), alertsSlide_); }
    StateView *errorView() const { return (ensureBuilt(), errorView_); }
    QWidget *errorCard() const { return (ensureBuilt(), errorCard_); }
    MapChip *updatingChip() const { return (ensureBuilt(), updatingChip_); }
    MapTimelineControl *timeline() const { return (ensureBuilt(), timeline_); }
    QPoint timelineOffset() const { return timelineOffset_; }
    MapChip *updateFailedChip() const { return (ensureBuilt(), failedChip_); }
    // Over the status row while the backend refuses the session: the reason
    // and "Sign in again".
    NotCurrentStrip *notCurrentStrip() const { return (ensureBuilt(), notCurrent_); }
    // Says the refused session over the network held and keeps its ages
    // counting, on the controller's clock.
    HeldDataWatch *heldDataWatch() const { return watch_; }

    FacebookPostControlButton *advisoryButton() const;
    // The advisory for the enabled layer (or the general one), as it stands now.
    FacebookPostDialog *openFacebookPostDialog();

    // The station's details over the page; a press outside closes them.
    StationDetailsDialog *openStationDetails(const MapStationModel &station);

    // Passed on from the host: refreshing runs only while the page is shown.
    void setActive(bool active);

signals:
    // A station marker or tile was tapped: the station's details.
    void stationDetailsRequested(const tovran::MapStationModel &station);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void place();
    // Whether the control bar shows: always on a page that is not folded.
    bool controlsShown() const;
    // Tells the map where the floating controls lie, so its markers keep out.
    void coverMapUnderControls();
    void syncBarangayPicker();
    // The parts hidden while the page first loads are built a step at a time
    // after its first frame, or at once when something needs them sooner.
    void buildNextStep();
    void ensureBuilt() const;
    void keepTabOrder(bool folded);
    std::optional<bool> tabsFolded_;
    void startFirstLoad();
    bool isBuilt() const { return builtSteps_ == 3; }
    // The map's alerts for the controller's state, built again only when
    // what the rules read changed.
    const QList<AlertItemModel> &currentAlerts();

    Options options_;
    MonitoringMapController *controller_;
    HeldDataWatch *watch_;
    MonitoringMapLiveCard *card_;
    BusySpinner *spinner_;
    QTimer *buildTimer_;
    int builtSteps_ = 0;
    QWidget *errorCard_ = nullptr;
    StateView *errorView_ = nullptr;
    MapFloatingControls *controls_ = nullptr;
    SideScrollRow *controlsRow_ = nullptr;
    FloatingMapActionButton *optionsButton_ = nullptr;
    QPointer<BarangayFloatingSelectorPanel> picker_;
    MapChip *updatingChip_ = nullptr;
    QWidget *statusRow_ = nullptr;
    MapTimelineControl *timeline_ = nullptr;
    QBoxLayout *statusLine_ = nullptr;
    QPoint timelineOffset_;
    MapChip *failedChip_ = nullptr;
    NotCurrentStrip *notCurrent_ = nullptr;
    // The failure behind the chip: the controller forgets it as the next load
    // starts, the page keeps it until a load answers.
    std::optional<QString> shownFailure_;
    QWidget *rightColumn_;
    FloatingMapActionButton *stationsButton_;
    FloatingMapActionButton *layersButton_;
    WeatherLayerFloatingButtons *layerButtons_;
    QScrollArea *layersScroll_;
    WeatherStationsPanel *stationsPanel_ = nullptr;
    FloatingMapActionButton *alertsButton_;
    MapAlertsPanel *alertsPanel_ = nullptr;
    AnimatedFloating *stationsSlide_ = nullptr;
    AnimatedFloating *rightColumnSlide_;
    AnimatedFloating *alertsSlide_ = nullptr;
    AnimatedFloating *alertsButtonSlide_;
    // What the shown alerts were built from: the rules read the stations,
    // the barangay and, through the time label, the mode, the moment and now;
    // live, the whole minutes since the network came, which its ages grow by.
    struct AlertInputs {
        QList<MapStationModel> stations;
        std::optional<QString> selectedBarangay;
        QString timeLabel;
        std::optional<qint64> minutesSinceLoad;
        bool operator==(const AlertInputs &) const = default;
    };
    std::optional<AlertInputs> alertInputs_;
    QList<AlertItemModel> alerts_;
    bool initialized_ = false;
    bool loadWhenBuilt_ = false;
};

// A small pill over the map: optional symbol or spinner and one line of text.
class MapChip : public QWidget {
    Q_OBJECT
public:
    MapChip(const QString &icon, bool spinner, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }
    // What lies behind the chip's text (a failure's cause): its tooltip and
    // accessible description. While there is one the chip takes the pointer
    // over its own area, for the tooltip, and keyboard focus shows it as
    // well; without one the chip lets the pointer through to the map.
    void setDetail(const QString &detail);
    QString detail() const { return detail_; }
    void setColors(QColor fill, QColor border, QColor foreground);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
    QString text_;
    QString detail_;
    // The text's width, measured once per text: the page lays the chip out
    // on every change of its controller.
    qreal textWidth_ = 0;
    BusySpinner *spinner_ = nullptr;
    QColor fill_;
    QColor border_;
    QColor foreground_;
    KeptPicture picture_;
};

} // namespace tovran
