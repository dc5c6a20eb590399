// A visit of the densest real-world tiles (Chicago, Mapbox Streets schema) in
// a 1920x1080 view, as a person makes it: open, pan across, zoom in a level
// and back out, pan back. Counts how often the basemap layer fetches and
// decodes a tile it had already decoded (its decoded data was dropped, and
// with it the coverage kept for redrawing it), and what the decoded data of a
// full view weighs with and without that coverage, at the pixel ratios given.
//
// The tiles are served without a disk cache, so that every decode is a
// request the server counts. The source's data stops at zoom 13, as the
// fixture does: the zoomed-in view draws quarters of the same data tiles.
//
// Usage: map_visit_bench [--fixtures DIR] [--data-mb N] [--frame-ms N] [--list] [ratio...]
//   --data-mb   the decoded-data budget instead of the layer's default
//   --frame-ms  time the event loop runs between frames (default 16)
//   --list      names each tile decoded again
#include "core/platform/freed_memory.h"
#include "core/map/map_camera.h"
#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_tile_layer.h"
#include "core/map/vector/vector_tile_renderer.h"

#include "settled_layer.h"
#include "streets_style.h"
#include "tile_files.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpServer>
#include <QMutex>
#include <QPainter>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace tovran;

namespace {

double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
}

struct Requests {
    QMutex mutex;
    QHash<QString, int> counts;
    QStringList again;
    int total = 0;
    void note(const QString &name) {
        QMutexLocker lock(&mutex);
        ++total;
        if (++counts[name] > 1) again << name;
    }
};

// The decoded bytes of the tiles a view draws, before and after each of them
// was drawn twice (the second draw keeps its coverage).
std::pair<qint64, qint64> viewWeight(const std::shared_ptr<const VectorStyle> &style, const QString &folder,
                                     const QList<TileId> &tiles, int dataZoom, qreal ratio) {
    QHash<TileId, std::shared_ptr<MvtTile>> decoded;
    qint64 bare = 0;
    for (const TileId &tile : tiles) {
        const TileId data = tile.parent(tile.z - dataZoom);
        if (decoded.contains(data)) continue;
        QFile file(folder + QLatin1Char('/') + bench::tileName(data) + QStringLiteral(".mvt"));
        auto mvt = std::make_shared<MvtTile>(file.open(QIODevice::ReadOnly) ? decodeMvt(file.readAll()) : MvtTile());
        bare += mvt->approximateBytes();
        decoded.insert(data, mvt);
    }
    for (int draw = 0; draw < 2; ++draw) {
        for (const TileId &tile : tiles) {
            const TileId data = tile.parent(tile.z - dataZoom);
            TileRenderRequest request;
            request.style = style;
            request.tile = tile;
            request.pixelRatio = ratio;
            request.vectors.insert(QStringLiteral("streets"), {decoded.value(data), data});
            renderVectorTile(request);
        }
    }
    qint64 kept = 0;
    for (const auto &tile : std::as_const(decoded)) kept += tile->approximateBytes();
    return {bare, kept};
}

} // namespace

