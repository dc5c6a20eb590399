#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;
class ReplyWorkers;

// The operations dashboard: the three office reads under "/api/admin/dashboard/" and the city's
// public forecast.
void registerDashboardRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers);

} // namespace devbackend
