#include "features/analytics/data/heat_temperature_analytics_api_service.h"

#include "features/analytics/data/analytics_request.h"

namespace tovran {

QCoro::Task<HeatTemperatureAnalyticsModel> HeatTemperatureAnalyticsApiService::fetchHeatTemperatureAnalytics(QString range, std::optional<QString> stationId, QString viewBy) {
    const Json data = co_await fetchDocument(QStringLiteral("/admin/heat-temperature-analytics"), analyticsQuery(viewBy, range, stationId),
                                             QStringLiteral("The heat index and temperature analytics response is invalid."));
    co_return HeatTemperatureAnalyticsModel::fromJson(data);
}

} // namespace tovran
