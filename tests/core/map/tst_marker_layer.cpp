#include "core/map/marker_layer.h"
#include "support/image_difference.h"

#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <atomic>

using namespace tovran;
using tovran::test::largestChannelDifference;

namespace {
// Large lists are painted on a worker.
struct Painted {
    std::atomic_int count = 0;
};

MapMarker marker(double lat, quint64 key, const std::shared_ptr<Painted> &painted, QColor color) {
    MapMarker m;
    m.point = {lat, 121.0};
    m.size = {40, 100};  // mostly empty: the dot sits at the bottom
    m.contentKey = key;
    m.paint = [painted, color](QPainter &painter, const QRectF &box) {
        ++painted->count;
        painter.fillRect(QRectF(box.center().x() - 5, box.bottom() - 10, 10, 10), color);
    };
    return m;
}

QImage render(MarkerLayer &layer, const MapCamera &camera = {{14.0, 121.0}, 12, 0}) {
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    layer.paint(painter, MapViewport(camera, QSizeF(200, 200)));
    return image;
}

// A large list of small, see-through discs spread over the view and beyond,
// overlapping their neighbours, with one interactive marker among them.
QList<MapMarker> network(int count, quint64 firstKey, const std::shared_ptr<Painted> &painted) {
    QList<MapMarker> markers;
    for (int i = 0; i < count; ++i) {
        MapMarker m;
        m.point = {14.0 + 0.03 * ((i * 37) % 1001 - 500) / 500.0, 121.0 + 0.045 * ((i * 53) % 997 - 498) / 498.0};
        m.size = {14 + double(i % 3) * 4, 14};
        // Markers whose looks repeat share their picture.
        m.contentKey = firstKey + quint64(i % 360);
        m.key = QString::number(i);
        const QColor color = QColor::fromHsv((i * 7) % 360, 200, 220, 160 + i % 90);
        m.paint = [painted, color](QPainter &painter, const QRectF &box) {
            ++painted->count;
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(color);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
        };
        markers << m;
    }
    MapMarker target;
    target.point = {14.0, 121.0};
    target.size = {10, 10};
    target.interactive = true;
    target.key = QStringLiteral("target");
    markers.insert(count / 2, target);
    return markers;
}
} // namespace

class TestMarkerLayer : public QObject {
    Q_OBJECT

private slots:
    // A new list paints only the markers whose content is new, and a cropped
    // picture lands where the full box would have put it.
    // A label layer that shows markers whole only draws (and answers taps on)
    // those lying wholly in the open part of the view: one cut by what covers
    // the view, or by its edge, is left out rather than shown in part.
    void wholeOnly_leavesOutMarkersCutByTheCoverOrTheEdge_data() {
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<bool>("shown");
        QTest::newRow("in the open") << QPointF(100, 140) << true;
        QTest::newRow("half under the cover") << QPointF(100, 52) << false;
        QTest::newRow("across the right edge") << QPointF(190, 140) << false;
        QTest::newRow("wholly under the cover") << QPointF(100, 20) << false;
    }
    void wholeOnly_leavesOutMarkersCutByTheCoverOrTheEdge() {
        QFETCH(QPointF, centre);
        QFETCH(bool, shown);
        const MapViewport viewport({{14.0, 121.0}, 12, 0}, QSizeF(200, 200));
        MarkerLayer layer;
        layer.setWholeOnly(true);
        MapMarker label;
        label.point = viewport.toLatLng(centre);
        label.size = {40, 20};
        label.interactive = true;
        label.paint = [](QPainter &painter, const QRectF &box) { painter.fillRect(box, Qt::black); };
        layer.setMarkers({label});
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The view's cover: a card across its top 50 pixels.
        painter.setClipRegion(QRegion(0, 50, 200, 150));
        layer.paint(painter, viewport);
        painter.end();
        const QPoint visible(qBound(0, int(centre.x()), 199), qBound(51, int(centre.y()) + 8, 199));
        QCOMPARE(image.pixelColor(visible) == Qt::black, shown);
        QCOMPARE(layer.tapAt(QPointF(visible), viewport), shown);
    }

