#include "shared/widgets/chart/chart_axis.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace tovran;

namespace {
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double biggest = std::numeric_limits<double>::max();
constexpr double denormal = std::numeric_limits<double>::denorm_min();

bool ascendingWithin(const QList<double> &ticks, double lower, double upper) {
    for (int i = 0; i < ticks.size(); ++i) {
        if (!std::isfinite(ticks[i]) || ticks[i] < lower || ticks[i] > upper) return false;
        if (i > 0 && !(ticks[i] > ticks[i - 1])) return false;
    }
    return true;
}
} // namespace

class TestChartAxis : public QObject {
    Q_OBJECT

private slots:
    void valueTicks_roundSteps_data() {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<QList<double>>("ticks");
        QTest::newRow("0 to 8") << 0.0 << 8.0 << QList<double>{0, 2, 4, 6, 8};
        QTest::newRow("steps near the ends left out") << 9.2 << 20.8 << QList<double>{9.2, 15, 20.8};
        QTest::newRow("negative") << -42.0 << -38.0 << QList<double>{-42, -41, -40, -39, -38};
    }
    void valueTicks_roundSteps() {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(QList<double>, ticks);
        QCOMPARE(chartValueTicks(lower, upper), ticks);
    }

    // Ranges from outside data: every call ends, and what it gives is finite,
    // ascending and inside the range, the ends kept whenever they can be drawn.
    void valueTicks_hostileRanges_data() {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected"); // -1: any size up to the most
        QTest::newRow("1e17 to 1e17+16, step below resolution") << 1e17 << 1e17 + 16 << 5 << 2;
        QTest::newRow("1e300 apart by one unit") << 1e300 << std::nextafter(1e300, inf) << 5 << 2;
        QTest::newRow("widest finite range") << -biggest << biggest << 5 << -1;
        QTest::newRow("widest range in two parts") << -biggest << biggest << 2 << 2;
        QTest::newRow("up to the largest") << 0.0 << biggest << 5 << -1;
        QTest::newRow("denormal span") << 0.0 << denormal << 5 << 2;
        QTest::newRow("denormal steps") << -denormal * 3 << denormal * 3 << 5 << -1;
        QTest::newRow("tiny") << 1e-300 << 2e-300 << 5 << -1;
        QTest::newRow("huge count") << 0.0 << 1e6 << std::numeric_limits<int>::max() << -1;
        QTest::newRow("no count") << 0.0 << 1.0 << 0 << 2;
        QTest::newRow("equal") << 3.0 << 3.0 << 5 << 1;
        QTest::newRow("reversed") << 5.0 << 1.0 << 5 << 1;
        QTest::newRow("nan lower") << nan << 1.0 << 5 << 0;
        QTest::newRow("nan upper") << 0.0 << nan << 5 << 0;
        QTest::newRow("infinite upper") << 0.0 << inf << 5 << 0;
        QTest::newRow("both infinite") << -inf << inf << 5 << 0;
    }
    void valueTicks_hostileRanges() {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(int, count);
        QFETCH(int, expected);
        const QList<double> ticks = chartValueTicks(lower, upper, count);
        if (expected >= 0) QCOMPARE(ticks.size(), expected);
        QVERIFY(ticks.size() <= chartMostTicks + 2);
        if (lower < upper && std::isfinite(lower) && std::isfinite(upper)) {
            QVERIFY(ascendingWithin(ticks, lower, upper));
            QCOMPARE(ticks.first(), lower);
            QCOMPARE(ticks.last(), upper);
        }
    }

    void alignedTicks_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("interval");
        QTest::addColumn<QList<double>>("ticks");
        QTest::newRow("ends left out") << 0.0 << 3600.0 << 1800.0 << QList<double>{1800};
        QTest::newRow("off the grid") << 600.0 << 4200.0 << 1800.0 << QList<double>{1800, 3600};
        QTest::newRow("interval below resolution") << 1e17 << 1e17 + 64 << 1.0 << QList<double>{1e17 + 16, 1e17 + 32,
                                                                                                   1e17 + 48};
        QTest::newRow("more than the most") << 0.0 << 1e18 << 1.0 << QList<double>{};
        QTest::newRow("denormal interval") << 0.0 << 1.0 << denormal << QList<double>{};
        QTest::newRow("widest range") << -biggest << biggest << 1.0 << QList<double>{};
        QTest::newRow("zero interval") << 0.0 << 10.0 << 0.0 << QList<double>{};
        QTest::newRow("infinite interval") << 0.0 << 10.0 << inf << QList<double>{};
        QTest::newRow("nan interval") << 0.0 << 10.0 << nan << QList<double>{};
        QTest::newRow("infinite end") << 0.0 << inf << 1.0 << QList<double>{};
        QTest::newRow("reversed") << 10.0 << 0.0 << 1.0 << QList<double>{};
    }
    void alignedTicks() {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, interval);
        QFETCH(QList<double>, ticks);
        QCOMPARE(chartAlignedTicks(start, end, interval), ticks);
    }
};

QTEST_MAIN(TestChartAxis)
#include "tst_chart_axis.moc"
