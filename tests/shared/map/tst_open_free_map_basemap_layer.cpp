#include "shared/map/open_free_map_attribution.h"
#include "shared/map/open_free_map_basemap_layer.h"

#include "core/config/map_config.h"
#include "shared/map/map_view.h"
#include "core/map/marker_layer.h"
#include "core/map/vector/vector_tile_layer.h"

#include "map/map_routes.h"
#include "support/scripted_server.h"

#include <QDir>
#include <QHttpServer>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

using namespace tovran;
using namespace tovran::test;

namespace {
bool near(const QColor &a, const QColor &b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

bool waitForState(OpenFreeMapBasemapLayer *layer, OpenFreeMapBasemapLayer::State state) {
    return QTest::qWaitFor([&] { return layer->state() == state; }, 5000);
}

// A port where nothing listens.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
} // namespace

class TestOpenFreeMapBasemapLayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Styles and TileJSON stay on disk for hours, keyed by address, and every
    // server here listens on a fresh port: one that an earlier server (of this
    // run or an earlier one) had answers from that cache instead of the script.
    void init() { QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively(); }
    void cleanup() { MapConfig::resetStyleBaseUrl(); }

    void styleAddressOfBasemapName_data() {
        QTest::addColumn<QString>("basemap");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("standard") << "Standard" << QByteArray("/styles/bright");
        QTest::newRow("unknown") << "Satellite" << QByteArray("/styles/positron");
        QTest::newRow("liberty padded") << " liberty " << QByteArray("/styles/liberty");
        QTest::newRow("voyager") << "voyager" << QByteArray("/styles/liberty");
        QTest::newRow("monitoring dark") << "monitoring dark" << QByteArray("/styles/dark");
    }
    void styleAddressOfBasemapName() {
        QFETCH(QString, basemap);
        QFETCH(QByteArray, path);
        ScriptedServer server;
        QVERIFY(server.listen());
        server.handler = [](const RecordedRequest &) { return ScriptedResponse::json(404, "{}"); };
        MapConfig::overrideStyleBaseUrl(server.baseUrl() + QStringLiteral("/styles/"));
        MapView view;
        view.resize(300, 200);
        auto *layer = new OpenFreeMapBasemapLayer(basemap);
        view.addLayer(layer);
        view.grab();
        QVERIFY(waitForState(layer, OpenFreeMapBasemapLayer::State::failed));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().path, path);
        // Renaming an existing layer reads nothing more.
        layer->setBasemap(QStringLiteral("Dark"));
        view.grab();
        QVERIFY(server.settle());
        QCOMPARE(server.requests().size(), 1);
    }

    void pending_greySpinnerAndTapsReachTheMap() {
        ScriptedServer server;
        QVERIFY(server.listen());
        ScriptedResponse silent;
        silent.silent = true;
        server.route("GET", "/styles/positron", silent);
        MapConfig::overrideStyleBaseUrl(server.baseUrl() + QStringLiteral("/styles"));
        MapView view;
        view.resize(400, 300);
        auto *layer = new OpenFreeMapBasemapLayer(QStringLiteral("Light"));
        view.addLayer(layer);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(waitForState(layer, OpenFreeMapBasemapLayer::State::pending));
        const QImage image = view.grab().toImage();
        QCOMPARE(image.pixelColor(5, 5), OpenFreeMapBasemapLayer::placeholderColor);
        QSignalSpy taps(&view, &MapView::tapped);
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(taps.size(), 1);
    }

    // The unavailable banner lies along an edge of the map, clear of the
    // controls over it and of every marker's box (a label reaches far beyond
    // its point): the top, as near the middle as is clear, else the bottom,
    // else the clear spot nearest an edge, else the one hiding the least.
    void unavailableBanner_liesAlongAnEdgeClearOfControlsAndMarkers_data() {
        QTest::addColumn<QList<QRectF>>("markers");
        QTest::addColumn<QList<QRect>>("controls");
        QTest::addColumn<QPointF>("centre");
        const QList<QRectF> none;
        const QList<QRect> noControls;
        // Labels all over the middle, as a city's barangay names are.
        QList<QRectF> labels;
        for (int y = 70; y < 230; y += 30)
            for (int x = 20; x < 480; x += 90) labels.append(QRectF(x, y, 70, 16));
        QTest::newRow("clear view: the top, in the middle") << none << noControls << QPointF(250, 30);
        QTest::newRow("labels in the middle: the top") << labels << noControls << QPointF(250, 30);
        QTest::newRow("controls along part of the top: beside them")
            << labels << QList<QRect>{{0, 0, 260, 60}} << QPointF(378, 30);
        QTest::newRow("controls across the top: the bottom")
            << labels << QList<QRect>{{0, 0, 500, 60}} << QPointF(250, 270);
        QTest::newRow("a label's box reaching the top middle, its point far below")
            << QList<QRectF>{{150, 10, 200, 200}} << noControls << QPointF(250, 270);
        QTest::newRow("both edges taken: the clear spot nearest one")
            << QList<QRectF>{{0, 90, 500, 20}} << QList<QRect>{{0, 0, 500, 50}, {0, 250, 500, 50}}
            << QPointF(250, 222);
        QTest::newRow("nothing clear: the least hidden")
            << QList<QRectF>{{0, 0, 500, 300}, {0, 0, 500, 150}} << noControls << QPointF(250, 270);
    }
    void unavailableBanner_liesAlongAnEdgeClearOfControlsAndMarkers() {
        QFETCH(QList<QRectF>, markers);
        QFETCH(QList<QRect>, controls);
        QFETCH(QPointF, centre);
        QRegion occupied;
        for (const QRect &control : controls) occupied += control;
        const QRectF box =
            OpenFreeMapBasemapLayer::unavailableBannerRect(QSizeF(500, 300), QSizeF(200, 28), markers, occupied);
        QCOMPARE(box.center(), centre);
        QCOMPARE(box.size(), QSizeF(200, 28));
    }

    // The view's own credit chip counts as a control: with the top taken,
    // the banner goes along the bottom, above the chip rather than over it.
    void unavailableBanner_keepsClearOfTheViewsCreditChip() {
        MapView view;
        view.resize(500, 300);
        auto *credit = OpenFreeMapAttribution::attachTo(&view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCoveredRegion(QRegion(0, 0, 500, 60));
        const QRectF box = OpenFreeMapBasemapLayer::unavailableBannerRect(view.size(), QSizeF(200, 28), {},
                                                                          view.occupiedRegion());
        QVERIFY2(!box.intersects(QRectF(credit->geometry())), qPrintable(QStringLiteral("%1,%2").arg(box.y()).arg(box.bottom())));
        QVERIFY(box.bottom() > 200);
        QVERIFY(box.top() >= 60);
    }

    void failed_showsLabelAndMapStillAnswers() {
        MapConfig::overrideStyleBaseUrl(QStringLiteral("http://127.0.0.1:%1/styles").arg(closedPort()));
        MapView view;
        view.resize(500, 300);
        auto *layer = new OpenFreeMapBasemapLayer(QStringLiteral("Dark"));
        view.addLayer(layer);
        OpenFreeMapAttribution::attachTo(&view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(waitForState(layer, OpenFreeMapBasemapLayer::State::failed));
        const QImage image = view.grab().toImage();
        QCOMPARE(image.pixelColor(5, 5), OpenFreeMapBasemapLayer::placeholderColor);
        // The near-black chip (over the grey) behind the white label runs along the top.
        bool chip = false, white = false;
        for (int x = 150; x < 350; ++x) {
            chip |= near(image.pixelColor(x, 30), QColor(0x1E, 0x24, 0x33), 8);
            white |= image.pixelColor(x, 30).lightness() > 230;
        }
        QVERIFY(chip && white);
        // The banner moves with markers and controls that are not its own:
        // the view never shows it from a kept picture.
        QVERIFY(!layer->isPictureSteady());

        QSignalSpy taps(&view, &MapView::tapped);
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(250, 150));
        QCOMPARE(taps.size(), 1);
        // The credit lets pointer events through as well.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(490, 290));
        QCOMPARE(taps.size(), 2);
        const LatLng before = view.camera().center;
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(&view, QPoint(120, 110));
        QTest::mouseMove(&view, QPoint(160, 130));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(160, 130), 400);
        QVERIFY(view.camera().center != before);
    }

    // Markers and labels are drawn after the basemap, yet none may cover its
    // banner: a marker as large as the view leaves it readable.
    void failed_bannerStaysAboveEveryMarker() {
        MapConfig::overrideStyleBaseUrl(QStringLiteral("http://127.0.0.1:%1/styles").arg(closedPort()));
        MapView view;
        view.resize(500, 300);
        auto *layer = new OpenFreeMapBasemapLayer(QStringLiteral("Light"));
        view.addLayer(layer);
        auto *markers = new MarkerLayer;
        MapMarker cover;
        cover.point = view.camera().center;
        cover.size = QSizeF(1200, 800);
        cover.paint = [](QPainter &painter, const QRectF &box) { painter.fillRect(box, Qt::red); };
        markers->setMarkers({cover});
        view.addLayer(markers);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(waitForState(layer, OpenFreeMapBasemapLayer::State::failed));
        const QImage image = view.grab().toImage();
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::red));
        // The banner lies along the top, over the marker, and shows its dark
        // chip and white letters there.
        int dark = 0, white = 0;
        for (int y = 16; y < 44; ++y) {
            for (int x = 150; x < 350; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                dark += pixel.lightness() < 60;
                white += pixel.red() > 230 && pixel.green() > 230 && pixel.blue() > 230;
            }
        }
        QVERIFY2(dark > 2000 && white > 100, qPrintable(QStringLiteral("%1 dark, %2 white").arg(dark).arg(white)));
    }

    void loaded_drawsTheCityFromTheStandInBackend() {
        QHttpServer backend;
        devbackend::registerMapRoutes(backend);
        const quint16 port = backend.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        MapConfig::overrideStyleBaseUrl(QStringLiteral("http://127.0.0.1:%1/styles").arg(port));
        MapView view;
        view.resize(512, 512);
        // The lake north of the city centre.
        view.setCamera({{14.29, 121.15}, 13, 0});
        auto *layer = new OpenFreeMapBasemapLayer(QStringLiteral("Standard"));
        view.addLayer(layer);
        view.grab();
        QVERIFY(waitForState(layer, OpenFreeMapBasemapLayer::State::loaded));
        QVERIFY(QTest::qWaitFor([&] {
            view.grab();
            return layer->tileLayer()->lastPaintComplete();
        }, 10000));
        QVERIFY(layer->isPictureSteady());
        const QImage image = view.grab().toImage();
        QVERIFY2(near(image.pixelColor(256, 256), QColor(0xa0, 0xc8, 0xf0)), qPrintable(image.pixelColor(256, 256).name()));
    }

    // Without its sources' tile addresses the map would show only its
    // background, looking loaded: that is the failed state, and the next
    // load tries again.
    void unreachableTileJson_failsThenNextLoadRecovers() {
        ScriptedServer server;
        QVERIFY(server.listen());
        const QByteArray style =
            "{\"version\":8,\"sources\":{\"omt\":{\"type\":\"vector\",\"url\":\"/tiles.json\"}},"
            "\"layers\":[{\"id\":\"bg\",\"type\":\"background\",\"paint\":{\"background-color\":\"#123456\"}},"
            "{\"id\":\"water\",\"type\":\"fill\",\"source\":\"omt\",\"source-layer\":\"water\"}]}";
        server.route("GET", "/styles/bright", ScriptedResponse::json(200, style));
        server.route("GET", "/tiles.json", ScriptedResponse::json(503, "{}"));
        MapConfig::overrideStyleBaseUrl(server.baseUrl() + QStringLiteral("/styles"));
        MapView view;
        view.resize(300, 200);
        auto *layer = new OpenFreeMapBasemapLayer(QStringLiteral("Standard"));
        view.addLayer(layer);
        view.grab();
        QVERIFY(waitForState(layer, OpenFreeMapBasemapLayer::State::failed));

        server.route("GET", "/tiles.json", ScriptedResponse::json(200, "{\"tiles\":[\"/t/{z}/{x}/{y}.pbf\"]}"));
        MapView again;
        again.resize(300, 200);
        auto *next = new OpenFreeMapBasemapLayer(QStringLiteral("Standard"));
        again.addLayer(next);
        again.grab();
        QVERIFY(waitForState(next, OpenFreeMapBasemapLayer::State::loaded));
    }

    // A map that names barangays itself turns the style's names of small
    // places off (set before or after the style loads); the city's stays.
    void placeNamesOff_hidesSmallPlaceLabelsOnly() {
        ScriptedServer server;
        QVERIFY(server.listen());
        QByteArray style = "{\"version\":8,\"sources\":{\"omt\":{\"type\":\"vector\",\"tiles\":[\"/t/{z}/{x}/{y}.pbf\"]}},"
                           "\"layers\":[{\"id\":\"bg\",\"type\":\"background\"}";
        for (const char *id : {"place-barangay", "place_suburb", "place-city", "place_town", "road-name"}) {
            style += QByteArray(",{\"id\":\"") + id + "\",\"type\":\"symbol\",\"source\":\"omt\",\"source-layer\":\"" +
                     (QByteArray(id) == "road-name" ? "transportation_name" : "place") + "\"}";
        }
        style += "]}";
        server.route("GET", "/styles/bright", ScriptedResponse::json(200, style));
        MapConfig::overrideStyleBaseUrl(server.baseUrl() + QStringLiteral("/styles"));
        for (const bool beforeLoad : {true, false}) {
            MapView view;
            view.resize(300, 200);
            auto *layer = new OpenFreeMapBasemapLayer(QStringLiteral("Standard"));
            view.addLayer(layer);
            if (beforeLoad) layer->setPlaceNamesShown(false);
            view.grab();
            QVERIFY(waitForState(layer, OpenFreeMapBasemapLayer::State::loaded));
            QVERIFY(layer->tileLayer()->hiddenSymbolLayers().isEmpty() == !beforeLoad);
            layer->setPlaceNamesShown(false);
            QCOMPARE(layer->tileLayer()->hiddenSymbolLayers(), (QSet<int>{1, 2}));
            layer->setPlaceNamesShown(true);
            QVERIFY(layer->tileLayer()->hiddenSymbolLayers().isEmpty());
        }
    }
};

QTEST_MAIN(TestOpenFreeMapBasemapLayer)
#include "tst_open_free_map_basemap_layer.moc"
