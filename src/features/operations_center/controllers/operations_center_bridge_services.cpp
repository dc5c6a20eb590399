/*
 * Lets a detached window's pollers use their usual service interfaces while the answers come from
 * the main window over the bridge. Each override forwards to the matching bridge call and returns
 * its value. The live and alert services also remember the origin that came with the answer, for
 * the poller to read afterwards.
 */
#include "features/operations_center/controllers/operations_center_bridge_services.h"

#include "features/operations_center/controllers/operations_center_cross_window_data_bridge.h"

#include <QPointer>

namespace tovran {

// Each call keeps the bridge alive until its answer is read, whatever
// happens to the service meanwhile.

OperationsCenterBridgeLiveDataApiService::OperationsCenterBridgeLiveDataApiService(
    std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge, QObject *parent)
    : OperationsCenterLiveDataApiService(WithoutBackend{}, parent), bridge_(std::move(bridge)) {}

QCoro::Task<QList<OperationsCenterLiveStation>> OperationsCenterBridgeLiveDataApiService::fetchStations() {
    const auto bridge = bridge_;
    // The service may be destroyed during the wait, so origin_ is written only if the guarded
    // pointer still holds. If the call throws, origin_ keeps the value of the previous answer.
    QPointer<OperationsCenterBridgeLiveDataApiService> self(this);
    auto call = bridge->fetchRelayedLiveStations();
    auto relayed = co_await std::move(call);
    if (self) self->origin_ = relayed.origin;
    co_return std::move(relayed.value);
}

OperationsCenterBridgeTrendDataApiService::OperationsCenterBridgeTrendDataApiService(
    std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge, QObject *parent)
    : OperationsCenterTrendDataApiService(WithoutBackend{}, parent), bridge_(std::move(bridge)) {}

// No origin is kept here, because the bridge puts the main window's refresh failure into the trend
// itself.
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
    QPointer<OperationsCenterBridgeAlertDataApiService> self(this);
    auto call = bridge->fetchRelayedAlertCenter();
    auto relayed = co_await std::move(call);
    if (self) self->origin_ = relayed.origin;
    co_return std::move(relayed.value);
}

} // namespace tovran
