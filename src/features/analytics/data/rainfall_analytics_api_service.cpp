/*
 * Fetches the rainfall document, adding a ranking date to the common analytics query.
 * fetchRainfallAnalytics() builds the query with rainfallQuery() and leaves the request and
 * parsing to fetchDocument().
 */
#include "features/analytics/data/rainfall_analytics_api_service.h"

#include "features/analytics/data/analytics_request.h"

namespace tovran {

QueryParameters RainfallAnalyticsApiService::rainfallQuery(const QString &range, const QString &rankingDate,
                                                           const std::optional<QString> &stationId,
                                                           const QString &viewBy) {
    QueryParameters query = analyticsQuery(viewBy, range, stationId);
    // A ranking date of only spaces is left out altogether rather than sent empty; any other text
    // is trimmed but not checked to be a date.
    if (!rankingDate.trimmed().isEmpty()) query.emplace_back(QStringLiteral("ranking_date"), rankingDate.trimmed());
    return query;
}

QCoro::Task<RainfallAnalyticsModel> RainfallAnalyticsApiService::fetchRainfallAnalytics(
    QString range, QString rankingDate, std::optional<QString> stationId, QString viewBy) {
    auto reading = fetchDocument<RainfallAnalyticsModel>(QStringLiteral("/admin/rainfall-analytics"),
                                                         rainfallQuery(range, rankingDate, stationId, viewBy),
                                                         QStringLiteral("The rainfall analytics response is invalid."));
    co_return co_await std::move(reading);
}

} // namespace tovran
