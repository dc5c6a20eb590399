#pragma once

#include <memory>

class QHttpServer;

namespace devbackend {

class BackendState;
class ReplyWorkers;
struct ReportStore;

// Everything under "/api/admin/reports/": the summary, the governed template library (system and
// custom templates; edit, visibility, archive, Trash and restore under version checks and
// administrative override), the option catalog, report generation into real PDF, XLSX and CSV
// files from the same observations as the analytics, and the generated reports with archive,
// restore and export. Office users only. Gives the store the routes keep.
std::shared_ptr<ReportStore> registerReportRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers);

// Adds `count` generated reports of one run by the office's staff account (a week of the city's
// daily figures as CSV), generated a second apart up to now: an office with a long history.
void seedGeneratedReports(ReportStore &store, BackendState &state, int count);

} // namespace devbackend
