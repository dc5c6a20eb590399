#pragma once

#include "core/map/lat_lng.h"
#include "core/services/barangay_geo_json_service.h"
#include "features/bdrrm/models/bdrrm_station_model.h"

#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QAbstractButton;
class QAbstractScrollArea;
class QBoxLayout;
class QDialog;
class QTimer;

namespace tovran {

class AuthController;
class BdrrmMonitoringController;
class BusySpinner;
class HeldDataWatch;
class MapView;
class MarkerLayer;
class NotCurrentStrip;
class PolygonLayer;
class StateView;
class ToneLabel;

// Where the camera goes: the barangay's outline first, else its stations.
struct BdrrmFocusPlan {
    enum class Kind { none, fitBounds, center };
    Kind kind = Kind::none;
    LatLngBounds bounds;
    QMarginsF insets;
    LatLng point;
    double zoom = 0;

    static BdrrmFocusPlan of(const std::optional<BarangayMapPolygon> &boundary,
                             const QList<BdrrmStationModel> &stations);
};

// The responder's barangay on a map: its outline, its stations and one
// station's latest reading on request. It lives only while shown, so its
// refresh timer and data go with it.
class BdrrmMonitoringPage : public QWidget {
    Q_OBJECT
public:
    explicit BdrrmMonitoringPage(bool active = true, QWidget *parent = nullptr);
    ~BdrrmMonitoringPage() override;

    static constexpr int defaultRefreshIntervalMs = 30000;
    // Tests shorten the period; pages made afterwards use it.
    static void setRefreshIntervalForTesting(int ms);
    static void setBoundaryAssetForTesting(const QString &path);

    BdrrmMonitoringController *controller() const { return controller_; }
    MapView *mapView() const { return map_; }
    MarkerLayer *stationLayer() const { return stationLayer_; }
    QAbstractButton *refreshButton() const { return refreshButton_; }
    QAbstractButton *focusButton() const { return focusButton_; }
    const std::optional<BarangayMapPolygon> &matchedBoundary() const { return boundary_; }
    const std::optional<QString> &pageMessage() const { return pageMessage_; }
    QString headerTitle() const;
    QString headerText() const;
    QString centeredText() const;
    bool isTimerRunning() const;
    QDialog *stationSheet() const;
    // Over the map while the stations held could not be refreshed: why,
    // since when, and "Try again" or "Sign in again".
    NotCurrentStrip *notCurrentStrip() const { return notCurrent_; }
    // Whether the stations shown are as the last load gave them: not after a
    // failed refresh, until a load goes through, nor while the session is refused.
    bool isCurrent() const;
    // Says the refused session over the stations held and keeps the sheet's age counting.
    HeldDataWatch *heldDataWatch() const { return watch_; }
    // The station whose sheet is open; empty without one.
    QString openStationId() const;

    void focusAssignedScope();
    void showStationDetails(const BdrrmStationModel &station);
    // Opens the station's sheet once the stations have loaded (after
    // signing in again, where the user left it).
    void showStationWhenLoaded(const QString &stationId);

    // The colour a marker takes for a status (trimmed, case ignored).
    static QColor statusColor(const QString &status, const QWidget *themed);

    // As low as the page can be with its header card, buttons and centred
    // card apart; in a lower room it scrolls.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void start();
    QCoro::Task<void> loadAssignedBoundary();
    void restartTimer();
    void scheduleFocus();
    void render();
    void renderMarkers();
    void renderSheet();
    void refresh();
    void openPendingSheet();
    // Follows the scrolling area the page is shown in, if any.
    void followScrolling();
    // The height the page has to show in: its scrolling area's, else its own.
    int roomHeight() const;
    // The buttons' arrangement, the page's least size and the wheel, for the room.
    void fitToRoom();

    bool active_;
    bool started_ = false;
    bool disposed_ = false;
    bool boundaryLoading_ = false;
    QString assignedName_;
    std::optional<QString> pageMessage_;
    std::optional<BarangayMapPolygon> boundary_;
    QPointer<AuthController> auth_;

    BdrrmMonitoringController *controller_;
    HeldDataWatch *watch_;
    QTimer *timer_ = nullptr;
    MapView *map_;
    PolygonLayer *boundaryLayer_;
    MarkerLayer *stationLayer_;
    QWidget *headerCard_;
    NotCurrentStrip *notCurrent_;
    ToneLabel *title_;
    ToneLabel *subtitle_;
    BusySpinner *headerSpinner_;
    QWidget *centerCard_;
    BusySpinner *centerSpinner_;
    ToneLabel *centerText_;
    StateView *centerFailure_ = nullptr;
    QWidget *buttons_ = nullptr;
    QBoxLayout *buttonsLayout_ = nullptr;
    QPointer<QAbstractScrollArea> scroller_;
    QSize neededSize_;
    QAbstractButton *focusButton_;
    QAbstractButton *refreshButton_;
    BusySpinner *refreshSpinner_;
    QPointer<QDialog> sheet_;
    // The failure of the last load that ended: the controller forgets it as
    // the next one starts, the page keeps it until a load answers.
    std::optional<QString> heldFailure_;
    // The record the open sheet shows and when it arrived: the newest of its
    // station, or the last one held when a refresh no longer lists it.
    QString sheetStationId_;
    std::optional<BdrrmStationModel> sheetStation_;
    std::optional<QDateTime> sheetReceivedAt_;
    QString pendingSheetId_;
};

} // namespace tovran
