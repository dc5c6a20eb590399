#pragma once

#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/models/operations_center_live_station.h"
#include "features/operations_center/models/operations_center_station_trend.h"
#include "features/operations_center/models/operations_center_trend_window.h"
#include "features/operations_center/models/operations_center_widget_state.h"
#include "features/operations_center/widgets/operations_center_trend_chart_model.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace tovran {

// The five types that show a measurement and its history.
bool operationsCenterIsMeasurementType(OperationsCenterWidgetType type);

// The option "trend_window" in any case with blanks around it; six hours for
// a missing, non-text, blank or unknown value.
OperationsCenterTrendWindow operationsCenterConfiguredTrendWindow(const OperationsCenterLayoutItem &item);

// The chart's series of a type, one point per observation in order.
QList<OperationsCenterTrendSeries> operationsCenterTrendSeriesFor(OperationsCenterWidgetType type,
                                                                   const OperationsCenterStationTrend &trend);

// What the trend and live pollers say of one tile, for the state precedence.
struct OperationsCenterTrendTileFacts {
    bool hasTrend = false;
    bool hasStation = false;
    bool isTrendLoading = false;
    // The HTTP status of the trend query's error, when it has one.
    bool hasTrendError = false;
    std::optional<int> trendErrorCode;
    OperationsCenterWidgetState trendState = OperationsCenterWidgetState::loading;
    OperationsCenterWidgetState liveState = OperationsCenterWidgetState::loading;
    std::optional<QString> trendMessage;
    std::optional<QString> liveMessage;
};

// Permission and not-found answers of the trend query speak for the tile;
// otherwise the live station's freshness does.
bool operationsCenterTrendErrorSpeaksForTile(const std::optional<int> &code);
OperationsCenterWidgetState operationsCenterTrendTileState(const OperationsCenterTrendTileFacts &facts);
std::optional<QString> operationsCenterTrendTileMessage(const OperationsCenterTrendTileFacts &facts);

// The current value row above the history.
struct OperationsCenterCurrentMeasurementText {
    QString value;
    QString caption;
    // Empty when the type has none.
    QString detail;
    QString qcAge;

    bool operator==(const OperationsCenterCurrentMeasurementText &) const = default;
};
OperationsCenterCurrentMeasurementText operationsCenterCurrentMeasurement(OperationsCenterWidgetType type,
                                                                          const OperationsCenterLiveStation &station);

// Under 190 high or 280 wide the content drops detail and QC lines.
bool operationsCenterTrendContentIsCompact(QSizeF available);
// Only two series with room for them get a legend.
bool operationsCenterTrendLegendShown(int seriesCount, QSizeF historySize);
int operationsCenterTrendValueDecimals(OperationsCenterWidgetType type);

// The history part below the current value.
struct OperationsCenterTrendHistoryView {
    // Set when no chart is shown: the text, with a spinner while busy.
    std::optional<QString> compactText;
    bool busy = false;
    // "6H HISTORY"
    QString header;
    bool isRefreshing = false;
    QString message;
    QList<OperationsCenterTrendSeries> series;

    bool operator==(const OperationsCenterTrendHistoryView &) const = default;
};
OperationsCenterTrendHistoryView operationsCenterTrendHistory(OperationsCenterWidgetType type,
                                                              const OperationsCenterStationTrend *trend,
                                                              bool isLoading, bool isRefreshing,
                                                              const std::optional<QString> &trendMessage);

} // namespace tovran
