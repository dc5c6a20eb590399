#include "features/operations_center/controllers/operations_center_bridge_services.h"

#include "features/operations_center/controllers/operations_center_cross_window_data_bridge.h"

namespace tovran {

// Each call keeps the bridge alive until its answer is read, whatever
// happens to the service meanwhile.

OperationsCenterBridgeLiveDataApiService::OperationsCenterBridgeLiveDataApiService(
    std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge, QObject *parent)
    : OperationsCenterLiveDataApiService(WithoutBackend{}, parent), bridge_(std::move(bridge)) {}

QCoro::Task<QList<OperationsCenterLiveStation>> OperationsCenterBridgeLiveDataApiService::fetchStations() {
    const auto bridge = bridge_;
    auto call = bridge->fetchLiveStations();
    co_return co_await std::move(call);
}

OperationsCenterBridgeTrendDataApiService::OperationsCenterBridgeTrendDataApiService(
    std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge, QObject *parent)
    : OperationsCenterTrendDataApiService(WithoutBackend{}, parent), bridge_(std::move(bridge)) {}

QCoro::Task<OperationsCenterStationTrend>
OperationsCenterBridgeTrendDataApiService::fetchTrend(QString stationId, OperationsCenterTrendWindow window) {
    const auto bridge = bridge_;
    auto call = bridge->fetchTrend(std::move(stationId), window);
    co_return co_await std::move(call);
}

OperationsCenterBridgeAlertDataApiService::OperationsCenterBridgeAlertDataApiService(
    std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge, QObject *parent)
    : AlertCenterApiService(WithoutBackend{}, parent), bridge_(std::move(bridge)) {}

QCoro::Task<AlertCenterDataModel> OperationsCenterBridgeAlertDataApiService::fetchAlertCenter() {
    const auto bridge = bridge_;
    auto call = bridge->fetchAlertCenter();
    co_return co_await std::move(call);
}

} // namespace tovran
