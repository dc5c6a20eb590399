// Draws the city with each basemap style to PNG files and measures frame and
// tile-decoding times.
// Usage: map_render_bench [output folder] [shared fixtures folder] [style file...]
// Style files are drawn besides the stand-in's own styles and the fixture styles.
#include "core/platform/freed_memory.h"
#include "shared/map/map_view.h"
#include "core/map/marker_layer.h"
#include "core/map/polygon_layer.h"
#include "core/map/tile_disk_cache.h"
#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_style_loader.h"
#include "core/map/vector/vector_tile_layer.h"
#include "core/map/vector/vector_tile_renderer.h"
#include "core/services/barangay_geo_json_service.h"

#include "map/city_map.h"
#include "map/map_routes.h"

#include "bench_scratch_folders.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace tovran;

namespace {

// Serves styles and tiles from an HTTP server inside this process, loads the styles through it and
// from files into one list, and paints each in a map view of basemap, boundaries and generated
// markers. Every style is painted until its basemap is complete or a time limit passes, and only
// then timed, with layers hidden and shown to split the cost. A last part leaves the view out and
// times decoding and drawing a single tile. Server and client share the main thread, so waiting
// must run an event loop: a blocking wait would keep the server from answering.
template <typename T> T await(QCoro::Task<T> task) {
    std::optional<T> result;
    std::exception_ptr failure;
    QEventLoop loop;
    bool done = false;
    // The closure needs a name: the coroutine reads its captures after each suspension, so a
    // temporary would be gone by then.
    auto body = [&]() -> QCoro::Task<void> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = body();
    // The coroutine may finish before body() returns. Its quit() then met a loop that was not yet
    // running, and exec() would wait forever.
    if (!done) loop.exec();
    // Carried out of the coroutine by hand, so that a failed load throws to the caller of await.
    // Without a failure, result holds a value.
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
}

// Takes a copy, so the caller's times keep their order. Needs at least one value; of an even count
// it gives the upper middle, such as the 21st smallest of 40.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QList<MapPolygon> barangayPolygons() {
    QList<MapPolygon> polygons;
    for (const auto &barangay : await(BarangayGeoJsonService::loadFromAsset())) polygons += barangay.polygons;
    return polygons;
}

QList<MapMarker> stationMarkers(int count) {
    // A fixed seed gives the same markers in each run, so that times and pictures can be compared.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(14.14, 14.25), lon(121.08, 121.22);
    const QColor colors[] = {QColor(0x16, 0xA3, 0x4A), QColor(0xF9, 0x73, 0x16), QColor(0xDC, 0x26, 0x26)};
    QList<MapMarker> markers;
    for (int i = 0; i < count; ++i) {
        MapMarker marker;
        // Braces evaluate left to right: the latitude takes its random number first. Another order
        // would move the markers.
        marker.point = {lat(random), lon(random)};
        marker.size = {22, 22};
        marker.interactive = true;
        const QColor color = colors[i % 3];
        // The colour is captured by value because the painting happens long after this loop has
        // ended.
        marker.paint = [color](QPainter &painter, const QRectF &box) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(color);
            // The 2-pixel outline is centred on the ellipse's edge. A 22-pixel box gives an
            // 18-pixel ellipse, 20 with its outline, which stays inside the box.
            painter.drawEllipse(box.adjusted(2, 2, -2, -2));
        };
        markers << marker;
    }
    return markers;
}

// Returns null when the file can't be opened; main reports that style and goes on with the next.
std::shared_ptr<VectorStyle> styleFile(const QString &path, const QString &baseUrl) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    // The published styles name their tile host by a placeholder: point it at the stand-in backend.
    QByteArray text = file.readAll();
    // The longer address goes first. The other replacement matches its beginning too, and would
    // leave "/planet" behind the base address.
    text.replace("https://__TILEJSON_DOMAIN__/planet", (baseUrl + QStringLiteral("/map/tiles.json")).toUtf8());
    text.replace("https://__TILEJSON_DOMAIN__", baseUrl.toUtf8());
    return VectorStyle::fromJson(Json::parse(text.constData(), text.constData() + text.size()));
}

} // namespace

