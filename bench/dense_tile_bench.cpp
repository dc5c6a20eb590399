// Draws dense vector tiles as a tile worker does and reports the times: the
// real-world tiles of the shared fixtures (Mapbox Streets and Terrain schemas)
// with a small style for those schemas, a generated mountain tile of large
// translucent shade and cover areas with the same style, and a generated tile
// of a dense city in the OpenMapTiles schema with the stand-in backend's own
// basemap style, and generated OpenStreetMap "QA" tiles of one source layer
// for everything (about 1 MB and 7 MB) with a style that picks features out of
// that one layer by their tags. Every tile is drawn cold (no label drawn, no
// filter read and no coverage kept before), a second time (which keeps its
// coverage) and warm (a third time, laying the kept coverage on) on one
// worker thread; each city's slowest tile is named. A tile's draws after its
// first find the label cache sized as for a view showing that tile, as the
// map's layer asks for it.
//
// Usage: dense_tile_bench [--fixtures DIR] [--omt-style FILE] [--streets-style FILE]
//                         [--runs N] [--out DIR] [--warm-out] [--cold] [--ratio R] [--tile NAME]
//                         [--only generated-omt|city-omt|terrain|osm-qa|chicago|sanfrancisco|bangkok|compressed]
//        dense_tile_bench --compare DIR_A DIR_B
//   --fixtures       the shared fixtures folder (holding mvt/real-world) or its mvt folder
//   --omt-style      any style document for the OpenMapTiles schema (default: the stand-in's "bright")
//   --streets-style  any style document for the Mapbox Streets schema (default: a plain one built in)
//   --out            writes each drawn tile with all its labels as PNG, for comparing before and after a change
//   --cold           forgets the drawn labels, kept filter answers and coverage before each draw of the densest tile
//   --tile           draws only the tile of this name (e.g. 12-3192-1889), for counting one tile's instructions
//   --warm-out       writes each tile as drawn a third time, from what the second draw kept
//   --ratio          the device pixel ratio to draw at (default 1; 1.25 to 2 on most laptops)
//   --compare        compares two such folders picture by picture: per picture the pixels that
//                    differ, by more than 64, the largest difference, and the share off by more than 16
// Style documents name their vector source as they like: the first vector
// source of the style receives the tile.
#include "core/platform/freed_memory.h"
#include "core/map/vector/feature_selection_cache.h"
#include "core/map/vector/label_image_cache.h"
#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_style.h"
#include "core/map/vector/vector_tile_renderer.h"

#include "map/basemap_styles.h"
#include "map/city_map.h"
#include "tools/dense_city_tile.h"
#include "tools/terrain_tile.h"

#include "osm_qa_tile.h"
#include "streets_style.h"
#include "tile_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace tovran;
using bench::threadCpuMs;
using bench::TileFile;

