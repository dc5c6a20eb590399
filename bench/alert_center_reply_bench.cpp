// Reads a 6 MB alert-center reply holding a million alerts, the way the page
// reads it, and prints how long the window thread was held and how much
// memory the read took at its peak.
//   whole:  the document and every alert built on the window thread
//   worker: read on a worker, each list keeping what the page can show
// Usage: alert_center_reply_bench whole|worker  (one way per run: the peak is per process)
#include "core/platform/freed_memory.h"
#include "core/network/reply_on_worker.h"
#include "features/alerts/data/alert_center_api_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <QCoroTask>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace tovran;

namespace {

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QByteArray millionAlerts() {
    QByteArray body = "{\"data\":{\"summary\":{\"warnings\":2},\"operational_alerts\":[";
    for (int i = 0; i < 1000000; ++i) body += i ? ",{}   " : "{}";
    return body + "],\"incident_reports\":[]}}";
}

} // namespace

int main(int argc, char **argv) {
    tovran::returnLargeBlocksOnFree();
    QCoreApplication app(argc, argv);
    const bool whole = argc > 1 && qstrcmp(argv[1], "whole") == 0;
    const QByteArray body = millionAlerts();
    const long before = peakKilobytes();

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestPause = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestPause = std::max(longestPause, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    qsizetype kept = 0;
    clock.start();
    ticker.start();
    if (whole) {
        const Json document = ApiClient::decodeReply(body, "application/json");
        kept = AlertCenterApiService::parseReply(document).operationalAlerts.size();
        longestPause = clock.elapsed();
    } else {
        auto run = [&]() -> QCoro::Task<void> {
            auto reading = readReplyOnWorker(ApiReplyBody{body, "application/json"}, &AlertCenterApiService::parseReply,
                                             maxListEntriesKept);
            kept = (co_await std::move(reading)).operationalAlerts.size();
            app.quit();
        };
        auto task = run();
        app.exec();
    }
    std::printf("%s: reply %.1f MB, %lld alerts kept, %lld ms in all, window thread held at most %lld ms, "
                "peak memory +%ld MB\n",
                whole ? "whole" : "worker", double(body.size()) / 1e6, qint64(kept), qint64(clock.elapsed()),
                longestPause, (peakKilobytes() - before) / 1024);
    return 0;
}
