/*
 * Fetches the heat and temperature analytics: builds the address from the shared query, awaits the
 * JSON, and turns its data part into the model.
 */
#include "features/admin/data/analytics/heat_temperature_analytics_api_service.h"

#include "core/config/api_config.h"
#include "features/admin/data/analytics/analytics_request.h"

namespace tovran {

HeatTemperatureAnalyticsApiService::HeatTemperatureAnalyticsApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

HeatTemperatureAnalyticsApiService::~HeatTemperatureAnalyticsApiService() { dispose(); }

void HeatTemperatureAnalyticsApiService::dispose() {
    // The destructor calls this again after an explicit dispose, so the flag lets the client be
    // closed just once.
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

QCoro::Task<HeatTemperatureAnalyticsModel> HeatTemperatureAnalyticsApiService::fetchHeatTemperatureAnalytics(
    QString range, std::optional<QString> stationId, QString viewBy) {
    const QUrl uri = ApiConfig::apiUri(QStringLiteral("/admin/heat-temperature-analytics"),
                                       analyticsQuery(viewBy, range, stationId));
    // Nothing is caught here; an exception from the request or the parsing reaches whoever awaits
    // the task.
    const Json reply = co_await client_->getJson(uri);
    co_return HeatTemperatureAnalyticsModel::fromJson(analyticsDocumentData(
        reply, QStringLiteral("The heat index and temperature analytics response is invalid.")));
}

} // namespace tovran
