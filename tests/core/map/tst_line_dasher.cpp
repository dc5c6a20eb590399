#include "core/map/vector/coverage_rasterizer.h"
#include "core/map/vector/line_dasher.h"
#include "support/image_difference.h"
#include "support/tile_backdrop.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace tovran;

namespace {

// Lines of a kind over a 512-pixel tile, from a fixed seed.
QList<QPolygonF> linesOf(const QString &kind) {
    QRandomGenerator random(31);
    const auto between = [&random](double low, double high) { return low + random.bounded(high - low); };
    QList<QPolygonF> lines;
    if (kind == QLatin1String("corners")) {
        // Many corners, some closer together than a dash, some on eighth
        // pixels, some lines closed, over the tile and a little past its
        // edges: the pattern runs on across each corner.
        for (int i = 0; i < 60; ++i) {
            QPolygonF line{QPointF(between(-2, 514), between(-2, 514))};
            const int corners = 2 + i % 9;
            while (line.size() < corners) {
                const double step = i % 3 == 0 ? 2 : 40;
                QPointF next = line.back() + QPointF(between(-step, step), between(-step, step));
                next = QPointF(std::clamp(next.x(), -2.0, 514.0), std::clamp(next.y(), -2.0, 514.0));
                if (i % 4 == 1) next = QPointF(std::round(next.x() * 8) / 8, std::round(next.y() * 8) / 8);
                line << next;
            }
            if (i % 5 == 0) line << line.front();
            lines << line;
        }
    } else if (kind == QLatin1String("leaving")) {
        // Lines that leave the tile far behind, or come into it from far
        // away: the dashes out there are dropped, the pattern goes on.
        for (int i = 0; i < 24; ++i) {
            const QPointF from(between(20, 490), between(20, 490));
            const QPointF away = from + QPointF(between(-3000, 3000), i % 2 ? -2500 : 2500);
            QPolygonF line({from, from + QPointF(between(-9, 9), between(-9, 9)), away, away + QPointF(between(5, 40), 0)});
            if (i % 4 >= 2) std::reverse(line.begin(), line.end());
            lines << line;
        }
    } else if (kind == QLatin1String("entering")) {
        // Lines that come into the tile from the left or the right after one
        // to three segments that pass it by, a few pixels or thousands away;
        // each keeps to a band of its own inside, so that none crosses another.
        const double aways[] = {6, 11, 40, 117, 600, 2500};
        for (int i = 0; i < 48; ++i) {
            const double away = aways[i % 6];
            const double y = 5 + i * 10.5;
            QPolygonF line;
            for (int c = 1 + i % 3; c > 0; --c) line << QPointF(-away - between(0, away), between(-away, 512 + away));
            line << QPointF(-away - between(0, 2), y + between(-1, 1));
            line << QPointF(between(100, 400), y + between(-3, 3)) << QPointF(between(420, 500), y + between(-3, 3));
            if (i % 2)
                for (QPointF &point : line) point.setX(512 - point.x());
            lines << line;
        }
    } else if (kind == QLatin1String("level")) {
        // Lines all but level, apart from one another, so that each row a
        // dash reaches is reached by that line's dashes alone. Each has a
        // corner (Qt lays a path of two-cornered lines by other rules), in
        // the middle of a gap of the pattern {1, 2} at width 1.5, so that no
        // dash turns it.
        for (int i = 0; i < 8; ++i) {
            const double x = 45 + i, y = 64.3 + i * 9.6;
            lines << QPolygonF({QPointF(x, y), QPointF(x + 39, y), QPointF(x + 65, y + 0.3 * (i % 3 - 1))});
        }
    } else if (kind == QLatin1String("short")) {
        // Lines shorter than the pattern, or than its first dash.
        for (int i = 0; i < 80; ++i) {
            const QPointF from(between(10, 500), between(10, 500));
            lines << QPolygonF({from, from + QPointF(between(-6, 6), between(-6, 6))});
            if (i % 2) lines.back() << lines.back().back() + QPointF(between(-3, 3), between(-3, 3));
        }
    }
    return lines;
}

} // namespace

