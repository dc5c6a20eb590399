#include "shared/map/map_view.h"
#include "core/map/tile_disk_cache.h"
#include "core/map/vector/label_image_cache.h"
#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_tile_layer.h"
#include "core/map/vector/vector_tile_renderer.h"

#include "support/scripted_server.h"
#include "support/test_vector_tile.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using namespace tovran::test;

namespace {
const TileId centreTile{12, 3426, 1884};

const char *const labelStyle =
    "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"%1/t/{z}/{x}/{y}.pbf\"],\"maxzoom\":14}},"
    "\"layers\":[{\"id\":\"bg\",\"type\":\"background\",\"paint\":{\"background-color\":\"#ffffff\"}},"
    "{\"id\":\"road\",\"type\":\"line\",\"source\":\"city\",\"source-layer\":\"transportation\","
    "\"paint\":{\"line-color\":\"#dddddd\",\"line-width\":2}},"
    "{\"id\":\"road-name\",\"type\":\"symbol\",\"source\":\"city\",\"source-layer\":\"transportation\","
    "\"layout\":{\"symbol-placement\":\"line\",\"text-field\":[\"get\",\"name\"],\"text-size\":14},"
    "\"paint\":{\"text-color\":\"#ff00ff\"}},"
    "{\"id\":\"places\",\"type\":\"symbol\",\"source\":\"city\",\"source-layer\":\"place\","
    "\"layout\":{\"text-field\":[\"get\",\"name\"],\"text-size\":18,\"text-font\":[\"Noto Sans Bold\"]},"
    "\"paint\":{\"text-color\":[\"match\",[\"get\",\"name\"],\"Alpha\",\"#ff0000\",\"Beta\",\"#0000ff\",\"#00aa00\"]}}]}";

int countNear(const QImage &image, const QRect &area, const QColor &color) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40 &&
                std::abs(c.blue() - color.blue()) < 40)
                ++count;
        }
    return count;
}

VectorTileLayer *newLayer(const QString &style, const QTemporaryDir &cacheDir) {
    return new VectorTileLayer(VectorStyle::fromJson(Json::parse(style.toStdString())), VectorTileLayerSettings{},
                               std::make_shared<TileDiskCache>(cacheDir.path(), 1 << 20, std::chrono::hours(1)));
}

// The box around every pixel near `color`, empty when there is none.
QRect boxOf(const QImage &image, const QColor &color) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (countNear(image, QRect(x, y, 1, 1), color)) box |= QRect(x, y, 1, 1);
    return box;
}

// A style of one symbol layer of road names along their lines, in magenta
// over white, with the given layout members.
QString roadNameStyle(const QString &base, const QString &layout) {
    return QStringLiteral(
               "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"%1/t/{z}/{x}/{y}.pbf\"]}},"
               "\"layers\":[{\"id\":\"bg\",\"type\":\"background\",\"paint\":{\"background-color\":\"#ffffff\"}},"
               "{\"id\":\"road-name\",\"type\":\"symbol\",\"source\":\"city\",\"source-layer\":\"transportation\","
               "\"layout\":{\"symbol-placement\":\"line\",\"text-field\":[\"get\",\"name\"],\"text-size\":14%2},"
               "\"paint\":{\"text-color\":\"#ff00ff\"}}]}")
        .arg(base, layout);
}

// Serves each of `tiles` at its own address, and no tile anywhere else.
void serveTiles(ScriptedServer &server, const QHash<TileId, QByteArray> &tiles) {
    server.handler = [tiles](const RecordedRequest &request) {
        for (auto it = tiles.cbegin(); it != tiles.cend(); ++it)
            if (request.path == "/t/" + it.key().toString().toUtf8() + ".pbf")
                return ScriptedResponse{200, it.value(), {{"Content-Type", "application/x-protobuf"}}};
        return ScriptedResponse{204, {}, {}};
    };
}

// Shows the view until every tile it wants has been drawn.
bool drawnCompletely(MapView &view, const VectorTileLayer *layer) {
    return QTest::qWaitFor([&] {
        view.grab();
        return layer->lastPaintComplete();
    }, 5000);
}

