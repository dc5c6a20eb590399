/*
 * Drives loading, testing and activating provider credentials, and reports state changes through
 * changed(). A passed test stores a pending activation, and activateCredential() sends nothing
 * without one for the same provider. Each operation raises its busy flag, drops the old error,
 * awaits the service and then writes the outcome. The controller may be disposed or destroyed
 * while an operation is suspended, so both are checked after each await before any result is
 * stored.
 */
#include "features/integrations/controllers/api_management_controller.h"

#include "core/network/api_exception.h"

#include <QPointer>

namespace tovran {

namespace {

const QString activatedMessage = QStringLiteral(
    "Credential activated successfully. Subsequent provider requests will use the new server-side credential.");

// A provider or a proxy may quote the rejected credential back in its
// message; that text is shown on screen, so the credential is masked out of it.
QString withoutCredential(QString text, const QString &credential) {
    // QString::replace with an empty search text would insert the mask around every character,
    // hence the check. The mask is four bullets whatever the credential's length: with "abc", "key
    // abc rejected" becomes "key •••• rejected".
    if (!credential.isEmpty()) text.replace(credential, QStringLiteral("\u2022\u2022\u2022\u2022"));
    return text;
}

} // namespace

ApiManagementController::ApiManagementController(IntegrationManagementApiService *service, QObject *parent)
    : QObject(parent), service_(service ? service : new IntegrationManagementApiService) {
    service_->setParent(this);
}

ApiManagementController::~ApiManagementController() { dispose(); }

// The flag is set before the service is disposed, so an operation that resumes as a result finds
// it and ends without storing or emitting anything. Repeated calls, such as an explicit one
// followed by the destructor's, do nothing.
void ApiManagementController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    pendingActivation_.reset();
    service_->dispose();
}

void ApiManagementController::notify() {
    if (!disposed_) emit changed();
}

void ApiManagementController::clearMessages() {
    errorMessage_.reset();
    successMessage_.reset();
    notify();
}

void ApiManagementController::clearPendingActivation() {
    if (!pendingActivation_) return;
    pendingActivation_.reset();
    errorMessage_.reset();
    successMessage_.reset();
    notify();
}

// A call made while another load runs returns at once without waiting for it. On failure the rows
// already held stay in place; loadFailure_ keeps its previous value until the new outcome is
// known.
QCoro::Task<void> ApiManagementController::load() {
    if (disposed_ || isLoading_) co_return;
    QPointer<ApiManagementController> self(this);
    isLoading_ = true;
    errorMessage_.reset();
    notify();

    std::optional<QList<ThirdPartyIntegrationStatus>> rows;
    std::exception_ptr failure;
    try {
        auto request = service_->fetchIntegrations();
        rows = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // The order matters: disposed_ is a member and may be read only once self shows that the
    // controller still exists.
    if (!self || disposed_) co_return;
    if (rows) {
        integrations_ = std::move(*rows);
        loadFailure_.reset();
    } else {
        errorMessage_ = failureSentence(failure, QStringLiteral("Integration status could not be loaded."));
        loadFailure_ = errorMessage_;
    }
    isLoading_ = false;
    notify();
}

// Starting a test drops any earlier pending activation, even when the credential turns out to be
// blank, so an old token cannot outlive a new attempt. While a test or activation runs, the call
// returns false and leaves the messages alone.
QCoro::Task<bool> ApiManagementController::testCredential(QString credential, QString provider) {
    if (disposed_ || isTesting_ || isActivating_) co_return false;
    const QString trimmed = credential.trimmed();
    if (trimmed.isEmpty()) {
        errorMessage_ = QStringLiteral("Enter the provider credential before testing.");
        pendingActivation_.reset();
        notify();
        co_return false;
    }
    QPointer<ApiManagementController> self(this);
    isTesting_ = true;
    errorMessage_.reset();
    successMessage_.reset();
    pendingActivation_.reset();
    notify();

    std::optional<IntegrationCredentialTestResult> result;
    std::exception_ptr failure;
    try {
        auto request = service_->testCredential(trimmed, provider);
        result = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_) co_return false;
    isTesting_ = false;
    if (!result) {
        errorMessage_ =
            withoutCredential(failureSentence(failure, QStringLiteral("The provider credential could not be tested.")),
                              trimmed);
        notify();
        co_return false;
    }
    const auto pending = result->passed ? PendingIntegrationActivation::fromTestResult(*result) : std::nullopt;
    if (!pending) {
        // A pass without a token cannot be activated, so it is reported as a failure.
        errorMessage_ = withoutCredential(result->message, trimmed);
        notify();
        co_return false;
    }
    pendingActivation_ = pending;
    successMessage_ = withoutCredential(result->message, trimmed);
    notify();
    co_return true;
}

// Refusals for a missing test, another provider, no confirmation or a blank credential come before
// any request and keep the pending activation, so the user can correct the input and try again
// without a new test.
QCoro::Task<bool> ApiManagementController::activateCredential(bool confirmed, QString credential, QString provider) {
    if (disposed_ || isTesting_ || isActivating_) co_return false;
    const QString trimmed = credential.trimmed();
    const auto refuse = [this](const QString &text) {
        errorMessage_ = text;
        notify();
        return false;
    };
    if (!pendingActivation_ || pendingActivation_->provider != provider)
        co_return refuse(QStringLiteral("Test this credential successfully before activation."));
    if (!confirmed) co_return refuse(QStringLiteral("Confirm System Administrator authorization before activation."));
    if (trimmed.isEmpty()) co_return refuse(QStringLiteral("Enter the tested credential before activation."));

    QPointer<ApiManagementController> self(this);
    isActivating_ = true;
    errorMessage_.reset();
    successMessage_.reset();
    notify();

    std::optional<ThirdPartyIntegrationStatus> updated;
    std::exception_ptr failure;
    try {
        auto request = service_->activateCredential(pendingActivation_->activationToken, trimmed, provider);
        updated = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_) co_return false;
    if (failure && isAnswerLost(failure)) {
        // The activation may have gone through. The token is kept, so sending it again carries
        // the same key and gets the first answer back; the list read again shows the outcome.
        auto reload = load();
        // load() clears errorMessage_ when it starts and may set its own, so the lost-answer
        // sentence is written only afterwards. isActivating_ stays true during the reload, which
        // keeps a new test from replacing the retained token.
        co_await std::move(reload);
        if (!self || disposed_) co_return false;
        isActivating_ = false;
        errorMessage_ = lostAnswerSentence(QStringLiteral("The credential may have been activated"));
        notify();
        co_return false;
    }
    // Otherwise the token is spent, whatever the outcome: a further attempt needs a new test.
    pendingActivation_.reset();
    isActivating_ = false;
    if (!updated) {
        errorMessage_ = withoutCredential(
            failureSentence(failure, QStringLiteral("The provider credential could not be activated.")), trimmed);
        notify();
        co_return false;
    }
    // The provider's row is replaced where it stands, keeping the list order; a provider not yet
    // listed is appended.
    QList<ThirdPartyIntegrationStatus> rows = integrations_;
    const auto same = std::find_if(rows.begin(), rows.end(), [&](const ThirdPartyIntegrationStatus &row) {
        return row.provider == updated->provider;
    });
    if (same != rows.end()) {
        *same = std::move(*updated);
    } else {
        rows << std::move(*updated);
    }
    integrations_ = std::move(rows);
    successMessage_ = activatedMessage;
    notify();
    co_return true;
}

} // namespace tovran
