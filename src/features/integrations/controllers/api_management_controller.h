#pragma once

#include "features/integrations/data/integration_management_api_service.h"

#include <QList>
#include <QObject>

#include <optional>

namespace tovran {

// The state behind the API management page: the provider integrations, the
// busy flags, the last messages and the activation a passed test leaves
// behind. A credential is activated only for the provider whose test passed,
// only after explicit confirmation, and only with a non-empty credential.
// Operations never throw; a failure's sentence lands in errorMessage().
class ApiManagementController : public QObject {
    Q_OBJECT
public:
    // Takes ownership of the service; creates one when none is given.
    explicit ApiManagementController(IntegrationManagementApiService *service = nullptr, QObject *parent = nullptr);
    ~ApiManagementController() override;

    const QList<ThirdPartyIntegrationStatus> &integrations() const { return integrations_; }
    bool isLoading() const { return isLoading_; }
    bool isTesting() const { return isTesting_; }
    bool isActivating() const { return isActivating_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    // Why the last status load failed, apart from the credential actions' messages.
    const std::optional<QString> &loadFailure() const { return loadFailure_; }
    const std::optional<QString> &successMessage() const { return successMessage_; }
    const std::optional<PendingIntegrationActivation> &pendingActivation() const { return pendingActivation_; }

    QCoro::Task<void> load();
    // True when the test passed and left a pending activation.
    QCoro::Task<bool> testCredential(QString credential, QString provider);
    // True when the backend activated the credential.
    QCoro::Task<bool> activateCredential(bool confirmed, QString credential, QString provider);

    void clearMessages();
    // Drops a pending activation and both messages; nothing when none is pending.
    void clearPendingActivation();

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    void notify();

    IntegrationManagementApiService *service_;
    bool disposed_ = false;
    bool isLoading_ = false;
    bool isTesting_ = false;
    bool isActivating_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> loadFailure_;
    std::optional<QString> successMessage_;
    QList<ThirdPartyIntegrationStatus> integrations_;
    std::optional<PendingIntegrationActivation> pendingActivation_;
};

} // namespace tovran
