#include "features/citizen/data/citizen_map_api_service.h"

#include "core/auth/session_refusal.h"
#include "core/config/api_config.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/reply_on_worker.h"

namespace tovran {

CitizenMapApiService::CitizenMapApiService(QObject *parent) : QObject(parent), client_(new ApiClient(this)) {}

CitizenMapApiService::~CitizenMapApiService() { dispose(); }

void CitizenMapApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

CitizenMapSummaryModel CitizenMapApiService::parseReply(const Json &reply) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw ApiException(QStringLiteral("The citizen map layer response is invalid."));
    return CitizenMapSummaryModel::fromJson(data);
}

QCoro::Task<CitizenMapSummaryModel> CitizenMapApiService::fetchMapLayers(QString token) {
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty()) throw ApiException(QStringLiteral("Authentication is required."), 401);
    HttpHeaders headers{{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + trimmed.toUtf8()}};
    // A refused token is the session's refusal as on every other signed-in call.
    auto request = awaitNotingRefusal(client_->getBody(
        ApiConfig::apiUri(QStringLiteral("/citizen/map/layers")), std::move(headers), BodyPieces::asArrived));
    ApiReplyBody body = co_await std::move(request);
    // Read on a worker: a large reply would otherwise hold the window while it is decoded.
    auto reading = readReplyOnWorker(std::move(body), &CitizenMapApiService::parseReply);
    co_return co_await std::move(reading);
}

} // namespace tovran
