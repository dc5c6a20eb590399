#pragma once

#include "features/analytics/controllers/analytics_load_controller.h"
#include "features/analytics/data/wind_analytics_api_service.h"

#include <QCoroTask>

#include <optional>

namespace tovran {

// Holds the wind document for its page; a failed load keeps the document
// already held.
class WindAnalyticsController : public AnalyticsLoadController {
    Q_OBJECT
public:
    // Takes ownership of the service.
    explicit WindAnalyticsController(WindAnalyticsApiService *service, QObject *parent = nullptr);
    ~WindAnalyticsController() override;

    const std::optional<WindAnalyticsModel> &analytics() const { return analytics_; }

    QCoro::Task<void> loadAnalytics(QString viewBy, QString range, std::optional<QString> stationId,
                                    bool preserveExistingData);

    void dispose();

private:
    WindAnalyticsApiService *service_;
    std::optional<WindAnalyticsModel> analytics_;
};

} // namespace tovran
