#include "core/map/marker_layer.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace tovran;

namespace {
struct Painted {
    int count = 0;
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

QImage render(MarkerLayer &layer) {
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    layer.paint(painter, MapViewport({{14.0, 121.0}, 12, 0}, QSizeF(200, 200)));
    return image;
}
} // namespace

class TestMarkerLayer : public QObject {
    Q_OBJECT

private slots:
    // A new list paints only the markers whose content is new, and a cropped
    // picture lands where the full box would have put it.
    void newList_reusesPicturesWithEqualContent() {
        auto painted = std::make_shared<Painted>();
        MarkerLayer layer;
        layer.setMarkers({marker(14.0, 1, painted, Qt::red), marker(14.01, 2, painted, Qt::blue)});
        const QImage first = render(layer);
        QCOMPARE(painted->count, 2);
        QCOMPARE(first.pixelColor(100, 145), QColor(Qt::red));  // 100 / 2 - 5 below the centre
        QCOMPARE(first.pixelColor(100, 105), QColor(Qt::white));

        layer.setMarkers({marker(14.0, 1, painted, Qt::red), marker(14.01, 3, painted, Qt::green)});
        render(layer);
        QCOMPARE(painted->count, 3);
        // Without content keys every marker is painted anew.
        layer.setMarkers({marker(14.0, 0, painted, Qt::red)});
        render(layer);
        layer.setMarkers({marker(14.0, 0, painted, Qt::red)});
        QCOMPARE(render(layer), render(layer));
        QCOMPARE(painted->count, 5);
    }

    // Turning a layer off and on again hands back an earlier list: its
    // pictures are kept, and markers sharing a content are painted once.
    void earlierList_andSharedContent_paintOnce() {
        auto painted = std::make_shared<Painted>();
        MarkerLayer layer;
        const QList<MapMarker> first{marker(14.0, 1, painted, Qt::red), marker(14.01, 1, painted, Qt::red)};
        layer.setMarkers(first);
        const QImage firstImage = render(layer);
        QCOMPARE(painted->count, 1);
        layer.setMarkers({marker(14.0, 2, painted, Qt::blue)});
        render(layer);
        QCOMPARE(painted->count, 2);
        layer.setMarkers(first);
        QCOMPARE(render(layer), firstImage);
        QCOMPARE(painted->count, 2);
    }

    // A large network: only markers in view are painted, and a refresh that
    // changes a few of more markers than the kept pictures hold repaints just
    // those few.
    void largeList_paintsOnlyInView_andReusesOutgoingPictures() {
        auto painted = std::make_shared<Painted>();
        MarkerLayer layer;
        QList<MapMarker> markers;
        const int count = 20000;  // beyond the 16 MB of kept pictures at 1 KB each
        for (int i = 0; i < count; ++i) markers << marker(14.0, quint64(i + 1), painted, Qt::red);
        markers << marker(40.0, quint64(count + 1), painted, Qt::red);  // far outside the view
        layer.setMarkers(markers);
        render(layer);
        QCOMPARE(painted->count, count);

        for (int i = 0; i < 10; ++i) markers[i] = marker(14.0, quint64(count + 10 + i), painted, Qt::blue);
        layer.setMarkers(markers);
        render(layer);
        QCOMPARE(painted->count, count + 10);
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
        QCOMPARE(painted->count, 2);
        // The 10-pixel square spans 20 device pixels, 40 to 50 below the centre.
        QCOMPARE(sharp.pixelColor(200, 281), QColor(Qt::red));
        QCOMPARE(sharp.pixelColor(200, 299), QColor(Qt::red));
        QCOMPARE(sharp.pixelColor(200, 301), QColor(Qt::white));
        QCOMPARE(sharp.pixelColor(188, 290), QColor(Qt::white));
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
        QCOMPARE(painted->count, 0);
        QVERIFY(!layer.hasPicturesFor(next));
        QSignalSpy progressed(&layer, &MarkerLayer::prepareProgressed);
        render(layer);
        QVERIFY(!layer.hasPicturesFor(next));
        QTRY_COMPARE(painted->count, 3);
        QVERIFY(!progressed.isEmpty());
        QVERIFY(layer.hasPicturesFor(next));
        QVERIFY(layer.hasPicturesFor({}));
        QVERIFY(!layer.hasPicturesFor({marker(14.0, 4, painted, Qt::black)}));
        layer.setMarkers({marker(14.0, 2, painted, Qt::blue)});
        QCOMPARE(render(layer).pixelColor(100, 145), QColor(Qt::blue));
        QCOMPARE(painted->count, 3);
    }
};

QTEST_MAIN(TestMarkerLayer)
#include "tst_marker_layer.moc"
