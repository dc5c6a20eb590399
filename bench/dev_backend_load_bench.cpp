// Measures the stand-in backend under load: how long one request of each heavy
// route takes on its own, and when the answers arrive when many clients ask at
// once (the monitoring map's refresh, analytics over long ranges, both mixed).
// The server runs on a thread of its own, as it runs in its own process for
// the application, and the clients speak plain HTTP/1.1 over their own sockets
// so that no client-side connection limit queues them.
// With --digest it prints instead a digest of every answer (status line, headers
// and body) to a fixed set of requests at the pinned moment, so a change meant to
// keep the replies as they are can be checked byte for byte against the build
// before it.
// Usage: dev_backend_load_bench [concurrent requests] | --digest
#include "bench_backend.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A Wednesday afternoon in Manila, with rain over part of the city.
const QDateTime kNow(QDate(2026, 3, 11), QTime(8, 42, 30), Qt::UTC);

struct Arrivals {
    std::vector<double> milliseconds;  // per request, in the order sent; negative when no answer came
    int failures = 0;                  // answers other than 200
};

// The answer is complete once its headers and Content-Length bytes of body are in.
bool complete(const QByteArray &received, int *status) {
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) return false;
    const QByteArray head = received.left(end);
    *status = head.mid(9, 3).toInt();
    qsizetype length = 0;
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith("content-length:")) length = trimmed.mid(15).trimmed().toLongLong();
    }
    return received.size() - (end + 4) >= length;
}

// Opens one connection per request, sends them all at once and records when each answer is complete.
Arrivals fire(quint16 port, const std::vector<QByteArray> &requests, int timeoutMs = 120000) {
    Arrivals arrivals;
    arrivals.milliseconds.assign(requests.size(), -1);
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    std::vector<QByteArray> received(requests.size());
    size_t remaining = requests.size();
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    for (size_t i = 0; i < requests.size(); ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        QTcpSocket *raw = socket.get();
        QObject::connect(raw, &QTcpSocket::connected, raw, [raw, request = requests[i]] { raw->write(request); });
        QObject::connect(raw, &QTcpSocket::readyRead, raw, [&, raw, i] {
            received[i] += raw->readAll();
            int status = 0;
            if (arrivals.milliseconds[i] >= 0 || !complete(received[i], &status)) return;
            arrivals.milliseconds[i] = double(clock.nsecsElapsed()) / 1e6;
            if (status != 200) ++arrivals.failures;
            if (--remaining == 0) loop.quit();
        });
        raw->connectToHost(QHostAddress::LocalHost, port);
        sockets.push_back(std::move(socket));
    }
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return arrivals;
}

QByteArray getRequest(const QString &pathAndQuery, const QString &token) {
    return "GET /api" + pathAndQuery.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: application/json\r\n" +
           "Authorization: Bearer " + token.toUtf8() + "\r\nConnection: close\r\n\r\n";
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * share))];
}

void report(const char *what, const Arrivals &arrivals) {
    std::vector<double> answered;
    for (double ms : arrivals.milliseconds)
        if (ms >= 0) answered.push_back(ms);
    if (answered.empty()) {
        std::printf("%-44s no answer\n", what);
        return;
    }
    std::printf("%-44s first %8.1f  median %8.1f  p90 %8.1f  last %8.1f ms  (%zu/%zu answered, %d not 200)\n", what,
                percentile(answered, 0), percentile(answered, 0.5), percentile(answered, 0.9),
                percentile(answered, 1), answered.size(), arrivals.milliseconds.size(), arrivals.failures);
    std::fflush(stdout);
}

// One request at a time: the cost of a route on its own.
void single(quint16 port, const QString &token, const char *what, const QString &path, int repeats = 15) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const Arrivals one = fire(port, {getRequest(path, token)});
        times.push_back(one.milliseconds[0]);
    }
    std::printf("%-44s median %7.2f  max %7.2f ms (one at a time, %d requests)\n", what, percentile(times, 0.5),
                percentile(times, 1), repeats);
    std::fflush(stdout);
}

