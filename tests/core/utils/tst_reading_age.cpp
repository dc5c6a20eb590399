/*
 * Checks how the age of a reading becomes a whole number of minutes. wholeMinutesOfAge rounds an
 * age in minutes and gives no value when no count can express it; readingAgeMinutesNow first adds
 * the time passed since the reading was received. The second test chains the two, as the sum must
 * be rounded only once.
 */
#include "core/utils/reading_age.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace tovran;

class TestReadingAge : public QObject {
    Q_OBJECT

private slots:
    void wholeMinutes_roundsToTheNearestMinute_data() {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<std::optional<qint64>>("shown");
        QTest::newRow("just arrived") << 0.0 << std::optional<qint64>(0);
        QTest::newRow("29 seconds") << 29 / 60.0 << std::optional<qint64>(0);
        QTest::newRow("59 seconds") << 59 / 60.0 << std::optional<qint64>(1);
        QTest::newRow("4.2 minutes") << 4.2 << std::optional<qint64>(4);
        QTest::newRow("4.5 minutes, a half rounds up") << 4.5 << std::optional<qint64>(5);
        // The largest double below 0.5. Adding 0.5 and taking the floor would give 1, because that
        // sum rounds to 1.0 in floating point.
        QTest::newRow("just under a half") << 0.49999999999999994 << std::optional<qint64>(0);
        QTest::newRow("2 h 5 min 24 s") << 125.4 << std::optional<qint64>(125);
        QTest::newRow("3 days and a half minute") << 3 * 1440 + 0.5 << std::optional<qint64>(4321);
        // A negative age is shown as 0, while the three rows below give an empty optional.
        QTest::newRow("from the future") << -2.7 << std::optional<qint64>(0);
        QTest::newRow("not a number") << std::nan("") << std::optional<qint64>();
        QTest::newRow("endless") << std::numeric_limits<double>::infinity() << std::optional<qint64>();
        // Finite, but far above the largest qint64, so converting it would be undefined behaviour.
        QTest::newRow("past any count") << 1e300 << std::optional<qint64>();
    }
    void wholeMinutes_roundsToTheNearestMinute() {
        QFETCH(double, minutes);
        QTEST(wholeMinutesOfAge(minutes), "shown");
    }

    // The age given when the list arrived grows with the time since; the two
    // are added before rounding, so truncation never drops a minute twice.
    void ageNow_addsTheTimeSinceArrival_data() {
        QTest::addColumn<double>("whenReceived");
        QTest::addColumn<int>("secondsSince");
        QTest::addColumn<qint64>("shown");
        // 3.9 + 18/60 = 4.2, shown as 4; cutting each part to whole minutes first would give 3.
        QTest::newRow("3.9 min, 18 s later") << 3.9 << 18 << qint64(4);
        QTest::newRow("3 min, 29 s later") << 3.0 << 29 << qint64(3);
        QTest::newRow("3 min, 5 min later") << 3.0 << 300 << qint64(8);
        // Ten minutes backwards would make the age -6.1; the negative span counts as zero and 3.9
        // rounds to 4.
        QTest::newRow("a clock set back") << 3.9 << -600 << qint64(4);
    }
    void ageNow_addsTheTimeSinceArrival() {
        QFETCH(double, whenReceived);
        QFETCH(int, secondsSince);
        const QDateTime received(QDate(2026, 3, 11), QTime(6, 35), Qt::UTC);
        QTEST(*wholeMinutesOfAge(readingAgeMinutesNow(whenReceived, received, received.addSecs(secondsSince))),
              "shown");
        // Without a valid time of receipt there is nothing to add, so the age comes back
        // unchanged.
        QCOMPARE(readingAgeMinutesNow(whenReceived, QDateTime(), received), whenReceived);
    }
};

QTEST_MAIN(TestReadingAge)
#include "tst_reading_age.moc"
