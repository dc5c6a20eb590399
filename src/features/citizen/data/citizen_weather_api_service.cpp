/*
 * Fetches the public forecast in two awaited stages: the client delivers the reply body, then
 * parseReply turns it into a model on a worker. parseReply is static and works from its argument
 * alone, so the worker needs no access to the service object.
 */
#include "features/citizen/data/citizen_weather_api_service.h"

#include "core/config/api_config.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/reply_on_worker.h"

namespace tovran {

CitizenWeatherApiService::CitizenWeatherApiService(QObject *parent)
    : QObject(parent), client_(new ApiClient(this)) {}

CitizenWeatherApiService::~CitizenWeatherApiService() { dispose(); }

void CitizenWeatherApiService::dispose() {
    // Lets the destructor call this again after an explicit dispose without closing the client
    // twice.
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
    // The empty braces stand where a signed-in call would pass its Authorization header.
    auto request = client_->getBody(ApiConfig::apiUri(QStringLiteral("/public/weather/valmorant/forecast")), {},
                                    BodyPieces::asArrived);
    // The body is moved from stage to stage, since nothing here needs it after the parse.
    ApiReplyBody body = co_await std::move(request);
    // Read on a worker: a large reply would otherwise hold the window while it is decoded.
    auto reading = readReplyOnWorker(std::move(body), &CitizenWeatherApiService::parseReply);
    co_return co_await std::move(reading);
}

} // namespace tovran
