#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_style.h"
#include "core/map/vector/vector_tile_renderer.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>

#include "support/test_vector_tile.h"

#include <protozero/pbf_writer.hpp>
#include <zlib.h>

#include <string>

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
            QCOMPARE(water->features.front().parts.front().size(), 5);  // closed ring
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
