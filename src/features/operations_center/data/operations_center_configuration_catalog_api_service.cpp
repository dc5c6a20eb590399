/*
 * Fetches the configuration options with one GET and turns the raw body into a catalog. The body
 * is handed to a worker together with readReply, and the awaiting coroutine returns the result or
 * passes on the failure.
 */
#include "features/operations_center/data/operations_center_configuration_catalog_api_service.h"

#include "core/config/api_config.h"
#include "core/network/api_exception.h"
#include "core/auth/authenticated_api_client.h"
#include "features/operations_center/data/operations_center_reply_reading.h"

namespace tovran {

OperationsCenterConfigurationCatalogApiService::OperationsCenterConfigurationCatalogApiService(QObject *parent)
    : OperationsCenterApiService(parent) {}

// Static and free of shared state, so it can run on a worker.
OperationsCenterConfigurationCatalog OperationsCenterConfigurationCatalogApiService::readReply(const Json &reply) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) {
        throw ApiException(QStringLiteral("The Operations Center configuration options response is invalid."));
    }
    // A failure inside fromJson comes out as an ApiException with the original text as its cause.
    return operations_center_reply::interpreted(
        QStringLiteral("The Operations Center configuration options could not be interpreted."),
        [&] { return OperationsCenterConfigurationCatalog::fromJson(data); });
}

// Every registered station and active barangay: read on a worker, as the
// station map is.
QCoro::Task<OperationsCenterConfigurationCatalog> OperationsCenterConfigurationCatalogApiService::fetchCatalog() {
    // Nothing after this line uses the service's members.
    auto request = client().getBody(ApiConfig::apiUri(QStringLiteral("/admin/operations-center/options")));
    ApiReplyBody reply = co_await std::move(request);
    auto reading = readReplyOnWorker(std::move(reply), &readReply);
    co_return co_await std::move(reading);
}

} // namespace tovran
