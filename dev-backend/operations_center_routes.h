#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;

// The operations center of office administrators:
// - GET and POST "/api/admin/operations-center/layouts", PUT ".../layouts/<id>": the workspace
//   layouts, kept in memory for the office as a whole. Every save raises the layout's version, and
//   an update must name the version it was made from: a stale one is refused with 409, so one
//   administrator never silently overwrites another's newer save.
// - GET "/api/admin/operations-center/options": what a tile may be configured with, from the same
//   stations and barangays as every other route.
void registerOperationsCenterRoutes(QHttpServer &server, BackendState &state);

} // namespace devbackend