// Every read the heavy routes answer, over the ranges, views and moments they take.
std::vector<QString> digestPaths() {
    std::vector<QString> paths{QStringLiteral("/stations/map"), QStringLiteral("/alert-center"),
                               QStringLiteral("/admin/dashboard/summary"),
                               QStringLiteral("/admin/dashboard/station-health"),
                               QStringLiteral("/admin/dashboard/rainfall-overview"),
                               QStringLiteral("/public/weather/valmorant/forecast"),
                               QStringLiteral("/admin/weather-stations"),
                               QStringLiteral("/admin/stations/IVALMO07/summary")};
    for (int minutes : {0, 35, 180, 1440, 3000, 8000, 20000})
        paths.push_back(QStringLiteral("/stations/map?as_of=") +
                        devbackend::StationsState::utcText(kNow.addSecs(-qint64(minutes) * 60)));
    for (const char *route : {"rainfall-analytics", "heat-temperature-analytics", "wind-analytics"})
        for (const char *range : {"1h", "24h", "7d", "30d", "1y"})
            for (const char *view : {"view_by=citywide", "view_by=station&station_id=IVALMO04",
                                     "view_by=station&station_id=IVALMO19"})
                paths.push_back(QStringLiteral("/admin/%1?%2&range=%3&ranking_date=2026-03-09")
                                    .arg(QLatin1String(route), QLatin1String(view), QLatin1String(range)));
    return paths;
}

void printDigests(quint16 port, const QString &token) {
    QCryptographicHash all(QCryptographicHash::Sha256);
    for (const QString &path : digestPaths()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected();
        socket.write(getRequest(path, token));
        QByteArray received;
        int status = 0;
        while (!complete(received, &status) && socket.waitForReadyRead(30000)) received += socket.readAll();
        all.addData(received);
        std::printf("%s  %s\n", QCryptographicHash::hash(received, QCryptographicHash::Sha256).toHex().left(16).constData(),
                    qPrintable(path));
    }
    std::printf("all: %s\n", all.result().toHex().constData());
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const bool digest = argc > 1 && QByteArray(argv[1]) == "--digest";
    const int concurrent = argc > 1 && !digest ? std::max(1, atoi(argv[1])) : 200;

    BenchBackend backend(kNow);
    const quint16 port = backend.port();
    const QString &token = backend.token();

    if (digest) {
        printDigests(port, token);
        return 0;
    }
    std::printf("stand-in backend under load, %d concurrent requests, %d cores\n", concurrent, QThread::idealThreadCount());
    // The first request builds the week of observations.
    single(port, token, "first request (builds the history)", QStringLiteral("/stations/map"), 1);

    const QString rainfall = QStringLiteral("/admin/rainfall-analytics?view_by=citywide&range=");
    single(port, token, "GET /stations/map", QStringLiteral("/stations/map"));
    single(port, token, "GET /stations/map?as_of (playback)",
           QStringLiteral("/stations/map?as_of=2026-03-11T06:00:00.000Z"));
    single(port, token, "GET /alert-center", QStringLiteral("/alert-center"));
    single(port, token, "GET /admin/dashboard/summary", QStringLiteral("/admin/dashboard/summary"));
    single(port, token, "GET /admin/dashboard/rainfall-overview", QStringLiteral("/admin/dashboard/rainfall-overview"));
    for (const char *range : {"1h", "24h", "7d", "30d", "1y"})
        single(port, token, qPrintable(QStringLiteral("GET rainfall analytics %1").arg(QLatin1String(range))),
               rainfall + QLatin1String(range));
    single(port, token, "GET heat analytics 30d",
           QStringLiteral("/admin/heat-temperature-analytics?view_by=citywide&range=30d"));
    single(port, token, "GET wind analytics 30d", QStringLiteral("/admin/wind-analytics?view_by=citywide&range=30d"));

    const auto many = [&](const QString &path, int count) {
        return std::vector<QByteArray>(size_t(count), getRequest(path, token));
    };
    report("concurrent GET /stations/map", fire(port, many(QStringLiteral("/stations/map"), concurrent)));
    std::vector<QByteArray> playback;
    for (int i = 0; i < concurrent; ++i)
        playback.push_back(getRequest(
            QStringLiteral("/stations/map?as_of=") +
                devbackend::StationsState::utcText(kNow.addSecs(-qint64(i % 288) * 300)),
            token));
    report("concurrent GET /stations/map?as_of (24 h)", fire(port, playback));
    report("concurrent GET rainfall analytics 30d", fire(port, many(rainfall + QStringLiteral("30d"), concurrent)));
    // The map refreshing while analytics pages load: only the map answers are timed here.
    std::vector<QByteArray> mixed = many(rainfall + QStringLiteral("30d"), concurrent / 4);
    const size_t heavy = mixed.size();
    for (const QByteArray &request : many(QStringLiteral("/stations/map"), concurrent)) mixed.push_back(request);
    Arrivals all = fire(port, mixed);
    Arrivals maps;
    maps.milliseconds.assign(all.milliseconds.begin() + qsizetype(heavy), all.milliseconds.end());
    report("concurrent map behind 1/4 as many 30d reads", maps);
    return 0;
}
