#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;

// GET "/api/admin/weather-stations": the registered stations in the registry's row form.
void registerStationRegistryRoutes(QHttpServer &server, BackendState &state);

} // namespace devbackend
