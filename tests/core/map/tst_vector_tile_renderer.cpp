#include "core/map/vector/label_image_cache.h"
#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_style.h"
#include "core/map/vector/vector_tile_renderer.h"

#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTest>
#include <QTextLayout>

#include "support/image_difference.h"
#include "support/test_vector_tile.h"

#include <protozero/pbf_writer.hpp>
#include <zlib.h>

#include <cmath>
#include <string>
#include <thread>

using namespace tovran;

namespace {

// Water on the left half (clockwise in tile coordinates), a primary road across at y = 3072.
QByteArray cityTile() {
    return tovran::test::encodeTestTile(
        {{"water", {{3, {{-64, -64}, {2048, -64}, {2048, 4160}, {-64, 4160}}, {{"class", "lake"}}}}},
         {"transportation", {{2, {{-64, 3072}, {4160, 3072}}, {{"class", "primary"}}}}}});
}

QByteArray gzip(const QByteArray &bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size())) + 32), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Geometry commands and parameters as the format writes them.
quint32 command(quint32 id, quint32 count) { return id | (count << 3); }
quint32 zigzag(qint64 v) { return quint32((v << 1) ^ (v >> 63)); }

// A layer of three features: a line, one of `type` with `geometry`, a triangle.
QByteArray tileAround(int type, const QList<quint32> &geometry) {
    const std::vector<quint32> line{command(1, 1), zigzag(1), zigzag(1), command(2, 1), zigzag(1), zigzag(1)};
    const std::vector<quint32> triangle{command(1, 1), zigzag(0), zigzag(0), command(2, 2), zigzag(10), zigzag(0),
                                        zigzag(0), zigzag(10), command(7, 1)};
    const std::vector<quint32> middle(geometry.begin(), geometry.end());
    std::string layer;
    protozero::pbf_writer writer(layer);
    writer.add_uint32(15, 2);
    writer.add_string(1, "t");
    for (const auto &[kind, commands] : {std::pair(2, line), std::pair(type, middle), std::pair(3, triangle)}) {
        std::string feature;
        protozero::pbf_writer(feature).add_enum(3, kind);
        protozero::pbf_writer(feature).add_packed_uint32(4, commands.begin(), commands.end());
        writer.add_message(2, feature);
    }
    std::string tile;
    protozero::pbf_writer(tile).add_message(3, layer);
    return QByteArray(tile.data(), qsizetype(tile.size()));
}

QList<QPolygonF> partsOf(const MvtFeature &feature) {
    QList<QPolygonF> parts;
    for (const MvtPart part : feature.parts()) {
        QPolygonF polygon;
        for (const QPointF point : part) polygon << point;
        parts << polygon;
    }
    return parts;
}

const char *const simpleStyle =
    "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"http://x/{z}/{x}/{y}.pbf\"]}},"
    "  \"layers\":["
    "    {\"id\":\"bg\",\"type\":\"background\",\"paint\":{\"background-color\":\"#ffffff\"}},"
    "    {\"id\":\"water\",\"type\":\"fill\",\"source\":\"city\",\"source-layer\":\"water\",\"paint\":{\"fill-color\":\"#0000ff\"}},"
    "    {\"id\":\"road\",\"type\":\"line\",\"source\":\"city\",\"source-layer\":\"transportation\","
    "     \"filter\":[\"==\",\"class\",\"primary\"],\"paint\":{\"line-color\":\"rgb(255,0,0)\",\"line-width\":6}}]}";

QString fixturesDir() { return QStringLiteral(TOVRAN_SHARED_FIXTURES_DIR "/map-styles"); }

std::shared_ptr<VectorStyle> fixtureStyle(const QString &name) {
    QFile file(fixturesDir() + QLatin1Char('/') + name + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray text = file.readAll();
    return VectorStyle::fromJson(Json::parse(text.constData(), text.constData() + text.size()));
}

bool near(const QColor &a, const QColor &b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// One place label; the paint and layout given as JSON object members.
std::shared_ptr<VectorStyle> labelStyle(const std::string &paint, const std::string &layout,
                                        const std::string &field = "{name}") {
    return VectorStyle::fromJson(Json::parse(
        "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"http://x/{z}/{x}/{y}.pbf\"]}},"
        "\"layers\":[{\"id\":\"place\",\"type\":\"symbol\",\"source\":\"city\",\"source-layer\":\"place\","
        "\"layout\":{\"text-field\":\"" + field + "\"" + layout + "},\"paint\":{" + paint + "}}]}"));
}

QImage labelPicture(const std::shared_ptr<VectorStyle> &style, qreal ratio = 1,
                    const std::vector<std::pair<std::string, std::string>> &tags = {{"name", "San Roque Quarter"}}) {
    TileRenderRequest request;
    request.style = style;
    request.tile = {14, 100, 200};
    request.pixelRatio = ratio;
    request.vectors.insert(QStringLiteral("city"),
                           {std::make_shared<MvtTile>(decodeMvt(tovran::test::encodeTestTile(
                                {{"place", {{1, {{2048, 2048}}, tags}}}}))),
                            request.tile});
    const RenderedTile rendered = renderVectorTile(request);
    return rendered.symbols.size() == 1 ? rendered.symbols.front().image : QImage();
}

// A tile drawn with a style of these layers (JSON objects) over the source "city".
QImage drawnWith(const std::shared_ptr<MvtTile> &tile, const std::string &layers, qreal ratio = 1,
                 std::shared_ptr<SparePictures> spares = {}) {
    TileRenderRequest request;
    request.pictures = std::move(spares);
    request.pixelRatio = ratio;
    request.style = VectorStyle::fromJson(Json::parse(
        "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"http://x/{z}/{x}/{y}.pbf\"]}},"
        "\"layers\":[" + layers + "]}"));
    request.tile = {14, 100, 200};
    request.vectors.insert(QStringLiteral("city"), {tile, request.tile});
    return renderVectorTile(request).image;
}

// One path of the first part of every feature of a layer, in tile pixels.
QPainterPath wholeLayerPath(const MvtLayer &layer) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const auto &feature : layer.features) {
        QPolygonF polygon;
        for (const QPointF point : feature.parts().front()) polygon << point / 8;
        path.addPolygon(polygon);
    }
    return path;
}

// A clear tile and an antialiased painter clipped to it, as the renderer starts.
struct ExpectedTile {
    QImage image;
    QPainter painter;
    explicit ExpectedTile(qreal ratio = 1) : image(QSize(512, 512) * ratio, QImage::Format_ARGB32_Premultiplied) {
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        painter.begin(&image);
        painter.setClipRect(QRectF(0, 0, 512, 512));
        painter.setRenderHint(QPainter::Antialiasing);
    }
    const QImage &finished() {
        painter.end();
        return image;
    }
};

// The names of the Bangkok tiles of the shared fixtures written in Thai.
QStringList thaiNamesOfBangkok() {
    QStringList names;
    const QDir folder(QStringLiteral(TOVRAN_SHARED_FIXTURES_DIR "/mvt/real-world/bangkok"));
    for (const QFileInfo &info : folder.entryInfoList({QStringLiteral("*.mvt")}, QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const MvtTile tile = decodeMvt(file.readAll());
        for (const auto &layer : tile.layers) {
            for (const auto &feature : layer.features) {
                const StyleValue *name = layer.property(feature, QStringLiteral("name"));
                if (!name || !name->isString()) continue;
                const QString text = name->string();
                if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x0E00 && c.unicode() <= 0x0E7F; }) &&
                    !names.contains(text))
                    names << text;
            }
        }
    }
    return names;
}

// The characters of the text that no font of the label's font and its
// fallbacks holds: drawn, each would be an empty box.
QString boxesIn(const QString &text, const QFont &font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QString missing;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const auto indexes = run.glyphIndexes();
        if (std::find(indexes.cbegin(), indexes.cend(), 0u) != indexes.cend())
            missing += run.rawFont().familyName() + QLatin1Char(' ');
    }
    return missing;
}

} // namespace

