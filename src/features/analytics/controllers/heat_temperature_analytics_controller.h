#pragma once

#include "features/analytics/controllers/analytics_load_controller.h"
#include "features/analytics/data/heat_temperature_analytics_api_service.h"

#include <QCoroTask>

#include <optional>

namespace tovran {

// Holds the heat-index and temperature document for its page; a failed load
// keeps the document already held.
class HeatTemperatureAnalyticsController : public AnalyticsLoadController {
    Q_OBJECT
public:
    // Takes ownership of the service.
    explicit HeatTemperatureAnalyticsController(HeatTemperatureAnalyticsApiService *service, QObject *parent = nullptr);
    ~HeatTemperatureAnalyticsController() override;

    const std::optional<HeatTemperatureAnalyticsModel> &analytics() const { return analytics_; }

    QCoro::Task<void> loadAnalytics(QString viewBy, QString range, std::optional<QString> stationId,
                                    bool preserveExistingData);
    QCoro::Task<void> refresh(QString viewBy, QString range, std::optional<QString> stationId);

    void dispose();

private:
    HeatTemperatureAnalyticsApiService *service_;
    std::optional<HeatTemperatureAnalyticsModel> analytics_;
};

} // namespace tovran
