#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;

// The outside providers' server-side credentials, for administrators only:
// GET /api/admin/integrations lists them with the credential masked;
// POST /api/admin/integrations/{key}/test tries a candidate credential against the provider and,
// when it passes, hands out a single-use activation token valid for five minutes;
// POST /api/admin/integrations/{key}/activate puts that same credential in force when the token,
// the credential and "confirm_authorized_change": true come together. No credential is ever
// answered, stored or logged in clear: only its masked form and a hash are kept.
void registerIntegrationRoutes(QHttpServer &server, BackendState &state);

} // namespace devbackend
