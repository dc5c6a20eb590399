#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;

// The alert command center: "/api/alert-center" (operational alerts worked out from the stations'
// latest readings with the same thresholds as the dashboard, plus the stored incident reports) and
// the incident reports under "/api/incident-reports". Office users see the whole city; a barangay
// responder sees and files only for the account's own barangay.
void registerAlertCenterRoutes(QHttpServer &server, BackendState &state);

} // namespace devbackend
