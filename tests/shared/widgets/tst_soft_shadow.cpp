/*
 * Compares the blur and the rounded-rectangle shadow with slower references that are easy to see
 * through. The blur is held against box passes summed pixel by pixel, and the shadow of a
 * rectangle against the one made from the same shape as a path. Images must be equal with no
 * tolerance, so the rounding after each pass is part of what is fixed here, and a faster blur has
 * to divide at the same points.
 */
#include "shared/widgets/soft_shadow.h"

#include <QTest>

#include <random>

using namespace tovran;

namespace {
// One box pass by its definition: each pixel the sum of the window around
// it, the part inside the image, divided by the whole window.
QImage boxByDefinition(const QImage &image, int radius, bool alongRows) {
    // Results go into a copy while the sums read the untouched image; writing in place would feed
    // blurred pixels into the windows that follow.
    QImage out = image.copy();
    const int window = 2 * radius + 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int d = -radius; d <= radius; ++d) {
                // The offset moves along one axis only, so a full blur needs one call for the rows
                // and another for the columns.
                const int sx = alongRows ? x + d : x, sy = alongRows ? y : y + d;
                // Pixels outside add nothing, yet the sum is still divided by the whole window, so
                // edges fade. In a row of 5 pixels of value 255 with radius 9, each becomes 1275 /
                // 19 = 67.
                if (sx < 0 || sy < 0 || sx >= image.width() || sy >= image.height()) continue;
                const QRgb p = reinterpret_cast<const QRgb *>(image.constScanLine(sy))[sx];
                sum[0] += qAlpha(p);
                sum[1] += qRed(p);
                sum[2] += qGreen(p);
                sum[3] += qBlue(p);
            }
            // Whole-number division drops the fraction on each pass, so the passes cannot be
            // merged into one without changing pixels.
            reinterpret_cast<QRgb *>(out.scanLine(y))[x] =
                qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
        }
    return out;
}
} // namespace

class TestSoftShadow : public QObject {
    Q_OBJECT

private slots:
    // The blur is three box passes along the rows and then the columns, with
    // the radius halved; images narrower than the window included.
    void blur_isThreeBoxPasses_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("radius");
        // The radius is halved for each pass: 8 gives a box radius of 4 and a window of 9, 2 gives
        // a window of 3, and 18 a window of 19, far wider than the 5 pixel image of the last row.
        QTest::newRow("card shadow") << QSize(61, 37) << 8;
        QTest::newRow("small radius") << QSize(23, 19) << 2;
        QTest::newRow("narrower than the window") << QSize(5, 40) << 18;
    }
    void blur_isThreeBoxPasses() {
        QFETCH(QSize, size);
        QFETCH(int, radius);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A fixed seed gives the same noise on each run, so a failure can be repeated.
        std::mt19937 random(7);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int alpha = int(random() % 256);
                // Each colour is scaled by the alpha because in a premultiplied image no channel
                // may exceed it: 200 at alpha 128 is stored as 100.
                reinterpret_cast<QRgb *>(image.scanLine(y))[x] =
                    qRgba(int(random() % 256) * alpha / 255, int(random() % 256) * alpha / 255,
                          int(random() % 256) * alpha / 255, alpha);
            }
        // Taken before blurImage changes the image in place; both sides start from the same
        // pixels.
        QImage expected = image;
        for (int pass = 0; pass < 3; ++pass)
            expected = boxByDefinition(boxByDefinition(expected, radius / 2, true), radius / 2, false);
        blurImage(image, radius);
        QCOMPARE(image, expected);
    }

    // A rounded rectangle's shadow drawn out from a shorter one has the very
    // pixels of the rectangle blurred whole.
    void roundedRectShadow_samePixelsAsTheWholeShape_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<qreal>("cornerRadius");
        QTest::addColumn<qreal>("blur");
        QTest::addColumn<qreal>("ratio");
        // The long bars and panels have straight middles that can be drawn out, while the other
        // rows press on the limits: fractional sizes and ratios, a side too short to shorten, and
        // no blur at all.
        QTest::newRow("wide bar") << QRectF(0.5, 1.5, 599, 56) << qreal(12) << qreal(4) << qreal(1);
        QTest::newRow("tall panel") << QRectF(0.5, 0.5, 339, 479) << qreal(16) << qreal(6) << qreal(1);
        QTest::newRow("tall panel, ratio 2") << QRectF(0.5, 0.5, 339, 479) << qreal(16) << qreal(6) << qreal(2);
        QTest::newRow("ratio 3") << QRectF(0.5, 0.5, 180, 90) << qreal(10) << qreal(4) << qreal(3);
        QTest::newRow("fractional size") << QRectF(0.5, 0.5, 300.25, 120.75) << qreal(8) << qreal(4) << qreal(1);
        QTest::newRow("fractional size, ratio 2") << QRectF(10.5, 3.5, 300.25, 120.75) << qreal(8) << qreal(4) << qreal(2);
        QTest::newRow("fractional ratio") << QRectF(0.5, 0.5, 400, 60) << qreal(12) << qreal(4) << qreal(1.25);
        // Half the height is 10, less than the corner radius of 17, and addRoundedRect limits
        // corners to half a side. The drawn-out version has to arrive at the same shape.
        QTest::newRow("corners past half the height") << QRectF(0.5, 0.5, 400, 20) << qreal(17) << qreal(4) << qreal(1);
        QTest::newRow("too small to shorten") << QRectF(0.5, 0.5, 40, 30) << qreal(8) << qreal(4) << qreal(1);
        QTest::newRow("no blur") << QRectF(0.5, 0.5, 200, 80) << qreal(8) << qreal(0) << qreal(1);
    }
    void roundedRectShadow_samePixelsAsTheWholeShape() {
        QFETCH(QRectF, rect);
        QFETCH(qreal, cornerRadius);
        QFETCH(qreal, blur);
        QFETCH(qreal, ratio);
        const QColor color(15, 23, 42, 40);
        QPainterPath path;
        path.addRoundedRect(rect, cornerRadius, cornerRadius);
        // A path goes to the overload that blurs the whole shape; the call below, given a
        // rectangle and a radius, is the one under test.
        const QImage whole = softShadowImage(path, color, blur, ratio);
        const QImage drawnOut = softShadowImage(rect, cornerRadius, color, blur, ratio);
        // Compared separately because QImage equality looks at the pixels and not at the device
        // pixel ratio.
        QCOMPARE(drawnOut.devicePixelRatio(), whole.devicePixelRatio());
        QCOMPARE(drawnOut, whole);
    }
};

QTEST_MAIN(TestSoftShadow)
#include "tst_soft_shadow.moc"
