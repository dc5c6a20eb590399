#include "core/map/vector/line_length.h"

#include <QRandomGenerator>
#include <QTest>

#include <cstring>
#include <limits>

using namespace tovran;

class TestLineLength : public QObject {
    Q_OBJECT

private slots:
    // Outlines are Qt's stroker's only if every side is measured and cut to
    // length as QLineF does it, to the last bit: lines of the sizes tiles
    // draw, on the engine's 1/64 grid and off it, nearly flat and upright,
    // of equal sides, of nothing, and far beyond any tile.
    void length_sameBitsAsQLineF() {
        QRandomGenerator random(11);
        const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        for (int k = 0; k < 400000; ++k) {
            const double size = k % 5 == 0 ? 3 : k % 5 == 1 ? 600 : k % 5 == 2 ? 1e-3 : 1e7;
            QPointF from(random.generateDouble() * 1024 - 256, random.generateDouble() * 1024 - 256);
            QPointF d((random.generateDouble() - 0.5) * size, (random.generateDouble() - 0.5) * size);
            switch (k % 7) {
            case 0: d = QPointF(std::round(d.x() * 64) / 64, std::round(d.y() * 64) / 64); break;
            case 1: d.setY(d.y() * 1e-9); break;
            case 2: d.setX(0); break;
            case 3: d.setY(k % 2 ? d.x() : -d.x()); break;
            case 4: if (k % 4 == 0) d = QPointF(0, 0); break;
            default: break;
            }
            const QLineF line(from, from + d);
            QVERIFY2(same(lineLength(line), line.length()), qPrintable(QStringLiteral("%1").arg(k)));
            const double length = random.generateDouble() * 8;
            QLineF ours = line, qts = line;
            setLineLength(ours, length);
            qts.setLength(length);
            QVERIFY(same(ours.x2(), qts.x2()) && same(ours.y2(), qts.y2()));
        }
    }

    // Corners of an outline turn on whether and where two sides meet, so the
    // answer must be QLineF's in type and in every bit of the point, at the
    // edges of "within" above all: ends that touch, lines that barely miss,
    // parallel and overlapping lines, lines of no length, and sums that
    // overflow or are not numbers.
    void intersection_sameAsQLineF_data() {
        QTest::addColumn<QLineF>("p");
        QTest::addColumn<QLineF>("q");
        const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("crossing") << QLineF(0, 0, 4, 4) << QLineF(0, 4, 4, 0);
        QTest::newRow("beyond one") << QLineF(0, 0, 1, 1) << QLineF(0, 4, 4, 0);
        QTest::newRow("beyond the other") << QLineF(0, 4, 4, 0) << QLineF(0, 0, 1, 1);
        QTest::newRow("touching ends") << QLineF(0, 0, 2, 1) << QLineF(2, 1, 3, 5);
        QTest::newRow("end on the other") << QLineF(0, 0, 4, 0) << QLineF(2, 0, 2, 3);
        QTest::newRow("end a hair short") << QLineF(0, 0, 4, 0) << QLineF(2, 1e-15, 2, 3);
        QTest::newRow("end a hair over") << QLineF(0, 0, 4, 0) << QLineF(2, -1e-15, 2, 3);
        QTest::newRow("parallel") << QLineF(0, 0, 4, 2) << QLineF(0, 1, 4, 3);
        QTest::newRow("collinear, overlapping") << QLineF(0, 0, 4, 2) << QLineF(2, 1, 6, 3);
        QTest::newRow("collinear, apart") << QLineF(0, 0, 4, 2) << QLineF(8, 4, 6, 3);
        QTest::newRow("nearly parallel") << QLineF(0, 0, 1000, 1) << QLineF(0, 1e-9, 1000, 1 + 2e-12);
        QTest::newRow("zero length p") << QLineF(1, 1, 1, 1) << QLineF(0, 0, 2, 2);
        QTest::newRow("zero length q") << QLineF(0, 2, 2, 0) << QLineF(1, 1, 1, 1);
        QTest::newRow("both zero length") << QLineF(1, 1, 1, 1) << QLineF(1, 1, 1, 1);
        QTest::newRow("overflowing") << QLineF(0, 0, 1e200, 1e200) << QLineF(0, 1e200, 1e200, 0);
        QTest::newRow("infinite") << QLineF(0, 0, inf, 1) << QLineF(0, 1, 1, 0);
        QTest::newRow("not a number") << QLineF(0, 0, nan, 1) << QLineF(0, 1, 1, 0);
        QTest::newRow("sides of a turn, outside") << QLineF(10, 10.5, 20, 10.5) << QLineF(20.5, 10, 20.5, 0);
        QTest::newRow("sides of a turn, inside") << QLineF(10, 9.5, 20, 9.5) << QLineF(19.5, 11, 19.5, 0);
    }
    void intersection_sameAsQLineF() {
        QFETCH(QLineF, p);
        QFETCH(QLineF, q);
        const auto check = [](const QLineF &a, const QLineF &b) {
            // The point is left alone where the lines do not meet.
            QPointF ours(-7, 3), qts(-7, 3);
            const QLineF::IntersectionType type = lineIntersection(a, b, &ours);
            QCOMPARE(type, a.intersects(b, &qts));
            QVERIFY(std::memcmp(&ours, &qts, sizeof ours) == 0);
            QCOMPARE(lineIntersection(a, b), type);
        };
        check(p, q);
        check(q, p);
        check(QLineF(p.p2(), p.p1()), q);
        check(p, QLineF(q.p2(), q.p1()));
    }
    // And for lines at random, many meeting on an end or beside it: on a
    // coarse grid, and as the sides of an outline's corners.
    void intersection_sameAsQLineF_atRandom() {
        QRandomGenerator random(12);
        const auto grid = [&random] { return double(random.bounded(9) - 4) / 4; };
        for (int k = 0; k < 100000; ++k) {
            QLineF p, q;
            if (k % 2) {
                p = QLineF(grid(), grid(), grid(), grid());
                q = QLineF(grid(), grid(), grid(), grid());
            } else {
                const auto point = [&random] {
                    return QPointF(random.generateDouble() * 1024 - 256, random.generateDouble() * 1024 - 256);
                };
                const QPointF a = point(), corner = point(), b = point();
                const double half = random.generateDouble() * 4;
                QLineF in = QLineF(a, corner).normalVector(), out = QLineF(corner, b).normalVector();
                in.setLength(half);
                out.setLength(half);
                p = QLineF(a + (in.p2() - in.p1()), corner + (in.p2() - in.p1()));
                q = QLineF(corner + (out.p2() - out.p1()), b + (out.p2() - out.p1()));
            }
            QPointF ours, qts;
            QCOMPARE(lineIntersection(p, q, &ours), p.intersects(q, &qts));
            QVERIFY2(std::memcmp(&ours, &qts, sizeof ours) == 0, qPrintable(QStringLiteral("%1").arg(k)));
        }
    }
};

QTEST_APPLESS_MAIN(TestLineLength)
#include "tst_line_length.moc"
