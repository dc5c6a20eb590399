/*
 * Requests the alert-center reply and turns its body into the model on a worker. parseReply is
 * static and touches no member of the service, which lets the worker run it apart from this
 * object. A malformed reply surfaces as an ApiException with a readable message.
 */
#include "features/alerts/data/alert_center_api_service.h"

#include "core/config/api_config.h"
#include "core/network/api_exception.h"
#include "core/network/reply_on_worker.h"

namespace tovran {

AlertCenterApiService::AlertCenterApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

AlertCenterApiService::AlertCenterApiService(WithoutBackend, QObject *parent) : QObject(parent) {}

AlertCenterApiService::~AlertCenterApiService() { dispose(); }

void AlertCenterApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // The pointer is null in a subclass built through WithoutBackend, so there is nothing to
    // close.
    if (client_) client_->close();
}

AlertCenterDataModel AlertCenterApiService::parseReply(const Json &reply) {
    const Json &data = jsonMember(reply, "data");
    // This check stands outside the try block, so a reply without a data object keeps its own
    // message and does not get the one for unreadable contents.
    if (!data.is_object()) throw ApiException(QStringLiteral("The alert center response has an invalid format."));
    try {
        return AlertCenterDataModel::fromJson(data);
    } catch (const std::exception &error) {
        // The parser's own text travels along as a separate detail, while the message stays
        // general. One malformed list entry is enough to end up here, because the models reject
        // the whole list.
        throw ApiException(QStringLiteral("Some alert center information could not be interpreted."), std::nullopt,
                           QString::fromUtf8(error.what()));
    }
}

QCoro::Task<AlertCenterDataModel> AlertCenterApiService::fetchAlertCenter() {
    auto request = client_->getBody(ApiConfig::apiUri(QStringLiteral("/alert-center")));
    ApiReplyBody reply = co_await std::move(request);
    // A busy season can bring a very long list: it is read on a worker, and
    // each list keeps what the page can show.
    auto reading = readReplyOnWorker(std::move(reply), &AlertCenterApiService::parseReply, maxListEntriesKept);
    co_return co_await std::move(reading);
}

} // namespace tovran
