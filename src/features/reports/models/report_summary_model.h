#pragma once

#include "core/json/json.h"

namespace tovran {

// The Reports page's counters.
struct ReportSummaryModel {
    qint64 templatesCount = 0;
    qint64 generatedToday = 0;

    static ReportSummaryModel fromJson(const Json &object);
};

} // namespace tovran
