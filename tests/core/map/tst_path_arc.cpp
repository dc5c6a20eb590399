#include "core/map/vector/path_arc.h"

#include <QLineF>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>

using namespace tovran;

namespace {

// QCOMPARE takes doubles as equal within a few units in the last place, and
// QPointF's == fuzzily too; the joins need the very same bits.
QString bitsDiffer(QPointF got, QPointF want) {
    if (std::bit_cast<std::uint64_t>(got.x()) == std::bit_cast<std::uint64_t>(want.x())
        && std::bit_cast<std::uint64_t>(got.y()) == std::bit_cast<std::uint64_t>(want.y()))
        return {};
    return QStringLiteral("(%1, %2) where the path has (%3, %4)")
        .arg(got.x(), 0, 'g', 17).arg(got.y(), 0, 'g', 17).arg(want.x(), 0, 'g', 17).arg(want.y(), 0, 'g', 17);
}

} // namespace

class TestPathArc : public QObject {
    Q_OBJECT

private slots:
    // The curves must be QPainterPath::arcTo's to the bit: the round joins of
    // road outlines are Qt's stroker's only if they are. Arcs as joins ask
    // for them (angles of lines, a quarter turn on, turning back by up to a
    // whole turn), and others of any start and sweep.
    void arc_samePointsAsPainterPath_data() {
        QTest::addColumn<bool>("asJoins");
        QTest::newRow("as joins ask") << true;
        QTest::newRow("any start and sweep") << false;
    }

    void arc_samePointsAsPainterPath() {
        QFETCH(bool, asJoins);
        QRandomGenerator random(asJoins ? 5 : 6);
        const QPointF axes[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {3, -4}};
        int compared = 0;
        for (int k = 0; k < 20000; ++k) {
            const double radius = k % 4 == 0 ? 0.25 * random.bounded(40) : 0.05 + 10 * random.generateDouble();
            const QRectF rect(random.generateDouble() * 600 - 44 - radius, random.generateDouble() * 600 - 44 - radius,
                              2 * radius, (asJoins || k % 3) ? 2 * radius : radius);
            double start, sweep;
            if (asJoins) {
                QLineF from(0, 0, random.generateDouble() * 2 - 1, random.generateDouble() * 2 - 1);
                QLineF to(0, 0, random.generateDouble() * 2 - 1, random.generateDouble() * 2 - 1);
                if (k % 5 == 1) to = QLineF(0, 0, from.dx() + 1e-3 * (random.generateDouble() - 0.5), from.dy());
                if (k % 7 == 2) to = from;
                if (k % 11 == 3) from = QLineF(QPointF(), axes[random.bounded(7)]);
                if (k % 13 == 4) to = QLineF(QPointF(), axes[random.bounded(7)]);
                if (k % 17 == 5) to = QLineF(0, 0, -from.dx(), -from.dy() + 1e-9 * random.bounded(3));
                start = from.angle() + 90;
                sweep = -std::abs(to.angle() - from.angle());
            } else {
                start = k % 9 == 0 ? 90.0 * (random.bounded(9) - 4) : random.generateDouble() * 1000 - 500;
                sweep = k % 10 == 0 ? 90.0 * (random.bounded(11) - 5) : random.generateDouble() * 900 - 450;
                if (k % 23 == 0) start = 0, sweep = k % 2 ? 360 : -360;
            }
            QPainterPath path(rect.center());
            path.arcTo(rect, start, sweep);
            PathArc curves;
            const int count = pathArc(rect, start, sweep, curves);
            // arcTo lines to the arc's start, then lays its curves; a curve
            // that does not move is left out of a path.
            int at = 1;
            if (path.elementCount() > 1 && path.elementAt(1).type == QPainterPath::LineToElement) ++at;
            QPointF last(path.elementAt(at - 1).x, path.elementAt(at - 1).y);
            for (int i = 0; i < count; ++i) {
                const QPointF &c1 = curves[size_t(3 * i)], &c2 = curves[size_t(3 * i + 1)], &end = curves[size_t(3 * i + 2)];
                if (last == c1 && c1 == c2 && c2 == end) continue;
                QVERIFY(at + 2 < path.elementCount());
                for (const QPointF &point : {c1, c2, end}) {
                    const QPainterPath::Element e = path.elementAt(at++);
                    const QString differ = bitsDiffer(point, QPointF(e.x, e.y));
                    QVERIFY2(differ.isEmpty(), qPrintable(differ));
                }
                last = end;
                ++compared;
            }
            QCOMPARE(at, path.elementCount());
        }
        QVERIFY(compared > 20000);
    }

    // Where the path lines to before its curves, and where they end.
    void arc_endsWhereThePathsDo() {
        const QRectF rect(10.5, -3.25, 7, 7);
        for (const auto &[start, sweep] : {std::pair{30.0, -200.0}, {123.4, 90.0}, {-45.0, -300.0}, {270.0, 15.5}}) {
            QPainterPath path(QPointF(-100, -100));
            path.arcTo(rect, start, sweep);
            const QString atStart = bitsDiffer(pathArcPoint(rect, start), QPointF(path.elementAt(1).x, path.elementAt(1).y));
            QVERIFY2(atStart.isEmpty(), qPrintable(atStart));
            const QString atEnd = bitsDiffer(pathArcPoint(rect, start + sweep), path.currentPosition());
            QVERIFY2(atEnd.isEmpty(), qPrintable(atEnd));
        }
    }

    // Like arcTo, no curves where any number is not finite: the quarters
    // would be found from a floor of infinity.
    void arc_noneWhereNotFinite() {
        for (const double bad : {qInf(), -qInf(), qQNaN()}) {
            for (int which = 0; which < 6; ++which) {
                double v[6] = {10.5, -3.25, 7, 7, 30, -200};
                v[which] = bad;
                PathArc curves;
                QCOMPARE(pathArc(QRectF(v[0], v[1], v[2], v[3]), v[4], v[5], curves), 0);
            }
        }
    }
};

QTEST_MAIN(TestPathArc)
#include "tst_path_arc.moc"
