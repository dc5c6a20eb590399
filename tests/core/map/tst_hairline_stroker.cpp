/*
 * Checks that thin lines laid by HairlineStroker match, pixel for pixel, what QPainter gives for
 * the same lines stroked as one path. Each drawing test fills two equal backdrops, one through
 * strokePath and one through addLine, and compares the images once both painters are gone. The
 * lines come from a seeded generator, so both images get one list. A further test changes the pen,
 * image, clip, transform or render hint in turn and checks when suits turns a painter down.
 */
#include "core/map/vector/hairline_stroker.h"
#include "support/tile_backdrop.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

using namespace tovran;

namespace {

QImage backdrop(qreal ratio) { return tovran::test::tileBackdrop(QSize(160, 120), ratio); }

// Lines of a few corners over and past the image: some closed, some with a
// corner given twice or a hair apart, some level or upright, some on whole
// and eighth pixels as tile data lies.
QList<QPolygonF> linesFrom(quint32 seed) {
    // Between 2 and 6 corners are drawn per line. Random numbers are used up before a special case
    // overwrites the point, so changing one case leaves the other lines' numbers as they were.
    QRandomGenerator random(seed);
    const auto between = [&random](double low, double high) { return low + random.bounded(high - low); };
    QList<QPolygonF> lines;
    for (int i = 0; i < 160; ++i) {
        QPolygonF line;
        const int corners = 2 + random.bounded(5);
        // Every eighth line may reach 400 past the edges, so x runs from -400 to 560 and long
        // stretches lie outside the image.
        const double reach = i % 8 == 0 ? 400 : 12;
        for (int c = 0; c < corners; ++c) {
            QPointF p(between(-reach, 160 + reach), between(-reach, 120 + reach));
            if (i % 3 == 0) p = QPointF(std::round(p.x() * 8) / 8, std::round(p.y() * 8) / 8);
            // An odd corner takes the previous x, giving an upright segment, and an even one the
            // previous y, giving a level one.
            if (c > 0 && i % 5 == 1) (c % 2 ? p.rx() : p.ry()) = c % 2 ? line.back().x() : line.back().y();
            if (c > 0 && i % 7 == 2 && c == 1) p = line.back() + QPointF(1e-9, 0);
            if (c > 0 && i % 11 == 3) p = line.back();
            line << p;
        }
        // Repeating the first corner closes the line. Two-corner lines stay open, as closing them
        // would only retrace the segment.
        if (corners > 2 && i % 4 == 0) line << line.front();
        lines << line;
    }
    return lines;
}

QPen penOf(const QColor &color, double width, Qt::PenCapStyle cap) {
    QPen pen(color, width);
    pen.setCapStyle(cap);
    return pen;
}

} // namespace

