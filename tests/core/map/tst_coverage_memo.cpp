#include "core/map/vector/coverage_memo.h"
#include "core/map/vector/coverage_rasterizer.h"
#include "core/map/vector/line_dasher.h"
#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_style.h"
#include "core/map/vector/vector_tile_renderer.h"
#include "support/test_vector_tile.h"
#include "support/tile_backdrop.h"

#include <QPainterPath>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <string>
#include <thread>

using namespace tovran;

namespace coverage_memo_test {

enum class Shape { houses, stars, shades, lines, dashes };

// Shapes of a kind, in tile pixels, from a fixed seed.
QList<QPolygonF> shapesOf(Shape kind) {
    QRandomGenerator random(23);
    const auto between = [&random](double low, double high) { return low + random.bounded(high - low); };
    QList<QPolygonF> out;
    switch (kind) {
    case Shape::houses:
        for (int i = 0; i < 300; ++i) {
            const QPointF at(between(-10, 515), between(-10, 515));
            out << QPolygonF(QRectF(at, QSizeF(between(0.3, 14), between(0.3, 14))));
        }
        break;
    case Shape::stars:
        for (int ring = 0; ring < 5; ++ring) {
            QPolygonF star;
            const QPointF centre(between(-60, 570), between(-60, 570));
            for (int i = 0; i < 7; ++i) {
                const double angle = 2 * M_PI * (i * 3 % 7) / 7;
                star << centre + between(40, 300) * QPointF(std::cos(angle), std::sin(angle));
            }
            out << star;
        }
        break;
    case Shape::shades: {
        // More edges than the sweep lays on eight pixels at a time, and far wider than the tile.
        QPolygonF shade;
        for (int i = 0; i < 9000; ++i) {
            const double angle = 2 * M_PI * i / 9000;
            shade << QPointF(256, 256) + 900 * (1 + 0.05 * std::sin(61 * angle)) * QPointF(std::cos(angle), std::sin(angle));
        }
        out << shade << QPolygonF(QRectF(100, 100, 300, 250));
        break;
    }
    case Shape::lines:
    case Shape::dashes:
        for (int i = 0; i < 12; ++i) {
            QPolygonF line;
            for (int c = 0; c < 2 + i % 5; ++c) line << QPointF(between(-30, 540), between(-30, 540));
            out << line;
        }
        break;
    }
    return out;
}

// The shapes given to the rasterizer as the tile renderer gives them.
void addShapes(CoverageRasterizer &rasterizer, Shape kind, const QList<QPolygonF> &shapes, const QPen &pen,
               const QRectF &device) {
    const QPainterPathStroker stroker(pen);
    const LineDasher dasher(pen.dashPattern(), pen.widthF(), 0, device);
    for (const QPolygonF &shape : shapes) {
        if (kind == Shape::dashes) rasterizer.addDashedLine(shape, dasher, stroker);
        else if (kind == Shape::lines) rasterizer.addLine(shape, stroker);
        else rasterizer.addRing(shape);
    }
}

// Rings and lines of a tile, drawn with a style whose colours and widths are
// given: a fill with an outline (hairlines at ratio 1), opaque roads,
// see-through dashed paths and hairline tracks.
std::shared_ptr<const VectorStyle> styleWith(const std::string &land, const std::string &road, double roadWidth,
                                             const std::string &translate = "[0,0]") {
    return VectorStyle::fromJson(Json::parse(
        "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"http://x/{z}/{x}/{y}.pbf\"]}},\"layers\":["
        "{\"id\":\"land\",\"type\":\"fill\",\"source\":\"city\",\"source-layer\":\"land\",\"paint\":{\"fill-color\":\"" +
        land + "\",\"fill-outline-color\":\"#603020\",\"fill-translate\":" + translate +
        "}},"
        "{\"id\":\"road\",\"type\":\"line\",\"source\":\"city\",\"source-layer\":\"road\",\"layout\":{\"line-cap\":\"round\","
        "\"line-join\":\"round\"},\"paint\":{\"line-color\":\"" +
        road + "\",\"line-width\":" + std::to_string(roadWidth) +
        "}},"
        "{\"id\":\"path\",\"type\":\"line\",\"source\":\"city\",\"source-layer\":\"road\",\"paint\":{\"line-color\":"
        "\"rgba(90,60,30,0.5)\",\"line-width\":0.8,\"line-dasharray\":[3,2]}},"
        "{\"id\":\"track\",\"type\":\"line\",\"source\":\"city\",\"source-layer\":\"road\",\"paint\":{\"line-color\":\"" +
        road + "\",\"line-width\":0.4}},"
        // Hairlines of one line each, alike but for their points.
        "{\"id\":\"a\",\"type\":\"line\",\"source\":\"city\",\"source-layer\":\"road\",\"filter\":[\"==\",\"kind\",\"a\"],"
        "\"paint\":{\"line-color\":\"#102030\",\"line-width\":0.3}},"
        "{\"id\":\"b\",\"type\":\"line\",\"source\":\"city\",\"source-layer\":\"road\",\"filter\":[\"==\",\"kind\",\"b\"],"
        "\"paint\":{\"line-color\":\"#102030\",\"line-width\":0.3}}]}"));
}

std::shared_ptr<MvtTile> cityBlocks() {
    QRandomGenerator random(31);
    std::vector<tovran::test::TestFeature> blocks, roads;
    for (int i = 0; i < 60; ++i) {
        const int x = random.bounded(-100, 4000), y = random.bounded(-100, 4000), w = random.bounded(8, 300);
        blocks.push_back({3, {{x, y}, {x + w, y}, {x + w, y + w / 2}, {x, y + w}}, {}});
    }
    // Lines of one box, each way across it: only their points tell them apart.
    roads.push_back({2, {{500, 500}, {1500, 1300}}, {{"kind", "a"}}});
    roads.push_back({2, {{500, 1300}, {1500, 500}}, {{"kind", "b"}}});
    for (int i = 0; i < 30; ++i) {
        tovran::test::TestFeature road{2, {}, {}};
        for (int c = 0; c < 2 + i % 4; ++c) road.points.push_back({random.bounded(-200, 4300), random.bounded(-200, 4300)});
        roads.push_back(road);
    }
    return std::make_shared<MvtTile>(decodeMvt(tovran::test::encodeTestTile({{"land", blocks}, {"road", roads}})));
}

// The same tile, drawn afresh every time: it keeps nothing.
std::shared_ptr<MvtTile> keepingNothing(std::shared_ptr<MvtTile> tile) {
    tile->coverage = CoverageMemo(0);
    return tile;
}

QImage drawn(const std::shared_ptr<const MvtTile> &tile, const std::shared_ptr<const VectorStyle> &style, qreal ratio) {
    TileRenderRequest request;
    request.style = style;
    request.tile = {14, 100, 200};
    request.pixelRatio = ratio;
    request.vectors.insert(QStringLiteral("city"), {tile, request.tile});
    return renderVectorTile(request).image;
}

} // namespace coverage_memo_test

