#pragma once

#include "features/alerts/data/alert_center_api_service.h"
#include "features/operations_center/data/operations_center_live_data_api_service.h"
#include "features/operations_center/data/operations_center_trend_data_api_service.h"
#include "features/operations_center/models/operations_center_data_age.h"

#include <memory>
#include <optional>

namespace tovran {

class OperationsCenterCrossWindowDataBridge;

// A service whose answers are the main window's copy: when that copy arrived
// there and whether the main window's newest refresh failed, as of the last
// answer.
class OperationsCenterRelayedService {
public:
    virtual ~OperationsCenterRelayedService() = default;
    virtual std::optional<OperationsCenterRelayedOrigin> lastOrigin() const = 0;
};

// The services of a detached window's pollers: the same pollers as the main
// window's, asking the main window over the bridge instead of the backend.
// None of them holds a network client.

class OperationsCenterBridgeLiveDataApiService : public OperationsCenterLiveDataApiService,
                                                  public OperationsCenterRelayedService {
    Q_OBJECT
public:
    explicit OperationsCenterBridgeLiveDataApiService(std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge,
                                                      QObject *parent = nullptr);
    QCoro::Task<QList<OperationsCenterLiveStation>> fetchStations() override;
    std::optional<OperationsCenterRelayedOrigin> lastOrigin() const override { return origin_; }

private:
    std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge_;
    std::optional<OperationsCenterRelayedOrigin> origin_;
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

class OperationsCenterBridgeAlertDataApiService : public AlertCenterApiService, public OperationsCenterRelayedService {
    Q_OBJECT
public:
    explicit OperationsCenterBridgeAlertDataApiService(std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge,
                                                       QObject *parent = nullptr);
    QCoro::Task<AlertCenterDataModel> fetchAlertCenter() override;
    std::optional<OperationsCenterRelayedOrigin> lastOrigin() const override { return origin_; }

private:
    std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge_;
    std::optional<OperationsCenterRelayedOrigin> origin_;
};

} // namespace tovran
