#pragma once

#include <memory>

class QHttpServer;

namespace devbackend {

class BackendState;

// Read on every request, so a test may change it while the server runs.
struct StationTrendRouteConfig {
    // The most observations one trend carries; older ones beyond it are left out and the trend
    // says it was truncated. A day of five-minute readings fits, so only tests lower it.
    int pointLimit = 500;
};

// GET "/api/stations/<station ID>/readings/trend?window=1h|3h|6h|12h|24h": a station's observations
// over the window up to now, oldest first, from the same series as "/stations/map" and the
// analytics, so the newest point is the reading the map shows at that moment. Office users see
// every registered station, a barangay responder those of the own barangay.
void registerStationTrendRoutes(QHttpServer &server, BackendState &state,
                                std::shared_ptr<StationTrendRouteConfig> config);

} // namespace devbackend
