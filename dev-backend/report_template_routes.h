#pragma once

#include "report_store.h"

#include <memory>

class QHttpServer;

namespace devbackend {

class BackendState;

// "/api/admin/reports/templates...": the template library and its governed lifecycle.
void registerReportTemplateRoutes(QHttpServer &server, BackendState &state, std::shared_ptr<ReportStore> store);

} // namespace devbackend
