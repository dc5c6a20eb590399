/*
 * Fetches one station's trend for a chosen window and reads it on a worker. The raw body passes
 * through readReplyBody, which quotes numbers a double cannot hold and decodes the text, and then
 * through readReply, which checks the shape and builds the trend. Both are static, so the worker
 * needs nothing from the service object.
 */
#include "features/operations_center/data/operations_center_trend_data_api_service.h"

#include "core/config/api_config.h"
#include "core/config/api_routes.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/auth/authenticated_api_client.h"
#include "features/operations_center/data/operations_center_reply_reading.h"
#include "features/operations_center/models/operations_center_exception.h"

namespace tovran {

OperationsCenterTrendDataApiService::OperationsCenterTrendDataApiService(QObject *parent)
    : OperationsCenterApiService(parent) {}

// Without a client the fetchTrend below cannot send its request, so a subclass built this way must
// replace it.
OperationsCenterTrendDataApiService::OperationsCenterTrendDataApiService(WithoutBackend, QObject *parent)
    : OperationsCenterApiService(WithoutBackend{}, parent) {}

OperationsCenterStationTrend OperationsCenterTrendDataApiService::readReply(const Json &reply) {
    const Json &data = jsonMember(reply, "data");
    // Thrown outside interpreted, so this sentence reaches the caller without a cause attached.
    if (!data.is_object()) throw ApiException(QStringLiteral("The Operations Center trend response is invalid."));
    return operations_center_reply::interpreted(
        QStringLiteral("The Operations Center trend response could not be interpreted."),
        [&] { return OperationsCenterStationTrend::fromJson(data); });
}

OperationsCenterStationTrend OperationsCenterTrendDataApiService::readReplyBody(const QByteArray &body,
                                                                               const QByteArray &contentType) {
    // Only a UTF-8 body is read byte by byte as JSON text.
    const QByteArray text = ApiClient::isUtf8Json(contentType) ? quoteNonFiniteNumbers(body) : body;
    // The quoting has to come before this parse: JSON has no token for NaN or Infinity, and a
    // single one would cost the whole document.
    return readReply(ApiClient::decodeReply(text, contentType));
}

QCoro::Task<OperationsCenterStationTrend>
OperationsCenterTrendDataApiService::fetchTrend(QString stationId, OperationsCenterTrendWindow window) {
    // The trimmed form is both tested and sent, so " 12 " asks for station "12" and a blank ID
    // makes no request.
    const QString station = stationId.trimmed();
    if (station.isEmpty()) {
        throw OperationsCenterArgumentException(QStringLiteral("Operations Center trend station ID is required."),
                                                QStringLiteral("stationId"));
    }
    const QUrl uri = ApiConfig::apiUri(ApiRoutes::stationTrend(station),
                                       {{QStringLiteral("window"), operationsCenterTrendWindowApiValue(window)}});
    auto request = client().getBody(uri);
    ApiReplyBody reply = co_await std::move(request);
    // The reply is moved into the lambda, which keeps the bytes alive for as long as the worker
    // reads them.
    auto reading = operations_center_reply::readOnWorker<OperationsCenterStationTrend>(
        [reply = std::move(reply)] { return readReplyBody(reply.body, reply.contentType); });
    auto result = co_await std::move(reading);
    co_return result;
}

} // namespace tovran
