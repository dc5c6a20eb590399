#pragma once

#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/widgets/operations_center_widget_frame.h"

#include <QMetaObject>

class QListView;

namespace tovran {

class OperationsCenterAlertSource;
class OperationsCenterActiveAlertsList;

// The open operational alerts, optionally narrowed to a barangay and a type,
// most severe and newest first. After a first success the list stays through
// failed refreshes under a banner that says it is the last known data. The
// source must outlive the tile.
class OperationsCenterActiveAlertsWidget : public OperationsCenterWidgetFrame {
    Q_OBJECT
public:
    OperationsCenterActiveAlertsWidget(OperationsCenterLayoutItem item, OperationsCenterAlertSource *alerts,
                                       QWidget *parent = nullptr);

    const OperationsCenterLayoutItem &item() const { return item_; }
    void setItem(const OperationsCenterLayoutItem &item);

    QListView *listView() const;
    // The banner over the list, empty when the last refresh succeeded.
    QString bannerText() const;

private:
    void rebuild();

    OperationsCenterLayoutItem item_;
    OperationsCenterAlertSource *alerts_;
    OperationsCenterActiveAlertsList *list_;
    QMetaObject::Connection subscription_;
};

} // namespace tovran
