#pragma once

#include "core/network/api_exception.h"
#include "features/operations_center/models/operations_center_station_trend.h"
#include "features/operations_center/models/operations_center_trend_window.h"

#include <QString>

#include <memory>
#include <optional>

namespace tovran {

// One cached trend: a station (trimmed, upper-cased, never blank) and a window.
class OperationsCenterTrendQueryKey {
public:
    // An argument failure for a blank station ID.
    OperationsCenterTrendQueryKey(const QString &stationId, OperationsCenterTrendWindow window);

    const QString &stationId() const { return stationId_; }
    OperationsCenterTrendWindow window() const { return window_; }
    // "<STATION ID>|<window>", also the key's text form.
    QString cacheKey() const;

    bool operator==(const OperationsCenterTrendQueryKey &) const = default;

private:
    QString stationId_;
    OperationsCenterTrendWindow window_;
};

// A read-only view of one cached trend for tiles and other windows. The trend
// itself is shared, so views are cheap to make on every repaint.
struct OperationsCenterTrendQuerySnapshot {
    std::shared_ptr<const OperationsCenterStationTrend> trend;
    std::optional<ApiException> error;
    // A request runs and there is no trend yet.
    bool isLoading = false;
    // A request runs over a trend that is shown.
    bool isRefreshing = false;
};

} // namespace tovran
