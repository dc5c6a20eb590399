#pragma once

#include "core/map/map_camera.h"
#include "core/map/map_polygon.h"
#include "core/map/marker_layer.h"
#include "core/services/barangay_geo_json_service.h"
#include "core/services/map_station_model.h"
#include "features/monitoring_map/models/monitoring_map_layer_rules.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QToolButton;

namespace tovran {

class MapView;
class MarkerLayer;
class OpenFreeMapBasemapLayer;
class PolygonLayer;
class MapStatusBadge;

// What the page hands the live map on every change.
struct MonitoringMapLiveCardInputs {
    QList<MapStationModel> stations;
    QString basemap = QStringLiteral("Light");
    bool cityFocus = false;
    bool showBarangayLabels = false;
    std::optional<QString> selectedBarangay;
    MapLayerFlags layers;

    bool operator==(const MonitoringMapLiveCardInputs &) const = default;
};

// The live station map: basemap, barangays coloured by the active layer,
// station markers, the layer's own markers and labels, the city mask and the
// layer's legend. It draws what it is given; tapping a station is its only
// outgoing action.
class MonitoringMapLiveCard : public QWidget {
    Q_OBJECT
public:
    // `boundaryAsset` empty reads the city's shipped boundaries.
    explicit MonitoringMapLiveCard(QWidget *parent = nullptr, const QString &boundaryAsset = QString());
    ~MonitoringMapLiveCard() override;

    void setInputs(MonitoringMapLiveCardInputs inputs);
    const MonitoringMapLiveCardInputs &inputs() const { return inputs_; }

    std::function<void(const MapStationModel &)> onStationTap;

    MapView *mapView() const { return map_; }
    int zoomTier() const { return zoomTier_; }
    bool isLoadingBoundaries() const { return isLoadingBoundaries_; }
    const std::optional<QString> &boundaryLoadError() const { return boundaryLoadError_; }
    const QList<BarangayMapPolygon> &barangayBoundaries() const { return boundaries_; }
    bool isLegendOpen() const { return isLegendOpen_; }
    void setLegendOpen(bool open);
    QToolButton *legendButton() const { return legendButton_; }
    QWidget *legendPanel() const { return legend_; }
    OpenFreeMapBasemapLayer *basemapLayer() const { return basemap_; }
    PolygonLayer *boundaryLayer() const { return boundaryLayer_; }
    PolygonLayer *maskLayer() const { return maskLayer_; }
    MarkerLayer *stationLayer() const { return stationLayer_; }
    // The name cards, apart from their dots; cards that fit nowhere beside
    // their dot are left out.
    MarkerLayer *stationCardLayer() const { return stationCardLayer_; }
    // Where the name cards shown lie, in the map's pixels.
    QList<QRectF> stationCardRects() const;
    // Set while a worker places a large network's name cards for a new zoom
    // or new lists; none of them shows meanwhile.
    bool isPlacingLabels() const { return isPlacingLabels_; }
    MarkerLayer *barangayLabelLayer() const { return barangayLabelLayer_; }
    MarkerLayer *windArrowLayer() const { return windArrowLayer_; }
    MarkerLayer *valueMarkerLayer() const { return valueMarkerLayer_; }
    MarkerLayer *heatLabelLayer() const { return heatLabelLayer_; }
    QString statusBadgeText() const;
    // Networks at least this large are coloured and marked on a worker; a
    // smaller one is built at once (a worker round trip would cost more).
    static constexpr qsizetype workerBuildThreshold = 1000;
    // Set while a worker builds the layers for the current inputs.
    bool isBuildingLayers() const { return isBuildingLayers_; }
    // A data refresh of a network smaller than workerBuildThreshold waits,
    // built, until its marker pictures are painted in idle turns, so that its
    // first frame paints none of them; never longer than this, so that new
    // data is not held back.
    void setRefreshHoldLimit(int milliseconds);
    // Set while a refresh's layers wait for their pictures.
    bool isRefreshPending() const { return pendingLayers_.has_value(); }
    // The card's own controls over the map: the status badge, the legend's
    // button and the legend.
    QList<const QWidget *> floatingParts() const;
    // Where the badge goes, below whatever the page shows at its top left;
    // the legend's button and the legend follow below it.
    void setOverlayTop(int top);

