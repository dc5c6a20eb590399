/*
 * Reads the two page counters from the summary object; a missing count or a fraction such as 2.5
 * becomes 0.
 */
#include "features/reports/models/report_summary_model.h"

#include "features/reports/models/report_json_rules.h"

namespace tovran {

ReportSummaryModel ReportSummaryModel::fromJson(const Json &object) {
    ReportSummaryModel model;
    model.templatesCount = report_json::counter(object, "templates_count", 0);
    model.generatedToday = report_json::counter(object, "generated_today", 0);
    return model;
}

} // namespace tovran
