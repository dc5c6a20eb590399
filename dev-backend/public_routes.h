#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;

// Data anyone may read without a token, under "/api/public/".
void registerPublicRoutes(QHttpServer &server, BackendState &state);

} // namespace devbackend
