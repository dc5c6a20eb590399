// Decodes vector tiles as a tile worker does and reports the times: a
// generated tile of the size and make of an OpenStreetMap "QA" tile (one layer
// of every feature of a z12 city tile with all its tags and edit history:
// 80,605 features in about 7 MB), then every real-world tile of the shared
// fixtures.
//
// Usage: mvt_decode_bench [--fixtures DIR] [--runs N]
//   --fixtures  the shared fixtures folder (holding mvt/real-world) or its mvt folder
#include "core/platform/freed_memory.h"
#include "core/map/vector/mvt_tile.h"
#include "osm_qa_tile.h"
#include "spread.h"
#include "tile_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <sys/resource.h>
#include <string>
#include <vector>

using namespace tovran;
using bench::threadCpuMs;

namespace {

// Pages this thread touched for the first time.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

std::size_t featuresOf(const MvtTile &tile) {
    std::size_t count = 0;
    for (const auto &layer : tile.layers) count += layer.features.size();
    return count;
}

// Decoded again and again on this one thread; the thread's own processor
// time, so that a machine busy with other work does not count.
Spread decodeTimes(const QByteArray &bytes, int runs) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const double start = threadCpuMs();
        const MvtTile tile = decodeMvt(bytes);
        times.push_back(threadCpuMs() - start);
    }
    return spreadOf(times);
}

} // namespace

int main(int argc, char *argv[]) {
    tovran::returnLargeBlocksOnFree();
    QCoreApplication app(argc, argv);
    QString fixtures = QStringLiteral(TOVRAN_SOURCE_DIR "/../shared/fixtures");
    int runs = 15;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--fixtures") && i + 1 < args.size()) fixtures = args[++i];
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) runs = std::max(1, args[++i].toInt());
        else {
            std::fprintf(stderr, "Unknown argument %s; see the head of bench/mvt_decode_bench.cpp.\n", qPrintable(args[i]));
            return 2;
        }
    }

    const QByteArray qa = bench::osmQaTile();
    // The process's first decode pays for every page of memory the decoded
    // tile takes (costly where page faults trap to a hypervisor); later ones
    // reuse memory the allocator keeps.
    const double firstStart = threadCpuMs();
    const long faultsBefore = minorFaults();
    std::size_t features = 0;
    qint64 decodedBytes = 0;
    {
        const MvtTile decoded = decodeMvt(qa);
        features = featuresOf(decoded);
        decodedBytes = decoded.approximateBytes();
    }
    const double first = threadCpuMs() - firstStart;
    const long faults = minorFaults() - faultsBefore;
    const Spread big = decodeTimes(qa, runs);
    std::printf("generated QA tile (%zu features, %.1f MB): first decode %.1f ms (%ld page faults, about %.0f MB "
                "decoded), then median %.1f ms (%.1f-%.1f) of thread time, %d runs\n",
                features, double(qa.size()) / 1e6, first, faults, double(decodedBytes) / 1e6, big.median, big.low,
                big.high, runs);

    QString realWorld = fixtures + QStringLiteral("/mvt/real-world");
    if (!QDir(realWorld).exists()) realWorld = fixtures + QStringLiteral("/real-world");
    if (!QDir(realWorld).exists()) {
        std::printf("No real-world tiles under %s; skipped.\n", qPrintable(fixtures));
        return 0;
    }
    for (const QString &city : QDir(realWorld).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        std::vector<QByteArray> tiles;
        qint64 bytes = 0;
        for (const QFileInfo &info : QDir(realWorld + QLatin1Char('/') + city).entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly)) continue;
            tiles.push_back(file.readAll());
            bytes += tiles.back().size();
        }
        if (tiles.empty()) continue;
        std::vector<double> medians;
        double slowest = 0;
        for (const QByteArray &tile : tiles) {
            const Spread spread = decodeTimes(tile, std::max(3, runs / 3));
            medians.push_back(spread.median);
            slowest = std::max(slowest, spread.median);
        }
        const Spread each = spreadOf(medians);
        std::printf("%s: %zu tiles, %.1f MB: decode median %.2f ms a tile, slowest %.2f ms\n", qPrintable(city),
                    tiles.size(), double(bytes) / 1e6, each.median, slowest);
    }
    return 0;
}
