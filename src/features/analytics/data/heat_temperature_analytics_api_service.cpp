/*
 * Fetches the heat-index and temperature document by handing its path, query and error text to
 * fetchDocument().
 */
#include "features/analytics/data/heat_temperature_analytics_api_service.h"

#include "features/analytics/data/analytics_request.h"

namespace tovran {

QCoro::Task<HeatTemperatureAnalyticsModel> HeatTemperatureAnalyticsApiService::fetchHeatTemperatureAnalytics(QString range, std::optional<QString> stationId, QString viewBy) {
    // analyticsQuery takes the view before the range, the reverse of this method; both are
    // strings, so a swap would still compile.
    auto reading = fetchDocument<HeatTemperatureAnalyticsModel>(QStringLiteral("/admin/heat-temperature-analytics"), analyticsQuery(viewBy, range, stationId),
                                                                QStringLiteral("The heat index and temperature analytics response is invalid."));
    co_return co_await std::move(reading);
}

} // namespace tovran
