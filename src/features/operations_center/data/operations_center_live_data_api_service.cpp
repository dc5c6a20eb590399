/*
 * Fetches the station map with one GET and turns it into a list of live stations. The body is kept
 * in the pieces it arrived in; joining, decoding and reading them all happen in the worker's
 * lambda, so the calling thread just waits for the finished list. Failures from any of these steps
 * reach the caller through the awaited task.
 */
#include "features/operations_center/data/operations_center_live_data_api_service.h"

#include "core/config/api_config.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/auth/authenticated_api_client.h"
#include "features/operations_center/data/operations_center_reply_reading.h"
#include "features/operations_center/models/operations_center_exception.h"

namespace tovran {

OperationsCenterLiveDataApiService::OperationsCenterLiveDataApiService(QObject *parent)
    : OperationsCenterApiService(parent) {}

// A subclass built this way must replace fetchStations, since the one here goes through client()
// and there is no client behind it.
OperationsCenterLiveDataApiService::OperationsCenterLiveDataApiService(WithoutBackend, QObject *parent)
    : OperationsCenterApiService(WithoutBackend{}, parent) {}

QList<OperationsCenterLiveStation> OperationsCenterLiveDataApiService::readReply(const Json &reply) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_array()) throw ApiException(QStringLiteral("The Operations Center live station response is invalid."));
    return operations_center_reply::interpreted(
        QStringLiteral("Some Operations Center live station data could not be interpreted."), [&] {
            QList<OperationsCenterLiveStation> stations;
            stations.reserve(qsizetype(data.size()));
            for (const auto &element : data) {
                // The throw leaves the loop and drops the stations already read, so one bad entry
                // among 300 yields no list, not a list of 299.
                if (!element.is_object()) {
                    throw OperationsCenterFormatException(
                        QStringLiteral("An Operations Center live station entry is invalid."));
                }
                stations << OperationsCenterLiveStation::fromJson(element);
            }
            return stations;
        });
}

QCoro::Task<QList<OperationsCenterLiveStation>> OperationsCenterLiveDataApiService::fetchStations() {
    // The whole network's list: joined from the pieces it arrived in and read
    // on a worker, in one trip.
    auto request = client().getBody(ApiConfig::apiUri(QStringLiteral("/stations/map")), BodyPieces::asArrived);
    ApiReplyBody reply = co_await std::move(request);
    // The lambda owns the reply and captures nothing of the service, so it can finish even if the
    // service is deleted meanwhile.
    auto reading = operations_center_reply::readOnWorker<QList<OperationsCenterLiveStation>>(
        [reply = std::move(reply)] { return readReply(ApiClient::decodeReply(reply.whole(), reply.contentType)); });
    auto result = co_await std::move(reading);
    co_return result;
}

} // namespace tovran