// Paints a 512 by 512 view about `world` (zoom-12 world pixels) until every
// tile it shows is drawn and nothing is under way.
bool settledView(VectorTileLayer &layer, const QPointF &world, double zoom, double ratio) {
    return QTest::qWaitFor([&] {
        QImage frame(QSize(512, 512) * ratio, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        QPainter painter(&frame);
        layer.paint(painter, MapViewport({WebMercator::unproject(world, 12), zoom, 0}, QSizeF(512, 512)));
        return layer.lastPaintComplete() && layer.isIdle();
    }, 10000);
}

// What the layer alone paints for the view, over magenta.
QImage layerFrame(VectorTileLayer *layer, const MapView &view) {
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::magenta);
    QPainter painter(&frame);
    layer->paint(painter, view.viewport());
    return frame;
}
} // namespace

class TestVectorTileLayer : public QObject {
    Q_OBJECT

private slots:
    void labels_collideGreedilyAndFollowLines() {
        ScriptedServer server;
        QVERIFY(server.listen());
        const QByteArray tile = encodeTestTile(
            {{"place", {{1, {{2048, 2048}}, {{"name", "Alpha"}}}, {1, {{2048, 2048}}, {{"name", "Beta"}}},
                        {1, {{800, 800}}, {{"name", "Gamma"}}}}},
             {"transportation", {{2, {{-64, 3600}, {4160, 3600}}, {{"name", "Long Road Name"}}}}}});
        const QByteArray centrePath = "/t/" + centreTile.toString().toUtf8() + ".pbf";
        server.handler = [tile, centrePath](const RecordedRequest &request) {
            if (request.path == centrePath) return ScriptedResponse{200, tile, {{"Content-Type", "application/x-protobuf"}}};
            return ScriptedResponse{204, {}, {}};
        };
        const auto style = VectorStyle::fromJson(Json::parse(QString::fromLatin1(labelStyle).arg(server.baseUrl()).toStdString()));
        QTemporaryDir cacheDir;
        VectorTileLayerSettings settings;
        auto *layer = new VectorTileLayer(style, settings,
                                          std::make_shared<TileDiskCache>(cacheDir.path(), 1 << 20, std::chrono::hours(1)));
        MapView view;
        view.resize(512, 512);
        // Map zoom 13 shows the zoom-12 tile at 512 pixels, filling the view.
        const QPointF centre((centreTile.x + 0.5) * 256, (centreTile.y + 0.5) * 256);
        view.setCamera({WebMercator::unproject(centre, 12), 13, 0});
        view.addLayer(layer);
        QVERIFY(drawnCompletely(view, layer));
        const QImage image = view.grab().toImage();
        const QRect middle(196, 236, 120, 40);
        QVERIFY(countNear(image, middle, QColor(255, 0, 0)) > 10);
        QCOMPARE(countNear(image, middle, QColor(0, 0, 255)), 0);
        QVERIFY(countNear(image, QRect(60, 85, 80, 30), QColor(0, 170, 0)) > 10);
        QVERIFY(countNear(image, QRect(0, 440, 512, 20), QColor(255, 0, 255)) > 10);
        QCOMPARE(countNear(image, QRect(0, 0, 512, 420), QColor(255, 0, 255)), 0);
    }

    // A label along a line whose text is aligned with the viewport stands
    // upright wherever the line turns (road numbers); aligned with the map,
    // or left to "auto", it lies along the line.
    void labels_alongLinesUprightWhenAlignedWithTheViewport_data() {
        QTest::addColumn<QString>("alignment");
        QTest::addColumn<bool>("upright");
        QTest::newRow("viewport") << QStringLiteral("viewport") << true;
        QTest::newRow("map") << QStringLiteral("map") << false;
        QTest::newRow("auto") << QStringLiteral("auto") << false;
    }
    void labels_alongLinesUprightWhenAlignedWithTheViewport() {
        QFETCH(QString, alignment);
        QFETCH(bool, upright);
        ScriptedServer server;
        QVERIFY(server.listen());
        // A road climbing at 45 degrees through the middle of the tile.
        serveTiles(server, {{centreTile, encodeTestTile({{"transportation",
                                                           {{2, {{600, 3496}, {3496, 600}}, {{"name", "N1 Highway"}}}}}})}});
        QTemporaryDir cacheDir;
        auto *layer = newLayer(roadNameStyle(server.baseUrl(),
                                             QStringLiteral(",\"text-rotation-alignment\":\"%1\"").arg(alignment)),
                               cacheDir);
        MapView view;
        view.resize(512, 512);
        view.setCamera({WebMercator::unproject(QPointF(centreTile.x + 0.5, centreTile.y + 0.5) * 256, 12), 13, 0});
        view.addLayer(layer);
        QVERIFY(drawnCompletely(view, layer));
        const QRect label = boxOf(view.grab().toImage(), QColor(255, 0, 255));
        QVERIFY(!label.isEmpty());
        // Upright: a line of 14-pixel text; along the road: as tall as wide.
        QCOMPARE(label.height() < 24, upright);
        QVERIFY2(label.width() > 50, qPrintable(QStringLiteral("%1x%2").arg(label.width()).arg(label.height())));
    }

