/*
 * Holds the fixed tables of what a report may be made of, finds their entries by key or value, and
 * describes them as JSON for choosing a report's options. The lookups return pointers into tables
 * that last as long as the program, or null when nothing matches, so callers neither free them nor
 * may skip the null check. The options JSON reads the same tables and adds the barangays and
 * stations of the backend state.
 */
#include "report_catalog.h"

#include "analytics_observations.h"
#include "backend_state.h"

#include <algorithm>

namespace devbackend {
namespace {

// Every statistic a metric supports needs a row here, because the options JSON takes its label
// from the row it finds.
constexpr ReportStatistic kStatistics[] = {
    {"min", "Minimum"},
    {"max", "Maximum"},
    {"mean", "Mean"},
    {"sum", "Total"},
};

// Rainfall is the rain of each reading's five minutes, the same figure the rainfall analytics sum.
const std::vector<ReportMetric> &metrics() {
    // Built once on first use, even if two threads ask together, and never changed afterwards, so
    // pointers to its entries stay valid. In each row the supported statistics come before the
    // defaults, and a default must also be supported: the options mark defaults only while walking
    // the supported list. A metric without a unit, such as the UV index, has a null pointer there.
    static const std::vector<ReportMetric> list{
        {"temperature", "Air Temperature", "°C", "average", {"min", "max", "mean"}, {"min", "max", "mean"}, 1,
         [](const Observation &r) { return r.tempC; }},
        {"humidity", "Relative Humidity", "%", "average", {"min", "max", "mean"}, {"mean"}, 0,
         [](const Observation &r) { return r.humidityPercent; }},
        {"dew_point", "Dew Point", "°C", "average", {"min", "max", "mean"}, {"mean"}, 1,
         [](const Observation &r) { return r.dewPointC; }},
        {"heat_index", "Heat Index", "°C", "maximum", {"max", "mean"}, {"max"}, 1,
         [](const Observation &r) { return r.heatIndexC; }},
        {"rainfall", "Rainfall", "mm", "sum", {"sum", "max"}, {"sum"}, 2,
         [](const Observation &r) { return rainfallMm(r); }},
        {"rain_rate", "Rain Rate", "mm/h", "maximum", {"max", "mean"}, {"max"}, 1,
         [](const Observation &r) { return r.precipRateMmPerHr; }},
        {"wind_speed", "Wind Speed", "km/h", "average", {"mean", "max"}, {"mean", "max"}, 1,
         [](const Observation &r) { return r.windSpeedKph; }},
        {"wind_gust", "Wind Gust", "km/h", "maximum", {"max"}, {"max"}, 1,
         [](const Observation &r) { return r.windGustKph; }},
        {"pressure", "Air Pressure", "hPa", "average", {"min", "max", "mean"}, {"mean"}, 1,
         [](const Observation &r) { return r.pressureHpa; }},
        {"uv_index", "UV Index", nullptr, "maximum", {"max", "mean"}, {"max"}, 1,
         [](const Observation &r) { return r.uvIndex; }},
        {"solar_radiation", "Solar Radiation", "W/m²", "average", {"mean", "max"}, {"mean"}, 0,
         [](const Observation &r) { return r.solarRadiation; }},
    };
    return list;
}

constexpr ReportKeyLabel kScopes[] = {
    {"citywide", "Citywide"},
    {"barangay", "Barangay"},
    {"stations", "Selected Stations"},
};
constexpr ReportKeyLabel kAggregations[] = {
    {"raw", "Raw (5-minute)"},
    {"hourly", "Hourly"},
    {"daily", "Daily"},
    {"monthly", "Monthly"},
};
constexpr ReportKeyLabel kFormats[] = {
    {"pdf", "PDF Document"},
    {"xlsx", "Excel Workbook (XLSX)"},
    {"csv", "CSV Table"},
};
constexpr ReportKeyLabel kSheetGroupings[] = {
    {"single", "Single sheet"},
    {"month", "One sheet per month"},
};
constexpr ReportKeyLabel kSections[] = {
    {"summary", "Station Summary"},
    {"observations", "Observation Tables"},
    {"figures", "Figures"},
};
// The row order is the order of the options, not that of the values: the first row has value 1.
// Look a status up by its value, never by its position.
constexpr ReportQcStatus kQcStatuses[] = {
    {1, "passed", "Passed"},
    {0, "not_checked", "Not Checked"},
    {2, "questionable", "Questionable"},
    {3, "failed", "Failed"},
};

// Keeps the order of the table, so moving a row there changes the order a client receives.
Json keyLabels(std::span<const ReportKeyLabel> options) {
    Json list = Json::array();
    for (const ReportKeyLabel &option : options) list.push_back(Json{{"key", option.key}, {"label", option.label}});
    return list;
}

Json keys(const std::vector<const char *> &list) {
    Json out = Json::array();
    for (const char *key : list) out.push_back(key);
    return out;
}

// Compares the text, not the pointers, since equal literals need not share an address.
bool contains(const std::vector<const char *> &list, const char *key) {
    return std::any_of(list.begin(), list.end(), [&](const char *k) { return QLatin1String(k) == QLatin1String(key); });
}

} // namespace

std::span<const ReportStatistic> reportStatistics() { return kStatistics; }

// The match is exact, including case: "max" is found, "Max" gives null.
const ReportStatistic *reportStatistic(const QString &key) {
    for (const ReportStatistic &statistic : kStatistics)
        if (key == QLatin1String(statistic.key)) return &statistic;
    return nullptr;
}

// Tells whether a metric offers a statistic, by exact key: rainfall accepts "sum" and "max" but
// not "mean".
bool ReportMetric::supports(const QString &statistic) const {
    return std::any_of(supported.begin(), supported.end(), [&](const char *k) { return statistic == QLatin1String(k); });
}

std::span<const ReportMetric> reportMetrics() { return metrics(); }

// Also matches case exactly, and gives null for an unknown metric.
const ReportMetric *reportMetric(const QString &key) {
    for (const ReportMetric &metric : metrics())
        if (key == QLatin1String(metric.key)) return &metric;
    return nullptr;
}

// These spans view static tables, so they stay valid and own nothing.
std::span<const ReportKeyLabel> reportScopes() { return kScopes; }
std::span<const ReportKeyLabel> reportAggregations() { return kAggregations; }
std::span<const ReportKeyLabel> reportFormats() { return kFormats; }
std::span<const ReportKeyLabel> reportSheetGroupings() { return kSheetGroupings; }

// The result points into the table passed in and is valid only as long as that table; an empty or
// unknown key gives null.
const ReportKeyLabel *findKey(std::span<const ReportKeyLabel> options, const QString &key) {
    for (const ReportKeyLabel &option : options)
        if (key == QLatin1String(option.key)) return &option;
    return nullptr;
}

std::span<const ReportQcStatus> reportQcStatuses() { return kQcStatuses; }

// Searches by value, so 0 finds "not_checked" although that is the second row, and 4 gives null.
const ReportQcStatus *reportQcStatus(qint64 value) {
    for (const ReportQcStatus &status : kQcStatuses)
        if (status.value == value) return &status;
    return nullptr;
}

// Reads the backend state directly, so it belongs on the server's thread and not in work handed to
// the reply workers.
Json reportOptionsJson(const BackendState &state) {
    Json qc = Json::array();
    for (const ReportQcStatus &status : kQcStatuses)
        qc.push_back(Json{{"value", status.value}, {"key", status.key}, {"label", status.label}});
    Json metricList = Json::array();
    for (const ReportMetric &metric : metrics()) {
        // The statistics are sent in two shapes: here as objects with label and default mark, and
        // below as plain key lists.
        Json statistics = Json::array();
        for (const char *key : metric.supported) {
            // Dereferenced in the next line without a test, which holds because each supported key
            // has its row in kStatistics.
            const ReportStatistic *statistic = reportStatistic(QString::fromLatin1(key));
            statistics.push_back(Json{{"key", key}, {"label", statistic->label}, {"is_default", contains(metric.defaults, key)}});
        }
        metricList.push_back(Json{{"key", metric.key},
                                  {"label", metric.label},
                                  {"unit", metric.unit ? Json(metric.unit) : Json(nullptr)},
                                  {"data_type", "decimal"},
                                  {"aggregation_strategy", metric.aggregationStrategy},
                                  {"supported_statistics", keys(metric.supported)},
                                  {"default_statistics", keys(metric.defaults)},
                                  {"statistics", statistics}});
    }
    // Barangays keep the state's order here, unlike the public list, which is sorted by name.
    Json barangays = Json::array();
    for (const Barangay &barangay : state.barangays)
        barangays.push_back(Json{{"id", barangay.id},
                                 {"code", toStd(barangay.code)},
                                 {"name", toStd(barangay.name)},
                                 {"psgc_code", nullptr},
                                 {"is_active", true}});
    Json stations = Json::array();
    for (const WeatherStation &station : state.stations.stations) {
        // A station whose barangay is not found is still listed, with null for the barangay's id
        // and name. Inactive stations are listed too and can be told apart by their flag.
        const Barangay *barangay = state.barangay(station.barangayId);
        // One value fills both "neighborhood" and "barangay_name", so the two cannot differ.
        const Json name = barangay ? Json(toStd(barangay->name)) : Json(nullptr);
        stations.push_back(Json{{"id", station.id},
                                {"station_id", toStd(station.stationId)},
                                {"station_name", toStd(station.stationName)},
                                {"neighborhood", name},
                                {"barangay_id", barangay ? Json(barangay->id) : Json(nullptr)},
                                {"barangay_name", name},
                                {"is_active", station.isActive}});
    }
    return Json{{"timezone", "Asia/Manila"},
                {"units_system", "metric"},
                {"scopes", keyLabels(kScopes)},
                {"aggregations", keyLabels(kAggregations)},
                {"formats", keyLabels(kFormats)},
                {"sections", keyLabels(kSections)},
                {"xlsx_sheet_groupings", keyLabels(kSheetGroupings)},
                {"qc_statuses", qc},
                {"metrics", metricList},
                {"barangays", barangays},
                {"weather_stations", stations}};
}

} // namespace devbackend