namespace {

struct Options {
    QString fixtures = QStringLiteral(TOVRAN_SOURCE_DIR "/../shared/fixtures");
    QString omtStyle;
    QString streetsStyle;
    QString out;
    QString only;
    QString tile;
    int runs = 15;
    bool cold = false;
    bool warmOut = false;
    double ratio = 1;
};

struct Stats {
    double median = 0, min = 0, max = 0;
};

Stats stats(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

const char *osmQaStyleText() {
    // Every layer reads the one source layer "osm" and picks its features by their tags, as styles for such
    // extracts do; most match few features or none at this zoom.
    return "{\"version\": 8,"
           " \"sources\": {\"osm\": {\"type\": \"vector\", \"tiles\": [\"http://127.0.0.1/{z}/{x}/{y}.mvt\"]}},"
           " \"layers\": ["
           "  {\"id\": \"background\", \"type\": \"background\", \"paint\": {\"background-color\": \"#f4f1ea\"}},"
           "  {\"id\": \"water\", \"type\": \"fill\", \"source\": \"osm\", \"source-layer\": \"osm\", \"filter\": [\"==\", \"natural\", \"water\"], \"paint\": {\"fill-color\": \"#a8c8e8\"}},"
           "  {\"id\": \"landuse\", \"type\": \"fill\", \"source\": \"osm\", \"source-layer\": \"osm\", \"filter\": [\"in\", \"landuse\", \"residential\", \"commercial\", \"industrial\"], \"paint\": {\"fill-color\": \"#ebe4dc\"}},"
           "  {\"id\": \"park\", \"type\": \"fill\", \"source\": \"osm\", \"source-layer\": \"osm\", \"filter\": [\"any\", [\"==\", \"leisure\", \"park\"], [\"==\", \"landuse\", \"grass\"]], \"paint\": {\"fill-color\": \"#cfe6b8\"}},"
           "  {\"id\": \"building\", \"type\": \"fill\", \"source\": \"osm\", \"source-layer\": \"osm\", \"minzoom\": 13, \"filter\": [\"has\", \"building\"], \"paint\": {\"fill-color\": \"#dcd6cc\", \"fill-outline-color\": \"#c8c0b4\"}},"
           "  {\"id\": \"tall-building\", \"type\": \"fill\", \"source\": \"osm\", \"source-layer\": \"osm\", \"filter\": [\">=\", [\"get\", \"building:levels\"], 5], \"paint\": {\"fill-color\": \"#c8bca8\"}},"
           "  {\"id\": \"path\", \"type\": \"line\", \"source\": \"osm\", \"source-layer\": \"osm\", \"minzoom\": 13, \"filter\": [\"in\", \"highway\", \"footway\", \"track\"], \"paint\": {\"line-color\": \"#e0a0a0\", \"line-width\": 0.7}},"
           "  {\"id\": \"minor\", \"type\": \"line\", \"source\": \"osm\", \"source-layer\": \"osm\", \"filter\": [\"in\", \"highway\", \"residential\", \"service\"], \"paint\": {\"line-color\": \"#ffffff\", \"line-width\": [\"match\", [\"get\", \"highway\"], \"service\", 0.5, 0.8]}},"
           "  {\"id\": \"unpaved\", \"type\": \"line\", \"source\": \"osm\", \"source-layer\": \"osm\", \"filter\": [\"all\", [\"in\", \"highway\", \"residential\", \"service\"], [\"==\", \"surface\", \"unpaved\"]], \"paint\": {\"line-color\": \"#c8b898\", \"line-width\": 0.6}},"
           "  {\"id\": \"major\", \"type\": \"line\", \"source\": \"osm\", \"source-layer\": \"osm\", \"filter\": [\"match\", [\"get\", \"highway\"], [\"primary\", \"secondary\"], true, false], \"paint\": {\"line-color\": [\"match\", [\"get\", \"highway\"], \"primary\", \"#f6c87a\", \"#fbe3a6\"], \"line-width\": 1}},"
           "  {\"id\": \"oneway\", \"type\": \"line\", \"source\": \"osm\", \"source-layer\": \"osm\", \"filter\": [\"all\", [\"has\", \"highway\"], [\"==\", \"oneway\", \"yes\"], [\">=\", [\"zoom\"], 13]], \"paint\": {\"line-color\": \"#a0a0c0\", \"line-width\": 0.5}},"
           "  {\"id\": \"worship\", \"type\": \"circle\", \"source\": \"osm\", \"source-layer\": \"osm\", \"filter\": [\"all\", [\"==\", \"amenity\", \"place_of_worship\"], [\"!has\", \"shop\"]], \"paint\": {\"circle-color\": \"#9070b0\", \"circle-radius\": 1.5}},"
           "  {\"id\": \"school-label\", \"type\": \"symbol\", \"source\": \"osm\", \"source-layer\": \"osm\", \"filter\": [\"all\", [\"==\", \"amenity\", \"school\"], [\"has\", \"name\"]], \"layout\": {\"text-field\": \"{name}\", \"text-size\": 10, \"text-max-width\": 8, \"text-anchor\": \"top\"}, \"paint\": {\"text-color\": \"#666666\", \"text-halo-color\": \"#ffffff\", \"text-halo-width\": 1}}"
           " ]}";
}

std::shared_ptr<const VectorStyle> readStyle(const QString &path, const QByteArray &fallback) {
    QByteArray text = fallback;
    if (!path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Cannot read the style %s.\n", qPrintable(path));
            return nullptr;
        }
        text = file.readAll();
    }
    try {
        return VectorStyle::fromJson(Json::parse(text.constData(), text.constData() + text.size()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "The style %s is unreadable: %s\n", qPrintable(path), error.what());
        return nullptr;
    }
}

QString vectorSourceOf(const VectorStyle &style) {
    for (const auto &source : style.sources)
        if (source.type == StyleSource::Type::vector) return source.id;
    return {};
}

// The tile with every label candidate on it (no collisions), so that a change
// in how labels are drawn shows in a picture.
QImage picture(const RenderedTile &rendered) {
    QImage image = rendered.image.copy();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto &symbol : rendered.symbols) {
        if (!symbol.alongLine) {
            painter.drawImage(symbol.anchor + symbol.offset, symbol.image);
            continue;
        }
        const QSizeF size = symbol.image.deviceIndependentSize();
        double angle = symbol.angle;
        while (angle > 90) angle -= 180;
        while (angle <= -90) angle += 180;
        painter.save();
        painter.translate(symbol.anchor);
        painter.rotate(angle);
        painter.drawImage(QPointF(-size.width() / 2, -size.height() / 2), symbol.image);
        painter.restore();
    }
    return image;
}

// The room a view showing one tile asks of the label cache, as the map's layer asks for it.
void showInView(qint64 labelBytes) {
    static const int view = 0;
    LabelImageCache::shared().setViewRoom(&view, LabelImageCache::roomForView(labelBytes));
}

// What a tile's first draw finds: no label drawn, no filter's answer or coverage kept.
void forgetDrawn(const std::vector<std::shared_ptr<const MvtTile>> &tiles) {
    showInView(0);
    LabelImageCache::shared().clear();
    FeatureSelectionCache::shared().clear();
    for (const auto &tile : tiles) tile->coverage.clear();
}

// Everything runs on a pool thread, as the map's tile workers do.
template <typename F> auto onWorker(F &&work) { return QtConcurrent::run(std::forward<F>(work)).result(); }

// One draw timed in wall-clock and in the drawing thread's own processor
// time (what a machine busy with other work does not inflate).
struct Timed {
    double wall = 0, cpu = 0;
};

template <typename F> Timed timed(F &&work) {
    QElapsedTimer timer;
    timer.start();
    const double cpu = threadCpuMs();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, threadCpuMs() - cpu};
}

