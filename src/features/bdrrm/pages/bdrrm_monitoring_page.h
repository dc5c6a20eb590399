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
class QDialog;
class QTimer;

namespace tovran {

class AuthController;
class BdrrmMonitoringController;
class BusySpinner;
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

    void focusAssignedScope();
    void showStationDetails(const BdrrmStationModel &station);

    // The colour a marker takes for a status (trimmed, case ignored).
    static QColor statusColor(const QString &status, const QWidget *themed);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void start();
    QCoro::Task<void> loadAssignedBoundary();
    void restartTimer();
    void scheduleFocus();
    void render();
    void renderMarkers();
    void renderSheet();

    bool active_;
    bool started_ = false;
    bool disposed_ = false;
    bool boundaryLoading_ = false;
    QString assignedName_;
    std::optional<QString> pageMessage_;
    std::optional<BarangayMapPolygon> boundary_;
    QPointer<AuthController> auth_;

    BdrrmMonitoringController *controller_;
    QTimer *timer_ = nullptr;
    MapView *map_;
    PolygonLayer *boundaryLayer_;
    MarkerLayer *stationLayer_;
    QWidget *headerCard_;
    ToneLabel *title_;
    ToneLabel *subtitle_;
    BusySpinner *headerSpinner_;
    QWidget *centerCard_;
    BusySpinner *centerSpinner_;
    ToneLabel *centerText_;
    StateView *centerFailure_ = nullptr;
    QAbstractButton *focusButton_;
    QAbstractButton *refreshButton_;
    BusySpinner *refreshSpinner_;
    QPointer<QDialog> sheet_;
    // What the open sheet shows that ages or goes stale.
    QString sheetStationId_;
    QPointer<ToneLabel> sheetLatest_;
    QPointer<NotCurrentStrip> sheetNotCurrent_;
};

} // namespace tovran
