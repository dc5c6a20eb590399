// Style documents (and sprite indexes): read, every property evaluated at
// several zooms against a small feature, then a small tile drawn with it.
#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_style.h"
#include "core/map/vector/vector_tile_renderer.h"

#include <QGuiApplication>

#include <cstdint>

using namespace tovran;

namespace {
// Built once, on the first call, and shared after that, so every input meets the same features and
// pointers into the tile stay valid between runs.
std::shared_ptr<const MvtTile> sampleTile() {
    static const auto tile = [] {
        auto made = std::make_shared<MvtTile>();
        for (const char *name : {"water", "transportation", "building", "place", "landcover"}) {
            MvtLayer layer;
            layer.name = QString::fromLatin1(name);
            layer.keys = {QStringLiteral("class"), QStringLiteral("name"), QStringLiteral("rank")};
            layer.values = {StyleValue(QStringLiteral("primary")), StyleValue(QStringLiteral("Rizal")), StyleValue(3.0)};
            // In the vector tile format 1 is a point, 2 a line and 3 a polygon; all three reuse
            // one closed ring, so each layer can feed any kind of style layer.
            for (int type = 1; type <= 3; ++type) {
                // Each tag pairs a key index with a value index, so {2, 2} reads as rank = 3.0.
                const MvtTag tags[] = {{0, 0}, {1, 1}, {2, 2}};
                layer.addFeature(MvtGeometryType(type), 7, tags,
                                 {QPolygon({QPoint(100, 100), QPoint(4000, 200), QPoint(2000, 3900), QPoint(100, 100)})});
            }
            made->layers.push_back(layer);
        }
        return made;
    }();
    return tile;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    // Must come before the application object, which picks its platform plugin while it is
    // constructed; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    Json document;
    try {
        document = parseJson(input);
    } catch (const std::exception &) {
        return 0;
    }
    QImage sheet(32, 32, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::red);
    const auto icons = parseSprite(document, sheet);
    std::shared_ptr<VectorStyle> style;
    try {
        style = VectorStyle::fromJson(document);
    } catch (const std::exception &) {
        return 0;
    }
    // The same document is read both as sprite index and as style, so any icons it yields must be
    // in the style before the tile is drawn.
    for (auto it = icons.begin(); it != icons.end(); ++it) style->sprites.insert(it.key(), it.value());
    // The front layer is "water" and its last feature is the polygon, the one every expression
    // below is evaluated against.
    const MvtLayer &layer = sampleTile()->layers.front();
    for (const double zoom : {0.0, 7.5, 15.0, 22.0}) {
        style->backgroundColor(zoom);
        const StyleContext context{zoom, &layer.features.back(), &layer};
        for (const auto &styleLayer : style->layers) {
            styleLayer.passes(context);
            for (const auto &properties : {styleLayer.paint, styleLayer.layout}) {
                for (auto it = properties.begin(); it != properties.end(); ++it) {
                    it.value()->evaluate(context);
                    // Each property is asked for as numbers and as texts whatever its real type,
                    // which also exercises the mismatched conversions.
                    styleLayer.numbers(it.key(), context);
                    styleLayer.texts(it.key(), context);
                }
            }
        }
    }
    TileRenderRequest request;
    request.style = style;
    request.tile = {15, 27408, 15076};
    request.tileSize = 64;
    for (const auto &source : style->sources) {
        if (source.type == StyleSource::Type::vector) request.vectors.insert(source.id, {sampleTile(), request.tile});
    }
    renderVectorTile(request);
    return 0;
}