class TestLineDasher : public QObject {
    Q_OBJECT

private slots:
    // Dashed lines laid here give the pixels QPainter gives the same lines
    // with the same pen, as one path clipped to the tile: the pattern counted
    // along each line across its corners, in pen widths, caps and joins on
    // every dash. Lines the dasher declines are left to Qt, as the renderer
    // leaves them: those that pass the tile by for more than one segment
    // before coming into it. A clip inside the tile leaves out the dashes
    // beside it, those to its left too, whose cover cancels out in each row.
    void dashes_samePixelsAsPainter_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<qreal>>("pattern");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("join");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("declined");
        QTest::addColumn<QRectF>("clip");
        const int flat = Qt::FlatCap, round = Qt::RoundCap, square = Qt::SquareCap;
        const int miter = Qt::MiterJoin, roundJoin = Qt::RoundJoin, bevel = Qt::BevelJoin;
        const QRectF tile(0, 0, 512, 512), inner(40, 60, 300, 200), small(40, 60, 80, 80);  // whole device pixels at both ratios
        for (const qreal ratio : {2.0, 1.25}) {
            const QByteArray at = ", ratio " + QByteArray::number(ratio);
            QTest::newRow("corners, thin" + at) << "corners" << QList<qreal>{1, 2} << 1.0 << flat << miter << ratio << 0 << tile;
            QTest::newRow("corners, round" + at) << "corners" << QList<qreal>{3, 2} << 2.5 << round << roundJoin << ratio << 0 << tile;
            QTest::newRow("corners, four entries" + at) << "corners" << QList<qreal>{4, 1.5, 0.5, 1.5} << 1.5 << square << bevel << ratio << 0 << tile;
            QTest::newRow("leaving" + at) << "leaving" << QList<qreal>{2, 3} << 1.0 << flat << miter << ratio << 0 << tile;
            QTest::newRow("dots" + at) << "corners" << QList<qreal>{0.05, 2} << 1.5 << round << roundJoin << ratio << 0 << tile;
            QTest::newRow("dashes of no length" + at) << "corners" << QList<qreal>{0, 3} << 1.5 << round << roundJoin << ratio << 0 << tile;
            QTest::newRow("corners, thin, clipped" + at) << "corners" << QList<qreal>{1, 2} << 1.0 << flat << miter << ratio << 0 << inner;
            QTest::newRow("corners, square, clipped" + at) << "corners" << QList<qreal>{4, 1.5, 0.5, 1.5} << 1.5 << square << bevel << ratio << 0 << inner;
            // A clip small enough for the rasterizer to gather the dashes in one grid.
            QTest::newRow("corners, square, small clip" + at) << "corners" << QList<qreal>{4, 1.5, 0.5, 1.5} << 1.5 << square << bevel << ratio << 0 << small;
            QTest::newRow("level, small clip" + at) << "level" << QList<qreal>{1, 2} << 1.5 << flat << miter << ratio << 0 << small;
            QTest::newRow("pattern longer than the line" + at) << "short" << QList<qreal>{9, 3} << 1.0 << flat << miter << ratio << 0 << tile;
        }
        // Two lines in three pass the tile by for two or three segments.
        for (const qreal ratio : {2.0, 1.25})
            QTest::newRow("entering, ratio " + QByteArray::number(ratio))
                << "entering" << QList<qreal>{2, 1.5} << 1.0 << flat << miter << ratio << 32 << tile;
        QTest::newRow("entering, wide, ratio 1") << "entering" << QList<qreal>{3, 2} << 1.5 << round << roundJoin << qreal(1) << 32 << tile;
        QTest::newRow("entering, barangay boundary, ratio 2")
            << "entering" << QList<qreal>{1, 2} << 1.0 << flat << miter << qreal(2) << 32 << tile;
        QTest::newRow("corners, wide, ratio 1") << "corners" << QList<qreal>{2, 1} << 3.0 << round << miter << qreal(1) << 0 << tile;
    }

    void dashes_samePixelsAsPainter() {
        QFETCH(QString, kind);
        QFETCH(QList<qreal>, pattern);
        QFETCH(double, width);
        QFETCH(int, cap);
        QFETCH(int, join);
        QFETCH(qreal, ratio);
        QFETCH(int, declined);
        QFETCH(QRectF, clip);
        const QList<QPolygonF> lines = linesOf(kind);
        QPen pen(QColor(200, 80, 40, 190), width);
        pen.setCapStyle(Qt::PenCapStyle(cap));
        pen.setJoinStyle(Qt::PenJoinStyle(join));
        pen.setDashPattern(pattern);

        QImage expected = tovran::test::tileBackdrop(QSize(512, 512), ratio);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(clip);
        QPainterPath all;
        for (const QPolygonF &line : lines) all.addPolygon(line);
        painter.strokePath(all, pen);
        const QTransform toDevice = painter.deviceTransform();
        painter.end();

        QImage drawn = tovran::test::tileBackdrop(QSize(512, 512), ratio);
        QPen solid = pen;
        solid.setStyle(Qt::SolidLine);
        const QPainterPathStroker stroker(solid);
        const LineDasher dasher(pen.dashPattern(), width, 0, toDevice.inverted().mapRect(QRectF(drawn.rect())));
        CoverageRasterizer rasterizer;
        rasterizer.begin(toDevice.mapRect(clip).toRect(), toDevice, Qt::WindingFill);
        QPainterPath left;
        int leftLines = 0;
        for (const QPolygonF &line : lines) {
            if (dasher.cuts(line.constData(), line.size())) {
                rasterizer.addDashedLine(line, dasher, stroker);
            } else {
                left.addPolygon(line);
                ++leftLines;
            }
        }
        rasterizer.blend(drawn, pen.color().rgba());
        if (leftLines > 0) {
            QPainter qt(&drawn);
            qt.setRenderHint(QPainter::Antialiasing);
            qt.setClipRect(clip);
            qt.strokePath(left, pen);
        }
        const int tolerance = tovran::test::roundEndsTolerance(cap == Qt::RoundCap || join == Qt::RoundJoin);
        if (tolerance == 0) QCOMPARE(drawn, expected);
        else QVERIFY(tovran::test::largestChannelDifference(drawn, expected) <= tolerance);
        QCOMPARE(leftLines, declined);
    }

    // Qt picks up the pattern of a line that comes back into the device, or
    // comes into it after passing it by for more than one segment, in a way
    // of its own: such lines are not taken; those that only leave, or pass
    // it by for their first segment alone, are.
    void cuts_notLinesThatComeBack() {
        const LineDasher dasher({2, 3}, 1, 0, QRectF(0, 0, 512, 512));
        const QPolygonF back({QPointF(100, 100), QPointF(100, -2000), QPointF(140, -2000), QPointF(140, 100)});
        QVERIFY(!dasher.cuts(back.constData(), back.size()));
        const QPolygonF around({QPointF(-900, 100), QPointF(-900, -2000), QPointF(140, -2000), QPointF(140, 100)});
        QVERIFY(!dasher.cuts(around.constData(), around.size()));
        QVERIFY(dasher.cuts(around.constData() + 1, 3));
        QVERIFY(dasher.cuts(back.constData(), 3));
        QVERIFY(dasher.cuts(back.constData() + 1, 3));
        // Nowhere near the device: nothing to pick up.
        const QPolygonF far({QPointF(-900, -900), QPointF(-900, -2000)});
        QVERIFY(dasher.cuts(far.constData(), far.size()));
        // Without a device to leave, every line is cut as Qt cuts it.
        const LineDasher unclipped({2, 3}, 1, 0, QRectF());
        QVERIFY(unclipped.cuts(back.constData(), back.size()));
    }
};

QTEST_MAIN(TestLineDasher)
#include "tst_line_dasher.moc"
