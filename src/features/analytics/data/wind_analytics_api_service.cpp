/*
 * Fetches the wind analytics document by passing a fixed path, the query and an invalid-response
 * message to the shared document fetch, which yields a WindAnalyticsModel.
 */
#include "features/analytics/data/wind_analytics_api_service.h"

#include "features/analytics/data/analytics_request.h"

namespace tovran {

QCoro::Task<WindAnalyticsModel> WindAnalyticsApiService::fetchWindAnalytics(QString range, std::optional<QString> stationId, QString viewBy) {
    // viewBy goes first here although it is this method's last parameter; range is a QString too,
    // so swapping them would still compile.
    auto reading = fetchDocument<WindAnalyticsModel>(QStringLiteral("/admin/wind-analytics"), analyticsQuery(viewBy, range, stationId),
                                                     QStringLiteral("The wind analytics response is invalid."));
    co_return co_await std::move(reading);
}

} // namespace tovran