int main(int argc, char *argv[]) {
    tovran::returnLargeBlocksOnFree();
    // Must be set before QApplication is constructed, which picks the platform then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchScratchFolders scratch;
    QApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/map-demo");
    // The shared fixtures lie beside the project folder unless named.
    const QString fixtures = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(TOVRAN_SOURCE_DIR "/../shared/fixtures");
    QDir().mkpath(output);
    // Removed with its contents at exit, so no run finds tiles cached by an earlier one.
    QTemporaryDir cacheDir;

    QHttpServer server;
    devbackend::registerMapRoutes(server);
    // Port 0 lets the system choose a free one, so the base address can only be built after this
    // call.
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    const QString baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);

    VectorStyleLoader loader;
    struct Entry {
        QString name;
        std::shared_ptr<VectorStyle> style;
    };
    std::vector<Entry> styles;
    styles.push_back({QStringLiteral("backend-bright"), await(loader.load(QUrl(baseUrl + QStringLiteral("/styles/bright"))))});
    styles.push_back({QStringLiteral("backend-dark"), await(loader.load(QUrl(baseUrl + QStringLiteral("/styles/dark"))))});
    styles.push_back({QStringLiteral("backend-liberty"), await(loader.load(QUrl(baseUrl + QStringLiteral("/styles/liberty"))))});
    styles.push_back({QStringLiteral("backend-positron"), await(loader.load(QUrl(baseUrl + QStringLiteral("/styles/positron"))))});
    // A name also becomes the PNG's and the cache folder's name; the prefixes keep
    // "fixture-bright" apart from "backend-bright".
    std::vector<std::pair<QString, QString>> files;
    for (const char *name : {"bright", "dark", "positron"})
        files.push_back({QStringLiteral("fixture-") + QString::fromLatin1(name),
                         fixtures + QStringLiteral("/map-styles/") + QString::fromLatin1(name) + QStringLiteral(".json")});
    for (int i = 3; i < argc; ++i)
        files.push_back({QStringLiteral("file-") + QFileInfo(QString::fromLocal8Bit(argv[i])).completeBaseName(),
                         QString::fromLocal8Bit(argv[i])});
    for (const auto &[name, path] : files) {
        auto style = styleFile(path, baseUrl);
        if (!style) {
            std::printf("Style %s not found; skipped.\n", qPrintable(path));
            continue;
        }
        // await stores a value and so can't take a Task<void>; the wrapper returns a dummy true.
        // The temporary lambda lives until await has returned.
        await([&]() -> QCoro::Task<bool> {
            co_await loader.resolveResources(style);
            co_return true;
        }());
        styles.push_back({name, style});
    }

    const auto polygons = barangayPolygons();
    const auto markers = stationMarkers(200);
    for (auto &entry : styles) {
        MapView view;
        view.resize(1920, 1080);
        view.setCamera({{14.2, 121.15}, 13, 0});
        VectorTileLayerSettings settings;
        auto cache = std::make_shared<TileDiskCache>(cacheDir.filePath(entry.name), settings.diskCacheBytes, settings.diskCacheAge);
        auto *basemap = new VectorTileLayer(entry.style, settings, cache);
        view.addLayer(basemap);
        auto *boundaries = new PolygonLayer;
        boundaries->setPolygons(polygons);
        view.addLayer(boundaries);
        auto *stations = new MarkerLayer;
        stations->setMarkers(markers);
        view.addLayer(stations);

        QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        QElapsedTimer wait;
        wait.start();
        // Paints before it tests, since the completeness asked for is that of the last paint.
        do {
            view.render(&frame);
            if (!basemap->isIdle()) {
                QEventLoop loop;
                QObject::connect(basemap, &VectorTileLayer::idle, &loop, &QEventLoop::quit);
                // Wakes the loop if idle doesn't come within 5 seconds, so that the 60-second
                // limit gets checked. Both connections end with the local loop.
                QTimer::singleShot(5000, &loop, &QEventLoop::quit);
                loop.exec();
            }
            QCoreApplication::processEvents();
        } while (!basemap->lastPaintComplete() && wait.elapsed() < 60000);
        // The boundaries' and the markers' pictures are drawn on workers after
        // the first frames, which draw them straight onto the view: the frames
        // measured and saved are those of the view once it has settled.
        for (int turn = 0; turn < 100 && (turn < 6 || !boundaries->isPictureSteady() || boundaries->isDrawingPicture());
             ++turn) {
            // At least 6 turns of 50 ms, even if the boundaries are steady at once, and at most
            // 100, about 5 seconds besides the painting. The markers aren't asked, so the minimum
            // is their time to settle.
            view.render(&frame);
            QEventLoop settle;
            QTimer::singleShot(50, &settle, &QEventLoop::quit);
            settle.exec();
        }
        // No events are processed between the 40 frames, so the times are those of render() alone.
        const auto measure = [&] {
            std::vector<double> times;
            for (int i = 0; i < 40; ++i) {
                QElapsedTimer timer;
                timer.start();
                view.render(&frame);
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            return times;
        };
        // Layers come back one at a time, so differences give their cost: medians of 4.0, 5.5 and
        // 6.0 ms would mean 1.5 for boundaries and 0.5 for markers. The full view comes last
        // because its final frame is the one saved.
        boundaries->setVisible(false);
        stations->setVisible(false);
        const double basemapOnly = median(measure());
        boundaries->setVisible(true);
        const double withBoundaries = median(measure());
        stations->setVisible(true);
        const auto times = measure();
        frame.save(output + QLatin1Char('/') + entry.name + QStringLiteral(".png"));
        std::printf("%-18s frame 1920x1080 zoom 13, boundaries, 200 markers: median %.2f ms (min %.2f, max %.2f); "
                    "basemap alone %.2f ms, with boundaries %.2f ms\n",
                    qPrintable(entry.name), median(times), *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()), basemapOnly, withBoundaries);
    }

    for (int z : {12, 14}) {
        // Tiles along each side of the world: 4096 at zoom 12, 16384 at zoom 14.
        const double n = double(1 << z);
        // At zoom 12, 301.15 / 360 * 4096 is 3426.4, so column 3426.
        const int x = int((121.15 + 180) / 360 * n);
        const double lat = 14.2 * M_PI / 180;
        // The Web Mercator row, counted from the north: at zoom 12, 0.4601 * 4096 is 1884.8, so
        // row 1884.
        const int y = int((1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / M_PI) / 2 * n);
        const QByteArray bytes = devbackend::CityMap::instance().vectorTile(z, x, y);
        std::vector<double> times;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer timer;
            timer.start();
            // The decoded tile is freed at the end of the turn, after its time was taken.
            const MvtTile tile = decodeMvt(bytes);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("decode city tile %d/%d/%d (%lld bytes): median %.3f ms\n", z, x, y, qlonglong(bytes.size()), median(times));
        // Drawing the same tile into its image, as a worker thread does.
        for (const auto &entry : styles) {
            // Matches the backend's and the fixture's bright style, and a given file whose base
            // name ends so.
            if (!entry.name.endsWith(QLatin1String("bright"))) continue;
            TileRenderRequest request;
            request.style = entry.style;
            request.tile = {z, x, y};
            // Keyed by the source's name in the style. The data belongs to the very tile being
            // drawn, and is decoded here, outside the timed loop.
            request.vectors.insert(QStringLiteral("openmaptiles"), {std::make_shared<MvtTile>(decodeMvt(bytes)), request.tile});
            std::vector<double> drawTimes;
            for (int i = 0; i < 30; ++i) {
                QElapsedTimer timer;
                timer.start();
                const RenderedTile rendered = renderVectorTile(request);
                drawTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            std::printf("  draw it with %s (worker thread work): median %.2f ms\n", qPrintable(entry.name), median(drawTimes));
        }
    }
    std::printf("PNG files in %s\n", qPrintable(output));
    return 0;
}
