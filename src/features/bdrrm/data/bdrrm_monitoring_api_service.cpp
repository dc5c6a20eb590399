#include "features/bdrrm/data/bdrrm_monitoring_api_service.h"

#include "core/config/api_config.h"
#include "core/network/api_exception.h"
#include "core/auth/authenticated_api_client.h"
#include "core/network/reply_on_worker.h"

#include <stdexcept>

namespace tovran {

BdrrmMonitoringApiService::BdrrmMonitoringApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

BdrrmMonitoringApiService::~BdrrmMonitoringApiService() { dispose(); }

void BdrrmMonitoringApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

QList<BdrrmStationModel> BdrrmMonitoringApiService::parseReply(const Json &reply) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_array()) throw ApiException(QStringLiteral("The barangay station response has an invalid format."));
    QList<BdrrmStationModel> stations;
    stations.reserve(qsizetype(data.size()));
    try {
        for (const auto &element : data) {
            if (!element.is_object())
                throw std::runtime_error("A barangay station entry has an invalid format.");
            stations.append(BdrrmStationModel::fromJson(element));
        }
    } catch (const ApiException &) {
        throw;
    } catch (const std::exception &error) {
        throw ApiException(QStringLiteral("Some barangay weather station information could not be interpreted."),
                           std::nullopt, QString::fromUtf8(error.what()));
    }
    return stations;
}

QCoro::Task<QList<BdrrmStationModel>> BdrrmMonitoringApiService::fetchStations() {
    auto request = client_->getBody(ApiConfig::apiUri(QStringLiteral("/stations/map")), BodyPieces::asArrived);
    ApiReplyBody body = co_await std::move(request);
    // The barangay's stations are picked from the whole network's list, read
    // on a worker and in full: a cut list could miss them. The worker joins
    // the pieces the body arrived in too, in the same trip.
    auto reading = readReplyOnWorker(std::move(body), &BdrrmMonitoringApiService::parseReply);
    co_return co_await std::move(reading);
}

} // namespace tovran
