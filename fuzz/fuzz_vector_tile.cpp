// Vector tiles as the servers send them (plain or compressed): decoded, then
// drawn with the public bright style when it is at hand, else a small style
// that draws every geometry type of every layer.
#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_style.h"
#include "core/map/vector/vector_tile_renderer.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

using namespace tovran;

namespace {
std::shared_ptr<VectorStyle> style;
QString sourceId;

std::shared_ptr<VectorStyle> fallbackStyle() {
    const char *text =
        "{\"version\":8,\"sources\":{\"s\":{\"type\":\"vector\",\"tiles\":[\"http://x/{z}/{x}/{y}\"]}},\"layers\":["
        "{\"id\":\"f\",\"type\":\"fill\",\"source\":\"s\",\"source-layer\":\"water\"},"
        "{\"id\":\"l\",\"type\":\"line\",\"source\":\"s\",\"source-layer\":\"transportation\",\"paint\":{\"line-width\":3}},"
        "{\"id\":\"c\",\"type\":\"circle\",\"source\":\"s\",\"source-layer\":\"poi\"},"
        "{\"id\":\"t\",\"type\":\"symbol\",\"source\":\"s\",\"source-layer\":\"place\","
        "\"layout\":{\"text-field\":[\"get\",\"name\"],\"symbol-placement\":\"line\"}}]}";
    return VectorStyle::fromJson(parseJson(std::string(text)));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // TOVRAN_FUZZ_STYLE names a style document to draw with (the bright fixture).
    QFile file(QString::fromLocal8Bit(qgetenv("TOVRAN_FUZZ_STYLE")));
    if (file.open(QIODevice::ReadOnly)) {
        style = VectorStyle::fromJson(parseJson(file.readAll()));
        for (const auto &source : style->sources)
            if (source.type == StyleSource::Type::vector) sourceId = source.id;
    } else {
        style = fallbackStyle();
        sourceId = QStringLiteral("s");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    std::shared_ptr<MvtTile> tile;
    try {
        tile = std::make_shared<MvtTile>(decodeMvt(input));
    } catch (const std::exception &) {
        return 0;
    }
    tile->approximateBytes();
    TileRenderRequest request;
    request.style = style;
    const TileId dataTile{14, 13704, 7538};
    request.tile = {15, 27408, 15076};
    request.tileSize = 128;
    request.vectors.insert(sourceId, {tile, dataTile});
    renderVectorTile(request);
    return 0;
}
