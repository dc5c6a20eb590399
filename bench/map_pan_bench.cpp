// A slow pan over the densest real-world tiles (Chicago, Mapbox Streets schema)
// in a 1920x1080 view: the time the basemap layer takes to paint each frame
// once every tile is drawn, with and without labels, at the pixel ratios given.
//
// Usage: map_pan_bench [--fixtures DIR] [--frames N] [--out DIR] [ratio...]
//   ratios default to 1 and 2; --out saves a panned frame per ratio as PNG, to
//   compare pictures before and after a change.
#include "core/platform/freed_memory.h"
#include "core/map/map_camera.h"
#include "core/map/tile_disk_cache.h"
#include "core/map/vector/vector_tile_layer.h"

#include "settled_layer.h"
#include "streets_style.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace tovran;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[]) {
    tovran::returnLargeBlocksOnFree();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString fixtures = QStringLiteral(TOVRAN_SOURCE_DIR "/../shared/fixtures");
    QString out;
    int frames = 60;
    std::vector<double> ratios;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--fixtures")) fixtures = args.value(++i);
        else if (args[i] == QLatin1String("--frames")) frames = std::max(3, args.value(++i).toInt());
        else if (args[i] == QLatin1String("--out")) out = args.value(++i);
        else ratios.push_back(std::clamp(args[i].toDouble(), 0.5, 4.0));
    }
    if (ratios.empty()) ratios = {1, 2};
    if (!out.isEmpty()) QDir().mkpath(out);
    const QString folder = fixtures + QStringLiteral("/mvt/real-world/chicago");
    if (!QDir(folder).exists()) {
        std::printf("No Chicago tiles under %s.\n", qPrintable(fixtures));
        return 1;
    }

    QHttpServer server;
    server.route(QStringLiteral("/t/<arg>"), [folder](const QString &name) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly)) return QHttpServerResponse(QHttpServerResponder::StatusCode::NoContent);
        return QHttpServerResponse("application/x-protobuf", file.readAll());
    });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    QByteArray styleText = bench::streetsStyleText();
    styleText.replace("http://127.0.0.1/{z}/{x}/{y}.mvt", QStringLiteral("http://127.0.0.1:%1/t/{z}-{x}-{y}.mvt").arg(port).toUtf8());
    const auto style = VectorStyle::fromJson(Json::parse(styleText.constData(), styleText.constData() + styleText.size()));
    QSet<int> labelLayers;
    for (int i = 0; i < int(style->layers.size()); ++i)
        if (style->layers[i].type == StyleLayer::Type::symbol) labelLayers.insert(i);

    // The set's middle: 13/2098-2102 by 13/3042-3047, shown at 512 pixels a tile.
    const QSizeF size(1920, 1080);
    const QPointF middle(2100.5 * 256, 3044.6 * 256);
    std::printf("Chicago, 1920x1080 at zoom 14, %d panned frames (basemap layer paint)\n", frames);
    for (const double ratio : ratios) {
        QTemporaryDir cacheDir;
        VectorTileLayer layer(style, VectorTileLayerSettings{},
                              std::make_shared<TileDiskCache>(cacheDir.path(), 64 << 20, std::chrono::hours(1)));
        QImage frame(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)),
                     QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        const auto paintAt = [&](const QPointF &world) {
            QPainter painter(&frame);
            layer.paint(painter, MapViewport({WebMercator::unproject(world, 13), 14, 0}, size));
        };
        bench::paintUntilSettled(layer, [&] { paintAt(middle); });
        // A slow pan east and back within the drawn tiles, never on whole pixels.
        const auto pan = [&] {
            std::vector<double> times;
            for (int i = 0; i < frames; ++i) {
                const double step = i < frames / 2 ? i : frames - i;
                QElapsedTimer timer;
                timer.start();
                paintAt(middle + QPointF(step * 3.37, step * 0.71));
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            return times;
        };
        pan();
        const double withLabels = median(pan());
        if (!out.isEmpty()) {
            paintAt(middle + QPointF(41.3, 7.9));
            frame.save(QDir(out).filePath(QStringLiteral("chicago-pan-%1.png").arg(ratio)));
        }
        layer.setHiddenSymbolLayers(labelLayers);
        pan();
        const double without = median(pan());
        std::printf("  ratio %.2f: frame median %.2f ms, without labels %.2f ms\n", ratio, withLabels, without);
    }
    return 0;
}
