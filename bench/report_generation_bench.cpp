// Measures report generation in the stand-in backend: a month of five-minute readings for every
// station, with every weather variable of the monthly template, in each format, end to end over
// HTTP (request, figures, file, answer). The backend runs on a thread of its own, as it runs in its
// own process for the application. The stand-in holds one week of readings before "now", so the
// month's first three weeks are gaps; the rows are that week's.
// Usage: report_generation_bench [runs per format] [formats...]
#include "core/platform/freed_memory.h"
#include "bench_backend.h"

#include <nlohmann/json.hpp>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

const QDateTime kNow(QDate(2026, 3, 11), QTime(8, 42, 30), Qt::UTC);

QString machineLoad() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll().trimmed());
}

// Processor time of the whole process (the server's thread and the reply workers), in ms.
double processorMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Answer {
    int status = 0;
    double milliseconds = 0;
    double processorMilliseconds = 0;
    Json body;
};

Answer post(QNetworkAccessManager &network, quint16 port, const QString &token, const Json &body) {
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/admin/reports/generate").arg(port)));
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QElapsedTimer timer;
    timer.start();
    const double processorBefore = processorMilliseconds();
    QNetworkReply *reply = network.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer;
    answer.milliseconds = double(timer.nsecsElapsed()) / 1e6;
    answer.processorMilliseconds = processorMilliseconds() - processorBefore;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = Json::parse(reply->readAll().toStdString(), nullptr, false);
    delete reply;
    return answer;
}

} // namespace

int main(int argc, char *argv[]) {
    tovran::returnLargeBlocksOnFree();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QList<QByteArray> formats;
    for (int i = 2; i < argc; ++i) formats << QByteArray(argv[i]);
    if (formats.isEmpty()) formats = {"csv", "xlsx", "pdf"};

    BenchBackend backend(kNow);
    const quint16 port = backend.port();
    const QString &token = backend.token();

    const QByteArray templateId = qEnvironmentVariable("REPORT_TEMPLATE", QStringLiteral("aws_monthly_observation")).toUtf8();
    std::printf("one month, all stations, five-minute readings, template %s\n", templateId.constData());
    std::printf("%d cores, load average before: %s\n", QThread::idealThreadCount(), qPrintable(machineLoad()));
    QNetworkAccessManager network;
    for (const QByteArray &name : formats) {
        const char *format = name.constData();
        Json body{{"report_type", templateId.toStdString()},
                  {"scope", "citywide"},
                  {"weather_station_ids", Json::array()},
                  {"aggregation", "raw"},
                  {"statistics", Json::object()},
                  {"qc_filter", {0, 1, 2, 3}},
                  {"format", format},
                  {"period_start_at", "2026-02-11T16:40:00+08:00"},
                  {"period_end_at", "2026-03-11T16:40:00+08:00"}};
        if (QByteArray(format) == "xlsx") body["xlsx"] = Json{{"sheet_grouping", "month"}};
        std::vector<double> times, processor;
        Answer last;
        for (int run = 0; run < runs + 1; ++run) {
            last = post(network, port, token, body);
            if (last.status != 201) {
                std::printf("%s: HTTP %d %s\n", format, last.status, last.body.dump().c_str());
                return 1;
            }
            if (run == 0) continue;  // the first run also builds the week of readings
            times.push_back(last.milliseconds);
            processor.push_back(last.processorMilliseconds);
        }
        std::sort(times.begin(), times.end());
        std::sort(processor.begin(), processor.end());
        const Json &data = last.body["data"];
        std::printf("%-5s median %7.1f ms  best %7.1f ms  worst %7.1f ms  (processor %7.1f ms)  %9lld bytes  %lld rows\n",
                    format, times[times.size() / 2], times.front(), times.back(), processor[processor.size() / 2],
                    static_cast<long long>(data["file_size_bytes"].get<qint64>()),
                    static_cast<long long>(data["metadata"]["row_count"].get<qint64>()));
    }
    std::printf("load average after: %s\n", qPrintable(machineLoad()));
    return 0;
}
