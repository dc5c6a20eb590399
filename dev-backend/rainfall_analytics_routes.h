#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;
class ReplyWorkers;

// GET "/api/admin/rainfall-analytics": rolling accumulations, the trusted rainfall timeline and the
// daily station ranking, all computed from the same station observations as the map and dashboard.
void registerRainfallAnalyticsRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers);

} // namespace devbackend
