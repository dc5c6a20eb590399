#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;

// The office's weather-station registry: list, provider verification, registration, editing,
// removal, the barangays free for a station and one station's live summary. Every figure comes
// from the shared station state, so the dashboard and the map follow each change.
void registerWeatherStationRoutes(QHttpServer &server, BackendState &state);

} // namespace devbackend
