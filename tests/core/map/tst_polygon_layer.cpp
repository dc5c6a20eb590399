#include "core/map/polygon_layer.h"
#include "support/image_difference.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace tovran;
using tovran::test::largestChannelDifference;

namespace {
QImage render(PolygonLayer &layer, const MapViewport &viewport, qreal ratio = 1) {
    QImage image((viewport.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    layer.paint(painter, viewport);
    return image;
}

// A frame over a varied picture, where a blend that differs in any channel shows.
QImage onPattern(PolygonLayer &layer, const MapViewport &viewport, qreal ratio = 1) {
    QImage image((viewport.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QPainter painter(&image);
    layer.paint(painter, viewport);
    return image;
}

PolygonLayer *makeLayer() {
    auto *layer = new PolygonLayer;
    MapPolygon square;
    square.points = {{14.0, 121.0}, {14.0, 121.1}, {14.1, 121.1}, {14.1, 121.0}};
    square.holes = {{{14.03, 121.03}, {14.03, 121.06}, {14.06, 121.06}, {14.06, 121.03}}};
    square.fillColor = QColor(200, 30, 30, 120);
    square.borderColor = QColor(20, 20, 200);
    square.borderWidth = 2;
    layer->setPolygons({square});
    return layer;
}

// Frames of the view until the layer shows the picture a worker drew of it.
template <typename Paint> bool settle(PolygonLayer &layer, Paint paint) {
    return QTest::qWaitFor([&] {
        paint();
        return layer.isPictureSteady();
    }, 10000);
}
bool settle(PolygonLayer &layer, const MapViewport &viewport, qreal ratio = 1) {
    return settle(layer, [&] { render(layer, viewport, ratio); });
}

int differingPixels(const QImage &a, const QImage &b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++count;
    return count;
}

// Rows and columns of `image` crossed by a thin seam: a line one pixel wide,
// at least `length` pixels long in all, that differs from the pixels on
// both sides of it while those two agree.
int seams(const QImage &image, int length) {
    const auto at = [&](int x, int y) { return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]; };
    int found = 0;
    for (int y = 1; y + 1 < image.height(); ++y) {
        int along = 0;
        for (int x = 0; x < image.width(); ++x) along += at(x, y - 1) == at(x, y + 1) && at(x, y) != at(x, y - 1);
        found += along >= length;
    }
    for (int x = 1; x + 1 < image.width(); ++x) {
        int along = 0;
        for (int y = 0; y < image.height(); ++y) along += at(x - 1, y) == at(x + 1, y) && at(x, y) != at(x - 1, y);
        found += along >= length;
    }
    return found;
}
} // namespace

class TestPolygonLayer : public QObject {
    Q_OBJECT

private slots:
    // Panning blits the picture kept from an earlier frame; it must match a
    // fresh drawing at the new centre, also with the map turned.
    void panning_reusesThePicture_withTheSameResult_data() {
        QTest::addColumn<double>("bearing");
        QTest::newRow("north up") << 0.0;
        QTest::newRow("turned") << 30.0;
    }
    void panning_reusesThePicture_withTheSameResult() {
        QFETCH(double, bearing);
        std::unique_ptr<PolygonLayer> cached(makeLayer());
        const QSizeF size(400, 300);
        const MapViewport start({{14.05, 121.05}, 12, bearing}, size);
        QVERIFY(settle(*cached, start));
        for (const QPointF &pan : {QPointF(37, -21), QPointF(-60, 44), QPointF(500, 0)}) {
            const QPointF centre = start.screenToWorld().map(QPointF(200, 150) + pan);
            const MapViewport moved({WebMercator::unproject(centre, 12), 12, bearing}, size);
            std::unique_ptr<PolygonLayer> fresh(makeLayer());
            const QImage expected = render(*fresh, moved);
            const QImage actual = render(*cached, moved);
            // Sub-pixel placement may shift antialiased edge pixels, nothing more.
            QVERIFY2(differingPixels(expected, actual) < 2500, qPrintable(QString::number(differingPixels(expected, actual))));
            QCOMPARE(actual.pixel(200, 150) != qRgb(255, 255, 255), expected.pixel(200, 150) != qRgb(255, 255, 255));
        }
    }

    void newPolygons_orAZoom_drawAfresh() {
        std::unique_ptr<PolygonLayer> layer(makeLayer());
        const MapViewport view({{14.05, 121.05}, 12, 0}, QSizeF(400, 300));
        render(*layer, view);
        const QImage before = render(*layer, view);
        MapPolygon other;
        other.points = {{14.0, 121.0}, {14.0, 121.1}, {14.1, 121.1}};
        other.fillColor = QColor(30, 200, 30);
        layer->setPolygons({other});
        QVERIFY(render(*layer, view) != before);
        const MapViewport closer({{14.05, 121.05}, 13, 0}, QSizeF(400, 300));
        std::unique_ptr<PolygonLayer> fresh(makeLayer());
        fresh->setPolygons({other});
        QCOMPARE(render(*layer, closer), render(*fresh, closer));
    }

    // A picture kept for one view size or pixel density is never blitted into
    // another: the polygons would land shifted or scaled.
    void cachedPicture_followsViewSizeAndPixelRatio_data() {
        QTest::addColumn<QSizeF>("nextSize");
        QTest::addColumn<qreal>("nextRatio");
        QTest::newRow("wider view") << QSizeF(520, 300) << qreal(1);
        QTest::newRow("shorter view") << QSizeF(400, 180) << qreal(1);
        QTest::newRow("double density") << QSizeF(400, 300) << qreal(2);
    }
    void cachedPicture_followsViewSizeAndPixelRatio() {
        QFETCH(QSizeF, nextSize);
        QFETCH(qreal, nextRatio);
        std::unique_ptr<PolygonLayer> cached(makeLayer());
        const MapViewport first({{14.05, 121.05}, 12, 0}, QSizeF(400, 300));
        QVERIFY(settle(*cached, first));
        const MapViewport next({{14.05, 121.05}, 12, 0}, nextSize);
        std::unique_ptr<PolygonLayer> fresh(makeLayer());
        render(*fresh, next, nextRatio);
        QCOMPARE(render(*cached, next, nextRatio), render(*fresh, next, nextRatio));
    }

    // The picture kept of a view holds the pixels of its blocks with edges
    // only (at pixel ratio 2 a whole one is tens of megabytes), and shows
    // what drawing the polygons shows, panned, and scaled for a zoom. The
    // holes' long slanted edges make runs of such blocks that the view's
    // edges cut.
    void keptPicture_holdsOnlyItsBlocksWithEdges_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("packed");
        QTest::newRow("ratio 1") << qreal(1) << true;
        QTest::newRow("ratio 2") << qreal(2) << true;
        QTest::newRow("ratio 1.25, whole") << qreal(1.25) << false;
    }
    void keptPicture_holdsOnlyItsBlocksWithEdges() {
        QFETCH(qreal, ratio);
        QFETCH(bool, packed);
        const auto striped = [] {
            auto *layer = new PolygonLayer;
            MapPolygon wide;
            wide.points = {{13.5, 120.5}, {13.5, 121.6}, {14.6, 121.6}, {14.6, 120.5}};
            for (const double lat : {14.02, 14.07})
                wide.holes.append({{lat, 120.6}, {lat + 0.03, 121.5}, {lat + 0.034, 121.5}, {lat + 0.004, 120.6}});
            wide.fillColor = QColor(37, 99, 235, 46);
            wide.borderColor = Qt::transparent;
            wide.borderWidth = 0;
            layer->setPolygons({wide});
            return layer;
        };
        std::unique_ptr<PolygonLayer> layer(striped());
        const QSizeF size(700, 500);
        const MapViewport start({{14.05, 121.05}, 12, 0}, size);
        QVERIFY(settle(*layer, [&] { onPattern(*layer, start, ratio); }));
        const qsizetype whole = qsizetype(std::ceil(size.width() * 1.5 * ratio)) * qsizetype(std::ceil(size.height() * 1.5 * ratio)) * 4;
        if (packed) QVERIFY2(layer->pictureBytes() * 2 < whole, qPrintable(QString::number(layer->pictureBytes())));
        else QVERIFY(layer->pictureBytes() >= whole * 9 / 10);
        // At a fractional ratio the whole picture lands on parts of pixels:
        // only its size is asked of it here.
        if (!packed) return;
        for (const QPointF &pan : {QPointF(0, 0), QPointF(37, -21), QPointF(-160, 44)}) {
            const QPointF centre = start.screenToWorld().map(QPointF(350, 250) + pan);
            const MapViewport moved({WebMercator::unproject(centre, 12), 12, 0}, size);
            std::unique_ptr<PolygonLayer> fresh(striped());
            // A first frame draws the polygons straight onto the view.
            QCOMPARE(onPattern(*layer, moved, ratio), onPattern(*fresh, moved, ratio));
            QVERIFY(layer->isPictureSteady());
        }
        // A zoom's frames scale the kept picture, as they would the whole one.
        const QImage zoomed = render(*layer, MapViewport({{14.05, 121.05}, 12.3, 0}, size), ratio);
        QVERIFY(!layer->isPictureSteady());
        QCOMPARE(seams(zoomed, 24), 0);
    }

    // Blocks of the kept picture that hold one colour throughout are blended
    // as a plain fill: over a varied map the result must be the very pixels
    // that drawing the polygons gives, also after the colour changes.
    void uniformBlocks_blendExactlyAsDrawn_data() {
        QTest::addColumn<QColor>("fill");
        QTest::newRow("mask, light") << QColor::fromRgbF(0.96f, 0.97f, 0.98f, 0.9f);
        QTest::newRow("mask, dark") << QColor::fromRgbF(0.07f, 0.09f, 0.15f, 0.9f);
        QTest::newRow("opaque") << QColor(30, 120, 60);
    }
    void uniformBlocks_blendExactlyAsDrawn() {
        QFETCH(QColor, fill);
        const auto layerWith = [](const QColor &color) {
            auto *layer = new PolygonLayer;
            MapPolygon mask;
            mask.points = {{15.0, 120.0}, {15.0, 122.0}, {13.0, 122.0}, {13.0, 120.0}};
            mask.holes = {{{14.03, 121.03}, {14.03, 121.06}, {14.06, 121.06}, {14.06, 121.03}}};
            mask.fillColor = color;
            mask.borderColor = Qt::transparent;
            mask.borderWidth = 0;
            layer->setPolygons({mask});
            return layer;
        };
        std::unique_ptr<PolygonLayer> cached(layerWith(Qt::red));
        const QSizeF size(400, 300);
        const MapViewport start({{14.05, 121.05}, 12, 0}, size);
        QVERIFY(settle(*cached, [&] { onPattern(*cached, start); }));
        cached->setPolygons(std::unique_ptr<PolygonLayer>(layerWith(fill))->polygons());
        QVERIFY(settle(*cached, [&] { onPattern(*cached, start); }));
        for (const QPointF &pan : {QPointF(0, 0), QPointF(37, -21), QPointF(-60, 44)}) {
            const QPointF centre = start.screenToWorld().map(QPointF(200, 150) + pan);
            const MapViewport moved({WebMercator::unproject(centre, 12), 12, 0}, size);
            std::unique_ptr<PolygonLayer> fresh(layerWith(fill));
            // A first frame draws the polygons straight onto the view.
            QCOMPARE(onPattern(*cached, moved), onPattern(*fresh, moved));
        }
    }

    // A refresh that recolours the polygons has their picture drawn on a
    // worker while the old one stays on screen; once handed over it shows
    // exactly what drawing them afresh shows. A newer list supersedes an
    // older one still being drawn.
    void prepared_showsTheOldPictureUntilHandedOver() {
        std::unique_ptr<PolygonLayer> layer(makeLayer());
        const MapViewport view({{14.05, 121.05}, 12, 0}, QSizeF(400, 300));
        QVERIFY(settle(*layer, view));
        const QImage old = render(*layer, view);
        const auto recoloured = [&](const QColor &fill) {
            QList<MapPolygon> polygons = layer->polygons();
            polygons.first().fillColor = fill;
            return polygons;
        };
        const QList<MapPolygon> green = recoloured(QColor(30, 160, 60, 120));
        const QList<MapPolygon> blue = recoloured(QColor(30, 60, 200, 160));
        QVERIFY(!layer->hasPictureFor(green));
        QSignalSpy prepared(layer.get(), &PolygonLayer::prepared);
        layer->prepare(green);
        layer->prepare(blue);
        QCOMPARE(render(*layer, view), old);
        QVERIFY(prepared.wait());
        QTest::qWait(50);
        QCOMPARE(prepared.count(), 1);
        QVERIFY(!layer->hasPictureFor(green));
        QVERIFY(layer->hasPictureFor(blue));
        QCOMPARE(render(*layer, view), old);

        layer->setPolygons(blue);
        QCOMPARE(layer->polygons(), blue);
        std::unique_ptr<PolygonLayer> fresh(makeLayer());
        fresh->setPolygons(blue);
        QVERIFY(settle(*fresh, view));
        QCOMPARE(render(*layer, view), render(*fresh, view));
        QVERIFY(render(*layer, view) != old);
    }

    // A picture handed over after the view moved on still knows the view it
    // was drawn for, and the next one is drawn for that same view.
    void prepared_afterThePictureMoved_staysInPlace() {
        std::unique_ptr<PolygonLayer> layer(makeLayer());
        const QSizeF size(400, 300);
        const MapViewport home({{14.05, 121.05}, 12, 0}, size);
        const MapViewport away({WebMercator::unproject(home.screenToWorld().map(QPointF(900, 150)), 12), 12, 0}, size);
        QVERIFY(settle(*layer, home));
        QList<MapPolygon> polygons = layer->polygons();
        QSignalSpy prepared(layer.get(), &PolygonLayer::prepared);
        for (const QColor &fill : {QColor(30, 160, 60, 120), QColor(30, 60, 200, 160)}) {
            polygons.first().fillColor = fill;
            layer->prepare(polygons);
            QVERIFY(prepared.wait());
            // Far enough that the view's own picture is drawn afresh there.
            // Waiting for that picture keeps it from landing after the hand-over:
            // it would then be the one kept, and the home view drawn straight.
            QVERIFY(settle(*layer, away));
            layer->setPolygons(polygons);
            std::unique_ptr<PolygonLayer> fresh(makeLayer());
            fresh->setPolygons(polygons);
            QVERIFY(settle(*fresh, home));
            QCOMPARE(render(*layer, home), render(*fresh, home));
        }
    }

    // A frame never waits for a worker: until the picture of a view is ready
    // the polygons are drawn straight onto it, and the picture then shows the
    // same. One drawn for polygons replaced meanwhile is let go.
    void picture_drawnOnAWorker_showsWhatDrawingShows() {
        std::unique_ptr<PolygonLayer> layer(makeLayer());
        const MapViewport view({{14.05, 121.05}, 12, 0}, QSizeF(400, 300));
        const QImage drawn = render(*layer, view);
        QSignalSpy changed(layer.get(), &MapLayer::changed);
        QCOMPARE(render(*layer, view), drawn);
        QVERIFY(!layer->isPictureSteady());
        QVERIFY(layer->isDrawingPicture());
        QVERIFY(changed.wait());
        QVERIFY(largestChannelDifference(render(*layer, view), drawn) <= 2);
        QVERIFY(layer->isPictureSteady());

        MapPolygon other;
        other.points = {{14.0, 121.0}, {14.0, 121.1}, {14.1, 121.1}};
        other.fillColor = QColor(30, 200, 30);
        const MapViewport closer({{14.05, 121.05}, 13, 0}, QSizeF(400, 300));
        render(*layer, closer);
        render(*layer, closer);
        QVERIFY(layer->isDrawingPicture());
        layer->setPolygons({other});
        QVERIFY(QTest::qWaitFor([&] { return !layer->isDrawingPicture(); }));
        std::unique_ptr<PolygonLayer> fresh(makeLayer());
        fresh->setPolygons({other});
        QCOMPARE(render(*layer, closer), render(*fresh, closer));
        QVERIFY(settle(*layer, closer));
        QVERIFY(settle(*fresh, closer));
        QCOMPARE(render(*layer, closer), render(*fresh, closer));
    }

    // The picture of where an animation ends is drawn ahead: the first frame
    // there shows it, the frames on the way leave it be, and it shows what
    // drawing the polygons there shows. A view still hidden, which the
    // layer has never drawn a frame for, is got ready the same way, at the
    // view's pixel ratio.
    void preparedView_isShownOnArrival_data() {
        QTest::addColumn<bool>("framesBefore");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("after frames") << true << qreal(1);
        QTest::newRow("before the first frame") << false << qreal(1);
        QTest::newRow("before the first frame, ratio 2") << false << qreal(2);
    }
    void preparedView_isShownOnArrival() {
        QFETCH(bool, framesBefore);
        QFETCH(qreal, ratio);
        std::unique_ptr<PolygonLayer> layer(makeLayer());
        const QSizeF size(400, 300);
        if (framesBefore) QVERIFY(settle(*layer, MapViewport({{14.05, 121.05}, 12, 0}, size), ratio));
        const int drawnBefore = layer->drawingsInFrames();
        const MapViewport goal({{14.06, 121.04}, 12.7, 0}, size);
        layer->prepareView(goal, ratio);
        QVERIFY(layer->isDrawingPicture());
        QVERIFY(QTest::qWaitFor([&] { return !layer->isDrawingPicture(); }));
        if (framesBefore) render(*layer, MapViewport({{14.055, 121.045}, 12.4, 0}, size), ratio);
        const QImage arrived = render(*layer, goal, ratio);
        QVERIFY(layer->isPictureSteady());
        QVERIFY(!layer->isDrawingPicture());
        QCOMPARE(layer->drawingsInFrames(), drawnBefore);
        std::unique_ptr<PolygonLayer> fresh(makeLayer());
        QVERIFY(settle(*fresh, goal, ratio));
        QCOMPARE(arrived, render(*fresh, goal, ratio));
    }

    // While the zoom changes, the picture of the last zoom stands in, scaled
    // about the view's centre, rather than the polygons being drawn straight
    // onto every frame; where it no longer covers the view they are drawn
    // straight. Either way the picture of the new zoom follows.
    void zoomFrames_scaleThePictureWhileItCoversTheView_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("scaled");
        QTest::newRow("in") << 13.0 << true;
        QTest::newRow("out a little") << 11.6 << true;
        QTest::newRow("out past the picture") << 11.0 << false;
    }
    void zoomFrames_scaleThePictureWhileItCoversTheView() {
        QFETCH(double, zoom);
        QFETCH(bool, scaled);
        std::unique_ptr<PolygonLayer> layer(makeLayer());
        const QSizeF size(400, 300);
        const MapViewport view({{14.05, 121.05}, 12, 0}, size);
        QVERIFY(settle(*layer, view));
        const QImage settled = render(*layer, view);
        const MapViewport zoomed({{14.05, 121.05}, zoom, 0}, size);
        const QImage frame = render(*layer, zoomed);
        QVERIFY(!layer->isPictureSteady());
        std::unique_ptr<PolygonLayer> fresh(makeLayer());
        const QImage drawn = render(*fresh, zoomed);
        if (scaled) {
            QImage expected(size.toSize(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::white);
            QPainter painter(&expected);
            const double factor = std::exp2(zoom - 12);
            painter.translate(200, 150);
            painter.scale(factor, factor);
            painter.translate(-200, -150);
            painter.drawImage(0, 0, settled);
            painter.end();
            // Scaled by whole pixels the two agree; by fractions, where
            // pixels land may differ along edges, far less than drawing afresh.
            const int fromScaled = differingPixels(frame, expected), fromDrawn = differingPixels(frame, drawn);
            QVERIFY2(fromScaled * 4 < fromDrawn, qPrintable(QStringLiteral("%1 %2").arg(fromScaled).arg(fromDrawn)));
        } else {
            QCOMPARE(frame, drawn);
            QVERIFY(layer->isDrawingPicture());
        }
        QVERIFY(settle(*layer, zoomed));
        QVERIFY(settle(*fresh, zoomed));
        QCOMPARE(render(*layer, zoomed), render(*fresh, zoomed));
    }

    // A zoom's frames scale the last picture block by block: blocks of one
    // colour and blocks of edges must still meet without a seam, at any
    // scale and pixel ratio. Holes in a wide fill make rows of both kinds.
    void zoomFrames_scaledPicture_showsNoSeamsBetweenBlocks_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<double>("zoom");
        QTest::newRow("in, ratio 1") << qreal(1) << 12.13;
        QTest::newRow("out, ratio 1") << qreal(1) << 11.83;
        QTest::newRow("in, ratio 2") << qreal(2) << 12.41;
        QTest::newRow("in, ratio 1.25") << qreal(1.25) << 12.13;
    }
    void zoomFrames_scaledPicture_showsNoSeamsBetweenBlocks() {
        QFETCH(qreal, ratio);
        QFETCH(double, zoom);
        PolygonLayer layer;
        MapPolygon wide;
        wide.points = {{13.5, 120.5}, {13.5, 121.6}, {14.6, 121.6}, {14.6, 120.5}};
        for (int i = 0; i < 7; ++i) {
            for (int j = 0; j < 7; ++j) {
                const double lat = 13.99 + i * 0.021, lng = 120.99 + j * 0.023;
                wide.holes.append({{lat, lng}, {lat, lng + 0.004}, {lat + 0.003, lng + 0.004}, {lat + 0.003, lng}});
            }
        }
        wide.fillColor = QColor(37, 99, 235, 46);
        wide.borderColor = QColor(20, 20, 200);
        wide.borderWidth = 1.5;
        layer.setPolygons({wide});
        const QSizeF size(1003, 601);
        QVERIFY(settle(layer, MapViewport({{14.05, 121.05}, 12, 0}, size), ratio));
        const QImage frame = render(layer, MapViewport({{14.05, 121.05}, zoom, 0}, size), ratio);
        QVERIFY(!layer.isPictureSteady());
        QCOMPARE(seams(frame, 24), 0);
    }

    // A zoom reached in one step has no next frame to tell that it holds
    // (nor has a view's first frame where the camera moved while it was
    // hidden): the scaled picture must not stay on screen for good.
    void zoomReachedInOneStep_getsItsPictureWithoutAnotherFrame() {
        std::unique_ptr<PolygonLayer> layer(makeLayer());
        const QSizeF size(400, 300);
        QVERIFY(settle(*layer, MapViewport({{14.05, 121.05}, 12, 0}, size)));
        const MapViewport zoomed({{14.05, 121.05}, 12.5, 0}, size);
        QSignalSpy changed(layer.get(), &MapLayer::changed);
        render(*layer, zoomed);
        QVERIFY(!layer->isPictureSteady());
        QVERIFY(changed.wait(5000));
        const int drawn = layer->drawingsInFrames();
        const QImage shown = render(*layer, zoomed);
        QVERIFY(layer->isPictureSteady());
        QCOMPARE(layer->drawingsInFrames(), drawn);
        std::unique_ptr<PolygonLayer> fresh(makeLayer());
        QVERIFY(settle(*fresh, zoomed));
        QCOMPARE(shown, render(*fresh, zoomed));
    }

    // Until its picture comes, the frames of one view (other layers repaint
    // it meanwhile) keep the drawing a frame made, once memory for it is at
    // hand, and show it again as drawn; another view, or new polygons, are
    // drawn anew.
    void framesWaitingForThePicture_drawTheViewOnce() {
        std::unique_ptr<PolygonLayer> layer;
        std::unique_ptr<PolygonLayer> fresh(makeLayer());
        const MapViewport view({{14.05, 121.05}, 12, 0}, QSizeF(400, 300));
        QImage first;
        // The memory comes far sooner than the picture, though not surely:
        // where the picture came first there is nothing to keep, and the
        // layer is made again.
        for (int attempt = 0; attempt < 10 && (!layer || !layer->isDrawingPicture()); ++attempt) {
            layer.reset(makeLayer());
            first = render(*layer, view);
            QCOMPARE(layer->drawingsInFrames(), 1);
            QVERIFY(QTest::qWaitFor([&] { return layer->hasSpareImage(); }, 5000));
        }
        QVERIFY(layer->isDrawingPicture());
        // Each frame waits for nothing: the picture is handed over only
        // when the event loop runs, between frames.
        const QImage kept = render(*layer, view);
        QVERIFY(largestChannelDifference(kept, first) <= 2);
        QCOMPARE(render(*layer, view), kept);
        QCOMPARE(render(*layer, view), kept);
        QCOMPARE(layer->drawingsInFrames(), 2);
        QVERIFY(!layer->isPictureSteady());
        const MapViewport panned({{14.06, 121.05}, 12, 0}, QSizeF(400, 300));
        QVERIFY(largestChannelDifference(render(*layer, panned), render(*fresh, panned)) <= 2);
        QCOMPARE(layer->drawingsInFrames(), 3);
        MapPolygon other;
        other.points = {{14.0, 121.0}, {14.0, 121.1}, {14.1, 121.1}};
        other.fillColor = QColor(30, 200, 30);
        layer->setPolygons({other});
        fresh->setPolygons({other});
        QVERIFY(largestChannelDifference(render(*layer, panned), render(*fresh, panned)) <= 2);
        QCOMPARE(layer->drawingsInFrames(), 4);
        QVERIFY(settle(*layer, panned));
        QVERIFY(!layer->hasSpareImage());
    }

    // Without polygons the layer leaves the view untouched (an emptied mask
    // must not keep covering the map with its last picture).
    void emptied_drawsNothing() {
        std::unique_ptr<PolygonLayer> layer(makeLayer());
        const MapViewport view({{14.05, 121.05}, 12, 0}, QSizeF(400, 300));
        render(*layer, view);
        QVERIFY(render(*layer, view).pixel(80, 150) != qRgb(255, 255, 255));
        layer->setPolygons({});
        QImage blank(400, 300, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::white);
        QCOMPARE(render(*layer, view), blank);
    }
};

QTEST_MAIN(TestPolygonLayer)
#include "tst_polygon_layer.moc"
