#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;
class ReplyWorkers;

// GET "/api/citizen/map/layers" (a citizen's token): every barangay of the city with the latest
// figures of its own station, or of the nearest station when it has none, exactly as
// "/stations/map" shows that station at the same moment. No station is named or placed.
void registerCitizenMapRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers);

} // namespace devbackend
