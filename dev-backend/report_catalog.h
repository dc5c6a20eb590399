#pragma once

#include "backend_json.h"
#include "stations_state.h"

#include <QString>

#include <span>
#include <vector>

namespace devbackend {

class BackendState;

// What a report can be made of: the weather variables with the statistics each one allows, the
// quality-control states, resolutions, formats and workbook groupings. The options route publishes
// exactly this, and the generate route accepts exactly this, so nothing offered can be refused later.

struct ReportStatistic {
    const char *key;
    const char *label;
};
// min, max, mean, sum.
std::span<const ReportStatistic> reportStatistics();
const ReportStatistic *reportStatistic(const QString &key);

struct ReportMetric {
    const char *key;
    const char *label;
    const char *unit;  // null for a unitless variable
    const char *aggregationStrategy;
    std::vector<const char *> supported;
    std::vector<const char *> defaults;
    int decimals;
    // The variable's value in one reading.
    double (*value)(const Observation &reading);

    bool supports(const QString &statistic) const;
};
std::span<const ReportMetric> reportMetrics();
const ReportMetric *reportMetric(const QString &key);

struct ReportKeyLabel {
    const char *key;
    const char *label;
};
std::span<const ReportKeyLabel> reportScopes();
// "raw" is every five-minute reading; the others group readings into city-time hours, days, months.
std::span<const ReportKeyLabel> reportAggregations();
std::span<const ReportKeyLabel> reportFormats();
// "single" puts every row on one data sheet; "month" gives each calendar month a sheet of its own.
std::span<const ReportKeyLabel> reportSheetGroupings();
const ReportKeyLabel *findKey(std::span<const ReportKeyLabel> options, const QString &key);

struct ReportQcStatus {
    int value;  // as stored with each reading
    const char *key;
    const char *label;
};
std::span<const ReportQcStatus> reportQcStatuses();
// Takes the request's whole number: a narrowing cast would turn 4294967297 into "passed".
const ReportQcStatus *reportQcStatus(qint64 value);

// The catalog document of GET /admin/reports/options.
Json reportOptionsJson(const BackendState &state);

} // namespace devbackend
