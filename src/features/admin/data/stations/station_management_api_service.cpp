/*
 * Fetches the station list through an authenticated client and turns the reply into models,
 * reporting a wrong shape or an unreadable row as an ApiException. Disposal closes the client
 * once, whether it is asked for directly or reached through the destructor.
 */
#include "features/admin/data/stations/station_management_api_service.h"

#include "core/config/api_config.h"
#include "core/network/api_exception.h"

namespace tovran {

StationManagementApiService::StationManagementApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

StationManagementApiService::~StationManagementApiService() { dispose(); }

void StationManagementApiService::dispose() {
    // The destructor calls this again after an explicit dispose, and the flag keeps the client
    // from being closed a second time.
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

QCoro::Task<QList<StationManagementModel>> StationManagementApiService::fetchStations() {
    const Json reply = co_await client_->getJson(ApiConfig::apiUri(QStringLiteral("/admin/weather-stations")));
    const Json &data = jsonMember(reply, "data");
    if (!data.is_array()) throw ApiException(QStringLiteral("The station list response has an invalid format."));
    QList<StationManagementModel> stations;
    try {
        for (const Json &row : data) {
            // Thrown inside the try so that a non-object row ends in the same ApiException as a
            // standard exception from fromJson, with this text as its detail.
            if (!row.is_object()) throw std::runtime_error("Every station row must be an object.");
            stations << StationManagementModel::fromJson(row);
        }
    } catch (const std::exception &error) {
        throw ApiException(QStringLiteral("Some station information could not be interpreted."), std::nullopt,
                           QString::fromUtf8(error.what()));
    }
    co_return stations;
}

} // namespace tovran