    void newList_reusesPicturesWithEqualContent() {
        auto painted = std::make_shared<Painted>();
        MarkerLayer layer;
        layer.setMarkers({marker(14.0, 1, painted, Qt::red), marker(14.01, 2, painted, Qt::blue)});
        const QImage first = render(layer);
        QCOMPARE(painted->count.load(), 2);
        QCOMPARE(first.pixelColor(100, 145), QColor(Qt::red));  // 100 / 2 - 5 below the centre
        QCOMPARE(first.pixelColor(100, 105), QColor(Qt::white));

        layer.setMarkers({marker(14.0, 1, painted, Qt::red), marker(14.01, 3, painted, Qt::green)});
        render(layer);
        QCOMPARE(painted->count.load(), 3);
        // Without content keys every marker is painted anew.
        layer.setMarkers({marker(14.0, 0, painted, Qt::red)});
        render(layer);
        layer.setMarkers({marker(14.0, 0, painted, Qt::red)});
        QCOMPARE(render(layer), render(layer));
        QCOMPARE(painted->count.load(), 5);
    }

    // A marker set off its point (a label moved beside its station) draws,
    // and takes taps, off the point by that much, with the picture it has on
    // the point, whether drawn one by one or from tiles.
    void offsetMarker_drawsAndTakesTapsWhereItWasMoved_data() {
        QTest::addColumn<int>("others");
        QTest::newRow("small list") << 0;
        QTest::newRow("large list") << int(MarkerLayer::largeListSize);
    }
    void offsetMarker_drawsAndTakesTapsWhereItWasMoved() {
        QFETCH(int, others);
        auto painted = std::make_shared<Painted>();
        MapMarker moved = marker(14.0, 1, painted, Qt::red);
        moved.offset = QPointF(-60, -40);
        moved.interactive = true;
        moved.key = QStringLiteral("moved");
        // Others far off the view, one look for all.
        QList<MapMarker> markers;
        for (int i = 0; i < others; ++i) markers << marker(15.0, 2, painted, Qt::blue);
        markers << moved;
        MarkerLayer layer;
        layer.setMarkers(markers);
        QTRY_VERIFY(!layer.isPreparingList());
        const MapCamera camera{{14.0, 121.0}, 12, 0};
        render(layer, camera);
        const QImage image = render(layer, camera);
        // The red square lies 45 below the box's centre: (100 - 60, 100 - 40 + 45).
        QCOMPARE(image.pixelColor(40, 105), QColor(Qt::red));
        QCOMPARE(image.pixelColor(100, 145), QColor(Qt::white));
        const MapViewport view(camera, QSizeF(200, 200));
        QVERIFY(layer.hitsInteractive(QPointF(40, 60), view));
        QVERIFY(!layer.hitsInteractive(QPointF(100, 100), view));
        // Moved back to its point, it takes the same picture.
        moved.offset = QPointF();
        markers.last() = moved;
        const int before = painted->count.load();
        layer.setMarkers(markers);
        QTRY_VERIFY(!layer.isPreparingList());
        render(layer, camera);
        QCOMPARE(render(layer, camera).pixelColor(100, 145), QColor(Qt::red));
        QCOMPARE(painted->count.load(), before);
    }

    // Turning a layer off and on again hands back an earlier list: its
    // pictures are kept, and markers sharing a content are painted once.
    void earlierList_andSharedContent_paintOnce() {
        auto painted = std::make_shared<Painted>();
        MarkerLayer layer;
        const QList<MapMarker> first{marker(14.0, 1, painted, Qt::red), marker(14.01, 1, painted, Qt::red)};
        layer.setMarkers(first);
        const QImage firstImage = render(layer);
        QCOMPARE(painted->count.load(), 1);
        layer.setMarkers({marker(14.0, 2, painted, Qt::blue)});
        render(layer);
        QCOMPARE(painted->count.load(), 2);
        layer.setMarkers(first);
        QCOMPARE(render(layer), firstImage);
        QCOMPARE(painted->count.load(), 2);
    }

    // A large network is made ready on a worker while the list before stays
    // on screen; each content is painted once, and a refresh that changes a
    // few markers paints just those few.
    void largeList_madeReadyAside_reusesPicturesByContent() {
        auto painted = std::make_shared<Painted>();
        MarkerLayer layer;
        layer.setMarkers({marker(14.0, 1, painted, Qt::red)});
        QCOMPARE(render(layer).pixelColor(100, 145), QColor(Qt::red));
        QList<MapMarker> markers;
        const int count = int(MarkerLayer::largeListSize) + 200;
        for (int i = 0; i < count; ++i) markers << marker(14.0 + 0.0001 * (i % 7), quint64(10 + i % 500), painted, Qt::blue);
        markers << marker(40.0, 9, painted, Qt::blue);  // far outside the view
        layer.setMarkers(markers);
        QCOMPARE(layer.markers().size(), count + 1);
        QVERIFY(layer.isPreparingList());
        QCOMPARE(render(layer).pixelColor(100, 145), QColor(Qt::red));
        QTRY_VERIFY(!layer.isPreparingList());
        QCOMPARE(painted->count.load(), 1 + 501);
        QCOMPARE(render(layer).pixelColor(100, 145), QColor(Qt::blue));

        for (int i = 0; i < 10; ++i) markers[i] = marker(14.0, quint64(1000 + i), painted, Qt::green);
        layer.setMarkers(markers);
        QTRY_VERIFY(!layer.isPreparingList());
        QCOMPARE(painted->count.load(), 1 + 501 + 10);
        // A small list shows at once and keeps the large one's pictures at hand.
        layer.setMarkers(markers.mid(0, 20));
        QVERIFY(!layer.isPreparingList());
        render(layer);
        QCOMPARE(painted->count.load(), 1 + 501 + 10);
    }