    // A road's name is told once within the spacing of its labels, also when
    // the road comes in pieces, within one tile or across two: every piece
    // has room for it, about 130 pixels from the next.
    void labels_oneRoadsNameNotPlacedTwiceNearby_data() {
        QTest::addColumn<bool>("acrossTiles");
        QTest::addColumn<QString>("other");
        QTest::newRow("two pieces in a tile") << false << QStringLiteral("Long Road Name");
        QTest::newRow("pieces in two tiles") << true << QStringLiteral("Long Road Name");
        QTest::newRow("another road's name") << false << QStringLiteral("Short Street Name");
    }
    void labels_oneRoadsNameNotPlacedTwiceNearby() {
        QFETCH(bool, acrossTiles);
        QFETCH(QString, other);
        ScriptedServer server;
        QVERIFY(server.listen());
        const std::string name = "Long Road Name";
        const TileId east{centreTile.z, centreTile.x + 1, centreTile.y};
        // Pieces meeting at 2800 in the tile, or at the edge between the tiles.
        if (acrossTiles) {
            serveTiles(server, {{centreTile, encodeTestTile({{"transportation", {{2, {{3000, 2048}, {4160, 2048}}, {{"name", name}}}}}})},
                                {east, encodeTestTile({{"transportation", {{2, {{-64, 2048}, {1100, 2048}}, {{"name", other.toStdString()}}}}}})}});
        } else {
            serveTiles(server, {{centreTile, encodeTestTile({{"transportation", {{2, {{1600, 2048}, {2800, 2048}}, {{"name", name}}},
                                                                                 {2, {{2800, 2048}, {4000, 2048}}, {{"name", other.toStdString()}}}}}})}});
        }
        QTemporaryDir cacheDir;
        auto *layer = newLayer(roadNameStyle(server.baseUrl(), QString()), cacheDir);
        MapView view;
        view.resize(512, 512);
        // The middle of the pieces in the middle of the view.
        const double middle = acrossTiles ? centreTile.x + 1 : centreTile.x + 2800.0 / 4096;
        view.setCamera({WebMercator::unproject(QPointF(middle, centreTile.y + 0.5) * 256, 12), 13, 0});
        view.addLayer(layer);
        QVERIFY(drawnCompletely(view, layer));
        const QImage image = view.grab().toImage();
        const int left = countNear(image, QRect(100, 236, 150, 40), QColor(255, 0, 255));
        const int right = countNear(image, QRect(262, 236, 150, 40), QColor(255, 0, 255));
        QVERIFY(left + right > 10);
        if (other == QString::fromStdString(name)) QVERIFY2(left == 0 || right == 0, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
        else QVERIFY(left > 10 && right > 10);
    }

    // At pixel ratio 2 a dense view's label pictures outweigh the shared
    // label cache's least size; the view asks it for room for them, so a
    // redraw of its tiles (a zoom, a pan back) finds every label drawn
    // rather than draw each again.
    void labels_ofTheViewStayDrawnAtRatio2() {
        ScriptedServer server;
        QVERIFY(server.listen());
        TestLayer places{"place", {}};
        for (int i = 0; i < 30; ++i)
            places.features.push_back({1, {{300 + (i % 3) * 1200, 100 + (i / 3) * 400}},
                                       {{"name", "Barangay Number " + std::to_string(i) + " Long Place Name"}}});
        const QByteArray tile = encodeTestTile({places});
        serveTiles(server, {{centreTile, tile}});
        const QString style = QStringLiteral(
            "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"%1/t/{z}/{x}/{y}.pbf\"]}},"
            "\"layers\":[{\"id\":\"places\",\"type\":\"symbol\",\"source\":\"city\",\"source-layer\":\"place\","
            "\"layout\":{\"text-field\":[\"get\",\"name\"],\"text-size\":48,\"text-allow-overlap\":true}}]}")
                                  .arg(server.baseUrl());
        LabelImageCache::shared().clear();
        QTemporaryDir cacheDir;
        std::unique_ptr<VectorTileLayer> layer(newLayer(style, cacheDir));
        QVERIFY(settledView(*layer, QPointF(centreTile.x + 0.5, centreTile.y + 0.5) * 256, 13, 2));
        const auto redrawn = [&] {
            TileRenderRequest request;
            request.style = layer->style();
            request.tile = centreTile;
            request.pixelRatio = 2;
            request.vectors.insert(QStringLiteral("city"), {std::make_shared<MvtTile>(decodeMvt(tile)), centreTile});
            return renderVectorTile(request);
        };
        const RenderedTile first = redrawn();
        QVERIFY2(first.labelBytes > 16LL * 1024 * 1024, QByteArray::number(first.labelBytes).constData());
        const RenderedTile second = redrawn();
        QCOMPARE(second.symbols.size(), first.symbols.size());
        for (size_t i = 0; i < first.symbols.size(); ++i)
            QCOMPARE(second.symbols[i].image.cacheKey(), first.symbols[i].image.cacheKey());
        // A view that goes gives its room back.
        layer.reset();
        QCOMPARE(LabelImageCache::shared().capacity(), 16LL * 1024 * 1024);
    }

    // Opaque tiles drawn pixel for pixel leave the style's background unpainted;
    // see-through ones, or a view zoomed between tile levels, still get it.
    void background_onlyWhereTilesLetItShow_data() {
        QTest::addColumn<QString>("background");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("opaque") << QStringLiteral("#ffffff") << 13.0 << qRgb(255, 255, 255);
        QTest::newRow("opaque, between levels") << QStringLiteral("#ffffff") << 13.3 << qRgb(255, 255, 255);
        // Half white twice over magenta: the background, then the tile.
        QTest::newRow("see-through") << QStringLiteral("rgba(255,255,255,0.5)") << 13.0 << qRgb(255, 191, 255);
    }
    void background_onlyWhereTilesLetItShow() {
        QFETCH(QString, background);
        QFETCH(double, zoom);
        QFETCH(QRgb, expected);
        ScriptedServer server;
        QVERIFY(server.listen());
        server.handler = [](const RecordedRequest &) { return ScriptedResponse{204, {}, {}}; };
        const QString style = QStringLiteral(
            "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"%1/t/{z}/{x}/{y}.pbf\"]}},"
            "\"layers\":[{\"id\":\"bg\",\"type\":\"background\",\"paint\":{\"background-color\":\"%2\"}},"
            "{\"id\":\"road\",\"type\":\"line\",\"source\":\"city\",\"source-layer\":\"transportation\"}]}")
                                  .arg(server.baseUrl(), background);
        QTemporaryDir cacheDir;
        auto *layer = newLayer(style, cacheDir);
        MapView view;
        view.resize(700, 500);
        const QPointF centre((centreTile.x + 0.3) * 256, (centreTile.y + 0.6) * 256);
        view.setCamera({WebMercator::unproject(centre, 12), zoom, 0});
        view.addLayer(layer);
        QVERIFY(drawnCompletely(view, layer));
        const QImage frame = layerFrame(layer, view);
        QVERIFY(layer->lastPaintComplete());
        for (const QPoint &at : {QPoint(0, 0), QPoint(350, 250), QPoint(699, 499), QPoint(123, 456)}) {
            const QRgb pixel = frame.pixel(at);
            QVERIFY2(std::abs(qRed(pixel) - qRed(expected)) <= 1 && std::abs(qGreen(pixel) - qGreen(expected)) <= 1 &&
                         std::abs(qBlue(pixel) - qBlue(expected)) <= 1,
                     qPrintable(QColor(pixel).name()));
        }
    }

    // Between whole zoom levels a pan blits tiles scaled once: they sit where
    // the scaled drawing put them, with no seam between tiles.
    // The decoded tiles weigh the filter answers kept for them once a draw
    // has kept them, so that their cache holds no more than it is capped at.
    void dataBytes_countTheFilterAnswersKept() {
        ScriptedServer server;
        QVERIFY(server.listen());
        TestLayer points{"poi", {}};
        for (int i = 0; i < 4000; ++i) points.features.push_back({1, {{i % 4000, i / 2}}, {{"kind", i ? "shop" : "park"}}});
        const QByteArray tile = encodeTestTile({points});
        server.handler = [tile](const RecordedRequest &) {
            return ScriptedResponse{200, tile, {{"Content-Type", "application/x-protobuf"}}};
        };
        const auto dataBytesWith = [&](const char *filter) {
            const QString style = QStringLiteral(
                "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"%1/t/{z}/{x}/{y}.pbf\"]}},"
                "\"layers\":[{\"id\":\"poi\",\"type\":\"circle\",\"source\":\"city\",\"source-layer\":\"poi\"%2}]}")
                                      .arg(server.baseUrl(), QString::fromLatin1(filter));
            QTemporaryDir cacheDir;
            auto *layer = newLayer(style, cacheDir);
            MapView view;
            view.resize(300, 300);
            view.addLayer(layer);
            view.setCamera({WebMercator::unproject(QPointF(centreTile.x + 0.5, centreTile.y + 0.5) * 256, 12), 13, 0});
            if (!drawnCompletely(view, layer) || !QTest::qWaitFor([&] { return layer->isIdle(); }, 5000)) return qint64(-1);
            return layer->dataBytes();
        };
        const qint64 unfiltered = dataBytesWith("");
        const qint64 filtered = dataBytesWith(",\"filter\":[\"!=\",\"kind\",\"park\"]");
        QVERIFY(unfiltered > 0);
        // Each tile keeps the indexes of 3,999 features.
        QVERIFY2(filtered - unfiltered >= 15 * 1024, qPrintable(QStringLiteral("%1 %2").arg(filtered).arg(unfiltered)));
    }

    // What a view's tiles keep can outweigh the decoded-data budget: at pixel
    // ratio 2 their coverage grows with the pixels drawn, and tiles of outsize
    // data outweigh it at any ratio, even as far as it may grow. They stay
    // decoded while in view all the same. Zooming in draws quarters of the
    // same data tiles, and zooming back out draws again the tiles that fell
    // out of the drawn ones: neither fetches and decodes a tile again.
    void tilesInView_stayDecodedPastTheBudget_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("budgetTiles");
        QTest::newRow("ratio 2, a budget of three tiles") << 2.0 << 3;
        QTest::newRow("ratio 1, a budget of three tiles") << 1.0 << 3;
        QTest::newRow("ratio 2, a budget of half a tile") << 2.0 << 0;
    }