class TestVectorTileRenderer : public QObject {
    Q_OBJECT

private slots:
    void decode_plainAndGzip() {
        for (const QByteArray &bytes : {cityTile(), gzip(cityTile())}) {
            const MvtTile tile = decodeMvt(bytes);
            QCOMPARE(tile.layers.size(), size_t(2));
            const MvtLayer *water = tile.layer(QStringLiteral("water"));
            QVERIFY(water);
            QCOMPARE(water->features.front().type, MvtGeometryType::polygon);
            QCOMPARE(water->features.front().parts().front().size(), 5);  // closed ring
            QCOMPARE(water->property(water->features.front(), QStringLiteral("class"))->string(), QStringLiteral("lake"));
        }
        QVERIFY_THROWS_EXCEPTION(MvtDecodeError, decodeMvt(gzip(cityTile()).left(20)));
        QVERIFY_THROWS_EXCEPTION(MvtDecodeError, decodeMvt(QByteArray("\x1a\x05\x0a\x03", 4)));
    }

    // A few kilobytes of gzip may describe millions of points; what one tile
    // may decode into is bounded, not only its inflated bytes.
    void decode_boundsWhatOneTileHolds_data() {
        QTest::addColumn<int>("features");
        QTest::addColumn<int>("pointsEach");
        QTest::addColumn<bool>("refused");
        QTest::newRow("dense but sane") << 2000 << 100 << false;
        QTest::newRow("too many points") << 1 << 2100000 << true;
        QTest::newRow("too many features") << 200001 << 1 << true;
    }
    void decode_boundsWhatOneTileHolds() {
        QFETCH(int, features);
        QFETCH(int, pointsEach);
        QFETCH(bool, refused);
        tovran::test::TestLayer layer{"bomb", {}};
        const tovran::test::TestFeature feature{pointsEach > 1 ? 2 : 1,
                                                std::vector<std::pair<int, int>>(size_t(pointsEach), {0, 0}), {}};
        layer.features.assign(size_t(features), feature);
        const QByteArray bytes = gzip(tovran::test::encodeTestTile({layer}));
        QVERIFY(bytes.size() < 1024 * 1024);
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(MvtDecodeError, decodeMvt(bytes));
        } else {
            QCOMPARE(decodeMvt(bytes).layers.front().features.size(), size_t(features));
        }
    }

    // Every feature's parts are its own, also beside others and where the
    // points run beyond 16-bit or 32-bit integers (the format allows it).
    void decode_keepsEachFeaturesParts_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<quint32>>("geometry");
        QTest::addColumn<QList<QPolygonF>>("parts");
        QTest::addColumn<int>("outerRings");
        using Commands = QList<quint32>;
        QTest::newRow("points") << 1
                                << Commands{command(1, 3), zigzag(5), zigzag(6), zigzag(1), zigzag(1), zigzag(-6), zigzag(-7)}
                                << QList<QPolygonF>{{{5, 6}}, {{6, 7}}, {{0, 0}}} << 0;
        // A line among points is held back until the points are read.
        QTest::newRow("point with a line")
            << 1
            << Commands{command(1, 1), zigzag(1), zigzag(1), command(2, 2), zigzag(1), zigzag(0), zigzag(1), zigzag(0),
                        command(1, 1), zigzag(5), zigzag(5)}
            << QList<QPolygonF>{{{1, 1}}, {{8, 6}}, {{2, 1}, {3, 1}}} << 0;
        QTest::newRow("lines") << 2
                               << Commands{command(1, 1), zigzag(0), zigzag(0), command(2, 1), zigzag(4), zigzag(0),
                                           command(1, 1), zigzag(0), zigzag(4), command(2, 2), zigzag(-4), zigzag(0),
                                           zigzag(0), zigzag(4)}
                               << QList<QPolygonF>{{{0, 0}, {4, 0}}, {{4, 4}, {0, 4}, {0, 8}}} << 0;
        // Outer rings wind clockwise in tile coordinates (y down), holes the other way.
        const Commands square{command(1, 1), zigzag(0), zigzag(0), command(2, 3), zigzag(9), zigzag(0),
                              zigzag(0), zigzag(9), zigzag(-9), zigzag(0), command(7, 1)};
        const Commands hole{command(1, 1), zigzag(3), zigzag(-6), command(2, 3), zigzag(0), zigzag(3),
                            zigzag(3), zigzag(0), zigzag(0), zigzag(-3), command(7, 1)};
        const QPolygonF outer{{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0}};
        const QPolygonF inner{{3, 3}, {3, 6}, {6, 6}, {6, 3}, {3, 3}};
        QTest::newRow("polygon with a hole") << 3 << square + hole << QList<QPolygonF>{outer, inner} << 1;
        QTest::newRow("two polygons") << 3 << square + hole + Commands{command(1, 1), zigzag(3), zigzag(6)} + square.mid(3)
                                      << QList<QPolygonF>{outer, inner, outer.translated(9, 9)} << 2;
        QTest::newRow("only a hole") << 3 << hole << QList<QPolygonF>{inner.translated(0, -9)} << 1;
        QTest::newRow("at 16-bit limits")
            << 2 << Commands{command(1, 1), zigzag(32767), zigzag(-32768), command(2, 1), zigzag(-65535), zigzag(65535)}
            << QList<QPolygonF>{{{32767, -32768}, {-32768, 32767}}} << 0;
        QTest::newRow("beyond 16 bits")
            << 2 << Commands{command(1, 1), zigzag(32767), zigzag(-32768), command(2, 1), zigzag(1), zigzag(-1)}
            << QList<QPolygonF>{{{32767, -32768}, {32768, -32769}}} << 0;
        QTest::newRow("beyond int32 on the right")
            << 2
            << Commands{command(1, 1), zigzag(2147483647), zigzag(0), command(2, 2), zigzag(1), zigzag(1),
                        zigzag(2147483647), zigzag(0)}
            << QList<QPolygonF>{{{2147483647.0, 0}, {2147483648.0, 1}, {4294967295.0, 1}}} << 0;
        QTest::newRow("beyond int32 on the left")
            << 3
            << Commands{command(1, 1), zigzag(-2147483648LL), zigzag(5), command(2, 2), zigzag(-1), zigzag(0),
                        zigzag(0), zigzag(-1), command(7, 1)}
            << QList<QPolygonF>{{{-2147483648.0, 5}, {-2147483649.0, 5}, {-2147483649.0, 4}, {-2147483648.0, 5}}} << 1;
    }
    void decode_keepsEachFeaturesParts() {
        QFETCH(int, type);
        QFETCH(QList<quint32>, geometry);
        QFETCH(QList<QPolygonF>, parts);
        QFETCH(int, outerRings);
        const MvtTile tile = decodeMvt(tileAround(type, geometry));
        const auto &features = tile.layers.front().features;
        QCOMPARE(features.size(), size_t(3));
        QCOMPARE(partsOf(features[0]), (QList<QPolygonF>{{{1, 1}, {2, 2}}}));
        QCOMPARE(partsOf(features[1]), parts);
        QCOMPARE(partsOf(features[2]), (QList<QPolygonF>{{{0, 0}, {10, 0}, {10, 10}, {0, 0}}}));
        QCOMPARE(features[1].outerRings, outerRings);
        const MvtParts read = features[1].parts();
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QCOMPARE(read[i].boundingRect(), parts[i].boundingRect());
            QCOMPARE(read[i][read[i].size() - 1], parts[i].last());
        }
    }

    // Tags are held in one word where they fit: each feature reads back its own.
    void features_keepTheirTags_data() {
        QTest::addColumn<std::vector<MvtTag>>("tags");
        QTest::newRow("none") << std::vector<MvtTag>{};
        QTest::newRow("small") << std::vector<MvtTag>{{0, 0}, {255, 0xFFFFFF}, {3, 70000}};
        QTest::newRow("many keys") << std::vector<MvtTag>{{255, 1}, {256, 2}};
        QTest::newRow("many values") << std::vector<MvtTag>{{1, 0xFFFFFF}, {2, 0x1000000}, {0xFFFFFFFF, 0xFFFFFFFF}};
    }
    void features_keepTheirTags() {
        QFETCH(std::vector<MvtTag>, tags);
        MvtLayer layer;
        const std::vector<MvtTag> before{{7, 8}}, after{{300, 9}, {1, 1}};
        layer.addFeature(MvtGeometryType::point, 1, before, {QPolygon({QPoint(1, 2)})});
        layer.addFeature(MvtGeometryType::lineString, std::nullopt, tags, {QPolygon({QPoint(1, 2), QPoint(3, 4)})});
        layer.addFeature(MvtGeometryType::point, 3, after, {QPolygon({QPoint(5, 6)})});
        const auto read = [](const MvtFeature &feature) {
            std::vector<std::pair<quint32, quint32>> pairs;
            for (const auto &[key, value] : feature.tags()) pairs.emplace_back(key, value);
            return pairs;
        };
        const auto pairsOf = [](const std::vector<MvtTag> &list) {
            std::vector<std::pair<quint32, quint32>> pairs;
            for (const MvtTag tag : list) pairs.emplace_back(tag.key, tag.value);
            return pairs;
        };
        QCOMPARE(read(layer.features[0]), pairsOf(before));
        QCOMPARE(read(layer.features[1]), pairsOf(tags));
        QCOMPARE(read(layer.features[2]), pairsOf(after));
        QCOMPARE(layer.features[1].id(), std::nullopt);
        QCOMPARE(layer.features[2].id(), std::optional<quint64>(3));
        QCOMPARE(partsOf(layer.features[1]), (QList<QPolygonF>{{{1, 2}, {3, 4}}}));
    }

    // Points are held as 32-bit integers from an origin: a geometry wider
    // than that cannot be held and refuses the tile.
    void decode_refusesAGeometryWiderThan32Bits() {
        QList<quint32> wide{command(1, 1), zigzag(-2147483648LL), zigzag(0), command(2, 3)};
        for (int i = 0; i < 3; ++i) wide << zigzag(2147483647) << zigzag(0);
        QVERIFY_THROWS_EXCEPTION(MvtDecodeError, decodeMvt(tileAround(2, wide)));
    }

    void render_knownPixels() {
        TileRenderRequest request;
        request.style = VectorStyle::fromJson(Json::parse(simpleStyle));
        request.tile = {14, 100, 200};
        request.vectors.insert(QStringLiteral("city"), {std::make_shared<MvtTile>(decodeMvt(cityTile())), request.tile});
        const QImage image = renderVectorTile(request).image;
        QCOMPARE(image.size(), QSize(512, 512));
        QCOMPARE(image.pixelColor(100, 100), QColor(0, 0, 255));   // water
        QCOMPARE(image.pixelColor(400, 100), QColor(255, 255, 255));  // land
        QCOMPARE(image.pixelColor(400, 384), QColor(255, 0, 0));   // the road at y = 3072 / 8
        QCOMPARE(image.pixelColor(400, 378), QColor(255, 255, 255));

        // Over-zoom: the child to the lower right shows the data's lower-right quarter at twice the scale.
        request.tile = {15, 201, 401};
        request.vectors[QStringLiteral("city")].dataTile = {14, 100, 200};
        const QImage child = renderVectorTile(request).image;
        QCOMPARE(child.pixelColor(10, 10), QColor(255, 255, 255));
        QCOMPARE(child.pixelColor(300, 256), QColor(255, 0, 0));  // road at 3072 -> (3072 - 2048) / 4
    }

    // Label pictures are shared between tiles and redraws; a style or theme
    // change must draw the label anew, never reuse the picture of the old look.
    void labels_cachedPictureFollowsTheStyle_data() {
        QTest::addColumn<QString>("paintBefore");
        QTest::addColumn<QString>("paintAfter");
        QTest::addColumn<QString>("layoutBefore");
        QTest::addColumn<QString>("layoutAfter");
        QTest::addColumn<qreal>("ratioAfter");
        const QString halo = QStringLiteral("\"text-halo-color\":\"#ffffff\",\"text-halo-width\":1.5");
        const QString dark = QStringLiteral("\"text-color\":\"#202020\",") + halo;
        QTest::newRow("text colour") << dark << QStringLiteral("\"text-color\":\"#e02020\",") + halo << QString() << QString() << 1.0;
        QTest::newRow("halo colour") << dark << QStringLiteral("\"text-color\":\"#202020\",\"text-halo-color\":\"#000000\",\"text-halo-width\":1.5")
                                     << QString() << QString() << 1.0;
        QTest::newRow("halo width") << dark << QStringLiteral("\"text-color\":\"#202020\",\"text-halo-color\":\"#ffffff\",\"text-halo-width\":3")
                                    << QString() << QString() << 1.0;
        QTest::newRow("opacity") << dark << dark + QStringLiteral(",\"text-opacity\":0.5") << QString() << QString() << 1.0;
        QTest::newRow("fractional size") << dark << dark << QStringLiteral(",\"text-size\":12") << QStringLiteral(",\"text-size\":12.6") << 1.0;
        QTest::newRow("letter spacing") << dark << dark << QString() << QStringLiteral(",\"text-letter-spacing\":0.3") << 1.0;
        QTest::newRow("font") << dark << dark << QString() << QStringLiteral(",\"text-font\":[\"Noto Sans Bold\"]") << 1.0;
        QTest::newRow("wrapping") << dark << dark << QString() << QStringLiteral(",\"text-max-width\":3") << 1.0;
        QTest::newRow("pixel ratio") << dark << dark << QString() << QString() << 2.0;
    }

    void labels_cachedPictureFollowsTheStyle() {
        QFETCH(QString, paintBefore);
        QFETCH(QString, paintAfter);
        QFETCH(QString, layoutBefore);
        QFETCH(QString, layoutAfter);
        QFETCH(qreal, ratioAfter);
        const auto after = labelStyle(paintAfter.toStdString(), layoutAfter.toStdString());
        LabelImageCache::shared().clear();
        const QImage fresh = labelPicture(after, ratioAfter);
        QVERIFY(!fresh.isNull());

        LabelImageCache::shared().clear();
        const QImage before = labelPicture(labelStyle(paintBefore.toStdString(), layoutBefore.toStdString()));
        QVERIFY(before != fresh);  // the case changes the picture at all
        QCOMPARE(labelPicture(after, ratioAfter), fresh);
        // And back: the first look is still drawn as it was.
        QCOMPARE(labelPicture(labelStyle(paintBefore.toStdString(), layoutBefore.toStdString())), before);
    }

    // A point label longer than the style's text-max-width (in ems of its
    // size) breaks between words onto as many lines as it needs, letter
    // spacing counted, as the stand-in's barangay names ask.
    void labels_wrapAtTheStylesMaxWidth_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("lines");
        const QString barangay = QStringLiteral(",\"text-size\":12,\"text-transform\":\"uppercase\","
                                                "\"text-letter-spacing\":0.1,\"text-max-width\":");
        QTest::newRow("POBLACION NORTE") << "Poblacion Norte" << barangay + "7" << 2;
        QTest::newRow("one short word") << "Bucal" << barangay + "7" << 1;
        QTest::newRow("one long word stays whole") << "Pinagkaisahan" << barangay + "7" << 1;
        QTest::newRow("wide enough") << "Poblacion Norte" << barangay + "20" << 1;
        // Nine and a half ems hold the letters, not the spaces between them.
        QTest::newRow("too wide only when spaced") << "Poblacion Norte" << barangay + "9.5" << 2;
    }
    void labels_wrapAtTheStylesMaxWidth() {
        QFETCH(QString, name);
        QFETCH(QString, layout);
        QFETCH(int, lines);
        LabelImageCache::shared().clear();
        const auto style = labelStyle("\"text-color\":\"#202020\",\"text-halo-color\":\"#ffffff\",\"text-halo-width\":1.5",
                                      layout.toStdString());
        const QImage picture = labelPicture(style, 1, {{"name", name.toStdString()}});
        QVERIFY(!picture.isNull());
        // Lines of 1.2 ems within a margin of the halo and a pixel.
        const double margin = 3;
        QCOMPARE(int(std::lround((picture.height() - 2 * margin) / (12 * 1.2))), lines);
    }

    // A label's text puts each feature's property in place of its name in
    // braces; braces around no name, or left open, are text.
    void labels_textTakesFeatureProperties_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one name") << "{name}" << "San Roque Quarter";
        QTest::newRow("two names and text") << "{name} ({ref})" << "San Roque Quarter (12)";
        QTest::newRow("no such property") << "{population}Santa Cruz" << "Santa Cruz";
        QTest::newRow("empty braces") << "{} {ref}" << "{} 12";
        QTest::newRow("left open") << "{ref} {name" << "12 {name";
        QTest::newRow("brace within a name") << "{{ref}" << "";
    }

    void labels_textTakesFeatureProperties() {
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const std::vector<std::pair<std::string, std::string>> tags{{"name", "San Roque Quarter"}, {"ref", "12"}};
        const QImage drawn = labelPicture(labelStyle("", "", field.toStdString()), 1, tags);
        if (expected.isEmpty()) {
            QVERIFY(drawn.isNull());
            return;
        }
        // The expected text holds no token, so it is drawn as it stands.
        QVERIFY(!drawn.isNull());
        QCOMPARE(drawn, labelPicture(labelStyle("", "", expected.toStdString()), 1, tags));
    }

    // A road name longer than its road is not placed, the first time or from
    // the size kept of it; the same name small enough to fit is.
    void labels_alongLineSizeKeptPerStyle() {
        const auto placed = [](double textSize) {
            TileRenderRequest request;
            request.style = VectorStyle::fromJson(Json::parse(
                "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"http://x/{z}/{x}/{y}.pbf\"]}},"
                "\"layers\":[{\"id\":\"road\",\"type\":\"symbol\",\"source\":\"city\",\"source-layer\":\"road\","
                "\"layout\":{\"text-field\":\"{name}\",\"symbol-placement\":\"line\",\"text-size\":" +
                std::to_string(textSize) + "}}]}"));
            request.tile = {14, 100, 200};
            // 100 pixels of road.
            request.vectors.insert(QStringLiteral("city"),
                                   {std::make_shared<MvtTile>(decodeMvt(tovran::test::encodeTestTile(
                                        {{"road", {{2, {{1000, 2048}, {1800, 2048}}, {{"name", "San Roque Quarter Avenue"}}}}}}))),
                                    request.tile});
            return renderVectorTile(request).symbols.size();
        };
        LabelImageCache::shared().clear();
        QCOMPARE(placed(16), size_t(0));
        QCOMPARE(placed(16), size_t(0));
        QCOMPARE(placed(5), size_t(1));
        QCOMPARE(placed(16), size_t(0));
        LabelImageCache::shared().clear();
        QCOMPARE(placed(5), size_t(1));
        QCOMPARE(placed(16), size_t(0));
    }

    // A road's name measured on a piece of it too short to hold it is drawn
    // on the next piece long enough, as it is drawn there alone.
    void labels_drawnOnTheRoadsPieceWithRoomAsAlone() {
        using Piece = std::vector<std::pair<int, int>>;
        const auto drawn = [](const std::vector<Piece> &pieces) {
            TileRenderRequest request;
            request.pixelRatio = 2;
            request.style = VectorStyle::fromJson(Json::parse(
                "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"http://x/{z}/{x}/{y}.pbf\"]}},"
                "\"layers\":[{\"id\":\"road\",\"type\":\"symbol\",\"source\":\"city\",\"source-layer\":\"road\","
                "\"layout\":{\"text-field\":\"{name}\",\"symbol-placement\":\"line\",\"text-size\":6},"
                "\"paint\":{\"text-color\":\"#202020\",\"text-halo-color\":\"#ffffff\",\"text-halo-width\":1}}]}"));
            request.tile = {14, 100, 200};
            std::vector<tovran::test::TestFeature> features;
            for (const auto &piece : pieces) features.push_back({2, piece, {{"name", "San Roque Quarter Avenue"}}});
            request.vectors.insert(QStringLiteral("city"), {std::make_shared<MvtTile>(decodeMvt(tovran::test::encodeTestTile({{"road", features}}))),
                                                            request.tile});
            LabelImageCache::shared().clear();
            const RenderedTile rendered = renderVectorTile(request);
            return rendered.symbols.size() == 1 ? rendered.symbols.front().image : QImage();
        };
        const Piece tooShort{{1000, 2048}, {1080, 2048}}, longEnough{{1000, 2400}, {1800, 2400}};
        const QImage alone = drawn({longEnough});
        QVERIFY(!alone.isNull());
        QCOMPARE(drawn({tooShort, longEnough}), alone);
    }

    // The halo widens the glyphs by its width on every side, at any pixel ratio.
    void labels_haloWidensTheGlyphsByItsWidth_data() {
        QTest::addColumn<double>("haloWidth");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1 px") << 1.0 << 1.0;
        QTest::newRow("1.5 px") << 1.5 << 1.0;
        QTest::newRow("3 px") << 3.0 << 1.0;
        QTest::newRow("1.5 px at ratio 2") << 1.5 << 2.0;
    }

    void labels_haloWidensTheGlyphsByItsWidth() {
        QFETCH(double, haloWidth);
        QFETCH(qreal, ratio);
        const auto inked = [](const QImage &image) {
            QRect box;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 127) box |= QRect(x, y, 1, 1);
            return box;
        };
        const std::string layout = ",\"text-size\":14";
        const QImage plain = labelPicture(labelStyle("\"text-color\":\"#0000ff\"", layout), ratio);
        const QImage haloed = labelPicture(
            labelStyle("\"text-color\":\"#0000ff\",\"text-halo-color\":\"#ff0000\",\"text-halo-width\":" + std::to_string(haloWidth), layout),
            ratio);
        QVERIFY(!plain.isNull() && !haloed.isNull());
        // Both pictures centre the text; their margins differ by the halo's rounded width.
        const QRect glyphs = inked(plain).translated(QPoint(1, 1) * int((haloed.width() - plain.width()) / 2));
        const QRect halo = inked(haloed);
        const double grown = haloWidth * ratio;
        for (const int growth : {glyphs.left() - halo.left(), halo.right() - glyphs.right(), glyphs.top() - halo.top(),
                                 halo.bottom() - glyphs.bottom()})
            QVERIFY2(std::abs(growth - grown) <= 1.01, qPrintable(QStringLiteral("grew by %1, not %2").arg(growth).arg(grown)));
        // Inside, the text keeps its own colour over the halo.
        int blue = 0;
        for (int y = 0; y < haloed.height(); ++y)
            for (int x = 0; x < haloed.width(); ++x)
                blue += haloed.pixelColor(x, y) == QColor(0, 0, 255);
        QVERIFY(blue > 20);
    }

    // A halo's strength at each pixel is the strongest pull of any covered
    // pixel within its radius (one more pixel for the antialiased edge):
    // coverage raised, or lowered, by 255 for each pixel nearer, or farther,
    // than the radius. Wrapped names and tall pixel ratios have glyph rows
    // and empty rows between lines in every mix the search meets.
    void labels_haloIsTheNearestGlyphsPull_data() {
        QTest::addColumn<double>("haloWidth");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("letterSpacing");
        const QString oneLine = QStringLiteral("San Roque Quarter");
        const QString wrapped = QStringLiteral("Pag asa Quezon Memorial Circle Annex");
        QTest::newRow("1 px") << 1.0 << 1.0 << oneLine << 0.0;
        QTest::newRow("1.4 px at ratio 1.25") << 1.4 << 1.25 << oneLine << 0.0;
        // Glyphs drawn by the painter, not laid from their pictures.
        QTest::newRow("1.2 px at ratio 1.1, wrapped") << 1.2 << 1.1 << wrapped << 0.0;
        QTest::newRow("1 px at ratio 2, wrapped") << 1.0 << 2.0 << wrapped << 0.0;
        QTest::newRow("2.5 px at ratio 3, wrapped") << 2.5 << 3.0 << wrapped << 0.0;
        // Discs of one to eight rows are searched a column at a time for all
        // their rows at once; taller ones a row at a time.
        QTest::newRow("1.5 px at ratio 2") << 1.5 << 2.0 << oneLine << 0.0;
        QTest::newRow("3.25 px at ratio 2, wrapped") << 3.25 << 2.0 << wrapped << 0.0;
        QTest::newRow("0.2 px at ratio 1") << 0.2 << 1.0 << oneLine << 0.0;
        // The last letter reaches past the picture's edge, which cuts it:
        // the halo takes nothing from what is cut off.
        QTest::newRow("1 px at ratio 2, letters drawn closer") << 1.0 << 2.0 << QStringLiteral("Wolff") << -0.4;
    }

    void labels_haloIsTheNearestGlyphsPull() {
        QFETCH(double, haloWidth);
        QFETCH(qreal, ratio);
        QFETCH(QString, name);
        QFETCH(double, letterSpacing);
        const std::string layout = ",\"text-size\":13,\"text-max-width\":6,\"text-letter-spacing\":" + std::to_string(letterSpacing);
        const std::vector<std::pair<std::string, std::string>> tags{{"name", name.toStdString()}};
        const std::string width = std::to_string(haloWidth);
        // Opaque black text alone: its alpha is the glyphs' coverage. An
        // opaque halo alone: its alpha is the halo's strength.
        const QImage glyphs = labelPicture(
            labelStyle("\"text-color\":\"#000000\",\"text-halo-color\":\"rgba(0,0,0,0)\",\"text-halo-width\":" + width, layout),
            ratio, tags);
        const QImage halo = labelPicture(
            labelStyle("\"text-color\":\"rgba(0,0,0,0)\",\"text-halo-color\":\"#ffffff\",\"text-halo-width\":" + width, layout),
            ratio, tags);
        QVERIFY(!glyphs.isNull() && !halo.isNull());
        QCOMPARE(halo.size(), glyphs.size());
        const double radius = haloWidth * ratio;
        const int reach = int(std::ceil(radius + 1));
        const auto alphaAt = [](const QImage &image, int x, int y) {
            return qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]);
        };
        struct Pull {
            int dx, dy, gain;
        };
        std::vector<Pull> disc;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (const double d = std::hypot(dx, dy); d < radius + 1) disc.push_back({dx, dy, int(std::lround((radius - d) * 255))});
        int mismatches = 0;
        for (int y = 0; y < halo.height(); ++y) {
            for (int x = 0; x < halo.width(); ++x) {
                int strongest = 0;
                for (const Pull &pull : disc) {
                    if (!glyphs.rect().contains(x + pull.dx, y + pull.dy)) continue;
                    if (const int covered = alphaAt(glyphs, x + pull.dx, y + pull.dy); covered > 0)
                        strongest = std::max(strongest, std::clamp(covered + pull.gain, 0, 255));
                }
                mismatches += alphaAt(halo, x, y) != strongest;
            }
        }
        QCOMPARE(mismatches, 0);
    }

    // A label's text lies over its halo as the text alone drawn over the halo
    // alone would, translucent colours too, at every pixel ratio: the two are
    // made in one pass over the picture's pixels, several at a time.
    void labels_textOverItsHaloAsTwoPicturesDrawnOver_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("halo");
        QTest::addColumn<qreal>("ratio");
        for (const qreal ratio : {1.0, 2.0, 3.0}) {
            const QString at = QStringLiteral(" at ratio %1").arg(ratio);
            QTest::newRow(qPrintable(QStringLiteral("opaque") + at)) << QStringLiteral("#202020") << QStringLiteral("#ffffff") << ratio;
            QTest::newRow(qPrintable(QStringLiteral("translucent text") + at))
                << QStringLiteral("rgba(32,32,160,0.6)") << QStringLiteral("#fff0c8") << ratio;
            QTest::newRow(qPrintable(QStringLiteral("both translucent") + at))
                << QStringLiteral("rgba(200,30,30,0.45)") << QStringLiteral("rgba(255,240,200,0.7)") << ratio;
        }
    }

    void labels_textOverItsHaloAsTwoPicturesDrawnOver() {
        QFETCH(QString, text);
        QFETCH(QString, halo);
        QFETCH(qreal, ratio);
        const auto paint = [](const QString &textColor, const QString &haloColor) {
            return (QStringLiteral("\"text-color\":\"%1\",\"text-halo-color\":\"%2\",\"text-halo-width\":1.5")
                        .arg(textColor, haloColor))
                .toStdString();
        };
        // A long name and a size that is no multiple of the lanes, so rows end part-way through a block.
        const std::vector<std::pair<std::string, std::string>> tags{{"name", "Barangay San Roque Quarter Wg"}};
        const std::string layout = ",\"text-size\":13";
        const QImage label = labelPicture(labelStyle(paint(text, halo), layout), ratio, tags);
        const QImage textAlone = labelPicture(labelStyle(paint(text, QStringLiteral("rgba(0,0,0,0)")), layout), ratio, tags);
        QImage expected = labelPicture(labelStyle(paint(QStringLiteral("rgba(0,0,0,0)"), halo), layout), ratio, tags);
        QVERIFY(!label.isNull() && !textAlone.isNull() && !expected.isNull());
        QCOMPARE(textAlone.size(), label.size());
        QCOMPARE(expected.size(), label.size());
        QPainter painter(&expected);
        painter.drawImage(QPointF(0, 0), textAlone);
        painter.end();
        QCOMPARE(label, expected);
    }

    // A label's glyphs are those the painter draws for its text, line by line
    // and centred, at every pixel ratio: shaped once for measuring and
    // drawing, they keep their places (kerning, letter spacing, scripts
    // shaped right to left, lines of a wrapped name), and where letters drawn
    // closer than their advances overlap, they cover each other as the
    // painter's do. Laid from kept glyph pictures where the positions add up
    // exactly (ratios in eighths) and the engine blits glyphs (under 64 device
    // pixels); drawn by the painter elsewhere.
    void labels_glyphsAsThePainterDrawsTheText_data() {
        QTest::addColumn<qreal>("ratio");
        for (const qreal ratio : {1.0, 1.1, 1.25, 1.5, 2.0, 3.0})
            QTest::newRow(qPrintable(QStringLiteral("ratio %1").arg(ratio))) << ratio;
    }
    void labels_glyphsAsThePainterDrawsTheText() {
        QFETCH(qreal, ratio);
        struct Case {
            QString name;
            std::string layout;
            QStringList lines;
            double spacing;
            int size = 13;
        };
        const std::string regular = ",\"text-font\":[\"Noto Sans Regular\"],\"text-size\":13";
        const std::vector<Case> cases{
            {QStringLiteral("AVATAR Tower Way"), regular, {QStringLiteral("AVATAR Tower Way")}, 0},
            {QStringLiteral("Poblacion Norte"), regular + ",\"text-transform\":\"uppercase\",\"text-letter-spacing\":0.15,\"text-max-width\":20",
             {QStringLiteral("POBLACION NORTE")}, 0.15},
            // One em wide: every word on a line of its own.
            {QStringLiteral("Quezon Memorial Circle"), regular + ",\"text-max-width\":1",
             {QStringLiteral("Quezon"), QStringLiteral("Memorial"), QStringLiteral("Circle")}, 0},
            {QStringLiteral("ถนนสุขุมวิท"), regular, {QStringLiteral("ถนนสุขุมวิท")}, 0},
            {QStringLiteral("شارع القاهرة 12"), regular, {QStringLiteral("شارع القاهرة 12")}, 0},
            {QStringLiteral("Wavy Mill"), regular + ",\"text-letter-spacing\":-0.2", {QStringLiteral("Wavy Mill")}, -0.2},
            // Large glyphs: laid up to ratio 2.5.
            {QStringLiteral("Lake Ojo"), ",\"text-font\":[\"Noto Sans Regular\"],\"text-size\":24", {QStringLiteral("Lake Ojo")}, 0, 24},
        };
        for (const Case &label : cases) {
            // From 64 device pixels the painter fills glyphs as outlines,
            // placed unlike its text drawn at a point.
            if (label.size * ratio >= 64) continue;
            LabelImageCache::shared().clear();
            const QImage drawn = labelPicture(labelStyle("\"text-color\":\"#000000\"", label.layout), ratio,
                                              {{"name", label.name.toStdString()}});
            QVERIFY2(!drawn.isNull(), qPrintable(label.name));
            QFont font = fontForStack({QStringLiteral("Noto Sans Regular")}, label.size);
            if (label.spacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, label.spacing * label.size);
            const QFontMetricsF metrics(font);
            double width = 0;
            for (const QString &line : label.lines) width = std::max(width, metrics.horizontalAdvance(line));
            // A pixel of margin around lines of 1.2 ems, the text centred on each.
            const double lineHeight = label.size * 1.2;
            QImage expected(QSize(int(std::ceil((width + 2) * ratio)), int(std::ceil((lineHeight * double(label.lines.size()) + 2) * ratio))),
                            QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(drawn.size() == expected.size(), qPrintable(QStringLiteral("%1: %2x%3, not %4x%5").arg(label.name).arg(drawn.width()).arg(drawn.height()).arg(expected.width()).arg(expected.height())));
            expected.setDevicePixelRatio(ratio);
            expected.fill(Qt::transparent);
            {
                QPainter painter(&expected);
                painter.setFont(font);
                painter.setPen(Qt::black);
                for (qsizetype i = 0; i < label.lines.size(); ++i)
                    painter.drawText(QPointF(1 + (width - metrics.horizontalAdvance(label.lines[i])) / 2,
                                             1 + lineHeight * double(i) + (lineHeight - metrics.height()) / 2 + metrics.ascent()),
                                     label.lines[i]);
            }
            int differing = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) differing += qAlpha(drawn.pixel(x, y)) != qAlpha(expected.pixel(x, y));
            QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1: %2 pixels differ").arg(label.name).arg(differing)));
        }
    }

    // A thread keeps what it gathered of one tile's shapes for the next:
    // a tile drawn after a busier one must show none of the other's lines
    // and rings, and the same pixels as on a thread that drew nothing before.
    void render_nothingOfTheTileDrawnBefore() {
        const std::string layers =
            "{\"id\":\"land\",\"type\":\"fill\",\"source\":\"city\",\"source-layer\":\"land\","
            "\"paint\":{\"fill-color\":\"#f4f1ea\",\"fill-outline-color\":\"#806040\"}},"
            "{\"id\":\"road\",\"type\":\"line\",\"source\":\"city\",\"source-layer\":\"road\","
            "\"paint\":{\"line-color\":\"#a8c8e8\",\"line-width\":3}}";
        std::vector<tovran::test::TestFeature> roads, blocks;
        for (int i = 0; i < 30; ++i) {
            roads.push_back({2, {{100 + 130 * i, -50}, {4000 - 120 * i, 4150}, {200 + 100 * i, 2000}}, {}});
            blocks.push_back({3, {{60 + 130 * i, 300}, {160 + 130 * i, 300}, {160 + 130 * i, 3900}, {60 + 130 * i, 3900}}, {}});
        }
        const auto busy = std::make_shared<MvtTile>(decodeMvt(tovran::test::encodeTestTile({{"land", blocks}, {"road", roads}})));
        const auto sparse = std::make_shared<MvtTile>(decodeMvt(tovran::test::encodeTestTile(
            {{"land", {{3, {{500, 500}, {900, 500}, {900, 900}, {500, 900}}, {}}}},
             {"road", {{2, {{-64, 3072}, {4160, 3072}}, {}}}}})));
        for (const qreal ratio : {qreal(1), qreal(2)}) {
            QImage fresh;
            std::thread([&] { fresh = drawnWith(sparse, layers, ratio); }).join();
            QVERIFY(!drawnWith(busy, layers, ratio).isNull());
            QCOMPARE(drawnWith(sparse, layers, ratio), fresh);
            // Nor in the picture a tile let go of, taken as the next one's
            // (kept as a layer keeps an opaque picture).
            const auto spares = std::make_shared<SparePictures>();
            spares->setWanted(1);
            QImage letGo = drawnWith(busy, layers, ratio);
            letGo.reinterpretAsFormat(QImage::Format_RGB32);
            const uchar *memory = letGo.constBits();
            spares->giveBack(std::move(letGo));
            const QImage reused = drawnWith(sparse, layers, ratio, spares);
            QCOMPARE(reused.constBits(), memory);
            QCOMPARE(reused, fresh);
            // A picture someone still holds (a tile being scaled) is never taken.
            QImage held = drawnWith(busy, layers, ratio);
            const QImage copy = held;
            spares->giveBack(std::move(held));
            QCOMPARE(spares->bytes(), 0);
        }
    }

    // A part far outside the tile is passed over while its feature's other
    // parts, and the features after it, draw as though it were not there.
    void render_partsFarOutsideTheTileLeaveNoTrace_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<quint32>>("far");
        QTest::addColumn<QList<quint32>>("near");
        // The far part ends where the near one's first step starts from.
        QTest::newRow("line") << 2
                              << QList<quint32>{command(1, 1), zigzag(-3000), zigzag(-3000), command(2, 2), zigzag(100),
                                                zigzag(50), zigzag(-40), zigzag(90)}
                              << QList<quint32>{command(1, 1), zigzag(1000), zigzag(1000), command(2, 2), zigzag(1500),
                                                zigzag(800), zigzag(-600), zigzag(1200)};
        QTest::newRow("ring") << 3
                              << QList<quint32>{command(1, 1), zigzag(-3000), zigzag(-3000), command(2, 2), zigzag(100),
                                                zigzag(0), zigzag(0), zigzag(100), command(7, 1)}
                              << QList<quint32>{command(1, 1), zigzag(1000), zigzag(1000), command(2, 2), zigzag(1500),
                                                zigzag(0), zigzag(0), zigzag(1500), command(7, 1)};
    }

    void render_partsFarOutsideTheTileLeaveNoTrace() {
        QFETCH(int, type);
        QFETCH(QList<quint32>, far);
        QFETCH(QList<quint32>, near);
        // The near part's first step is relative: from where the far part
        // ended, or from the origin alone.
        const int farEndX = type == 2 ? -3000 + 100 - 40 : -3000 + 100;
        const int farEndY = type == 2 ? -3000 + 50 + 90 : -3000 + 100;
        QList<quint32> both = far;
        QList<quint32> nearAfterFar = near;
        nearAfterFar[1] = zigzag(1000 - farEndX);
        nearAfterFar[2] = zigzag(1000 - farEndY);
        both << nearAfterFar;
        const std::string layers =
            "{\"id\":\"fill\",\"type\":\"fill\",\"source\":\"city\",\"source-layer\":\"t\","
            "\"paint\":{\"fill-color\":\"#f4f1ea\"}},"
            "{\"id\":\"line\",\"type\":\"line\",\"source\":\"city\",\"source-layer\":\"t\","
            "\"paint\":{\"line-color\":\"#a8c8e8\",\"line-width\":3}}";
        const auto withFar = std::make_shared<MvtTile>(decodeMvt(tileAround(type, both)));
        const auto withoutFar = std::make_shared<MvtTile>(decodeMvt(tileAround(type, near)));
        QCOMPARE(withFar->layer(QStringLiteral("t"))->features[1].parts().size(), qsizetype(2));
        for (const qreal ratio : {qreal(1), qreal(2)}) QCOMPARE(drawnWith(withFar, layers, ratio), drawnWith(withoutFar, layers, ratio));
    }

    // A layer of many rings is painted cluster by cluster and square by
    // square, or laid on group by group of rings whose pixels lie apart; the
    // pixels must be those of one fill of the whole layer (no seams at the
    // squares, no double edges where rings share a pixel).
    void render_manyRingsAsOneFill_data() {
        QTest::addColumn<bool>("antialias");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPointF>("translate");
        QTest::addColumn<bool>("apart");  // rings spread out, none across the others
        QTest::newRow("antialiased") << true << 0.7 << qreal(1) << QPointF() << false;
        QTest::newRow("aliased") << false << 0.7 << qreal(1) << QPointF() << false;
        QTest::newRow("opaque") << true << 1.0 << qreal(1) << QPointF() << false;
        // Outlines of two device pixels are stroked, not drawn as hairlines.
        QTest::newRow("antialiased, ratio 2") << true << 0.7 << qreal(2) << QPointF() << false;
        QTest::newRow("opaque, ratio 2") << true << 1.0 << qreal(2) << QPointF() << false;
        QTest::newRow("moved") << true << 0.7 << qreal(1) << QPointF(3.5, -2.25) << false;
        QTest::newRow("moved, ratio 2") << true << 0.7 << qreal(2) << QPointF(-7.125, 5) << false;
        QTest::newRow("apart") << true << 0.7 << qreal(1) << QPointF() << true;
        QTest::newRow("apart, ratio 2") << true << 0.7 << qreal(2) << QPointF() << true;
        QTest::newRow("apart, moved, ratio 2") << true << 0.7 << qreal(2) << QPointF(-7.125, 5) << true;
        QTest::newRow("apart, opaque, ratio 1.25") << true << 1.0 << qreal(1.25) << QPointF() << true;
    }

    void render_manyRingsAsOneFill() {
        QFETCH(bool, antialias);
        QFETCH(double, opacity);
        QFETCH(qreal, ratio);
        QFETCH(QPointF, translate);
        QFETCH(bool, apart);
        std::vector<tovran::test::TestFeature> buildings;
        // Spread out, each ring is a cluster of its own but for the pairs below.
        const int step = apart ? 2 : 1, across = 24 / step;
        for (int row = 0; row < across; ++row) {
            for (int column = 0; column < across; ++column) {
                if (row < (apart ? 2 : 3) && column < (apart ? 3 : 6)) continue;  // room for the pairs below
                // Sizes and offsets that straddle the square edges at 128-pixel steps (1024 extent units).
                const int x = 30 + column * 171 * step, y = 17 + row * 169 * step, w = 90 + (column * 7) % 60,
                          h = 70 + (row * 11) % 80;
                buildings.push_back({3, {{x, y}, {x + w, y + 13}, {x + w - 9, y + h}, {x - 5, y + h - 4}}, {}});
            }
        }
        // Pairs closer than a pixel without overlapping: a terrace sharing a wall, a gap of
        // 3/8 pixel, and corners meeting diagonally. They share pixels, so they must be one fill.
        buildings.push_back({3, {{100, 100}, {300, 100}, {300, 300}, {100, 300}}, {}});
        buildings.push_back({3, {{300, 100}, {500, 100}, {500, 300}, {300, 300}}, {}});
        buildings.push_back({3, {{600, 100}, {797, 100}, {797, 300}, {600, 300}}, {}});
        buildings.push_back({3, {{800, 100}, {1000, 100}, {1000, 300}, {800, 300}}, {}});
        buildings.push_back({3, {{100, 340}, {300, 340}, {300, 460}, {100, 460}}, {}});
        buildings.push_back({3, {{302, 462}, {500, 462}, {500, 500}, {302, 500}}, {}});
        // Long rings across many squares, overlapping the others.
        if (!apart) {
            buildings.push_back({3, {{-40, 1010}, {4130, 1030}, {4100, 1100}, {-40, 1090}}, {}});
            buildings.push_back({3, {{1020, -40}, {1090, -40}, {3080, 4130}, {3000, 4130}}, {}});
        }
        const auto tile = std::make_shared<MvtTile>(decodeMvt(tovran::test::encodeTestTile({{"building", buildings}})));
        const QImage drawn = drawnWith(tile, "{\"id\":\"b\",\"type\":\"fill\",\"source\":\"city\",\"source-layer\":\"building\","
                                             "\"paint\":{\"fill-color\":\"#806040\",\"fill-opacity\":" + std::to_string(opacity) +
                                             ",\"fill-outline-color\":\"#202020\","
                                             "\"fill-antialias\":" + std::string(antialias ? "true" : "false") +
                                             (translate.isNull() ? std::string()
                                                                 : ",\"fill-translate\":[" + std::to_string(translate.x()) + "," +
                                                                       std::to_string(translate.y()) + "]") +
                                             "}}",
                                       ratio);

        ExpectedTile expected(ratio);
        expected.painter.translate(translate);
        expected.painter.setRenderHint(QPainter::Antialiasing, antialias);
        const QPainterPath path = wholeLayerPath(tile->layers.front());
        QColor fill(0x80, 0x60, 0x40);
        fill.setAlphaF(float(opacity));
        expected.painter.fillPath(path, fill);
        expected.painter.strokePath(path, QPen(QColor(0x20, 0x20, 0x20), 1));
        QCOMPARE(drawn, expected.finished());
    }

    void render_largeManyCorneredShadesAsOneFill_data() {
        QTest::addColumn<double>("contourWidth");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("wide contours") << 2.5 << qreal(1);
        QTest::newRow("hairline contours") << 0.6 << qreal(1);
        QTest::newRow("wide contours, ratio 2") << 2.5 << qreal(2);
        QTest::newRow("hairline contours, ratio 2") << 0.5 << qreal(2);
    }

    // Shade and cover areas of relief tiles: few rings of thousands of
    // corners each, far larger than the tile, overlapping, see-through and
    // outlined, and see-through contour lines along the same shapes, wide or
    // drawn as hairlines. Drawn part by part they must give the pixels of one
    // fill and one stroke of the whole layer.
    void render_largeManyCorneredShadesAsOneFill() {
        QFETCH(double, contourWidth);
        QFETCH(qreal, ratio);
        std::vector<tovran::test::TestFeature> shades;
        for (int blob = 0; blob < 6; ++blob) {
            const double cx = 600 + 700 * blob, cy = 2048 + 900 * std::sin(blob * 1.7), radius = 1500 + 350 * blob;
            tovran::test::TestFeature feature{3, {}, {}};
            const int corners = 900;
            for (int i = 0; i < corners; ++i) {
                const double angle = 2 * M_PI * i / corners;
                const double r = radius * (1 + 0.2 * std::sin(3 * angle + blob) + 0.06 * std::sin(17 * angle) +
                                           0.02 * std::sin(53 * angle + 2 * blob));
                feature.points.push_back({int(cx + r * std::cos(angle)), int(cy + r * std::sin(angle))});
            }
            feature.points.push_back(feature.points.front());
            shades.push_back(feature);
        }
        std::vector<tovran::test::TestFeature> contours;
        for (const auto &shade : shades) contours.push_back({2, shade.points, {}});
        const auto tile = std::make_shared<MvtTile>(
            decodeMvt(tovran::test::encodeTestTile({{"hillshade", shades}, {"contour", contours}})));
        const QImage drawn =
            drawnWith(tile, "{\"id\":\"shade\",\"type\":\"fill\",\"source\":\"city\",\"source-layer\":\"hillshade\","
                            "\"paint\":{\"fill-color\":\"#203050\",\"fill-opacity\":0.2,\"fill-outline-color\":\"#80102040\"}},"
                            "{\"id\":\"contour\",\"type\":\"line\",\"source\":\"city\",\"source-layer\":\"contour\","
                            "\"paint\":{\"line-color\":\"rgba(120,80,40,0.5)\",\"line-width\":" +
                                std::to_string(contourWidth) + "}}",
                      ratio);

        ExpectedTile expected(ratio);
        const QPainterPath shade = wholeLayerPath(*tile->layer(QStringLiteral("hillshade")));
        QColor fill(0x20, 0x30, 0x50);
        fill.setAlphaF(0.2f);
        expected.painter.fillPath(shade, fill);
        expected.painter.strokePath(shade, QPen(QColor(0x80, 0x10, 0x20, 0x40), 1));
        QPen contour(QColor(120, 80, 40, 128), contourWidth);
        contour.setCapStyle(Qt::FlatCap);
        contour.setJoinStyle(Qt::MiterJoin);
        expected.painter.strokePath(wholeLayerPath(*tile->layer(QStringLiteral("contour"))), contour);
        QCOMPARE(drawn, expected.finished());
    }

    // Roads over a land fill: opaque lines as Qt strokes each one, see-through
    // lines as one stroke of the layer; lines of two corners with flat or
    // square ends included, which Qt strokes by a rasterizer of their own;
    // dashed lines as Qt dashes them.
    void render_linesAsQtStrokesThem_data() {
        QTest::addColumn<QString>("cap");
        QTest::addColumn<QString>("color");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("twoCornersOnly");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("dashed");
        for (const qreal ratio : {1.0, 2.0}) {
            const QByteArray at = ratio == 1 ? "" : ", ratio 2";
            QTest::newRow("butt, opaque" + at) << "butt" << "#a8c8e8" << 2.0 << false << ratio << false;
            QTest::newRow("round, opaque, thin" + at) << "round" << "#ffffff" << 1.25 << false << ratio << false;
            QTest::newRow("square, see-through" + at) << "square" << "rgba(120,90,60,0.35)" << 3.5 << false << ratio << false;
            QTest::newRow("butt, see-through, two corners only" + at)
                << "butt" << "rgba(120,90,60,0.35)" << 2.5 << true << ratio << false;
            QTest::newRow("round, see-through, two corners only" + at)
                << "round" << "rgba(120,90,60,0.35)" << 2.5 << true << ratio << false;
            QTest::newRow("butt, see-through, dashed" + at) << "butt" << "rgba(120,90,60,0.35)" << 1.0 << false << ratio << true;
            QTest::newRow("round, opaque, dashed" + at) << "round" << "#ffffff" << 1.5 << false << ratio << true;
        }
        QTest::newRow("butt, see-through, dashed, ratio 1.25")
            << "butt" << "rgba(120,90,60,0.35)" << 1.0 << false << qreal(1.25) << true;
    }

    void render_linesAsQtStrokesThem() {
        QFETCH(QString, cap);
        QFETCH(QString, color);
        QFETCH(double, width);
        QFETCH(bool, twoCornersOnly);
        QFETCH(qreal, ratio);
        QFETCH(bool, dashed);
        QRandomGenerator random(9);
        std::vector<tovran::test::TestFeature> roads;
        for (int i = 0; i < 40; ++i) {
            tovran::test::TestFeature road{2, {}, {}};
            const int corners = twoCornersOnly || i % 3 == 0 ? 2 : 2 + i % 5;
            for (int c = 0; c < corners; ++c) road.points.push_back({random.bounded(-300, 4400), random.bounded(-300, 4400)});
            roads.push_back(road);
        }
        const auto tile = std::make_shared<MvtTile>(decodeMvt(tovran::test::encodeTestTile(
            {{"land", {{3, {{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}}, {}}}}, {"road", roads}})));
        const QImage drawn = drawnWith(
            tile,
            "{\"id\":\"land\",\"type\":\"fill\",\"source\":\"city\",\"source-layer\":\"land\",\"paint\":{\"fill-color\":\"#f4f1ea\"}},"
            "{\"id\":\"road\",\"type\":\"line\",\"source\":\"city\",\"source-layer\":\"road\",\"layout\":{\"line-cap\":\"" +
                cap.toStdString() + "\",\"line-join\":\"" + (cap == "round" ? "round" : "miter") +
                "\"},\"paint\":{\"line-color\":\"" + color.toStdString() + "\",\"line-width\":" + std::to_string(width) +
                (dashed ? ",\"line-dasharray\":[2,1.5]" : "") + "}}",
            ratio);

        ExpectedTile expected(ratio);
        expected.painter.fillRect(QRectF(0, 0, 512, 512), QColor(0xf4, 0xf1, 0xea));
        QColor lineColor;
        lineColor.setNamedColor(color.startsWith("rgba") ? QStringLiteral("#59785a3c") : color);
        QPen pen(lineColor, width);
        pen.setCapStyle(cap == "round" ? Qt::RoundCap : cap == "square" ? Qt::SquareCap : Qt::FlatCap);
        pen.setJoinStyle(cap == "round" ? Qt::RoundJoin : Qt::MiterJoin);
        if (dashed) pen.setDashPattern({2, 1.5});
        expected.painter.setPen(pen);
        const MvtLayer &layer = *tile->layer(QStringLiteral("road"));
        if (lineColor.alpha() == 255) {
            for (const auto &feature : layer.features) {
                QPainterPath path;
                QPolygonF line;
                for (const QPointF point : feature.parts().front()) line << point / 8;
                path.addPolygon(line);
                expected.painter.drawPath(path);
            }
        } else {
            QPainterPath all;
            for (const auto &feature : layer.features) {
                QPolygonF line;
                for (const QPointF point : feature.parts().front()) line << point / 8;
                all.addPolygon(line);
            }
            expected.painter.drawPath(all);
        }
        const int tolerance = tovran::test::roundEndsTolerance(cap == "round");
        if (tolerance == 0) QCOMPARE(drawn, expected.finished());
        else QVERIFY(tovran::test::largestChannelDifference(drawn, expected.finished()) <= tolerance);
    }

    void render_fillPatternFromSprites() {
        auto style = VectorStyle::fromJson(Json::parse(
            "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"http://x/{z}/{x}/{y}.pbf\"]}},"
            "\"layers\":[{\"id\":\"water\",\"type\":\"fill\",\"source\":\"city\",\"source-layer\":\"water\","
            "\"paint\":{\"fill-color\":\"#0000ff\",\"fill-pattern\":\"dots\"}}]}"));
        TileRenderRequest request;
        request.tile = {14, 100, 200};
        request.vectors.insert(QStringLiteral("city"), {std::make_shared<MvtTile>(decodeMvt(cityTile())), request.tile});
        request.style = style;
        // Without the sprite sheet the colour stands in.
        QCOMPARE(renderVectorTile(request).image.pixelColor(100, 100), QColor(0, 0, 255));
        QImage dots(4, 4, QImage::Format_ARGB32_Premultiplied);
        dots.fill(Qt::green);
        style->sprites.insert(QStringLiteral("dots"), {dots, 1});
        QCOMPARE(renderVectorTile(request).image.pixelColor(100, 100), QColor(0, 255, 0));
    }

    void render_rasterSourceScaledFromItsMaxZoom() {
        const char *const rasterStyle =
            "{\"version\":8,\"sources\":{\"relief\":{\"type\":\"raster\",\"tiles\":[\"http://x/{z}/{x}/{y}.png\"],"
            "\"maxzoom\":13,\"tileSize\":256}},\"layers\":[{\"id\":\"relief\",\"type\":\"raster\",\"source\":\"relief\","
            "\"paint\":{\"raster-opacity\":0.5}}]}";
        QImage quarters(256, 256, QImage::Format_ARGB32_Premultiplied);
        quarters.fill(Qt::blue);
        QPainter(&quarters).fillRect(QRect(128, 128, 128, 128), Qt::red);
        TileRenderRequest request;
        request.style = VectorStyle::fromJson(Json::parse(rasterStyle));
        request.tile = {14, 201, 401};  // the lower-right child of 13/100/200
        request.rasters.insert(QStringLiteral("relief"), {quarters, {13, 100, 200}});
        const QImage image = renderVectorTile(request).image;
        const QColor pixel = image.pixelColor(256, 256);
        QCOMPARE(pixel.red(), 255);
        QCOMPARE(pixel.blue(), 0);
        QVERIFY(std::abs(pixel.alpha() - 128) <= 1);
    }

    // Place and street names in any common script draw as text, whichever
    // font the style asks for: the label font falls back through fonts that
    // hold the script.
    void labels_everyCommonScriptDrawsAsText_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("stack");
        const QStringList regular{QStringLiteral("Noto Sans Regular")};
        QTest::newRow("Thai") << QStringList{QStringLiteral("กรุงเทพมหานคร"), QStringLiteral("ถนนสุขุมวิท")} << regular;
        QTest::newRow("Arabic") << QStringList{QStringLiteral("القاهرة")} << regular;
        QTest::newRow("Devanagari") << QStringList{QStringLiteral("नई दिल्ली")} << regular;
        QTest::newRow("Chinese and Japanese") << QStringList{QStringLiteral("北京市"), QStringLiteral("東京都")} << regular;
        QTest::newRow("Korean") << QStringList{QStringLiteral("서울특별시")} << regular;
        QTest::newRow("Cyrillic, bold") << QStringList{QStringLiteral("Москва")} << QStringList{QStringLiteral("Noto Sans Bold")};
        QTest::newRow("Thai, a font not on the machine")
            << QStringList{QStringLiteral("สนามบินสุวรรณภูมิ")} << QStringList{QStringLiteral("Open Sans Semibold")};
        QTest::newRow("the Bangkok fixture") << QStringList() << regular;
    }
    void labels_everyCommonScriptDrawsAsText() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, stack);
        if (names.isEmpty()) {
            names = thaiNamesOfBangkok();
            if (names.isEmpty()) QSKIP("The Bangkok tiles of the shared fixtures are not there.");
        }
        const QFont font = fontForStack(stack, 14);
        for (const QString &name : names) {
            const QString boxes = boxesIn(name, font);
            QVERIFY2(boxes.isEmpty(), qPrintable(name + QStringLiteral(": empty boxes from ") + boxes));
        }
    }

    void fixtureStyles_parseAndDrawWater_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("water");
        QTest::newRow("bright") << "bright" << QColor(0xAE, 0xCF, 0xE2);
        QTest::newRow("dark") << "dark" << QColor();
        QTest::newRow("positron") << "positron" << QColor();
    }
    void fixtureStyles_parseAndDrawWater() {
        QFETCH(QString, name);
        QFETCH(QColor, water);
        if (!QDir(fixturesDir()).exists())
            QSKIP(qPrintable(QStringLiteral("Fixture styles not found at %1").arg(fixturesDir())));
        const auto style = fixtureStyle(name);
        QVERIFY(style);
        QVERIFY2(style->warnings.isEmpty(), qPrintable(style->warnings.join(QLatin1Char('\n'))));
        QVERIFY(style->layers.size() > 40);
        QVERIFY(style->source(QStringLiteral("openmaptiles")));

        TileRenderRequest request;
        request.style = style;
        request.tile = {14, 100, 200};
        request.vectors.insert(QStringLiteral("openmaptiles"),
                               {std::make_shared<MvtTile>(decodeMvt(cityTile())), request.tile});
        const QImage image = renderVectorTile(request).image;
        const QColor background = style->backgroundColor(14);
        const QColor waterPixel = image.pixelColor(100, 100);
        QVERIFY2(!near(waterPixel, background, 2), "water differs from the background");
        QVERIFY2(!near(image.pixelColor(400, 384), background, 2), "the road is drawn");
        QVERIFY(near(image.pixelColor(400, 200), background, 2));
        if (water.isValid()) QVERIFY2(near(waterPixel, water, 2), qPrintable(waterPixel.name()));
    }
};

QTEST_MAIN(TestVectorTileRenderer)
#include "tst_vector_tile_renderer.moc"
