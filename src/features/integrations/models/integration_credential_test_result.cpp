/*
 * Reads the backend's JSON answer to a credential test and, when that answer carries a token,
 * reduces it to the record that a later activation works from, with defaults for the texts and the
 * expiry.
 */
#include "features/integrations/models/integration_credential_test_result.h"

#include "core/json/lenient_json_reader.h"
#include "features/integrations/models/third_party_integration_status.h"

namespace tovran {

using namespace integration_json;

IntegrationCredentialTestResult IntegrationCredentialTestResult::fromJson(const Json &object) {
    IntegrationCredentialTestResult result;
    result.passed = lenient::flag(object, "passed");
    result.provider = plainText(object, "provider", QString());
    result.stationId = lenient::trimmedText(object, "station_id");
    result.httpStatus = jsonToInteger(jsonMember(object, "http_status"));
    result.responseMs = jsonToInteger(jsonMember(object, "response_ms"));
    result.message = plainText(object, "message", QStringLiteral("Credential test completed."));
    result.activationToken = lenient::trimmedText(object, "activation_token");
    result.activationTokenExpiresInSeconds = jsonToInteger(jsonMember(object, "activation_token_expires_in_seconds"));
    return result;
}

std::optional<PendingIntegrationActivation>
PendingIntegrationActivation::fromTestResult(const IntegrationCredentialTestResult &result) {
    // The token alone decides here; `passed` is not consulted. An absent token and an empty one
    // both give nothing.
    if (!result.activationToken || result.activationToken->isEmpty()) return std::nullopt;
    PendingIntegrationActivation pending;
    pending.provider = result.provider;
    pending.activationToken = *result.activationToken;
    // Without an expiry in the answer this is 300 seconds, five whole minutes; a value that was
    // sent is taken as it is, zero included.
    pending.expiresInSeconds = result.activationTokenExpiresInSeconds.value_or(defaultExpiresInSeconds);
    pending.stationId = result.stationId;
    pending.httpStatus = result.httpStatus;
    pending.responseMs = result.responseMs;
    return pending;
}

} // namespace tovran