    void tilesInView_stayDecodedPastTheBudget() {
        QFETCH(double, ratio);
        QFETCH(int, budgetTiles);
        ScriptedServer server;
        QVERIFY(server.listen());
        // Points no layer draws give the tile its weight; the square is drawn.
        TestLayer points{"poi", {}};
        for (int i = 0; i < 2000; ++i)
            points.features.push_back({1, {{(i * 37) % 4096, (i * 91) % 4096}}, {{"name", std::to_string(i)}}});
        const QByteArray tile =
            encodeTestTile({points, {"water", {{3, {{0, 0}, {2048, 0}, {2048, 2048}, {0, 2048}, {0, 0}}, {}}}}});
        QHash<QByteArray, int> requests;
        server.handler = [&requests, tile](const RecordedRequest &request) {
            ++requests[request.path];
            return ScriptedResponse{200, tile, {{"Content-Type", "application/x-protobuf"}}};
        };
        const QString style = QStringLiteral(
            "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"%1/t/{z}/{x}/{y}.pbf\"],\"maxzoom\":12}},"
            "\"layers\":[{\"id\":\"water\",\"type\":\"fill\",\"source\":\"city\",\"source-layer\":\"water\","
            "\"paint\":{\"fill-color\":\"#0000ff\"}}]}")
                                  .arg(server.baseUrl());
        const qint64 tileBytes = decodeMvt(tile).approximateBytes();
        QVERIFY(tileBytes > 64 * 1024);
        VectorTileLayerSettings settings;
        // The view draws from four data tiles.
        settings.memoryDataBytes = budgetTiles > 0 ? budgetTiles * tileBytes : tileBytes / 2;
        // Only the view's own drawn tiles and a margin are kept.
        settings.drawnTileBytes = 1;
        // No disk cache: each decode is a request.
        VectorTileLayer layer(VectorStyle::fromJson(Json::parse(style.toStdString())), settings, nullptr);
        // The corner where four zoom-12 tiles meet, in the middle of the view.
        const QPointF corner((centreTile.x + 1) * 256, (centreTile.y + 1) * 256);
        const auto settleAt = [&](double zoom) { return settledView(layer, corner, zoom, ratio); };
        QVERIFY(settleAt(13));
        for (int round = 0; round < 2; ++round) {
            QVERIFY(settleAt(14));
            QVERIFY(settleAt(13));
        }
        QCOMPARE(requests.size(), 4);
        for (auto it = requests.cbegin(); it != requests.cend(); ++it) QVERIFY2(it.value() == 1, it.key().constData());
        // The pictures of tiles let go of while others were drawn are not
        // held once nothing waits to be drawn.
        QCOMPARE(layer.spareBytes(), 0);
    }

