// Times how long the client takes to read the report builder's option
// catalog and a 500-row recent-reports list from their reply bytes, the way
// the services read them, over many rounds.
// Usage: reports_reply_bench [rounds]
#include "core/platform/freed_memory.h"
#include "core/network/api_client.h"
#include "features/reports/data/report_builder_api_service.h"
#include "features/reports/data/reports_api_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

using namespace tovran;

namespace {

// Turns each key into an object such as {"key": "raw", "label": "raw label"}, in the order given.
// Each inner pair starts with a string, which is what makes the braces build a JSON object and not
// an array.
Json keyLabels(std::initializer_list<const char *> keys) {
    Json list = Json::array();
    for (const char *key : keys) list.push_back(Json{{"key", key}, {"label", std::string(key) + " label"}});
    return list;
}

// A city larger than the stand-in one: 120 stations, 80 barangays, 12 metrics.
QByteArray catalogReply() {
    Json data = Json::object();
    data["timezone"] = "Asia/Manila";
    data["units_system"] = "metric";
    data["scopes"] = keyLabels({"citywide", "barangay", "stations"});
    data["aggregations"] = keyLabels({"raw", "hourly", "daily", "monthly"});
    data["formats"] = keyLabels({"pdf", "xlsx", "csv"});
    data["sections"] = keyLabels({"summary", "observations", "quality", "notes"});
    data["xlsx_sheet_groupings"] = keyLabels({"single", "month"});
    Json qc = Json::array();
    // The quality codes are numbers, 0 to 3, each with a text key beside it, "qc0" to "qc3".
    for (int value = 0; value < 4; ++value) qc.push_back(Json{{"value", value}, {"key", "qc" + std::to_string(value)}, {"label", "QC"}});
    data["qc_statuses"] = qc;
    Json metrics = Json::array();
    for (int index = 0; index < 12; ++index) {
        Json statistics = Json::array();
        // The key is wrapped in a std::string because comparing two char pointers would compare
        // addresses, not text. Only "mean" comes out as default, in step with default_statistics
        // below.
        for (const char *key : {"mean", "min", "max", "sum", "median", "count"})
            statistics.push_back(Json{{"key", key}, {"label", key}, {"is_default", std::string(key) == "mean"}});
        metrics.push_back(Json{{"key", "metric_" + std::to_string(index)}, {"label", "Metric"}, {"unit", "mm"},
                               {"data_type", "decimal"}, {"aggregation_strategy", "mean"},
                               {"supported_statistics", {"mean", "min", "max", "sum", "median", "count"}},
                               {"default_statistics", {"mean"}}, {"statistics", statistics}});
    }
    data["metrics"] = metrics;
    Json barangays = Json::array();
    for (int id = 1; id <= 80; ++id)
        barangays.push_back(Json{{"id", id}, {"code", "B" + std::to_string(id)}, {"name", "Barangay " + std::to_string(id)},
                                 {"psgc_code", "0700" + std::to_string(id)}, {"is_active", true}});
    data["barangays"] = barangays;
    Json stations = Json::array();
    // The modulo keeps each barangay_id within the 80 ids built above: station 79 gets 80, station
    // 80 wraps to 1 and station 120 gets 41. Every ninth station is inactive, 13 of the 120.
    for (int id = 1; id <= 120; ++id)
        stations.push_back(Json{{"id", id}, {"station_id", "IVALMO" + std::to_string(id)},
                                {"station_name", "Station " + std::to_string(id)}, {"neighborhood", "Centre"},
                                {"barangay_id", 1 + id % 80}, {"barangay_name", "Barangay"}, {"is_active", id % 9 != 0}});
    data["weather_stations"] = stations;
    return QByteArray::fromStdString(Json{{"data", data}}.dump());
}

// Builds the list with ids counting from 1, odd ones as pdf and even ones as xlsx, so both formats
// occur. The rows are otherwise nearly alike; zero rows give an empty "data" array.
QByteArray recentReply(int rows) {
    Json list = Json::array();
    for (int id = 1; id <= rows; ++id) {
        list.push_back(Json{{"id", id}, {"report_number", "RPT-2026-" + std::to_string(id)},
                            {"report_type", "aws_monthly_observation"}, {"title", "AWS Monthly Observation"},
                            {"scope_type", "stations"}, {"format", id % 2 ? "pdf" : "xlsx"}, {"status", "generated"},
                            {"generated_by", {{"id", 1}, {"name", "Office"}}}, {"generated_at", "2026-03-01T08:00:00+08:00"},
                            {"period_start_at", "2026-02-01T00:00:00+08:00"}, {"period_end_at", "2026-02-28T23:59:00+08:00"},
                            {"file_size_bytes", 48213}, {"file_sha256", std::string(64, 'a')}, {"is_archived", false},
                            {"download_ready", true}, {"can_archive", true}, {"purge_at", nullptr},
                            {"weather_station", {{"station_id", "IVALMO7"}, {"station_name", "Station 7"}}},
                            {"metadata", {{"rows", 8640}}}});
    }
    return QByteArray::fromStdString(Json{{"data", list}}.dump());
}

// Runs the callable once per round and returns the durations in milliseconds, sorted ascending,
// the order report() relies on to pick its figures by position.
template <typename Read>
std::vector<double> timed(int rounds, Read read) {
    std::vector<double> samples;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        // Restarting the clock each round keeps the storing of the previous sample out of the next
        // measurement.
        clock.start();
        read();
        samples.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    return samples;
}

// Needs at least one sample, sorted ascending. With 200 samples the median is index 100 and p95
// index 190; with 20, p95 is index 19, the same sample as the maximum. A kB is 1000 bytes here.
void report(const char *name, qsizetype bytes, const std::vector<double> &samples) {
    std::printf("%-26s %7.1f kB  median %.3f ms  p95 %.3f ms  max %.3f ms\n", name, double(bytes) / 1e3,
                samples[samples.size() / 2], samples[samples.size() * 95 / 100], samples.back());
}

} // namespace

int main(int argc, char **argv) {
    tovran::returnLargeBlocksOnFree();
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and so becomes 20 rounds, as does any smaller count.
    const int rounds = argc > 1 ? std::max(20, atoi(argv[1])) : 200;
    const QByteArray catalog = catalogReply();
    const QByteArray recent = recentReply(500);
    // Adds up the entries of every read, so that each result is used and the work cannot be
    // dropped as dead code. If all entries are read, a round adds 120 + 500 + 500.
    qsizetype kept = 0;
    // Both the JSON decoding and the conversion to typed options fall inside the timed callable;
    // the reply bytes were built beforehand.
    report("options catalog", catalog.size(), timed(rounds, [&] {
               const Json reply = ApiClient::decodeReply(catalog, "application/json");
               kept += ReportBuilderApiService::readOptionsReply(reply).weatherStations.size();
           }));
    // The raw bytes go in with their content type, so whatever decoding this read does is timed
    // too.
    report("recent list, 500 rows", recent.size(), timed(rounds, [&] {
               kept += ReportsApiService::readRecentReportsBody({recent, "application/json"}).size();
           }));
    // The same list read as a whole document, as a reply the direct read
    // declines is.
    report("  as a document", recent.size(), timed(rounds, [&] {
               const Json reply = ApiClient::decodeReply(recent, "application/json");
               kept += ReportsApiService::readRecentReportsReply(reply).size();
           }));
    std::printf("(%d rounds, %lld entries read)\n", rounds, qint64(kept));
    return 0;
}
