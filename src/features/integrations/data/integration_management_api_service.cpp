/*
 * Sends the three integration requests through one authenticated client and turns the "data"
 * member of each reply into model objects. A reply whose "data" has the wrong shape raises an
 * ApiException, which reaches the caller through the awaited task. Activation also carries an
 * idempotency key that is held across failed attempts, so its request differs from the other two
 * in needing the service after the reply arrives.
 */
#include "features/integrations/data/integration_management_api_service.h"

#include "core/config/api_config.h"
#include "core/config/api_routes.h"
#include "core/network/api_exception.h"
#include "core/network/reply_on_worker.h"

#include <QPointer>

namespace tovran {

IntegrationManagementApiService::IntegrationManagementApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

IntegrationManagementApiService::~IntegrationManagementApiService() { dispose(); }

void IntegrationManagementApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

// The parsing lambda captures nothing and no member is used after the first await, so the reading
// does not depend on the service still existing. A single entry that is not an object fails the
// whole list instead of being skipped, so a partial list is never returned.
QCoro::Task<QList<ThirdPartyIntegrationStatus>> IntegrationManagementApiService::fetchIntegrations() {
    const QUrl uri = ApiConfig::apiUri(QStringLiteral("/admin/integrations"));
    auto request = client_->getBody(uri);
    ApiReplyBody body = co_await std::move(request);
    // Read on a worker, as every list reply is: its length is the server's to choose.
    auto reading = readReplyOnWorker(
        std::move(body),
        [](const Json &reply) {
            const Json &data = jsonMember(reply, "data");
            if (!data.is_array())
                throw ApiException(QStringLiteral("The integration status response has an invalid format."));
            QList<ThirdPartyIntegrationStatus> rows;
            rows.reserve(qsizetype(data.size()));
            for (const Json &element : data) {
                if (!element.is_object()) {
                    throw ApiException(
                        QStringLiteral("Some third-party integration information could not be interpreted."),
                        std::nullopt, QStringLiteral("An integration entry is not a JSON object."));
                }
                rows << ThirdPartyIntegrationStatus::fromJson(element);
            }
            return rows;
        },
        maxListEntriesKept);
    co_return co_await std::move(reading);
}

QCoro::Task<IntegrationCredentialTestResult> IntegrationManagementApiService::testCredential(QString credential,
                                                                                            QString provider) {
    Json body = Json::object();
    body["credential"] = ss(credential);
    const QUrl uri = ApiConfig::apiUri(ApiRoutes::adminIntegrationTest(provider));
    auto request = client_->postJson(uri, std::move(body));
    const Json reply = co_await std::move(request);
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw ApiException(QStringLiteral("The credential test response has an invalid format."));
    co_return IntegrationCredentialTestResult::fromJson(data);
}

QCoro::Task<ThirdPartyIntegrationStatus> IntegrationManagementApiService::activateCredential(QString activationToken,
                                                                                            QString credential,
                                                                                            QString provider) {
    Json body = Json::object();
    body["credential"] = ss(credential);
    body["activation_token"] = ss(activationToken);
    body["confirm_authorized_change"] = true;
    const QUrl uri = ApiConfig::apiUri(ApiRoutes::adminIntegrationActivate(provider));
    QPointer<IntegrationManagementApiService> self(this);
    // The key is derived from the body, so it has to be taken before the body is moved into the
    // request.
    HttpHeaders headers = idempotencyHeader(activateKey_.forRequest(body));
    auto request = client_->postJson(uri, std::move(body), std::move(headers));
    const Json reply = co_await std::move(request);
    // Reached only when the request returned a reply. If it throws, the key is kept and a retry
    // with the same token and credential can carry it again. The reset comes before the shape
    // check, so a malformed reply also ends the key's use. The service may have been destroyed
    // during the await, hence the test of self.
    if (self) activateKey_.reset();
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) {
        throw ApiException(QStringLiteral("The credential activation response has an invalid format."));
    }
    co_return ThirdPartyIntegrationStatus::fromJson(data);
}

} // namespace tovran