    // A drawn tile weighs its picture and its labels; at ratio 2 a view's
    // tiles with many labels outweighed a budget sized on pictures alone, and
    // evicted each other for as long as the view was shown.
    void tilesInView_stayDrawnWithTheirLabels() {
        ScriptedServer server;
        QVERIFY(server.listen());
        TestLayer places{"place", {}};
        for (int i = 0; i < 80; ++i)
            places.features.push_back({1, {{200 + (i % 8) * 480, 200 + (i / 8) * 380}}, {{"name", "Place " + std::to_string(i)}}});
        const QByteArray tile = encodeTestTile({places});
        server.handler = [tile](const RecordedRequest &) {
            return ScriptedResponse{200, tile, {{"Content-Type", "application/x-protobuf"}}};
        };
        const QString style = QStringLiteral(
            "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"%1/t/{z}/{x}/{y}.pbf\"]}},"
            "\"layers\":[{\"id\":\"bg\",\"type\":\"background\",\"paint\":{\"background-color\":\"#ffffff\"}},"
            "{\"id\":\"places\",\"type\":\"symbol\",\"source\":\"city\",\"source-layer\":\"place\","
            "\"layout\":{\"text-field\":[\"get\",\"name\"],\"text-size\":32,\"text-allow-overlap\":true},"
            "\"paint\":{\"text-color\":\"#000000\"}}]}")
                                  .arg(server.baseUrl());
        VectorTileLayerSettings settings;
        // Only the view's own drawn tiles and a margin are kept.
        settings.drawnTileBytes = 1;
        QTemporaryDir cacheDir;
        VectorTileLayer layer(VectorStyle::fromJson(Json::parse(style.toStdString())), settings,
                              std::make_shared<TileDiskCache>(cacheDir.path(), 8 << 20, std::chrono::hours(1)));
        // The corner where four zoom-12 tiles meet, in the middle of the view.
        const QPointF corner((centreTile.x + 1) * 256, (centreTile.y + 1) * 256);
        const auto settled = [&] { return settledView(layer, corner, 13, 2); };
        QVERIFY(settled());
        // The labels do outweigh the pictures' budget: four pictures of
        // 1024 by 1024 pixels, and half as much again.
        const qint64 pictures = 4LL * 1024 * 1024 * 4;
        QVERIFY2(layer.drawnBytes() > pictures * 3 / 2, QByteArray::number(layer.drawnBytes()).constData());
        // And the view stays drawn: no tile of it is drawn again.
        QVERIFY(settled());
    }

