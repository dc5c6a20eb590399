/*
 * Drives AppTimeFormatter through texts of several ISO-like shapes and compares the English date
 * and time strings it returns. The format table feeds one test that runs each row through
 * formatDateTime, formatTimeOnly and parseApiDateTime, so the three must agree on what is
 * readable. The two tests after it check the moment behind the text, once with the process moved
 * to another zone. The zone is process-wide state, set before the first test and put back after
 * each one.
 */
#include "core/utils/app_time_formatter.h"

#include <QTest>

#include <ctime>

using namespace tovran;

namespace {

// Changing TZ alone is not enough: tzset makes the C library read the variable again, so later
// local-time conversions use the new zone.
void useTimeZone(const char *zone) {
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class TestAppTimeFormatter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTimeZone("Asia/Manila"); }
    // Runs even when a test fails halfway, so a test that switches the zone cannot leak it into
    // the next one.
    void cleanup() { useTimeZone("Asia/Manila"); }

    // The machine is at UTC+8 without daylight saving.
    void format_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("timeOnly");

        QTest::newRow("utc Z") << "2026-01-05T07:07:00Z" << "Jan 5, 2026 • 3:07 PM" << "3:07 PM";
        QTest::newRow("utc Z microseconds") << "2026-01-05T07:07:00.000000Z" << "Jan 5, 2026 • 3:07 PM" << "3:07 PM";
        // Seconds are cut, not rounded: 07:07:59.999 still shows as 3:07 PM, not 3:08.
        QTest::newRow("utc Z milliseconds, blank separator")
            << "2026-01-05 07:07:59.999Z" << "Jan 5, 2026 • 3:07 PM" << "3:07 PM";
        QTest::newRow("same offset") << "2026-01-05T15:07:00+08:00" << "Jan 5, 2026 • 3:07 PM" << "3:07 PM";
        QTest::newRow("negative offset") << "2026-01-05T02:07:00-05:00" << "Jan 5, 2026 • 3:07 PM" << "3:07 PM";
        // 12:37 less 5:30 is 07:07 UTC, and eight hours more give 15:07.
        QTest::newRow("half-hour offset") << "2026-01-05T12:37:00+05:30" << "Jan 5, 2026 • 3:07 PM" << "3:07 PM";
        QTest::newRow("offset without colon") << "2026-01-05T07:07:00+0000" << "Jan 5, 2026 • 3:07 PM" << "3:07 PM";
        QTest::newRow("lower-case z") << "2026-01-05T07:07:00z" << "Jan 5, 2026 • 3:07 PM" << "3:07 PM";
        // 16:30 UTC plus eight hours is 00:30 on the next day, so day, month and year all change,
        // and hour 0 is written as 12 AM.
        QTest::newRow("crosses into the new year")
            << "2026-12-31T16:30:00Z" << "Jan 1, 2027 • 12:30 AM" << "12:30 AM";
        QTest::newRow("bare with blank") << "2026-01-05 15:07:00" << "Jan 5, 2026 • 3:07 PM" << "3:07 PM";
        QTest::newRow("bare with T") << "2026-01-05T15:07:00" << "Jan 5, 2026 • 3:07 PM" << "3:07 PM";
        QTest::newRow("bare without seconds") << "2026-01-05T15:07" << "Jan 5, 2026 • 3:07 PM" << "3:07 PM";
        QTest::newRow("bare date is midnight") << "2026-01-05" << "Jan 5, 2026 • 12:00 AM" << "12:00 AM";
        QTest::newRow("noon, padded") << "  2026-05-20T12:00:00  " << "May 20, 2026 • 12:00 PM" << "12:00 PM";
        QTest::newRow("null") << QString() << "--" << "--";
        QTest::newRow("empty") << "" << "--" << "--";
        QTest::newRow("blank") << " \t " << "--" << "--";
        QTest::newRow("words") << "yesterday" << "--" << "--";
        // Fields out of range make the whole text unreadable; they do not roll over into the next
        // month or day.
        QTest::newRow("month 13") << "2026-13-01T00:00:00" << "--" << "--";
        QTest::newRow("hour 25") << "2026-01-05T25:00:00Z" << "--" << "--";
        QTest::newRow("february 30") << "2026-02-30" << "--" << "--";
        QTest::newRow("trailing text") << "2026-01-05T15:07:00 local" << "--" << "--";
    }

    void format() {
        QFETCH(QString, text);
        QFETCH(QString, dateTime);
        QFETCH(QString, timeOnly);
        QCOMPARE(AppTimeFormatter::formatDateTime(text), dateTime);
        QCOMPARE(AppTimeFormatter::formatTimeOnly(text), timeOnly);
        // Ties the parser to the display: it must return no value for exactly those rows whose
        // text is "--".
        QCOMPARE(AppTimeFormatter::parseApiDateTime(text).has_value(), dateTime != QLatin1String("--"));
    }

    // On a machine set to another zone the texts are still the city's: a
    // bare time is its wall clock, a zoned one the moment on its clock.
    void shownOnTheCitysClock_onAnyMachine() {
        // New York is at UTC-5 in January, so a result that used the machine's zone would differ
        // from the expected one by 13 hours.
        useTimeZone("America/New_York");
        QCOMPARE(AppTimeFormatter::formatDateTime(QStringLiteral("2026-01-05 15:07:00")),
                 QStringLiteral("Jan 5, 2026 • 3:07 PM"));
        QCOMPARE(AppTimeFormatter::formatDateTime(QStringLiteral("2026-01-05T07:07:00Z")),
                 QStringLiteral("Jan 5, 2026 • 3:07 PM"));
        QCOMPARE(AppTimeFormatter::formatDateTime(QStringLiteral("2026-01-05T15:07:00+08:00")),
                 QStringLiteral("Jan 5, 2026 • 3:07 PM"));
        QCOMPARE(AppTimeFormatter::parseApiDateTime(QStringLiteral("2026-01-05 15:07:00"))->toUTC(),
                 QDateTime(QDate(2026, 1, 5), QTime(7, 7), Qt::UTC));
        // A moment from the machine's own clock, in its zone.
        const QDateTime machine(QDate(2026, 1, 5), QTime(2, 7), Qt::LocalTime);
        // 02:07 in New York is 07:07 UTC, which is 15:07 on the city's clock.
        QCOMPARE(AppTimeFormatter::format(machine, QStringLiteral("MMM d, h:mm AP")), QStringLiteral("Jan 5, 3:07 PM"));
        QCOMPARE(AppTimeFormatter::inCity(machine).time(), QTime(15, 7));
    }

    void parse_givesTheSameMomentOnTheCitysClock() {
        const auto parsed = AppTimeFormatter::parseApiDateTime(QStringLiteral("2026-01-05T07:07:00Z"));
        QVERIFY(parsed);
        // The result carries the city's offset itself, so its time() can be read without another
        // conversion.
        QCOMPARE(parsed->offsetFromUtc(), 8 * 3600);
        QCOMPARE(parsed->time(), QTime(15, 7));
        QCOMPARE(parsed->toUTC(), QDateTime(QDate(2026, 1, 5), QTime(7, 7), Qt::UTC));
    }
};

QTEST_GUILESS_MAIN(TestAppTimeFormatter)
#include "tst_app_time_formatter.moc"