using namespace coverage_memo_test;

class TestCoverageMemo : public QObject {
    Q_OBJECT

private slots:
    // A kept coverage laid on gives the pixels the shape's own sweep gives,
    // in the colour it was kept with and in any other: fills by either rule,
    // wide and dashed lines, at any ratio and offset, clipped or not.
    void keptCoverage_samePixelsAsTheSweep_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rule");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QRect>("clip");  // in device pixels; empty for the whole image
        const int oddEven = Qt::OddEvenFill, winding = Qt::WindingFill;
        QTest::newRow("houses, odd-even") << int(Shape::houses) << oddEven << qreal(1) << QPointF() << QRect();
        QTest::newRow("houses, ratio 2, offset") << int(Shape::houses) << oddEven << qreal(2) << QPointF(3, -2.5) << QRect();
        QTest::newRow("stars, winding, ratio 1.25") << int(Shape::stars) << winding << qreal(1.25) << QPointF() << QRect();
        QTest::newRow("stars, odd-even, small clip") << int(Shape::stars) << oddEven << qreal(1) << QPointF()
                                                     << QRect(200, 180, 40, 30);
        QTest::newRow("shades, ratio 2") << int(Shape::shades) << winding << qreal(2) << QPointF() << QRect();
        QTest::newRow("wide lines, ratio 2") << int(Shape::lines) << winding << qreal(2) << QPointF() << QRect();
        QTest::newRow("wide lines, ratio 1.25, clip") << int(Shape::lines) << winding << qreal(1.25) << QPointF(0.5, 0)
                                                      << QRect(64, 64, 384, 320);
        QTest::newRow("dashed lines, ratio 2") << int(Shape::dashes) << winding << qreal(2) << QPointF() << QRect();
    }

    void keptCoverage_samePixelsAsTheSweep() {
        QFETCH(int, kind);
        QFETCH(int, rule);
        QFETCH(qreal, ratio);
        QFETCH(QPointF, offset);
        QFETCH(QRect, clip);
        const Shape shape = Shape(kind);
        const QList<QPolygonF> shapes = shapesOf(shape);
        QPen pen(Qt::black, shape == Shape::dashes ? 1.5 : 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (shape == Shape::dashes) pen.setDashPattern({3, 2});
        const QTransform toDevice = QTransform::fromTranslate(offset.x(), offset.y()) * QTransform::fromScale(ratio, ratio);
        const QImage backdrop = tovran::test::tileBackdrop(QSize(512, 512), ratio);
        if (clip.isEmpty()) clip = backdrop.rect();
        const QRectF device = toDevice.inverted().mapRect(QRectF(backdrop.rect()));

        CoverageRasterizer rasterizer;
        CoverageRecord record;
        const QColor kept(200, 80, 20, 150);
        QImage keeping = backdrop;
        rasterizer.begin(clip, toDevice, Qt::FillRule(rule));
        addShapes(rasterizer, shape, shapes, pen, device);
        rasterizer.blend(keeping, kept.rgba(), record);
        QVERIFY(record.rows() > 0);
        for (const QColor color : {kept, QColor(20, 120, 60), QColor(212, 60, 20, 169)}) {
            QImage expected = backdrop;
            rasterizer.begin(clip, toDevice, Qt::FillRule(rule));
            addShapes(rasterizer, shape, shapes, pen, device);
            rasterizer.blend(expected, color.rgba());
            if (color == kept) QCOMPARE(keeping, expected);
            QImage fromRecord = backdrop;
            CoverageRasterizer::blend(fromRecord, record, color.rgba());
            QCOMPARE(fromRecord, expected);
        }
        // Keeping left nothing behind for the next shape.
        QImage untouched = backdrop;
        rasterizer.begin(clip, toDevice, Qt::FillRule(rule));
        rasterizer.blend(untouched, QColor(Qt::red).rgba());
        QCOMPARE(untouched, backdrop);
    }

    // A tile drawn from what its draws keep is the picture of drawing it
    // afresh: at first, when it starts keeping, again in the same style, after the colours changed
    // (the same records), and after the road widths changed (new records).
    // What is kept is counted with the tile.
    void redraw_samePictureAsAFirstDraw_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QString>("translate");
        QTest::newRow("ratio 1") << qreal(1) << "[0,0]";
        QTest::newRow("ratio 1.25") << qreal(1.25) << "[0,0]";
        QTest::newRow("ratio 2") << qreal(2) << "[0,0]";
        QTest::newRow("ratio 2, fills moved") << qreal(2) << "[1.5,-3]";
    }

    void redraw_samePictureAsAFirstDraw() {
        QFETCH(qreal, ratio);
        QFETCH(QString, translate);
        const std::string moved = translate.toStdString();
        const auto style = styleWith("#d8e8c0", "#ffffff", 3.5, moved);
        const auto tile = cityBlocks();
        const qint64 bare = tile->approximateBytes();
        const auto fresh = keepingNothing(cityBlocks());
        const QImage first = drawn(tile, style, ratio);
        QCOMPARE(first, drawn(fresh, style, ratio));
        QCOMPARE(fresh->coverage.bytes(), 0);
        // A view's first draw keeps nothing: most views are drawn once.
        QCOMPARE(tile->coverage.bytes(), 0);
        QCOMPARE(drawn(tile, style, ratio), first);
        const qint64 kept = tile->coverage.bytes();
        QVERIFY(kept > 0);
        // Counted besides the filter answers kept for the tile.
        QCOMPARE(tile->approximateBytes(), bare + tile->kept.value() + kept);
        QCOMPARE(drawn(tile, style, ratio), first);
        QCOMPARE(tile->coverage.bytes(), kept);

        const auto recoloured = styleWith("#203040", "#f0c040", 3.5, moved);
        QCOMPARE(drawn(tile, recoloured, ratio), drawn(fresh, recoloured, ratio));
        QCOMPARE(tile->coverage.bytes(), kept);

        const auto wider = styleWith("#d8e8c0", "#ffffff", 5, moved);
        QCOMPARE(drawn(tile, wider, ratio), drawn(fresh, wider, ratio));
        QVERIFY(tile->coverage.bytes() > kept);
    }

    // Short thin roads with round ends, a city's lanes at pixel ratio 2, have
    // outlines of few edges: they are kept all the same, so a warm draw lays
    // them on rather than outlining them again.
    void shortThinRoundRoads_areKept() {
        std::vector<tovran::test::TestFeature> lanes;
        for (int i = 0; i < 20; ++i) lanes.push_back({2, {{200 + 180 * i, 300}, {230 + 180 * i, 340}}, {}});
        const auto tile = std::make_shared<MvtTile>(decodeMvt(tovran::test::encodeTestTile({{"road", lanes}})));
        const auto style = VectorStyle::fromJson(Json::parse(
            "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"http://x/{z}/{x}/{y}.pbf\"]}},\"layers\":["
            "{\"id\":\"lane\",\"type\":\"line\",\"source\":\"city\",\"source-layer\":\"road\",\"layout\":{\"line-cap\":"
            "\"round\",\"line-join\":\"round\"},\"paint\":{\"line-color\":\"#ffffff\",\"line-width\":0.8}}]}"));
        const QImage first = drawn(tile, style, 2);
        QCOMPARE(drawn(tile, style, 2), first);
        QVERIFY(tile->coverage.bytes() > 0);
        QCOMPARE(drawn(tile, style, 2), first);
    }

    // Two workers drawing one tile at once, as two map views do, both find
    // or keep its coverage and give the same picture.
    void sameTileOnTwoWorkers_samePicture() {
        const auto style = styleWith("#d8e8c0", "#ffffff", 3.5);
        const QImage expected = drawn(keepingNothing(cityBlocks()), style, 2);
        const auto tile = cityBlocks();
        QImage pictures[4];
        std::vector<std::thread> workers;
        for (QImage &picture : pictures) workers.emplace_back([&] { picture = drawn(tile, style, 2); });
        for (std::thread &worker : workers) worker.join();
        for (const QImage &picture : pictures) QCOMPARE(picture, expected);
        QCOMPARE(drawn(tile, style, 2), expected);
    }

    // A tile keeps the records of its latest views only, within its bytes.
    void memo_keepsTheLatestViewsWithinItsBytes() {
        const auto record = [](int rows) {
            auto out = std::make_shared<CoverageRecord>();
            for (int row = 0; row < rows; ++row) {
                out->startRow(row, 64);
                out->add(2, 40, 255);
            }
            out->finish();
            return out;
        };
        const CoverageMemo::Key key{1, 2};
        const auto one = record(10);
        CoverageMemo memo(one->bytes() * 10);
        memo.insert(1, key, one);
        memo.insert(2, key, record(10));
        QCOMPARE(memo.find(1, key), one);
        // View 1 was looked at since view 2 was drawn: view 2 makes room.
        memo.insert(3, key, record(10));
        QVERIFY(memo.find(2, key) == nullptr);
        QCOMPARE(memo.find(1, key), one);
        QVERIFY(memo.find(3, key) != nullptr);
        QVERIFY(memo.find(3, CoverageMemo::Key{1, 3}) == nullptr);
        const qint64 twoViews = memo.bytes();
        QVERIFY(twoViews > 2 * one->bytes() && twoViews < 3 * one->bytes());
        // Past its bytes nothing more is kept.
        memo.insert(3, CoverageMemo::Key{5, 5}, record(200));
        QVERIFY(memo.find(3, CoverageMemo::Key{5, 5}) == nullptr);
        QCOMPARE(memo.bytes(), twoViews);
        // A copy of a tile starts with nothing kept.
        const CoverageMemo copy(memo);
        QCOMPARE(copy.bytes(), 0);
        memo.clear();
        QCOMPARE(memo.bytes(), 0);
        QVERIFY(memo.find(1, key) == nullptr);
    }
};

QTEST_MAIN(TestCoverageMemo)
#include "tst_coverage_memo.moc"