    void betweenLevels_panBlitsScaledTilesInPlace() {
        ScriptedServer server;
        QVERIFY(server.listen());
        // Every tile: its left half blue.
        const QByteArray tile =
            encodeTestTile({{"water", {{3, {{0, 0}, {2048, 0}, {2048, 4096}, {0, 4096}, {0, 0}}, {}}}}});
        server.handler = [tile](const RecordedRequest &) {
            return ScriptedResponse{200, tile, {{"Content-Type", "application/x-protobuf"}}};
        };
        const QString style = QStringLiteral(
            "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"%1/t/{z}/{x}/{y}.pbf\"]}},"
            "\"layers\":[{\"id\":\"bg\",\"type\":\"background\",\"paint\":{\"background-color\":\"#ffffff\"}},"
            "{\"id\":\"water\",\"type\":\"fill\",\"source\":\"city\",\"source-layer\":\"water\","
            "\"paint\":{\"fill-color\":\"#0000ff\",\"fill-antialias\":false}}]}")
                                  .arg(server.baseUrl());
        QTemporaryDir cacheDir;
        auto *layer = newLayer(style, cacheDir);
        MapView view;
        view.resize(900, 300);
        view.addLayer(layer);
        const QPointF centre((centreTile.x + 0.37) * 256, (centreTile.y + 0.5) * 256);
        const auto frameAt = [&](double dx) {
            view.setCamera({WebMercator::unproject(centre + QPointF(dx, 0), 12), 13.3, 0});
            return layerFrame(layer, view);
        };
        // Where the middle row turns from blue to white and back.
        const auto edges = [](const QImage &frame) {
            QList<int> found;
            for (int x = 1; x < frame.width(); ++x)
                if ((qBlue(frame.pixel(x, 150)) > 128 && qRed(frame.pixel(x, 150)) < 128) !=
                    (qBlue(frame.pixel(x - 1, 150)) > 128 && qRed(frame.pixel(x - 1, 150)) < 128))
                    found << x;
            return found;
        };
        QVERIFY(QTest::qWaitFor([&] {
            frameAt(0);
            return layer->lastPaintComplete() && layer->isIdle();
        }, 5000));
        for (const double dx : {0.0, 37.4, -81.7}) {
            QVERIFY(QTest::qWaitFor([&] {
                frameAt(dx);
                return layer->isIdle();
            }, 5000));
            const QImage blitted = frameAt(dx);
            // A fresh layer draws the same view scaled on its first frame.
            auto *fresh = newLayer(style, cacheDir);
            MapView other;
            other.resize(view.size());
            other.addLayer(fresh);
            other.setCamera(view.camera());
            QVERIFY(drawnCompletely(other, fresh));
            const QImage scaled = layerFrame(fresh, other);
            const QList<int> expected = edges(scaled), shown = edges(blitted);
            QVERIFY2(expected.size() >= 2, qPrintable(QString::number(expected.size())));
            QCOMPARE(shown.size(), expected.size());
            for (qsizetype i = 0; i < shown.size(); ++i) QVERIFY(std::abs(shown[i] - expected[i]) <= 1);
            // No seam: nothing of the magenta beneath shows anywhere.
            for (int y = 0; y < blitted.height(); y += 7)
                for (int x = 0; x < blitted.width(); ++x) QVERIFY(blitted.pixel(x, y) != qRgb(255, 0, 255));
        }
    }

