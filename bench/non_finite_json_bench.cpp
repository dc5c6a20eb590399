// What it costs to read replies that carry numbers no double holds, beside a
// plain parse of the same bytes. A reply's non-finite values are turned into
// texts before it is parsed (quoteNonFiniteNumbers), on every poll of every
// trend tile, so that pass must stay within a few times a parse for any body
// a server can send: a million overflowing values, huge exponents, one
// enormous number, many tiny tokens or deep nesting.
// Usage: non_finite_json_bench [--rounds N] [--megabytes M]
//   Each figure is the fastest of N rounds (default 3); bodies are about M MB
//   (default 6.2). Run it under `taskset -c 0,1` too: the trend is read on a
//   worker of a two-thread pool there.
#include "core/json/json.h"
#include "features/operations_center/data/operations_center_trend_data_api_service.h"
#include "features/operations_center/models/operations_center_station_trend.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

using namespace tovran;

namespace {

int rounds = 3;

// The fastest of the rounds, in seconds, and whether the last one threw.
struct Timing {
    double seconds = std::numeric_limits<double>::infinity();
    bool threw = false;
};

Timing timed(const std::function<void()> &work) {
    Timing timing;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        timing.threw = false;
        try {
            work();
        } catch (const std::exception &) {
            timing.threw = true;
        }
        timing.seconds = std::min(timing.seconds, double(clock.nsecsElapsed()) / 1e9);
    }
    return timing;
}

QByteArray repeatedList(const QByteArray &element, qsizetype count) {
    QByteArray body;
    body.reserve(count * (element.size() + 1) + 2);
    body.append('[');
    for (qsizetype i = 0; i < count; ++i) {
        if (i) body.append(',');
        body.append(element);
    }
    return body.append(']');
}

QByteArray wrapped(const QByteArray &head, qsizetype repeat, const QByteArray &fill, const QByteArray &tail) {
    QByteArray body = head;
    body.append(fill.repeated(repeat));
    return body.append(tail);
}

// A trend of about `bytes` (at least one observation) whose every
// measurement is `value`, as a broken or hostile server might send it for a
// station a tile shows.
QByteArray trendReply(qsizetype bytes, const QByteArray &value) {
    Json units = Json::object();
    for (const QString &key : OperationsCenterStationTrend::requiredUnitKeys()) units[ss(key)] = "u";
    Json observation{{"station_id", "IVALMO01"}, {"obs_time_utc", "2026-03-11T08:35:00Z"},
                     {"epoch", 1773218100},      {"qc_status", 1}};
    for (const QString &key : OperationsCenterStationTrend::requiredUnitKeys()) observation[ss(key)] = "@";
    // Each "@" becomes the value.
    const std::size_t each =
        observation.dump().size() + 1 + (std::size_t(value.size()) - 3) * std::size_t(observation.size() - 4);
    const auto count = std::max<std::size_t>(1, std::size_t(bytes) / each);
    Json observations = Json::array();
    for (std::size_t i = 0; i < count; ++i) observations.push_back(observation);
    Json trend{{"station",
                {{"station_id", "IVALMO01"},
                 {"station_name", "City Hall"},
                 {"is_active", true},
                 {"status", "online"},
                 {"last_obs_time_utc", "2026-03-11T08:40:00Z"}}},
               {"window",
                {{"value", "24h"}, {"start_utc", "2026-03-10T08:40:00Z"}, {"end_utc", "2026-03-11T08:40:00Z"}}},
               {"point_limit", count},
               {"point_count", count},
               {"truncated", false},
               {"units_system", "metric"},
               {"source_units_code", "m"},
               {"units", units},
               {"semantics", {{"precip_rate", "instantaneous_rate"}, {"precip_total", "station_accumulation_counter"}}},
               {"observations", std::move(observations)}};
    return QByteArray::fromStdString(Json{{"data", std::move(trend)}}.dump()).replace("\"@\"", value);
}