    // The normalised chosen name; empty without a usable choice.
    QString normalizedSelectedBarangayName() const;
    std::optional<BarangayMapPolygon> selectedBarangayBoundary() const;
    std::optional<LatLngBounds> boundaryBounds() const;

signals:
    // The floating parts were placed, shown or hidden.
    void floatingPartsPlaced();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> loadBarangayBoundaries(QString asset);
    void handleMapPositionChanged(const MapCamera &camera);
    // The layers that follow from the station list, built from values only
    // so that a worker can build them.
    struct StationLayersInput {
        QList<BarangayMapPolygon> boundaries;
        QList<MapStationModel> stations;
        MapLayerFlags layers;
        QString selection;
        int zoomTier = 2;
        bool showBarangayLabels = false;
        QColor panel;
        QColor text;
        std::shared_ptr<const std::function<void(const MapStationModel &)>> onTap;
    };
    struct StationLayers {
        QList<MapPolygon> boundaries;
        QList<MapMarker> stations;
        QList<MapMarker> stationCards;
        QList<MapMarker> windArrows;
        QList<MapMarker> values;
        QList<MapMarker> heatLabels;
        QList<double> heatLabelValues;
        QList<MapMarker> preparedStationCards;
        QList<MapMarker> preparedWindArrows;
        QString legendSignature;
        std::optional<RainfallCoverage> coverage;
    };
    static StationLayers buildStationLayers(const StationLayersInput &input);
    StationLayersInput stationLayersInput() const;
    void applyStationLayers(const StationLayers &layers);

    void rebuild(bool dataRefresh = false);
    void rebuildMask();
    void rebuildBarangayLabels();
    // Sets the label and chip layers from their lists, moved apart or left
    // out where they would cover each other or a station at this zoom.
    void placeLabels();
    // What placing the labels at the camera's zoom reads, as values a worker can take.
    struct LabelPlacementInput {
        double zoom = 0;
        QList<MapMarker> dots;
        QList<MapMarker> names;
        QString selection;
        QList<MapMarker> heat;
        QList<double> heatValues;
        QList<MapMarker> cards;
        QList<MapMarker> wind;
        QList<MapMarker> values;
    };
    // The labels as shown at that zoom, each moved to its place; those that
    // fit nowhere left out (chips kept at home).
    struct PlacedLabels {
        double zoom = 0;
        QList<MapMarker> names, heat, cards, wind, values;
    };
    static PlacedLabels placeLabelsFor(const LabelPlacementInput &input);
    LabelPlacementInput labelPlacementInput() const;
    void placeLabelsOnWorker();
    void showLabels(PlacedLabels placed, bool chipsPlaced);
    void rebuildStationLayers(bool dataRefresh = false);
    void holdUntilPrepared(StationLayers layers);
    void applyPendingIfPrepared();
    void applyPending();
    void rebuildLegend(const QString &signature, const std::optional<RainfallCoverage> &coverage);
    void buildLegend();
    void applyCityFocus();
    void moveCameraForCurrentBarangaySelection();
    void scheduleCameraMove();
    void placeOverlays();
    void updateBadge();

    MonitoringMapLiveCardInputs inputs_;
    MapView *map_;
    OpenFreeMapBasemapLayer *basemap_ = nullptr;
    PolygonLayer *boundaryLayer_;
    MarkerLayer *barangayLabelLayer_;
    MarkerLayer *stationLayer_;
    MarkerLayer *stationCardLayer_;
    MarkerLayer *windArrowLayer_;
    MarkerLayer *valueMarkerLayer_;
    MarkerLayer *heatLabelLayer_;
    PolygonLayer *maskLayer_;
    MapStatusBadge *badge_;
    QWidget *corners_;
    // The page's one-row control bar covers the corner: the badge sits below it.
    int overlayTop_ = 76;
    QToolButton *legendButton_;
    QPointer<QWidget> legend_;
    std::optional<QString> legendKey_;
    QString legendSignature_;
    // What a closed legend is built from once it opens.
    struct LegendSource {
        QList<MapStationModel> stations;
        QList<BarangayMapPolygon> boundaries;
        std::optional<RainfallCoverage> coverage;
    };
    std::optional<LegendSource> legendSource_;
    QString legendIconLook_;

    QList<MapMarker> barangayLabels_;
    QList<MapMarker> stationCards_;
    QList<MapMarker> heatLabels_;
    QList<double> heatLabelValues_;
    QList<MapMarker> windArrows_;
    QList<MapMarker> values_;
    double labelsPlacedZoom_ = -1;
    // The label lists change with every new network, tier or theme; a
    // worker's placement of earlier ones is dropped.
    quint64 labelListsTicket_ = 0;
    bool isPlacingLabels_ = false;
    // The zoom and the lists the labels on screen were placed for; none
    // (-1) while they wait for a worker's placement at a new zoom.
    double shownLabelsZoom_ = -1;
    quint64 shownLabelsTicket_ = 0;

    QList<BarangayMapPolygon> boundaries_;
    bool isLoadingBoundaries_ = true;
    std::optional<QString> boundaryLoadError_;
    bool isLegendOpen_ = false;
    int zoomTier_ = 2;
    bool cameraMovePending_ = false;
    bool cameraMoveAwaitsSize_ = false;
    quint64 buildTicket_ = 0;
    bool isBuildingLayers_ = false;
    std::optional<StationLayers> pendingLayers_;
    QTimer *pendingLimit_;
    bool disposed_ = false;
};

} // namespace tovran