    // At any pixel ratio the tile and its labels show as the view would draw
    // them moved to the nearest device pixel (a label along a line turned
    // about its anchor), and keep that picture while the map pans by part of
    // a pixel.
    void labels_onWholeDevicePixels_data() {
        QTest::addColumn<qreal>("ratio");
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) QTest::newRow(qPrintable(QStringLiteral("ratio %1").arg(ratio))) << ratio;
    }
    void labels_onWholeDevicePixels() {
        QFETCH(qreal, ratio);
        ScriptedServer server;
        QVERIFY(server.listen());
        // One short road at about 30 degrees, long enough for one name, and a place away from it.
        const QByteArray tile = encodeTestTile(
            {{"transportation", {{2, {{1100, 2900}, {2990, 1810}}, {{"name", "Long Road Name"}}}}},
             {"place", {{1, {{1301, 1003}}, {{"name", "Alpha"}}}}}});
        server.handler = [tile](const RecordedRequest &request) {
            if (request.path.endsWith(".pbf")) return ScriptedResponse{200, tile, {{"Content-Type", "application/x-protobuf"}}};
            return ScriptedResponse{204, {}, {}};
        };
        const QString styleText = QString::fromLatin1(labelStyle).arg(server.baseUrl());
        const auto style = VectorStyle::fromJson(Json::parse(styleText.toStdString()));
        QTemporaryDir cacheDir;
        VectorTileLayer layer(style, VectorTileLayerSettings{},
                              std::make_shared<TileDiskCache>(cacheDir.path(), 1 << 20, std::chrono::hours(1)));
        const QPointF centre((centreTile.x + 0.5) * 256, (centreTile.y + 0.5) * 256);
        const auto frameAt = [&](const QPointF &pan) {
            QImage frame(QSize(512, 512) * ratio, QImage::Format_ARGB32_Premultiplied);
            frame.setDevicePixelRatio(ratio);
            frame.fill(Qt::magenta);
            QPainter painter(&frame);
            layer.paint(painter, MapViewport({WebMercator::unproject(centre + pan / 2, 12), 13, 0}, QSizeF(512, 512)));
            return frame;
        };
        QVERIFY(QTest::qWaitFor([&] {
            frameAt({});
            return layer.lastPaintComplete() && layer.isIdle();
        }, 5000));

        // The same tile drawn here, its one label turned about the rounded anchor.
        TileRenderRequest request;
        request.style = style;
        request.tile = centreTile;
        request.pixelRatio = ratio;
        request.vectors.insert(QStringLiteral("city"), {std::make_shared<MvtTile>(decodeMvt(tile)), centreTile});
        const RenderedTile rendered = renderVectorTile(request);
        QCOMPARE(rendered.symbols.size(), size_t(2));
        QCOMPARE(rendered.symbols[0].alongLine + rendered.symbols[1].alongLine, 1);
        const auto onDevicePixel = [ratio](const QPointF &at) {
            return QPointF(std::round(at.x() * ratio), std::round(at.y() * ratio)) / ratio;
        };
        const auto expectedAt = [&](const QPointF &pan) {
            QImage expected(QSize(512, 512) * ratio, QImage::Format_ARGB32_Premultiplied);
            expected.setDevicePixelRatio(ratio);
            QPainter painter(&expected);
            // The tile too lies pixel for pixel on the nearest device pixel.
            painter.drawImage(onDevicePixel(-pan), rendered.image);
            for (const SymbolCandidate &label : rendered.symbols) {
                if (!label.alongLine) {
                    painter.drawImage(onDevicePixel(label.anchor + label.offset - pan), label.image);
                    continue;
                }
                painter.save();
                painter.translate(onDevicePixel(label.anchor - pan));
                painter.rotate(label.angle > 90 ? label.angle - 180 : label.angle <= -90 ? label.angle + 180 : label.angle);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                const QSizeF size = label.image.deviceIndependentSize();
                painter.drawImage(QPointF(-size.width() / 2, -size.height() / 2), label.image);
                painter.restore();
            }
            return expected;
        };
        // Pans that put no edge half way between device pixels at these ratios:
        // which way such a tie goes is left to rounding noise.
        for (const QPointF &pan : {QPointF(0, 0), QPointF(7.3, -2.9), QPointF(-11.45, 5.3)}) {
            const QImage shown = frameAt(pan), expected = expectedAt(pan);
            // Both labels' neighbourhood, clear of the view's edges.
            const QRect area = QRectF(QPointF(60, 60) * ratio, QSizeF(350, 350) * ratio).toRect();
            int differing = 0, largest = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                    const int delta = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                std::abs(qBlue(a) - qBlue(b))});
                    differing += delta > 1;
                    largest = std::max(largest, delta);
                }
            QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(differing).arg(largest)));
        }
    }
};

QTEST_MAIN(TestVectorTileLayer)
#include "tst_vector_tile_layer.moc"
