#pragma once

#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/models/operations_center_trend_query.h"
#include "features/operations_center/widgets/operations_center_widget_frame.h"

#include <QMetaObject>

#include <optional>

namespace tovran {

class OperationsCenterLiveDataSource;
class OperationsCenterTrendSource;
class OperationsCenterTrendOperationalContent;
class OperationsCenterTrendLineChart;

// A measurement tile: the station's current value from the live data above
// its recent history from the shared trends. The tile holds its trend query
// while it shows it, so each station and window is fetched once however many
// tiles show it. Both sources must outlive the tile.
class OperationsCenterLiveTrendStationWidget : public OperationsCenterWidgetFrame {
    Q_OBJECT
public:
    OperationsCenterLiveTrendStationWidget(OperationsCenterLayoutItem item, OperationsCenterLiveDataSource *liveData,
                                           OperationsCenterTrendSource *trends, QWidget *parent = nullptr);
    ~OperationsCenterLiveTrendStationWidget() override;

    const OperationsCenterLayoutItem &item() const { return item_; }
    // Holds the query of the new item when its station, window or type differ.
    void setItem(const OperationsCenterLayoutItem &item);

    const std::optional<OperationsCenterTrendQueryKey> &heldQuery() const { return heldKey_; }
    OperationsCenterTrendLineChart *chart() const;
    // Whether the history offers "Retry station history".
    bool offersHistoryRetry() const;

private:
    void hold();
    void release();
    void rebuild();

    OperationsCenterLayoutItem item_;
    OperationsCenterLiveDataSource *liveData_;
    OperationsCenterTrendSource *trends_;
    // What the held query was registered for.
    OperationsCenterTrendSource *heldWith_ = nullptr;
    std::optional<OperationsCenterTrendQueryKey> heldKey_;
    OperationsCenterTrendOperationalContent *content_;
    QMetaObject::Connection liveSubscription_;
    QMetaObject::Connection trendSubscription_;
};

} // namespace tovran
