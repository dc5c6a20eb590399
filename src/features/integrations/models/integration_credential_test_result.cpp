#include "features/integrations/models/integration_credential_test_result.h"

#include "features/integrations/models/third_party_integration_status.h"

namespace tovran {

using namespace integration_json;

IntegrationCredentialTestResult IntegrationCredentialTestResult::fromJson(const Json &object) {
    IntegrationCredentialTestResult result;
    result.passed = literalTrue(jsonMember(object, "passed"));
    result.provider = plainText(object, "provider", QString());
    result.stationId = optionalString(jsonMember(object, "station_id"));
    result.httpStatus = intValue(jsonMember(object, "http_status"));
    result.responseMs = intValue(jsonMember(object, "response_ms"));
    result.message = plainText(object, "message", QStringLiteral("Credential test completed."));
    result.activationToken = optionalString(jsonMember(object, "activation_token"));
    result.activationTokenExpiresInSeconds = intValue(jsonMember(object, "activation_token_expires_in_seconds"));
    return result;
}

std::optional<PendingIntegrationActivation>
PendingIntegrationActivation::fromTestResult(const IntegrationCredentialTestResult &result) {
    if (!result.activationToken || result.activationToken->isEmpty()) return std::nullopt;
    PendingIntegrationActivation pending;
    pending.provider = result.provider;
    pending.activationToken = *result.activationToken;
    pending.expiresInSeconds = result.activationTokenExpiresInSeconds.value_or(defaultExpiresInSeconds);
    pending.stationId = result.stationId;
    pending.httpStatus = result.httpStatus;
    pending.responseMs = result.responseMs;
    return pending;
}

} // namespace tovran
