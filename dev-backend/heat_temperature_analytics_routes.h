#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;
class ReplyWorkers;

// GET "/api/admin/heat-temperature-analytics": the current heat situation, the station ranking by heat
// index, the trend over the range, decision support and data quality, from the same observations as
// the map, the dashboard and the other analytics.
void registerHeatTemperatureAnalyticsRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers);

} // namespace devbackend
