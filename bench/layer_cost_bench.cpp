// Draws each style layer of a tile by itself, at pixel ratio 1 and at a
// higher one, and prints each layer's time at both and how many times the
// first the second is: the stand-in city's tiles and the generated dense
// city tile with the stand-in's "bright" style, the generated terrain tile
// and the real-world tiles of the shared fixtures with a plain style for
// their schema. A draw's time is the median of the drawing thread's time
// over a few warm draws; "(no layer)" is what a draw costs with no layer
// (making and clearing the picture, four times the pixels at ratio 2), and
// a layer's time is what it adds to that.
//
// Usage: layer_cost_bench [--only generated-omt|city-omt|terrain|chicago|sanfrancisco|bangkok|compressed]
//                         [--layer ID] [--ratio R] [--runs N] [--fixtures DIR]
//   --layer  only this style layer (and more draws of it, for a profiler)
//   --ratio  the higher pixel ratio (default 2)
// Layers under 0.3 ms at the higher ratio are not listed.
#include "core/platform/freed_memory.h"
#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_style.h"
#include "core/map/vector/vector_tile_renderer.h"

#include "map/basemap_styles.h"
#include "map/city_map.h"
#include "tools/dense_city_tile.h"
#include "tools/terrain_tile.h"

#include "streets_style.h"
#include "tile_files.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace tovran;
using bench::threadCpuMs;
using bench::TileFile;

namespace {

struct Options {
    QString fixtures = QStringLiteral(TOVRAN_SOURCE_DIR "/../shared/fixtures");
    QString only;
    QString layer;
    double ratio = 2;
    int runs = 5;
};

// The median of `runs` warm draws of the tile with `style`: warm in filters
// and labels, but drawn, not laid on from the coverage a tile keeps.
double drawMs(const std::shared_ptr<const VectorStyle> &style, const QString &source, const TileFile &tile,
              const std::shared_ptr<const MvtTile> &decoded, double ratio, int runs) {
    TileRenderRequest request;
    request.style = style;
    request.tile = tile.id;
    request.pixelRatio = ratio;
    request.vectors.insert(source, {decoded, tile.id});
    // Into the picture the last draw let go of, as a layer's draws in turn.
    request.pictures = std::make_shared<SparePictures>();
    request.pictures->setWanted(1);
    request.pictures->giveBack(renderVectorTile(request).image);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        decoded->coverage.clear();
        const double start = threadCpuMs();
        request.pictures->giveBack(renderVectorTile(request).image);
        times.push_back(threadCpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void benchLayers(const QString &title, const std::vector<TileFile> &tiles, const std::shared_ptr<const VectorStyle> &style,
                 const Options &options) {
    if (!style || (!options.only.isEmpty() && options.only != title)) return;
    QString source;
    for (const auto &candidate : style->sources)
        if (candidate.type == StyleSource::Type::vector) source = candidate.id;
    const int runs = options.layer.isEmpty() ? options.runs : options.runs * 20;
    for (const TileFile &tile : tiles) {
        const auto decoded = std::make_shared<const MvtTile>(decodeMvt(tile.bytes));
        std::printf("%s %s\n", qPrintable(title), qPrintable(tile.name));
        double emptyLow = 0, emptyHigh = 0;
        for (qsizetype i = -1; i < style->layers.size(); ++i) {
            if (!options.layer.isEmpty() && i >= 0 && style->layers[i].id != options.layer) continue;
            auto one = std::make_shared<VectorStyle>(*style);
            one->layers.clear();
            if (i >= 0) one->layers.append(style->layers[i]);
            double low = drawMs(one, source, tile, decoded, 1, runs);
            double high = drawMs(one, source, tile, decoded, options.ratio, runs);
            if (i < 0) {
                emptyLow = low, emptyHigh = high;
            } else {
                low = std::max(0.0, low - emptyLow);
                high = std::max(0.0, high - emptyHigh);
            }
            if (i >= 0 && high < 0.3) continue;
            const double times = high / std::max(low, 0.001);
            std::printf("  %-28s ratio 1 %7.2f ms, ratio %g %7.2f ms, %5.1fx%s\n",
                        qPrintable(i < 0 ? QStringLiteral("(no layer)") : style->layers[i].id), low, options.ratio, high, times,
                        i >= 0 && times > 3 ? "  over 3x" : "");
        }
    }
}

} // namespace

int main(int argc, char *argv[]) {
    tovran::returnLargeBlocksOnFree();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Options options;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString &arg = args[i], &value = args[i + 1];
        if (arg == QLatin1String("--only")) options.only = value;
        else if (arg == QLatin1String("--layer")) options.layer = value;
        else if (arg == QLatin1String("--ratio")) options.ratio = std::clamp(value.toDouble(), 0.5, 4.0);
        else if (arg == QLatin1String("--runs")) options.runs = std::max(1, value.toInt());
        else if (arg == QLatin1String("--fixtures")) options.fixtures = value;
        else {
            std::fprintf(stderr, "Unknown argument %s; see the head of bench/layer_cost_bench.cpp.\n", qPrintable(arg));
            return 2;
        }
    }

    const auto omtStyle = VectorStyle::fromJson(devbackend::basemapStyle(QStringLiteral("bright"), QStringLiteral("http://127.0.0.1")));
    const bench::TileFile generated = bench::generatedCityTile();
    benchLayers(QStringLiteral("generated-omt"), {generated}, omtStyle, options);
    benchLayers(QStringLiteral("city-omt"), bench::standInCityTiles(generated.id), omtStyle, options);

    const auto streets = VectorStyle::fromJson(Json::parse(bench::streetsStyleText()));
    benchLayers(QStringLiteral("terrain"), {bench::terrainTileFile()}, streets, options);
    const QString realWorld = bench::realWorldTileFolder(options.fixtures);
    if (realWorld.isEmpty()) {
        std::printf("No real-world tiles under %s; skipped.\n", qPrintable(options.fixtures));
        return 0;
    }
    for (const char *city : bench::realWorldTileSets)
        benchLayers(QString::fromLatin1(city), bench::tilesIn(realWorld + QLatin1Char('/') + QString::fromLatin1(city)), streets, options);
    return 0;
}