    // A large list pans as tiles drawn once: the frames are those the markers
    // drawn one by one give, at whole and fractional zooms and turned, and a
    // tap finds the one interactive marker among thousands.
    void largeList_tilesShowWhatMarkersDrawnOneByOneShow_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("bearing");
        QTest::newRow("zoom 14") << 14.0 << 0.0;
        QTest::newRow("zoom 13.4") << 13.4 << 0.0;
        QTest::newRow("turned") << 14.0 << 30.0;
    }
    void largeList_tilesShowWhatMarkersDrawnOneByOneShow() {
        QFETCH(double, zoom);
        QFETCH(double, bearing);
        auto painted = std::make_shared<Painted>();
        const QList<MapMarker> markers = network(3000, 1, painted);
        MarkerLayer tiled, direct;
        for (MarkerLayer *layer : {&tiled, &direct}) {
            layer->setMarkers(markers);
            QTRY_VERIFY(!layer->isPreparingList());
        }
        const MapCamera start{{14.0, 121.0}, zoom, bearing};
        render(tiled, start);
        QSignalSpy tapped(&tiled, &MarkerLayer::markerTapped);
        // A slow pan, fractions of a pixel at a time; the first frame at a
        // camera draws marker by marker, later ones blit tiles.
        MapCamera camera = start;
        for (int step = 0; step < 4; ++step) {
            camera.center = MapViewport(camera, QSizeF(200, 200)).toLatLng(QPointF(100 + 13.3, 100 - 7.6));
            const QImage fromTiles = render(tiled, camera);
            MarkerLayer fresh;
            fresh.setMarkers(markers);
            QTRY_VERIFY(!fresh.isPreparingList());
            const QImage oneByOne = render(fresh, camera);
            QVERIFY(oneByOne != render(fresh, start));
            QVERIFY2(largestChannelDifference(fromTiles, oneByOne) <= 2, qPrintable(QString::number(largestChannelDifference(fromTiles, oneByOne))));
        }
        const MapViewport view(camera, QSizeF(200, 200));
        QVERIFY(tiled.tapAt(view.toScreen({14.0, 121.0}) + QPointF(3, -3), view));
        QCOMPARE(tapped.size(), 1);
        QCOMPARE(tapped.first().first().toString(), QStringLiteral("target"));
        QVERIFY(!tiled.hitsInteractive(view.toScreen({14.0, 121.0}) + QPointF(7, 0), view));
        QVERIFY(!direct.tapAt(view.toScreen({14.0, 121.0}) + QPointF(8, 0), view));
    }

    // However few threads the shared pool has, large lists are made ready and
    // their tiles drawn, also when two layers' jobs hold every thread: a
    // two-core machine's pool has two, and a job waiting for work queued
    // behind the others would never end.
    void largeLists_onASmallPool_areMadeReadyAndTiled_data() {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("two threads") << 2;
    }
    void largeLists_onASmallPool_areMadeReadyAndTiled() {
        QFETCH(int, threads);
        QThreadPool *pool = QThreadPool::globalInstance();
        const int before = pool->maxThreadCount();
        pool->setMaxThreadCount(threads);
        const auto restore = qScopeGuard([&] { pool->setMaxThreadCount(before); });
        auto painted = std::make_shared<Painted>();
        MarkerLayer first, second;
        first.setKeptPictureBytes(20000);
        first.setMarkers(network(3000, 1, painted));
        second.setMarkers(network(3000, 5000, painted));
        QTRY_VERIFY_WITH_TIMEOUT(!first.isPreparingList() && !second.isPreparingList(), 30000);
        const MapCamera camera{{14.0, 121.0}, 13.4, 0};
        QTRY_VERIFY_WITH_TIMEOUT((render(first, camera), render(second, camera), !first.isStandingIn() && !second.isStandingIn()),
                                 30000);
    }

    // A large list whose pictures outgrow the bytes it keeps paints the rest
    // where its tiles need them, on workers: its frames are those of a list
    // that keeps every picture, at the first camera and, once the new tiles
    // are in, after a zoom, during which the earlier tiles stand in.
    void largeList_keepingFewPictures_showsWhatOneKeepingAllShows() {
        auto paintedFew = std::make_shared<Painted>(), paintedAll = std::make_shared<Painted>();
        MarkerLayer few, all;
        few.setKeptPictureBytes(20000);
        few.setMarkers(network(3000, 1, paintedFew));
        all.setMarkers(network(3000, 1, paintedAll));
        QTRY_VERIFY(!few.isPreparingList() && !all.isPreparingList());
        QImage blank(200, 200, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::white);
        for (const MapCamera &camera : {MapCamera{{14.0, 121.0}, 14, 0}, MapCamera{{14.0, 121.0}, 13.4, 0}}) {
            const QImage first = render(few, camera);
            if (camera.zoom != 14) {
                QVERIFY(few.isStandingIn());
                QVERIFY(largestChannelDifference(first, blank) > 100);
            }
            QTRY_VERIFY((render(few, camera), !few.isStandingIn()));
            QTRY_VERIFY((render(all, camera), !all.isStandingIn()));
            const int difference = largestChannelDifference(render(few, camera), render(all, camera));
            QVERIFY2(difference <= 2, qPrintable(QString::number(difference)));
        }
        // Each of the 360 looks painted once where all are kept; the few
        // kept leave the others to be painted for each tile they reach.
        QCOMPARE(paintedAll->count.load(), 360);
        QCOMPARE_GT(paintedFew->count.load(), 2 * 360);
    }

    // Once the kept bytes are spent, the rest of a large list's pictures are
    // left to the tiles that show them, not painted to be thrown away.
    void largeList_pastItsKeptBytes_paintsNoMoreAhead() {
        auto painted = std::make_shared<Painted>();
        QList<MapMarker> markers = network(3000, 1, painted);
        for (qsizetype i = 0; i < markers.size(); ++i) markers[i].contentKey = quint64(i + 1);
        MarkerLayer layer;
        // Room for a dozen pictures and a half.
        layer.setKeptPictureBytes(12 * 14 * 14 * 4 + 14 * 14 * 2);
        layer.setMarkers(markers);
        QTRY_VERIFY(!layer.isPreparingList());
        QCOMPARE_LT(painted->count.load(), 600);
    }

    // Under a clip of many rectangles (the controls floating over a map) the
    // tiles show exactly what they show unclipped where the clip is open, and
    // nothing where it is shut, on the formats a window paints on.
    void largeList_underManyRectangleClip_showsOnlyTheOpenPart_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("window") << 1.0 << QImage::Format_RGB32;
        QTest::newRow("see-through") << 1.0 << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("double density") << 2.0 << QImage::Format_RGB32;
    }
    void largeList_underManyRectangleClip_showsOnlyTheOpenPart() {
        QFETCH(qreal, ratio);
        QFETCH(QImage::Format, format);
        auto painted = std::make_shared<Painted>();
        MarkerLayer layer;
        layer.setMarkers(network(3000, 1, painted));
        QTRY_VERIFY(!layer.isPreparingList());
        const MapViewport viewport({{14.0, 121.0}, 14, 0}, QSizeF(200, 200));
        const QRegion shut = QRegion(20, 0, 60, 30) + QRect(150, 40, 50, 90) + QRect(0, 170, 120, 30) + QRect(90, 95, 20, 20);
        const QRegion open = QRegion(0, 0, 200, 200).subtracted(shut);
        QVERIFY(open.rectCount() > 4);
        const auto paint = [&](const std::optional<QRegion> &clip) {
            QImage image(QSize(200, 200) * ratio, format);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            QPainter painter(&image);
            if (clip) painter.setClipRegion(*clip);
            layer.paint(painter, viewport);
            return image;
        };
        // The first frame at a camera (and pixel density) draws marker by
        // marker, the next blits tiles.
        paint(std::nullopt);
        QTRY_VERIFY(!layer.isPreparingList());
        paint(std::nullopt);
        QImage whole = paint(std::nullopt);
        const QImage clipped = paint(open);
        QVERIFY(whole != clipped);
        {
            QPainter painter(&whole);
            painter.setClipRegion(shut);
            painter.fillRect(QRect(0, 0, 200, 200), Qt::white);
        }
        QCOMPARE(clipped, whole);
    }

    // Pictures kept for one pixel density are never shown at another.
    void newPixelRatio_paintsAfresh() {
        auto painted = std::make_shared<Painted>();
        MarkerLayer layer;
        layer.setMarkers({marker(14.0, 1, painted, Qt::red)});
        render(layer);
        QImage sharp(400, 400, QImage::Format_ARGB32_Premultiplied);
        sharp.setDevicePixelRatio(2);
        sharp.fill(Qt::white);
        QPainter painter(&sharp);
        layer.paint(painter, MapViewport({{14.0, 121.0}, 12, 0}, QSizeF(200, 200)));
        painter.end();
        QCOMPARE(painted->count.load(), 2);
        // The 10-pixel square spans 20 device pixels, 40 to 50 below the centre.
        QCOMPARE(sharp.pixelColor(200, 281), QColor(Qt::red));
        QCOMPARE(sharp.pixelColor(200, 299), QColor(Qt::red));
        QCOMPARE(sharp.pixelColor(200, 301), QColor(Qt::white));
        QCOMPARE(sharp.pixelColor(188, 290), QColor(Qt::white));
    }

    // A screenful of new labels is painted on a worker while the list before
    // stays on screen, where the layer allows it; the frame after shows what
    // painting them in the frame shows and paints nothing itself. A few new
    // ones, or a layer that does not allow it, show at once.
    void manyNewPictures_arePaintedOnAWorker_data() {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("aside");
        QTest::newRow("allowed, many") << true << 3 * int(MarkerLayer::workerPictureCount) << true;
        QTest::newRow("allowed, few") << true << int(MarkerLayer::workerPictureCount) - 1 << false;
        QTest::newRow("not allowed") << false << 3 * int(MarkerLayer::workerPictureCount) << false;
    }
    void manyNewPictures_arePaintedOnAWorker() {
        QFETCH(bool, allowed);
        QFETCH(int, count);
        QFETCH(bool, aside);
        auto painted = std::make_shared<Painted>();
        MarkerLayer layer;
        layer.setPaintsAheadOnWorker(allowed);
        layer.setMarkers({marker(14.0, 1, painted, Qt::red)});
        QCOMPARE(render(layer).pixelColor(100, 145), QColor(Qt::red));
        QList<MapMarker> next;
        for (int i = 0; i < count; ++i) next << marker(14.0 + 0.0001 * (i % 7), quint64(10 + i), painted, Qt::blue);
        layer.setMarkers(next);
        QCOMPARE(layer.isPreparingList(), aside);
        const QImage frame = render(layer);
        if (aside) {
            QCOMPARE(frame.pixelColor(100, 145), QColor(Qt::red));
            QTRY_VERIFY(!layer.isPreparingList());
        }
        QCOMPARE(painted->count.load(), 1 + count);
        MarkerLayer inFrame;
        inFrame.setMarkers(next);
        QCOMPARE(render(layer), render(inFrame));
        QCOMPARE(painted->count.load(), 1 + 2 * count);
    }

    // Pictures prepared while idle are what the next list shows, unpainted.
    void preparedList_isShownWithoutPainting() {
        auto painted = std::make_shared<Painted>();
        MarkerLayer layer;
        layer.setMarkers({marker(14.0, 1, painted, Qt::red)});
        // Asked before the first frame, when the pixel density is not known yet.
        const QList<MapMarker> next{marker(14.0, 2, painted, Qt::blue), marker(14.01, 3, painted, Qt::green)};
        layer.prepare(next);
        QTest::qWait(5);
        QCOMPARE(painted->count.load(), 0);
        QVERIFY(!layer.hasPicturesFor(next));
        QSignalSpy progressed(&layer, &MarkerLayer::prepareProgressed);
        render(layer);
        QVERIFY(!layer.hasPicturesFor(next));
        QTRY_COMPARE(painted->count.load(), 3);
        QVERIFY(!progressed.isEmpty());
        QVERIFY(layer.hasPicturesFor(next));
        QVERIFY(layer.hasPicturesFor({}));
        QVERIFY(!layer.hasPicturesFor({marker(14.0, 4, painted, Qt::black)}));
        layer.setMarkers({marker(14.0, 2, painted, Qt::blue)});
        QCOMPARE(render(layer).pixelColor(100, 145), QColor(Qt::blue));
        QCOMPARE(painted->count.load(), 3);
    }
};

QTEST_MAIN(TestMarkerLayer)
#include "tst_marker_layer.moc"
