/*
 * Fetches the dashboard's figures and turns each JSON reply into its model. Each fetch awaits
 * getJson on one of two clients, has requireData pick out the `data` object, then reads the model
 * or models from it with fromJson. A reply of the wrong shape leaves as an exception through the
 * awaited task.
 */
#include "features/dashboard/data/admin_dashboard_api_service.h"

#include "core/config/api_config.h"
#include "core/json/strict_json_reader.h"
#include "core/network/api_exception.h"

namespace tovran {

namespace {
// Returns a reference into `reply`, so the caller must keep the reply alive while it reads the
// data. `sentence` becomes the exception's text when `data` is not an object.
const Json &requireData(const Json &reply, const char *sentence) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw ApiException(QString::fromUtf8(sentence));
    return data;
}
} // namespace

AdminDashboardApiService::AdminDashboardApiService(QObject *parent)
    : QObject(parent), bearerClient_(new AuthenticatedApiClient(this)), publicClient_(new ApiClient(this)) {}

AdminDashboardApiService::~AdminDashboardApiService() { dispose(); }

// Can run twice, from the controller's dispose() and again from the destructor, so both close()
// calls have to bear a repeat.
void AdminDashboardApiService::dispose() {
    bearerClient_->close();
    publicClient_->close();
}

QCoro::Task<DashboardSummaryModel> AdminDashboardApiService::fetchDashboardSummary() {
    const Json reply = co_await bearerClient_->getJson(ApiConfig::apiUri(QStringLiteral("/admin/dashboard/summary")));
    co_return DashboardSummaryModel::fromJson(requireData(reply, "The dashboard summary response is invalid."));
}

QCoro::Task<QList<StationHealthItemModel>> AdminDashboardApiService::fetchStationHealth() {
    const Json reply =
        co_await bearerClient_->getJson(ApiConfig::apiUri(QStringLiteral("/admin/dashboard/station-health")));
    const Json &data = requireData(reply, "The station health response is invalid.");
    const Json &stations = jsonMember(data, "stations");
    if (!stations.is_array()) throw ApiException(QStringLiteral("The station health list is invalid."));
    QList<StationHealthItemModel> items;
    for (const auto &element : stations) {
        // One bad entry fails the whole list rather than being skipped; an empty array gives an
        // empty list.
        if (!element.is_object()) throw JsonFormatError("Every station health entry must be an object.");
        items << StationHealthItemModel::fromJson(element);
    }
    co_return items;
}

QCoro::Task<RainfallOverviewModel> AdminDashboardApiService::fetchRainfallOverview() {
    const Json reply =
        co_await bearerClient_->getJson(ApiConfig::apiUri(QStringLiteral("/admin/dashboard/rainfall-overview")));
    co_return RainfallOverviewModel::fromJson(requireData(reply, "The rainfall overview response is invalid."));
}

QCoro::Task<CurrentWeatherModel> AdminDashboardApiService::fetchValmorantForecast() {
    const Json reply =
        co_await publicClient_->getJson(ApiConfig::apiUri(QStringLiteral("/public/weather/valmorant/forecast")));
    co_return CurrentWeatherModel::fromJson(requireData(reply, "The Valmorant weather response is invalid."));
}

} // namespace tovran
