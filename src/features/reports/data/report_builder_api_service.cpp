#include "features/reports/data/report_builder_api_service.h"

#include "core/auth/authenticated_api_client.h"
#include "core/config/api_config.h"
#include "core/network/api_exception.h"
#include "core/network/reply_on_worker.h"

namespace tovran {

ReportBuilderApiService::ReportBuilderApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

ReportBuilderApiService::~ReportBuilderApiService() { dispose(); }

void ReportBuilderApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

ReportBuilderOptionsModel ReportBuilderApiService::readOptionsReply(const Json &reply) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw ApiException(QStringLiteral("The Report Builder options response is invalid."));
    try {
        return ReportBuilderOptionsModel::fromJson(data);
    } catch (const std::exception &failure) {
        throw ApiException(QStringLiteral("Some Report Builder options could not be interpreted."), std::nullopt,
                           QString::fromUtf8(failure.what()));
    }
}

QCoro::Task<ReportBuilderOptionsModel> ReportBuilderApiService::fetchOptions() {
    auto request = client_->getBody(ApiConfig::apiUri(QStringLiteral("/admin/reports/options")));
    ApiReplyBody body = co_await std::move(request);
    // Every station and barangay of the city is in it: read it off the window
    // thread, and whole, since a catalog cut short would offer half a list.
    auto reading = readReplyOnWorker(std::move(body), &ReportBuilderApiService::readOptionsReply);
    co_return co_await std::move(reading);
}

} // namespace tovran