void row(const char *name, const QByteArray &body) {
    const QByteArray quoted = quoteNonFiniteNumbers(body);
    const Timing parse = timed([&] { parseJson(body); });
    const Timing quote = timed([&] { quoteNonFiniteNumbers(body); });
    const Timing parseQuoted = timed([&] { parseJson(quoted); });
    const double plain = std::max(parse.seconds, parseQuoted.seconds);
    std::printf("  %-30s %7.1f MB %9.3f s%s %9.3f s%s %9.3f s ", name, double(body.size()) / 1e6, parse.seconds,
                parse.threw ? "*" : " ", parseQuoted.seconds, parseQuoted.threw ? "*" : " ", quote.seconds);
    // A body that no parse reads (nested past the limit) has nothing to compare with.
    if (parseQuoted.threw) std::printf("%7s\n", "-");
    else std::printf("%7.2f\n", quote.seconds / plain);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    double megabytes = 6.2;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--rounds") rounds = std::max(1, QByteArray(argv[i + 1]).toInt());
        if (QByteArray(argv[i]) == "--megabytes") megabytes = QByteArray(argv[i + 1]).toDouble();
    }
    const auto bytes = qsizetype(megabytes * 1e6);

    std::printf("Fastest of %d rounds. \"parse\" is a plain parse of the body (* refused), \"parse quoted\" of\n"
                "the body after quoting, \"quote\" is quoteNonFiniteNumbers; \"ratio\" is quote over the\n"
                "slower parse.\n",
                rounds);
    std::printf("  %-30s %10s %12s %12s %11s %7s\n", "body", "size", "parse", "parse quoted", "quote", "ratio");
    row("1 M x 1e999", repeatedList("1e999", 1000000));
    row("1 M x 1e300 (reads)", repeatedList("1e300", 1000000));
    row("1 M x 1e99999999999", repeatedList("1e99999999999", 1000000));
    row("1 M x -1.5E-99999999999", repeatedList("-1.5E-99999999999", 1000000));
    row("1 M x NaN, Infinity, -Infinity", repeatedList("NaN,Infinity,-Infinity", 1000000));
    row("tiny tokens [1,1,...]", repeatedList("1", bytes / 2));
    row("tiny exponents [1e1,...]", repeatedList("1e1", bytes / 4));
    row("one long integer", wrapped("[", bytes, "7", "]"));
    row("one long fraction", wrapped("[0.", bytes, "0", "1]"));
    row("one long exponent", wrapped("[1e", bytes, "9", "]"));
    row("long digits, many values", repeatedList(QByteArray(400, '9'), bytes / 401));
    row("keys and texts only", repeatedList("{\"1e999\":\"NaN 1e999\"}", bytes / 23));
    row("deeply nested", wrapped(QByteArray(bytes / 2, '['), 1, "1e999", QByteArray(bytes / 2, ']')));

    std::printf("\nTrends as a tile's worker reads them: quoting and parsing, and the whole reading.\n");
    const auto trendRow = [](const char *name, const QByteArray &trend) {
        const Timing parse = timed([&] { parseJson(quoteNonFiniteNumbers(trend)); });
        const Timing read =
            timed([&] { OperationsCenterTrendDataApiService::readReplyBody(trend, "application/json"); });
        std::printf("  %-36s %7.1f MB %9.3f s %9.3f s%s\n", name, double(trend.size()) / 1e6, parse.seconds,
                    read.seconds, read.threw ? " (refused)" : "");
        std::fflush(stdout);
    };
    trendRow("every measurement 1e999", trendReply(bytes, "1e999"));
    trendRow("twelve numbers, each a twelfth of it", trendReply(0, QByteArray(bytes / 12, '7')));
    trendRow("twelve tiny texts, each a twelfth", trendReply(0, "\"0." + QByteArray(bytes / 12, '0') + "1\""));
    return 0;
}
