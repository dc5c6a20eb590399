/*
 * Fetches the wind analytics with the shared view, range and station query, and converts the
 * reply's data part into the model.
 */
#include "features/admin/data/analytics/wind_analytics_api_service.h"

#include "core/config/api_config.h"
#include "features/admin/data/analytics/analytics_request.h"

namespace tovran {

WindAnalyticsApiService::WindAnalyticsApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

WindAnalyticsApiService::~WindAnalyticsApiService() { dispose(); }

void WindAnalyticsApiService::dispose() {
    if (disposed_) return;
    // Set before closing, so a call that comes back here during close() returns at once.
    disposed_ = true;
    client_->close();
}

QCoro::Task<WindAnalyticsModel> WindAnalyticsApiService::fetchWindAnalytics(
    QString range, std::optional<QString> stationId, QString viewBy) {
    const QUrl uri = ApiConfig::apiUri(QStringLiteral("/admin/wind-analytics"),
                                       analyticsQuery(viewBy, range, stationId));
    const Json reply = co_await client_->getJson(uri);
    // The sentence is handed to analyticsDocumentData along with the reply, naming this document
    // as the invalid one.
    co_return WindAnalyticsModel::fromJson(analyticsDocumentData(
        reply, QStringLiteral("The wind analytics response is invalid.")));
}

} // namespace tovran
