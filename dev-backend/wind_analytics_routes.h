#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;
class ReplyWorkers;

// GET "/api/admin/wind-analytics": the network's wind now, speed and gust history, the direction
// distribution, the station ranking, decision support, data quality and the gust thresholds, from the
// same observations as the map, the dashboard and the other analytics.
void registerWindAnalyticsRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers);

} // namespace devbackend
