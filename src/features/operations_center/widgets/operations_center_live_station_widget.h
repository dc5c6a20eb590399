#pragma once

#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/widgets/operations_center_widget_frame.h"

#include <QMetaObject>

namespace tovran {

class OperationsCenterLiveDataSource;
class OperationsCenterLiveStationValue;

// The latest reading of one configured station for the station status tile
// and, where no trends are at hand, the five measurement tiles. It holds no
// data of its own: each change of the live data is read anew.
class OperationsCenterLiveStationWidget : public OperationsCenterWidgetFrame {
    Q_OBJECT
public:
    OperationsCenterLiveStationWidget(OperationsCenterLayoutItem item, OperationsCenterLiveDataSource *liveData,
                                      QWidget *parent = nullptr);

    const OperationsCenterLayoutItem &item() const { return item_; }
    void setItem(const OperationsCenterLayoutItem &item);

private:
    void rebuild();

    OperationsCenterLayoutItem item_;
    OperationsCenterLiveDataSource *liveData_;
    OperationsCenterLiveStationValue *value_;
    QMetaObject::Connection subscription_;
};

} // namespace tovran
