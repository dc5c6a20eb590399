#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace tovran {

// The backend's answer to a controlled test of a candidate credential. A
// passed test carries a one-time token that authorizes activating that same
// credential.
struct IntegrationCredentialTestResult {
    bool passed = false;
    QString provider;
    std::optional<QString> stationId;  // the station the backend tested with
    std::optional<qint64> httpStatus;  // the provider's answer
    std::optional<qint64> responseMs;
    QString message = QStringLiteral("Credential test completed.");
    std::optional<QString> activationToken;
    std::optional<qint64> activationTokenExpiresInSeconds;

    static IntegrationCredentialTestResult fromJson(const Json &object);
};

// A passed test that may still be activated. The expiry is only shown: the
// backend decides whether the token is still good when the activation arrives.
struct PendingIntegrationActivation {
    static constexpr qint64 defaultExpiresInSeconds = 300;

    QString provider;  // as the backend echoed it
    QString activationToken;
    qint64 expiresInSeconds = defaultExpiresInSeconds;
    std::optional<QString> stationId;
    std::optional<qint64> httpStatus;
    std::optional<qint64> responseMs;

    // None unless the result carries a token.
    static std::optional<PendingIntegrationActivation> fromTestResult(const IntegrationCredentialTestResult &result);
};

} // namespace tovran
