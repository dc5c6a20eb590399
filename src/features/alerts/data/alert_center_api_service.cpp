#include "features/alerts/data/alert_center_api_service.h"

#include "core/config/api_config.h"
#include "core/network/api_exception.h"

namespace tovran {

AlertCenterApiService::AlertCenterApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

AlertCenterApiService::~AlertCenterApiService() { dispose(); }

void AlertCenterApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

AlertCenterDataModel AlertCenterApiService::parseReply(const Json &reply) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw ApiException(QStringLiteral("The alert center response has an invalid format."));
    try {
        return AlertCenterDataModel::fromJson(data);
    } catch (const std::exception &error) {
        throw ApiException(QStringLiteral("Some alert center information could not be interpreted."), std::nullopt,
                           QString::fromUtf8(error.what()));
    }
}

QCoro::Task<AlertCenterDataModel> AlertCenterApiService::fetchAlertCenter() {
    const Json reply = co_await client_->getJson(ApiConfig::apiUri(QStringLiteral("/alert-center")));
    co_return parseReply(reply);
}

} // namespace tovran
