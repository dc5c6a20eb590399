#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;

// Sign-in, the own account and citizen registration, under "/api/auth/".
void registerAuthRoutes(QHttpServer &server, BackendState &state);

} // namespace devbackend
