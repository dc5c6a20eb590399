#pragma once

#include "core/auth/authenticated_api_client.h"
#include "core/network/idempotency_key.h"
#include "features/integrations/models/integration_credential_test_result.h"
#include "features/integrations/models/third_party_integration_status.h"

#include <QList>
#include <QObject>

namespace tovran {

// The backend's provider credentials under "/admin/integrations": the status
// list, a controlled test of a candidate credential, and the activation of a
// credential that passed. Every failure is an ApiException users may read.
class IntegrationManagementApiService : public QObject {
    Q_OBJECT
public:
    explicit IntegrationManagementApiService(QObject *parent = nullptr);
    ~IntegrationManagementApiService() override;

    QCoro::Task<QList<ThirdPartyIntegrationStatus>> fetchIntegrations();
    QCoro::Task<IntegrationCredentialTestResult> testCredential(QString credential, QString provider);
    QCoro::Task<ThirdPartyIntegrationStatus> activateCredential(QString activationToken, QString credential,
                                                               QString provider);

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    AuthenticatedApiClient *client_;
    IdempotencyKey activateKey_;
    bool disposed_ = false;
};

} // namespace tovran