void benchTiles(const QString &title, std::vector<TileFile> tiles, const std::shared_ptr<const VectorStyle> &style,
                const Options &options) {
    if (!options.tile.isEmpty())
        std::erase_if(tiles, [&options](const TileFile &tile) { return tile.name != options.tile; });
    if (tiles.empty() || !style || (!options.only.isEmpty() && options.only != title)) return;
    const QString source = vectorSourceOf(*style);
    std::vector<std::shared_ptr<const MvtTile>> decoded;
    std::vector<double> decodeTimes;
    for (const auto &tile : tiles) {
        QElapsedTimer timer;
        timer.start();
        decoded.push_back(std::make_shared<const MvtTile>(decodeMvt(tile.bytes)));
        decodeTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Drawn into the picture the last draw let go of, as a layer drawing
    // tiles in turn does: a fresh picture's first touch is memory's cost, not
    // drawing's, and is shown apart.
    const auto spares = std::make_shared<SparePictures>();
    spares->setWanted(1);
    const auto requestFor = [&](size_t index) {
        TileRenderRequest request;
        request.pictures = spares;
        request.style = style;
        request.tile = tiles[index].id;
        request.pixelRatio = options.ratio;
        request.vectors.insert(source, {decoded[index], tiles[index].id});
        return request;
    };
    // A draw whose picture is let go of at once, for the next draw; the
    // weight of the labels it drew.
    const auto drawAndLetGo = [&](size_t index) {
        RenderedTile rendered = renderVectorTile(requestFor(index));
        spares->giveBack(std::move(rendered.image));
        return rendered.labelBytes;
    };
    // The densest tile (most features), drawn again and again.
    size_t densest = 0;
    std::vector<size_t> featureCounts;
    for (const auto &tile : decoded) {
        size_t count = 0;
        for (const auto &layer : tile->layers) count += layer.features.size();
        featureCounts.push_back(count);
    }
    densest = size_t(std::max_element(featureCounts.begin(), featureCounts.end()) - featureCounts.begin());

    struct PerTile {
        Stats coldWall, coldCpu, warmWall, warmCpu, secondCpu;
        double labelsMb = 0;
        double cacheMb = 0;  // what the label cache holds after its warm draw
    };
    const auto [first, repeated, sweep, perTile, keptKb] = onWorker([&] {
        std::vector<double> sweepTimes, repeatTimes;
        double firstTime = 0;
        // Every tile once, in order, as a pan across the area draws them.
        forgetDrawn(decoded);
        for (size_t i = 0; i < tiles.size(); ++i) {
            // A view's second draw keeps its coverage, the third lays it on.
            if (options.warmOut) {
                showInView(drawAndLetGo(i));
                drawAndLetGo(i);
            }
            QElapsedTimer timer;
            timer.start();
            RenderedTile rendered = renderVectorTile(requestFor(i));
            sweepTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (i == 0) firstTime = sweepTimes.back();
            if (!options.out.isEmpty())
                picture(rendered).save(QDir(options.out).filePath(title + QLatin1Char('-') + tiles[i].name + QStringLiteral(".png")));
            spares->giveBack(std::move(rendered.image));
        }
        for (int run = 0; run < options.runs; ++run) {
            if (options.cold) forgetDrawn(decoded);
            QElapsedTimer timer;
            timer.start();
            const qint64 labels = drawAndLetGo(densest);
            repeatTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (!options.cold) showInView(labels);
        }
        // Each tile with no label drawn before, then again: the medians of a
        // few rounds.
        std::vector<PerTile> each;
        // What each tile's draws kept of its coverage.
        std::vector<double> keptKb;
        const int rounds = std::max(3, options.runs / 3);
        for (size_t i = 0; i < tiles.size(); ++i) {
            std::vector<double> coldWall, coldCpu, warmWall, warmCpu, secondCpu;
            qint64 labels = 0;
            for (int round = 0; round < rounds; ++round) {
                forgetDrawn(decoded);
                const Timed cold = timed([&] { labels = drawAndLetGo(i); });
                showInView(labels);
                const Timed second = timed([&] { drawAndLetGo(i); });
                const Timed warm = timed([&] { drawAndLetGo(i); });
                secondCpu.push_back(second.cpu);
                coldWall.push_back(cold.wall);
                coldCpu.push_back(cold.cpu);
                warmWall.push_back(warm.wall);
                warmCpu.push_back(warm.cpu);
            }
            each.push_back({stats(coldWall), stats(coldCpu), stats(warmWall), stats(warmCpu), stats(secondCpu),
                            double(labels) / 1048576, double(LabelImageCache::shared().bytes()) / 1048576});
            keptKb.push_back(double(decoded[i]->coverage.bytes()) / 1024);
        }
        return std::tuple{firstTime, stats(repeatTimes), stats(sweepTimes), each, keptKb};
    });
    QStringList layers;
    for (const auto &layer : decoded[densest]->layers) layers << QStringLiteral("%1 %2").arg(layer.name).arg(layer.features.size());
    const Stats decode = stats(decodeTimes);
    std::printf("%s: %zu tile(s), decode median %.2f ms (max %.2f)\n", qPrintable(title), tiles.size(), decode.median, decode.max);
    std::printf("  densest %s (%zu features, %lld bytes), drawn %d times%s: median %.2f ms (min %.2f, max %.2f)\n",
                qPrintable(tiles[densest].name), featureCounts[densest], qlonglong(tiles[densest].bytes.size()),
                options.runs, options.cold ? " with nothing drawn before" : "", repeated.median, repeated.min, repeated.max);
    std::printf("  its layers: %s\n", qPrintable(layers.join(QStringLiteral(", "))));
    if (tiles.size() > 1)
        std::printf("  each tile once: median %.2f ms (min %.2f, max %.2f); the very first %.2f ms\n", sweep.median,
                    sweep.min, sweep.max, first);
    size_t cold = 0, warm = 0, second = 0;
    for (size_t i = 1; i < perTile.size(); ++i) {
        if (perTile[i].coldCpu.median > perTile[cold].coldCpu.median) cold = i;
        if (perTile[i].warmCpu.median > perTile[warm].warmCpu.median) warm = i;
        if (perTile[i].secondCpu.median > perTile[second].secondCpu.median) second = i;
    }
    const Stats kept = stats(keptKb);
    std::printf("  coverage kept per tile: median %.0f KB, most %.0f KB\n", kept.median, kept.max);
    std::vector<double> coldMedians, warmMedians;
    for (const auto &tile : perTile) {
        coldMedians.push_back(tile.coldCpu.median);
        warmMedians.push_back(tile.warmCpu.median);
    }
    std::printf("  every tile, thread time (wall): cold median %.2f ms, slowest %s %.2f ms (%.2f); "
                "warm median %.2f ms, slowest %s %.2f ms (%.2f)\n",
                stats(coldMedians).median, qPrintable(tiles[cold].name), perTile[cold].coldCpu.median,
                perTile[cold].coldWall.median, stats(warmMedians).median, qPrintable(tiles[warm].name),
                perTile[warm].warmCpu.median, perTile[warm].warmWall.median);
    std::printf("  second draw, which keeps the coverage: slowest %s %.2f ms\n", qPrintable(tiles[second].name),
                perTile[second].secondCpu.median);
    std::vector<double> labelsMb;
    for (const auto &tile : perTile) labelsMb.push_back(tile.labelsMb);
    std::printf("  labels drawn per tile: median %.1f MB, most %.1f MB\n", stats(labelsMb).median, stats(labelsMb).max);
    // A set of a few tiles of different make shows each one.
    if (tiles.size() > 1 && tiles.size() <= 3) {
        for (size_t i = 0; i < tiles.size(); ++i)
            std::printf("  %s (%zu features): cold %.2f ms (%.2f), warm %.2f ms (%.2f); labels %.1f MB, "
                        "label cache %.1f MB in use\n",
                        qPrintable(tiles[i].name), featureCounts[i], perTile[i].coldCpu.median,
                        perTile[i].coldWall.median, perTile[i].warmCpu.median, perTile[i].warmWall.median,
                        perTile[i].labelsMb, perTile[i].cacheMb);
    }
}

int compareFolders(const QString &a, const QString &b) {
    int differing = 0, compared = 0;
    for (const QFileInfo &info : QDir(a).entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        const QImage left = QImage(info.filePath()).convertToFormat(QImage::Format_ARGB32);
        const QImage right = QImage(QDir(b).filePath(info.fileName())).convertToFormat(QImage::Format_ARGB32);
        ++compared;
        if (right.isNull() || left.size() != right.size()) {
            std::printf("%s: missing or of another size\n", qPrintable(info.fileName()));
            ++differing;
            continue;
        }
        int maxDelta = 0;
        qint64 changed = 0, changedSome = 0, changedMuch = 0;
        for (int y = 0; y < left.height(); ++y) {
            const QRgb *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
            const QRgb *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
            for (int x = 0; x < left.width(); ++x) {
                const int delta = std::max({std::abs(qRed(l[x]) - qRed(r[x])), std::abs(qGreen(l[x]) - qGreen(r[x])),
                                            std::abs(qBlue(l[x]) - qBlue(r[x])), std::abs(qAlpha(l[x]) - qAlpha(r[x]))});
                maxDelta = std::max(maxDelta, delta);
                changed += delta > 0;
                changedSome += delta > 16;
                changedMuch += delta > 64;
            }
        }
        if (changed) {
            ++differing;
            // A drawing that stands in for another is judged by how much of
            // the picture is off by more than a few shades, not only by its worst pixel.
            const double pixels = double(left.width()) * left.height();
            std::printf("%s: %lld pixels differ (%lld by more than 64), largest difference %d; %lld by more than 16 (%.2f %%)\n",
                        qPrintable(info.fileName()), changed, changedMuch, maxDelta, changedSome,
                        100.0 * double(changedSome) / pixels);
        }
    }
    std::printf("%d of %d pictures differ\n", differing, compared);
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    tovran::returnLargeBlocksOnFree();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Options options;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        const QString value = args.value(i + 1);
        if (arg == QLatin1String("--compare") && i + 2 < args.size()) return compareFolders(args[i + 1], args[i + 2]);
        if (arg == QLatin1String("--fixtures")) options.fixtures = value, ++i;
        else if (arg == QLatin1String("--omt-style")) options.omtStyle = value, ++i;
        else if (arg == QLatin1String("--streets-style")) options.streetsStyle = value, ++i;
        else if (arg == QLatin1String("--out")) options.out = value, ++i;
        else if (arg == QLatin1String("--only")) options.only = value, ++i;
        else if (arg == QLatin1String("--tile")) options.tile = value, ++i;
        else if (arg == QLatin1String("--cold")) options.cold = true;
        else if (arg == QLatin1String("--warm-out")) options.warmOut = true;
        else if (arg == QLatin1String("--runs")) options.runs = std::max(1, value.toInt()), ++i;
        else if (arg == QLatin1String("--ratio")) options.ratio = std::clamp(value.toDouble(), 0.5, 4.0), ++i;
        else {
            std::fprintf(stderr, "Unknown argument %s; see the head of bench/dense_tile_bench.cpp.\n", qPrintable(arg));
            return 2;
        }
    }
    if (!options.out.isEmpty()) QDir().mkpath(options.out);
    // What the draws below leave out: a new tile picture's memory, touched
    // first, against one used before.
    onWorker([&options] {
        const QSize pixels = QSize(512, 512) * options.ratio;
        std::vector<double> fresh, used;
        QImage picture;
        for (int i = 0; i < 10; ++i) {
            const Timed made = timed([&] {
                picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
                picture.fill(Qt::transparent);
            });
            const Timed again = timed([&] { picture.fill(Qt::transparent); });
            fresh.push_back(made.cpu);
            used.push_back(again.cpu);
        }
        std::printf("A tile's picture at ratio %.2f, cleared: new %.2f ms, used before %.2f ms\n", options.ratio,
                    stats(fresh).median, stats(used).median);
        return 0;
    });

    const auto standIn = devbackend::basemapStyle(QStringLiteral("bright"), QStringLiteral("http://127.0.0.1"));
    const auto omtStyle = readStyle(options.omtStyle, QByteArray::fromStdString(standIn.dump()));
    const bench::TileFile generated = bench::generatedCityTile();
    benchTiles(QStringLiteral("generated-omt"), {generated}, omtStyle, options);
    benchTiles(QStringLiteral("city-omt"), bench::standInCityTiles(generated.id), omtStyle, options);

    // OpenStreetMap QA tiles, one source layer for everything: about 1 MB, then about 7 MB.
    // Made only when drawn: generating them takes seconds.
    if (options.only.isEmpty() || options.only == QLatin1String("osm-qa")) {
        const auto qaStyle = readStyle({}, osmQaStyleText());
        benchTiles(QStringLiteral("osm-qa"),
                   {{QStringLiteral("12-3400-1900-1mb"), {12, 3400, 1900}, bench::osmQaTile(11500)},
                    {QStringLiteral("12-3400-1901-7mb"), {12, 3400, 1901}, bench::osmQaTile()}},
                   qaStyle, options);
    }

    const auto streets = readStyle(options.streetsStyle, bench::streetsStyleText());
    benchTiles(QStringLiteral("terrain"), {bench::terrainTileFile()}, streets, options);

    const QString realWorld = bench::realWorldTileFolder(options.fixtures);
    if (realWorld.isEmpty()) {
        std::printf("No real-world tiles under %s; skipped.\n", qPrintable(options.fixtures));
        return 0;
    }
    for (const char *city : bench::realWorldTileSets)
        benchTiles(QString::fromLatin1(city), bench::tilesIn(realWorld + QLatin1Char('/') + QString::fromLatin1(city)), streets, options);
    return 0;
}