int main(int argc, char *argv[]) {
    tovran::returnLargeBlocksOnFree();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString fixtures = QStringLiteral(TOVRAN_SOURCE_DIR "/../shared/fixtures");
    qint64 dataBytes = VectorTileLayerSettings{}.memoryDataBytes;
    int frameMs = 16;
    bool list = false;
    std::vector<double> ratios;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--fixtures")) fixtures = args.value(++i);
        else if (args[i] == QLatin1String("--data-mb")) dataBytes = qint64(args.value(++i).toDouble() * 1024 * 1024);
        else if (args[i] == QLatin1String("--frame-ms")) frameMs = std::max(0, args.value(++i).toInt());
        else if (args[i] == QLatin1String("--list")) list = true;
        else ratios.push_back(std::clamp(args[i].toDouble(), 0.5, 4.0));
    }
    if (ratios.empty()) ratios = {1, 2};
    const QString realWorld = bench::realWorldTileFolder(fixtures);
    const QString folder = realWorld + QStringLiteral("/chicago");
    if (realWorld.isEmpty() || !QDir(folder).exists()) {
        std::printf("No Chicago tiles under %s.\n", qPrintable(fixtures));
        return 1;
    }

    Requests requests;
    QHttpServer server;
    server.route(QStringLiteral("/t/<arg>"), [folder, &requests](const QString &name) {
        requests.note(name);
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly)) return QHttpServerResponse(QHttpServerResponder::StatusCode::NoContent);
        return QHttpServerResponse("application/x-protobuf", file.readAll());
    });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    QByteArray styleText = bench::streetsStyleText();
    styleText.replace("\"maxzoom\": 16", "\"maxzoom\": 13");
    styleText.replace("http://127.0.0.1/{z}/{x}/{y}.mvt", QStringLiteral("http://127.0.0.1:%1/t/{z}-{x}-{y}.mvt").arg(port).toUtf8());
    const auto style = VectorStyle::fromJson(Json::parse(styleText.constData(), styleText.constData() + styleText.size()));

    const QSizeF size(1920, 1080);
    // In zoom-13 world pixels: the set spans 2098-2102 by 3042-3047.
    const QPointF west(2099.4 * 256, 3044.0 * 256), east(2101.6 * 256, 3044.0 * 256);
    std::printf("Chicago, 1920x1080: open at zoom 14, pan across, zoom to 15 and back, pan back; "
                "%d ms between frames, decoded-data budget %.1f MB\n",
                frameMs, double(dataBytes) / 1048576);
    for (const double ratio : ratios) {
        {
            const MapViewport open({WebMercator::unproject(west, 13), 14, 0}, size);
            const MapViewport in({WebMercator::unproject(west, 13), 15, 0}, size);
            const auto [bare, kept] = viewWeight(style, folder, tilesCovering(open, 13), 13, ratio);
            const auto [inBare, inKept] = viewWeight(style, folder, tilesCovering(in, 14), 13, ratio);
            std::printf("  ratio %.2f: a view's decoded tiles %.1f MB, with their coverage kept %.1f MB "
                        "(%lld tiles); zoomed in %.1f MB, %.1f MB (%lld tiles)\n",
                        ratio, double(bare) / 1048576, double(kept) / 1048576, qlonglong(tilesCovering(open, 13).size()),
                        double(inBare) / 1048576, double(inKept) / 1048576, qlonglong(tilesCovering(in, 14).size()));
        }
        requests.counts.clear();
        requests.again.clear();
        requests.total = 0;
        VectorTileLayerSettings settings;
        settings.memoryDataBytes = dataBytes;
        VectorTileLayer layer(style, settings, nullptr);
        QImage frame(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)),
                     QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        int frames = 0;
        double paintMs = 0;
        qint64 mostData = 0;
        const auto paintAt = [&](const QPointF &world, double zoom) {
            const double before = bench::threadCpuMs();
            {
                QPainter painter(&frame);
                layer.paint(painter, MapViewport({WebMercator::unproject(world, 13), zoom, 0}, size));
            }
            paintMs += bench::threadCpuMs() - before;
            ++frames;
            mostData = std::max(mostData, layer.dataBytes());
        };
        const auto runEvents = [](int ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };
        // The last frame of a move stays until every tile is drawn.
        const auto settle = [&](const QPointF &world, double zoom) {
            bench::paintUntilSettled(layer, [&] { paintAt(world, zoom); });
        };
        const auto pan = [&](const QPointF &from, const QPointF &to) {
            // 16 screen pixels a frame at zoom 14.
            const int steps = int(std::ceil(QLineF(from, to).length() / 8));
            for (int i = 1; i <= steps; ++i) {
                paintAt(from + (to - from) * (double(i) / steps), 14);
                runEvents(frameMs);
            }
            settle(to, 14);
        };
        const auto zoomTo = [&](const QPointF &at, double from, double to) {
            for (int i = 1; i <= 10; ++i) {
                paintAt(at, from + (to - from) * i / 10.0);
                runEvents(frameMs);
            }
            settle(at, to);
        };
        const double cpuBefore = processCpuMs(), mainBefore = bench::threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        struct Phase {
            const char *name;
            std::function<void()> run;
        };
        const Phase phases[] = {
            {"open", [&] { settle(west, 14); }},
            {"pan across", [&] { pan(west, east); }},
            {"zoom in", [&] { zoomTo(east, 14, 15); }},
            {"zoom out", [&] { zoomTo(east, 15, 14); }},
            {"pan back", [&] { pan(east, west); }},
        };
        for (const Phase &phase : phases) {
            const int totalBefore = requests.total;
            const qsizetype againBefore = requests.again.size();
            phase.run();
            std::printf("    %-10s decodes %3d, of them again %3lld; decoded data held %.1f MB\n", phase.name,
                        requests.total - totalBefore, qlonglong(requests.again.size() - againBefore),
                        double(layer.dataBytes()) / 1048576);
            if (list && requests.again.size() > againBefore)
                std::printf("      again: %s\n", qPrintable(requests.again.mid(againBefore).join(QLatin1Char(' '))));
        }
        const double worker = processCpuMs() - cpuBefore - (bench::threadCpuMs() - mainBefore);
        std::printf("  ratio %.2f: %d decodes of %lld tiles (%lld again); %d frames, painting %.0f ms, "
                    "worker time %.0f ms, %.0f ms in all; decoded data held at most %.1f MB\n",
                    ratio, requests.total, qlonglong(requests.counts.size()), qlonglong(requests.again.size()), frames,
                    paintMs, worker, double(wall.elapsed()), double(mostData) / 1048576);
    }
    return 0;
}