class TestHairlineStroker : public QObject {
    Q_OBJECT

private slots:
    // Lines laid here must give the pixels QPainter gives the same lines as
    // one path, at any pixel ratio, pen width up to a pixel, cap and colour,
    // clipped to a rectangle or not.
    void lines_samePixelsAsPainter_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<double>("devicePixels");  // the pen's width on the device
        QTest::addColumn<int>("cap");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("clipped");
        const QColor opaque(20, 120, 60), seeThrough(120, 60, 20, 150);
        // Red 212 at alpha 169 premultiplies to 141 in the engine, to 140 by qPremultiply.
        const QColor roundedUp(212, 60, 20, 169);
        // Every row is added twice, and the suffix keeps the two names apart.
        for (const bool clipped : {false, true}) {
            const QByteArray at = clipped ? ", clipped" : "";
            QTest::newRow("a pixel, square caps" + at) << qreal(1) << 1.0 << int(Qt::SquareCap) << opaque << clipped;
            QTest::newRow("a pixel, flat ends, see-through" + at) << qreal(1) << 1.0 << int(Qt::FlatCap) << seeThrough << clipped;
            QTest::newRow("faint, round caps" + at) << qreal(1) << 0.6 << int(Qt::RoundCap) << roundedUp << clipped;
            QTest::newRow("faint, see-through, ratio 2" + at) << qreal(2) << 0.5 << int(Qt::SquareCap) << seeThrough << clipped;
            QTest::newRow("a pixel, ratio 1.25" + at) << qreal(1.25) << 1.0 << int(Qt::SquareCap) << roundedUp << clipped;
            QTest::newRow("faintest, ratio 1.25" + at) << qreal(1.25) << 0.3125 << int(Qt::FlatCap) << opaque << clipped;
        }
    }

    void lines_samePixelsAsPainter() {
        QFETCH(qreal, ratio);
        QFETCH(double, devicePixels);
        QFETCH(int, cap);
        QFETCH(QColor, color);
        QFETCH(bool, clipped);
        const QList<QPolygonF> lines = linesFrom(23);
        // Pen widths are in logical units, so the device width is divided by the ratio: 1.0 at
        // ratio 1.25 becomes 0.8.
        const QPen pen = penOf(color, devicePixels / ratio, Qt::PenCapStyle(cap));
        // A clip of whole device pixels at every ratio here.
        const QRectF clip(8, 16, 128, 80);
        // Both painters must be set up alike, or the images would differ for reasons other than
        // the stroking. At ratio 1.25 the clip covers device pixels 10, 20, 160, 100.
        const auto begun = [&](QPainter &painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            if (clipped) painter.setClipRect(clip);
        };

        QImage expected = backdrop(ratio);
        {
            QPainter painter(&expected);
            begun(painter);
            QPainterPath path;
            for (const QPolygonF &line : lines) path.addPolygon(line);
            // One stroke of the whole path blends a pixel once even where lines cross. Stroking
            // line by line would darken the crossings of a see-through colour.
            painter.strokePath(path, pen);
        }
        QImage drawn = backdrop(ratio);
        {
            QPainter painter(&drawn);
            begun(painter);
            QVERIFY(HairlineStroker::suits(painter, drawn, pen));
            // Declared after the painter, so it is destroyed before it, and both are gone before
            // the comparison.
            HairlineStroker hairlines(painter, drawn, pen);
            for (const QPolygonF &line : lines) hairlines.addLine(line);
        }
        QCOMPARE(drawn, expected);
    }

    void suits_onlyWhatItDrawsAsThePainterDoes() {
        QImage image = backdrop(2);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // At ratio 2 a width of 0.5 is exactly one device pixel, the widest accepted; 0.75 would
        // be 1.5.
        const QPen thin = penOf(Qt::black, 0.5, Qt::SquareCap);
        QVERIFY(HairlineStroker::suits(painter, image, thin));
        QVERIFY(!HairlineStroker::suits(painter, image, penOf(Qt::black, 0.75, Qt::SquareCap)));  // wider than a pixel
        QPen dashed = thin;
        dashed.setDashPattern({2, 1});
        QVERIFY(!HairlineStroker::suits(painter, image, dashed));
        QPen cosmetic = thin;
        cosmetic.setCosmetic(true);
        QVERIFY(!HairlineStroker::suits(painter, image, cosmetic));
        // Same size, ratio and content as the painted image, so only its identity can make the
        // answer differ.
        QImage other = backdrop(2);
        QVERIFY(!HairlineStroker::suits(painter, other, thin));  // not the painter's image

        // At ratio 2 the left edge falls on device pixel 0.5, while the next clip starts at a
        // whole 20.
        painter.setClipRect(QRectF(0.25, 0, 50, 50));  // not whole device pixels
        QVERIFY(!HairlineStroker::suits(painter, image, thin));
        painter.setClipRect(QRectF(10, 10, 50, 50));
        QVERIFY(HairlineStroker::suits(painter, image, thin));
        // The clip is switched off first, so the rotation alone causes the refusal; the transform
        // is likewise reset before antialiasing is tested.
        painter.setClipping(false);
        painter.rotate(10);
        QVERIFY(!HairlineStroker::suits(painter, image, thin));
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing, false);
        QVERIFY(!HairlineStroker::suits(painter, image, thin));
    }

    // Corners that are not numbers are passed over, as a path passes over them.
    void lines_cornersNotNumbersPassedOver() {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const QPen pen = penOf(QColor(20, 120, 60), 1, Qt::SquareCap);
        QImage expected = backdrop(1), drawn = backdrop(1);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path(QPointF(10, 10));
            path.lineTo(70, 40);
            path.lineTo(20, 100);
            painter.strokePath(path, pen);
        }
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            HairlineStroker hairlines(painter, drawn, pen);
            // Bad corners stand first, in the middle and last, one of them infinite. What remains
            // is 10,10 to 70,40 to 20,100, joined across the gap as in the expected path.
            hairlines.addLine(QPolygonF({QPointF(nan, 5), QPointF(10, 10), QPointF(70, 40), QPointF(3, nan), QPointF(20, 100),
                                         QPointF(std::numeric_limits<double>::infinity(), 1)}));
        }
        QCOMPARE(drawn, expected);
    }
};

QTEST_MAIN(TestHairlineStroker)
#include "tst_hairline_stroker.moc"
