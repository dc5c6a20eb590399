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

    // The unavailable banner hides no marker and lies under no control: the
    // middle when that is clear, else the first clear spot, else the least bad.
    void unavailableBanner_hidesNoMarker_data() {
        QTest::addColumn<QList<QPointF>>("markers");
        QTest::addColumn<QRect>("covered");
        QTest::addColumn<QPointF>("centre");
        const QList<QPointF> none;
        QTest::newRow("clear middle") << none << QRect() << QPointF(250, 150);
        QTest::newRow("a station in the middle: to the top") << QList<QPointF>{{250, 150}} << QRect()
                                                             << QPointF(250, 30);
        QTest::newRow("a control along the top too: to the bottom")
            << QList<QPointF>{{250, 150}} << QRect(0, 0, 500, 60) << QPointF(250, 270);
        QTest::newRow("a marker just beside the middle counts") << QList<QPointF>{{250, 170}} << QRect()
                                                                 << QPointF(250, 30);
        QTest::newRow("stations everywhere: fewest hidden")
            << QList<QPointF>{{250, 150}, {250, 151}, {250, 30}, {250, 31}, {250, 270}, {250, 75}, {250, 225},
                              {125, 150}, {375, 150}, {375, 151}}
            << QRect() << QPointF(250, 270);
    }
    void unavailableBanner_hidesNoMarker() {
        QFETCH(QList<QPointF>, markers);
        QFETCH(QRect, covered);
        QFETCH(QPointF, centre);
        const QRectF box = OpenFreeMapBasemapLayer::unavailableBannerRect(QSizeF(500, 300), QSizeF(200, 28), markers,
                                                                          covered.isNull() ? QRegion() : QRegion(covered));
        QCOMPARE(box.center(), centre);
        QCOMPARE(box.size(), QSizeF(200, 28));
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
        // The near-black chip (over the grey) behind the white label sits in the middle.
        bool chip = false, white = false;
        for (int x = 150; x < 350; ++x) {
            chip |= near(image.pixelColor(x, 150), QColor(0x1E, 0x24, 0x33), 8);
            white |= image.pixelColor(x, 150).lightness() > 230;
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
        // The banner goes clear of the marker's point, to the top, and shows
        // its dark chip and white letters there.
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
