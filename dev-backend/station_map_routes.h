#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;
class ReplyWorkers;

// GET "/api/stations/map[?as_of=]": every active station with its latest reading, now or as the
// network stood at a past moment.
void registerStationMapRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers);

} // namespace devbackend
