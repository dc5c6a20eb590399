/*
 * Fetches the rainfall analytics in one awaited request. rainfallQuery() extends the shared
 * analytics query with the ranking date, and the reply's data part becomes the model. The client
 * is a child of the service, and dispose() closes it.
 */
#include "features/admin/data/analytics/rainfall_analytics_api_service.h"

#include "features/admin/data/analytics/analytics_request.h"

namespace tovran {

RainfallAnalyticsApiService::RainfallAnalyticsApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

// Child objects are deleted only later, by the QObject base destructor, so client_ is still valid
// here.
RainfallAnalyticsApiService::~RainfallAnalyticsApiService() { dispose(); }

void RainfallAnalyticsApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

QueryParameters RainfallAnalyticsApiService::rainfallQuery(const QString &range, const QString &rankingDate,
                                                           const std::optional<QString> &stationId,
                                                           const QString &viewBy) {
    QueryParameters query = analyticsQuery(viewBy, range, stationId);
    // A date of spaces only counts as none, so the parameter is left out rather than sent empty.
    if (!rankingDate.trimmed().isEmpty()) query.emplace_back(QStringLiteral("ranking_date"), rankingDate.trimmed());
    return query;
}

QCoro::Task<RainfallAnalyticsModel> RainfallAnalyticsApiService::fetchRainfallAnalytics(
    QString range, QString rankingDate, std::optional<QString> stationId, QString viewBy) {
    const QUrl uri = ApiConfig::apiUri(QStringLiteral("/admin/rainfall-analytics"),
                                       rainfallQuery(range, rankingDate, stationId, viewBy));
    // The address is complete before this suspension, so only the reply is still needed
    // afterwards.
    const Json reply = co_await client_->getJson(uri);
    co_return RainfallAnalyticsModel::fromJson(
        analyticsDocumentData(reply, QStringLiteral("The rainfall analytics response is invalid.")));
}

} // namespace tovran
