/*
 * Feeds the chart axis functions ordinary and extreme ranges and checks the ticks, padded ranges,
 * pixel positions and labels they give. Tables of rows drive each test; the extreme rows sit where
 * double arithmetic overflows, rounds a step away or meets NaN. The padded range test joins the
 * parts as a chart does: the range goes into a ChartScale and into chartValueTicks, and those
 * ticks into chartValueLabel.
 */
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

// An empty list passes. Neighbours must differ, so a step that rounding swallowed shows up here as
// a repeated tick.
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
        // Steps of 5 fall on 10, 15 and 20. 10 and 20 lie only 0.8 from the ends, where their
        // labels would crowd, so 15 alone stays between the two ends.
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
        // Doubles near 1e17 are 16 apart, so the upper end is the very next value after the lower
        // one and there is nothing between them to tick.
        QTest::newRow("1e17 to 1e17+16, step below resolution") << 1e17 << 1e17 + 16 << 5 << 2;
        QTest::newRow("1e300 apart by one unit") << 1e300 << std::nextafter(1e300, inf) << 5 << 2;
        // Upper minus lower overflows to infinity here although both ends are finite, so a step
        // cannot be had from the plain difference.
        QTest::newRow("widest finite range") << -biggest << biggest << 5 << -1;
        QTest::newRow("widest range in two parts") << -biggest << biggest << 2 << 2;
        QTest::newRow("up to the largest") << 0.0 << biggest << 5 << -1;
        QTest::newRow("denormal span") << 0.0 << denormal << 5 << 2;
        // This range is six smallest units wide and holds just seven doubles, so a step cannot be
        // divided any finer than one unit.
        QTest::newRow("denormal steps") << -denormal * 3 << denormal * 3 << 5 << -1;
        QTest::newRow("tiny") << 1e-300 << 2e-300 << 5 << -1;
        QTest::newRow("huge count") << 0.0 << 1e6 << std::numeric_limits<int>::max() << -1;
        // A count of zero still gives the two ends, and must not end in a division by zero.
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
        // A comparison with NaN is false, so those rows stop here along with the infinite, equal
        // and reversed ones. The ends are checked exactly, without rounding.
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
        // Ticks are multiples of the interval counted from zero, not from the start: 1800 and
        // 3600, not 600 + 1800 = 2400.
        QTest::newRow("off the grid") << 600.0 << 4200.0 << 1800.0 << QList<double>{1800, 3600};
        // Adding 1 to 1e17 gives 1e17 again, so a loop that adds the interval would stand still.
        // Expected is each double strictly inside the range, once.
        QTest::newRow("interval below resolution") << 1e17 << 1e17 + 64 << 1.0 << QList<double>{1e17 + 16, 1e17 + 32,
                                                                                                   1e17 + 48};
        // A grid with too many ticks gives none at all, not its first part.
        QTest::newRow("more than the most") << 0.0 << 1e18 << 1.0 << QList<double>{};
        // 1 divided by the smallest denormal overflows to infinity, so the number of ticks has to
        // be checked before it is turned into an integer.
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

    // Values from outside: the range stays finite and ascending, its labels
    // short, and the values in it apart on the plot whenever they differ.
    void paddedRange_hostileValues_data() {
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::addColumn<bool>("apart");  // the two values map to different pixels
        QTest::newRow("1e300 alone") << 1e300 << 1e300 << false;
        QTest::newRow("-1e308 to 1e308") << -1e308 << 1e308 << true;
        QTest::newRow("widest finite") << -biggest << biggest << true;
        // There is no room above the largest double: widening the range upwards must not reach
        // infinity.
        QTest::newRow("largest alone") << biggest << biggest << false;
        QTest::newRow("1e17 to 1e17+16, one value at any shown precision") << 1e17 << 1e17 + 16 << false;
        QTest::newRow("25.0 to 25.1") << 25.0 << 25.1 << true;
        QTest::newRow("1e17 alone") << 1e17 << 1e17 << false;
        QTest::newRow("reversed") << 5.0 << -5.0 << true;
        QTest::newRow("nan") << nan << 1.0 << false;
        QTest::newRow("infinite") << 0.0 << inf << false;
    }
    void paddedRange_hostileValues() {
        QFETCH(double, lowest);
        QFETCH(double, highest);
        QFETCH(bool, apart);
        // The last argument is 5% of the value but at least 1: 1.25 for 25, and 5e298 for 1e300,
        // where adding 1 would be lost in rounding. For a NaN `lowest`, std::max gives back its
        // first argument, so the function gets NaN here too and must still return a finite range.
        const auto [lower, upper] = chartPaddedRange(lowest, highest, 0.08, std::max(std::abs(lowest) * 0.05, 1.0));
        QVERIFY(std::isfinite(lower) && std::isfinite(upper));
        QVERIFY(lower < upper);
        // Maps onto pixels from 200 down to 0, as on a vertical axis where larger values stand
        // higher. Two values meant to be apart must use more than half of that.
        const ChartScale scale(lower, upper, 200, 0);
        if (apart) {
            const qreal a = scale.map(lowest), b = scale.map(highest);
            QVERIFY2(std::isfinite(a) && std::isfinite(b) && std::abs(a - b) > 100,
                     qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
            QVERIFY(a >= 0 && a <= 200 && b >= 0 && b <= 200);
        }
        const QList<double> ticks = chartValueTicks(lower, upper);
        QVERIFY(!ticks.isEmpty() && ticks.size() <= chartMostTicks + 2);
        for (const double tick : ticks)
            QVERIFY2(chartValueLabel(tick, 1).size() <= 12, qPrintable(chartValueLabel(tick, 1)));
    }

    void valueLabel_shortWhateverTheValue_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("label");
        QTest::newRow("plain") << 20.84 << 1 << QStringLiteral("20.8");
        QTest::newRow("no decimals") << 61.0 << 0 << QStringLiteral("61");
        // Nine digits are still written out in full; the longer numbers in the rows below turn to
        // the exponent form.
        QTest::newRow("below a billion") << 999999999.0 << 0 << QStringLiteral("999999999");
        QTest::newRow("1e300") << 1e300 << 1 << QStringLiteral("1e+300");
        QTest::newRow("-1e308") << -1e308 << 1 << QStringLiteral("-1e+308");
        QTest::newRow("largest") << biggest << 1 << QStringLiteral("1.8e+308");
        // Has the same label as 1e17 itself, which is why the padded range test does not ask for
        // those two values to be apart.
        QTest::newRow("1e17+16") << 1e17 + 16 << 1 << QStringLiteral("1e+17");
        QTest::newRow("nan") << nan << 1 << QStringLiteral("\u2014");
        QTest::newRow("infinite") << -inf << 1 << QStringLiteral("\u2014");
    }
    void valueLabel_shortWhateverTheValue() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, label);
        QCOMPARE(chartValueLabel(value, decimals), label);
    }
};

QTEST_MAIN(TestChartAxis)
#include "tst_chart_axis.moc"
