#include "core/services/station_map_api_service.h"

#include "core/config/api_config.h"
#include "core/network/api_exception.h"
#include "core/network/authenticated_api_client.h"

namespace tovran {

StationMapApiService::StationMapApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

StationMapApiService::~StationMapApiService() { dispose(); }

void StationMapApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

QString StationMapApiService::formatAsOf(const QDateTime &moment) {
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QCoro::Task<QList<MapStationModel>> StationMapApiService::fetchStations(std::optional<QDateTime> asOf) {
    QueryParameters query;
    if (asOf) query.emplace_back(QStringLiteral("as_of"), formatAsOf(*asOf));
    const QUrl uri = ApiConfig::apiUri(QStringLiteral("/stations/map"), query);
    const Json body = co_await client_->getJson(uri);
    const Json &data = jsonMember(body, "data");
    if (!data.is_array()) throw ApiException(QStringLiteral("The station map response has an invalid data format."));
    QList<MapStationModel> stations;
    stations.reserve(qsizetype(data.size()));
    try {
        for (const auto &element : data) {
            if (!element.is_object()) throw MapStationFormatError("A station entry is not an object.");
            stations.append(MapStationModel::fromJson(element));
        }
    } catch (const std::exception &error) {
        throw ApiException(QStringLiteral("Some station information could not be interpreted."), std::nullopt,
                           QString::fromUtf8(error.what()));
    }
    co_return stations;
}

} // namespace tovran
