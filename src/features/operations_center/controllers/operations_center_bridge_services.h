#pragma once

#include "features/alerts/data/alert_center_api_service.h"
#include "features/operations_center/data/operations_center_live_data_api_service.h"
#include "features/operations_center/data/operations_center_trend_data_api_service.h"

#include <memory>

namespace tovran {

class OperationsCenterCrossWindowDataBridge;

// The services of a detached window's pollers: the same pollers as the main
// window's, asking the main window over the bridge instead of the backend.
// None of them holds a network client.

class OperationsCenterBridgeLiveDataApiService : public OperationsCenterLiveDataApiService {
    Q_OBJECT
public:
    explicit OperationsCenterBridgeLiveDataApiService(std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge,
                                                      QObject *parent = nullptr);
    QCoro::Task<QList<OperationsCenterLiveStation>> fetchStations() override;

private:
    std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge_;
};

class OperationsCenterBridgeTrendDataApiService : public OperationsCenterTrendDataApiService {
    Q_OBJECT
public:
    explicit OperationsCenterBridgeTrendDataApiService(std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge,
                                                       QObject *parent = nullptr);
    QCoro::Task<OperationsCenterStationTrend> fetchTrend(QString stationId, OperationsCenterTrendWindow window) override;

private:
    std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge_;
};

class OperationsCenterBridgeAlertDataApiService : public AlertCenterApiService {
    Q_OBJECT
public:
    explicit OperationsCenterBridgeAlertDataApiService(std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge,
                                                       QObject *parent = nullptr);
    QCoro::Task<AlertCenterDataModel> fetchAlertCenter() override;

private:
    std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge_;
};

} // namespace tovran
