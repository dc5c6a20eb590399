#pragma once

#include "core/map/lat_lng.h"
#include "core/services/barangay_geo_json_service.h"
#include "features/citizen/models/citizen_map_choropleth.h"
#include "features/citizen/models/citizen_map_layer_type.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <QCoroTask>

#include <optional>
#include <vector>

class QAbstractButton;

namespace tovran {

class AuthController;
class CitizenHomeController;
class CitizenMapControlButton;
class CitizenMapController;
class CitizenMapLayerInfoPanel;
class CitizenMapTopInfoCard;
class CitizenWeatherMapsPanel;
class MapView;
class MarkerLayer;
class NotCurrentStrip;
class PolygonLayer;
class StateView;

// Where the map's controls and panels go in a page of a given size.
struct CitizenMapOverlayLayout {
    // The buttons in one column, rather than in rows.
    bool column = true;
    // The buttons' box in the page, and each button in that box.
    QRect controls;
    QList<QRect> buttons;
    // A panel's right edge and the lowest its foot may reach.
    int panelRight = 0;
    int panelBottom = 0;
};

// The citizen's Map tab: the city's barangays on street tiles, coloured by
// the chosen weather layer, with a few value labels, the city's current
// weather on top and the controls at the side. The shell keeps it alive across
// tab switches, so the camera, layer and selection stay as the citizen left them.
class CitizenMapPage : public QWidget {
    Q_OBJECT
public:
    explicit CitizenMapPage(CitizenHomeController *weatherController, QWidget *parent = nullptr);
    ~CitizenMapPage() override;

    // Tests read boundaries from a file of their own; pages made afterwards use it.
    static void setBoundaryAssetForTesting(const QString &path);
    // The controls and panels of a page whose top band (card, and the strip
    // under it when shown) ends at `bandBottom`, for `controlCount` buttons.
    static CitizenMapOverlayLayout overlayLayout(QSize page, int bandBottom, int controlCount, QSize button);

    CitizenMapController *controller() const { return controller_; }
    MapView *mapView() const { return map_; }
    PolygonLayer *polygonLayer() const { return polygons_; }
    MarkerLayer *labelLayer() const { return labels_; }
    CitizenMapTopInfoCard *topCard() const { return topCard_; }
    CitizenWeatherMapsPanel *weatherPanel() const { return weatherPanel_; }
    CitizenMapLayerInfoPanel *guidePanel() const { return guidePanel_; }
    CitizenMapControlButton *controlButton(const QString &label) const;
    StateView *errorView() const { return errorView_; }
    QWidget *errorCard() const { return errorCard_; }
    // Over rows or a forecast held from before whose refresh failed.
    NotCurrentStrip *notCurrentStrip() const { return notCurrent_; }
    // The visible status badges' texts, top first.
    QStringList badgeTexts() const;

    CitizenMapLayerType chosenLayer() const { return layer_; }
    bool areLayersShown() const { return layersShown_; }
    bool isWeatherPanelOpen() const { return weatherPanelOpen_; }
    bool isGuideOpen() const { return guideOpen_; }
    std::optional<qint64> selectedBarangayId() const { return selectedId_; }
    bool areBoundariesLoading() const { return boundariesLoading_; }
    // The labels the map carries now, in drawing order; at a low zoom some of
    // them are set beside their places or left out (see the label layer).
    const QList<CitizenMapLabel> &shownLabels() const { return shownLabels_; }

    void chooseLayer(CitizenMapLayerType layer);
    void selectLabel(const CitizenMapLabel &label);
    void focusMyBarangay();
    void focusValmorant();
    void runInitialDataLoad();
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> loadBoundaries();
    QString sessionToken() const;
    CitizenMapChoropleth::Scene scene() const;
    void closePanels();
    void toggleWeatherPanel();
    void toggleGuide();
    void toggleLayers();
    void applyCamera(const CitizenMapCameraTarget &target);
    void render();
    void renderMap();
    // Sets the labels apart for the camera's zoom and bearing; `changed`
    // when the labels themselves are new.
    void placeLabels(bool changed);
    void relayout();

    QPointer<CitizenHomeController> weather_;
    QPointer<AuthController> auth_;
    CitizenMapController *controller_;
    bool disposed_ = false;
    bool subscribed_ = false;

    QList<BarangayMapPolygon> boundaries_;
    bool boundariesLoading_ = true;
    CitizenMapLayerType layer_ = CitizenMapLayerType::rainfall;
    bool layersShown_ = true;
    bool weatherPanelOpen_ = false;
    bool guideOpen_ = false;
    std::optional<qint64> selectedId_;
    // A focus asked for before the map had a size runs once it has one.
    std::optional<CitizenMapCameraTarget> pendingCamera_;

    // What the map was drawn from, so that a rebuild that changes nothing draws nothing.
    struct SceneKey {
        int boundariesGeneration = 0;
        QList<CitizenBarangayWeatherLayer> rows;
        CitizenMapLayerType layer = CitizenMapLayerType::rainfall;
        bool layersShown = true;
        std::optional<qint64> selectedId;
        QString sessionBarangayName;
        bool operator==(const SceneKey &) const = default;
    };
    std::optional<SceneKey> shownScene_;
    int boundariesGeneration_ = 0;
    QList<CitizenMapLabel> shownLabels_;
    // Where each shown label's box sits from its place; none: no room for it.
    std::vector<std::optional<QPointF>> labelOffsets_;
    // The zoom and bearing the labels were set apart for.
    double labelsZoom_ = -1;
    double labelsBearing_ = 0;

    MapView *map_;
    PolygonLayer *polygons_;
    MarkerLayer *labels_;
    CitizenMapTopInfoCard *topCard_;
    QWidget *controls_;
    QList<CitizenMapControlButton *> controlButtons_;
    CitizenWeatherMapsPanel *weatherPanel_;
    CitizenMapLayerInfoPanel *guidePanel_;
    QWidget *loadingBadge_;
    QWidget *boundariesBadge_;
    QWidget *emptyBadge_;
    QWidget *errorCard_;
    StateView *errorView_;
    NotCurrentStrip *notCurrent_;
};

} // namespace tovran
