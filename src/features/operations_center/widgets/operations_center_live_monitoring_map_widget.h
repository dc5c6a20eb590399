#pragma once

#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/widgets/operations_center_widget_frame.h"

#include <QMetaObject>

namespace tovran {

class MapView;
class MarkerLayer;
class OperationsCenterLiveDataSource;
class OperationsCenterStationMapContent;

// The stations that match the tile's configuration on a raster basemap, each
// a small card coloured by its status with the configured layer's value. The
// map is made once per tile, so the operator's pan and zoom survive every
// refresh. The source must outlive the tile.
class OperationsCenterLiveMonitoringMapWidget : public OperationsCenterWidgetFrame {
    Q_OBJECT
public:
    static constexpr QSizeF markerSize{124, 52};

    OperationsCenterLiveMonitoringMapWidget(OperationsCenterLayoutItem item, OperationsCenterLiveDataSource *liveData,
                                            QWidget *parent = nullptr);

    const OperationsCenterLayoutItem &item() const { return item_; }
    void setItem(const OperationsCenterLayoutItem &item);

    // None until the first station is shown.
    MapView *mapView() const;
    // The stations' cards, each beside its station's dot; cards that find no
    // free spot are left out.
    MarkerLayer *markerLayer() const;
    // Where the cards shown lie, in the map's pixels.
    QList<QRectF> cardRects() const;
    // The metric texts of the markers shown, by station ID.
    QStringList markerTexts() const;

private:
    void rebuild();

    OperationsCenterLayoutItem item_;
    OperationsCenterLiveDataSource *liveData_;
    OperationsCenterStationMapContent *content_;
    QMetaObject::Connection subscription_;
};

} // namespace tovran
