#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;
class ReplyWorkers;

// Everything under "/api/admin/reports/": the summary, the governed template library (system and
// custom templates; edit, visibility, archive, Trash and restore under version checks and
// administrative override), the option catalog, report generation into real PDF, XLSX and CSV
// files from the same observations as the analytics, and the generated reports with archive,
// restore and export. Office users only.
void registerReportRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers);

} // namespace devbackend
