#include "features/citizen/data/citizen_weather_api_service.h"

#include "core/config/api_config.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"

namespace tovran {

CitizenWeatherApiService::CitizenWeatherApiService(QObject *parent)
    : QObject(parent), client_(new ApiClient(this)) {}

CitizenWeatherApiService::~CitizenWeatherApiService() { dispose(); }

void CitizenWeatherApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

CitizenForecastModel CitizenWeatherApiService::parseReply(const Json &reply) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw ApiException(QStringLiteral("The weather forecast response is invalid."));
    return CitizenForecastModel::fromJson(data);
}

QCoro::Task<CitizenForecastModel> CitizenWeatherApiService::fetchValmorantForecast() {
    auto request = client_->getJson(ApiConfig::apiUri(QStringLiteral("/public/weather/valmorant/forecast")));
    const Json reply = co_await std::move(request);
    co_return parseReply(reply);
}

} // namespace tovran
