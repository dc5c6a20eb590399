/*
 * Checks the rules that turn station readings into a sorted list of alert items, and the labels
 * for station names, ages and times. The policy's static functions are called directly and their
 * results compared as plain values, so the tests share no state that changes and need no event
 * loop. The alert tests start from a helper station that raises nothing and set just the fields
 * whose rule they want to see. A wrapper fixes the mode and the times for them, while the age test
 * calls the policy itself in order to move the clock.
 */
#include "features/monitoring_map/models/monitoring_map_alert_policy.h"

#include <QTest>

using namespace tovran;

namespace {
// The defaults raise no alert: online, QC status 1, and rain, heat index and gust left unset. The
// id also builds the name and area, so station("A") shows as "Station A, Area A" and a test can
// tell which station an item names.
MapStationModel station(const char *id, const char *status = "online") {
    MapStationModel s;
    s.stationId = QString::fromLatin1(id);
    s.stationName = QStringLiteral("Station ") + s.stationId;
    s.neighborhood = QStringLiteral("Area ") + s.stationId;
    s.status = QString::fromLatin1(status);
    s.qcStatus = 1;
    return s;
}

// This is 14:05, not midday; timeLabels expects it as "2:05 PM".
const QDateTime kNoon(QDate(2026, 3, 4), QTime(14, 5));

// Uses history mode and one moment for both times, so age texts come straight from
// minutesSinceLastReading with nothing added.
QList<AlertItemModel> build(const QList<MapStationModel> &stations, std::optional<QString> barangay = {}) {
    return MonitoringMapAlertPolicy::build(false, barangay, kNoon, stations, kNoon);
}
} // namespace

class TestMonitoringMapAlertPolicy : public QObject {
    Q_OBJECT

private slots:
    void emptyAndQuietNetworks() {
        // An empty network gives one warning ranked 10 rather than an empty list, so missing data
        // does not read as a calm network.
        const auto none = build({});
        QCOMPARE(none.size(), 1);
        QCOMPARE(none[0].title, QStringLiteral("No station data available"));
        QCOMPARE(none[0].severity, QStringLiteral("warning"));
        QCOMPARE(none[0].priority, 10);

        // Each value lies just under its lowest limit (2.5, 27 and 40), and "mystery" counts as
        // neither offline nor delayed. With no rule met, a single placeholder ranked 999 comes
        // back, without station or value.
        auto calm = station("A");
        calm.precipRate = 2.49;
        calm.heatIndex = 26.9;
        calm.windGust = 39.9;
        const auto quiet = build({calm, station("B", "mystery")});
        QCOMPARE(quiet.size(), 1);
        QCOMPARE(quiet[0].title, QStringLiteral("No active operational alerts"));
        QCOMPARE(quiet[0].severity, QStringLiteral("normal"));
        QCOMPARE(quiet[0].priority, 999);
        QVERIFY(!quiet[0].stationName && !quiet[0].value);
    }

    // Qt Test runs measureThresholds once for each row. Limits are inclusive: 2.5 gives the
    // moderate item, 2.49 gives none. A smaller priority is more urgent, and the ranks run across
    // measures, so torrential rain (1) outranks extreme heat (3) and severe gusts (6).
    void measureThresholds_data() {
        QTest::addColumn<QString>("measure");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("severity");
        QTest::addColumn<int>("priority");
        QTest::addColumn<QString>("shown");
        // An empty title: no item for the measure.
        QTest::newRow("rain 2.49") << "rain" << 2.49 << "" << "" << 0 << "";
        QTest::newRow("rain 2.5") << "rain" << 2.5 << "Moderate rainfall watch" << "watch" << 80 << "2.5 mm/hr";
        QTest::newRow("rain 7.5") << "rain" << 7.5 << "Heavy rainfall watch" << "warning" << 12 << "7.5 mm/hr";
        QTest::newRow("rain 15") << "rain" << 15.0 << "Intense rainfall detected" << "critical" << 2 << "15.0 mm/hr";
        QTest::newRow("rain 30") << "rain" << 30.0 << "Torrential rainfall detected" << "critical" << 1
                                 << "30.0 mm/hr";
        QTest::newRow("heat 26.99") << "heat" << 26.99 << "" << "" << 0 << "";
        QTest::newRow("heat 27") << "heat" << 27.0 << "Caution heat index" << "watch" << 85 << "27.0°C";
        QTest::newRow("heat 33") << "heat" << 33.0 << "Extreme caution heat index" << "warning" << 18 << "33.0°C";
        QTest::newRow("heat 42") << "heat" << 42.0 << "Danger heat index" << "critical" << 4 << "42.0°C";
        QTest::newRow("heat 52") << "heat" << 52.0 << "Extreme danger heat index" << "critical" << 3 << "52.0°C";
        QTest::newRow("gust 39.9") << "gust" << 39.9 << "" << "" << 0 << "";
        QTest::newRow("gust 40") << "gust" << 40.0 << "Wind gust watch" << "watch" << 90 << "40.0 km/h";
        QTest::newRow("gust 61.9") << "gust" << 61.9 << "Wind gust watch" << "watch" << 90 << "61.9 km/h";
        QTest::newRow("gust 62") << "gust" << 62.0 << "Strong wind gust warning" << "warning" << 28 << "62.0 km/h";
        QTest::newRow("gust 89") << "gust" << 89.0 << "Severe wind gust detected" << "critical" << 6 << "89.0 km/h";
    }

    void measureThresholds() {
        QFETCH(QString, measure);
        QFETCH(double, value);
        QFETCH(QString, title);
        QFETCH(QString, severity);
        QFETCH(int, priority);
        QFETCH(QString, shown);
        auto s = station("A");
        if (measure == QLatin1String("rain")) s.precipRate = value;
        if (measure == QLatin1String("heat")) s.heatIndex = value;
        if (measure == QLatin1String("gust")) s.windGust = value;
        const auto items = build({s});
        QCOMPARE(items.size(), 1);
        // The placeholder keeps the list at one item, so the size check passes for these rows too;
        // 999 is what shows that the measure stayed silent.
        if (title.isEmpty()) {
            QCOMPARE(items[0].priority, 999);
            return;
        }
        QCOMPARE(items[0].title, title);
        QCOMPARE(items[0].severity, severity);
        QCOMPARE(items[0].priority, priority);
        QCOMPARE(items[0].value, std::optional<QString>(shown));
        QCOMPARE(items[0].stationName, std::optional<QString>(QStringLiteral("Station A, Area A")));
    }

    void everyRuleInPriorityOrder() {
        auto rain = station("R");
        rain.precipRate = 31;
        auto heat = station("H");
        heat.heatIndex = 55;
        auto gust = station("G");
        gust.windGust = 95;
        auto qc = station("Q");
        qc.qcStatus = 0;
        // The stations are listed in the exact reverse of the expected order, so the check passes
        // only if the policy sorts. The readings rank 1, 3 and 6, then come offline at 20, QC at
        // 35 and delayed at 40.
        const auto items = build({station("D", "delayed"), qc, station("O", "offline"), gust, heat, rain});
        QStringList titles;
        QList<int> priorities;
        for (const auto &item : items) {
            titles << item.title;
            priorities << item.priority;
        }
        QCOMPARE(priorities, (QList<int>{1, 3, 6, 20, 35, 40}));
        QCOMPARE(titles.first(), QStringLiteral("Torrential rainfall detected"));
        QCOMPARE(titles.last(), QStringLiteral("1 station(s) delayed"));
        QCOMPARE(items[4].value, std::optional<QString>(QStringLiteral("QC 0")));
    }

    // Status words match in any letter case, and different words can share a group: Stale and
    // warning make two delayed, while unknown joins neither group. One item stands for the whole
    // group and takes its station, area and age from the group's first station in list order, here
    // O1 and D1.
    void statusCountsAndFirstStationNamed() {
        auto o1 = station("O1", "Offline");
        o1.minutesSinceLastReading = 125;
        auto d1 = station("D1", "Stale");
        d1.minutesSinceLastReading = 1;
        const auto items = build({station("X", "unknown"), d1, o1, station("O2", "offline"),
                                  station("D2", "warning"), station("O3", "OFFLINE")});
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].title, QStringLiteral("3 station(s) offline"));
        QCOMPARE(items[0].stationName, std::optional<QString>(QStringLiteral("Station O1, Area O1")));
        QCOMPARE(items[0].location, std::optional<QString>(QStringLiteral("Area O1")));
        QCOMPARE(items[0].value, std::optional<QString>(QStringLiteral("125 minutes ago")));
        QCOMPARE(items[1].title, QStringLiteral("2 station(s) delayed"));
        QCOMPARE(items[1].value, std::optional<QString>(QStringLiteral("1 minute ago")));
    }

    void statusWordsBeyondTheFirstFewAreStillCounted() {
        // Many distinct words come first; the ones that count come after, and
        // again in other cases, mixed among them.
        QList<MapStationModel> stations;
        for (int i = 0; i < 12; ++i) {
            const QByteArray word = "state-" + QByteArray::number(i);
            stations << station(word.constData(), word.constData());
        }
        // The three spellings of offline give 3, Stale and delayed give 2. The repeated state
        // words must stay uncounted.
        for (const char *word : {"offline", "state-3", "Stale", "OFFLINE", "state-11", "Offline", "delayed"})
            stations << station(word, word);
        const auto items = build(stations);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].title, QStringLiteral("3 station(s) offline"));
        QCOMPARE(items[1].title, QStringLiteral("2 station(s) delayed"));
    }

    // A live network held for a while gives its stations' ages as they are
    // now: the age it came with and the time since; history stays as it was.
    void stationAges_growWithTheTimeSinceTheNetworkCame_data() {
        // The time since is rounded to the nearest minute: 29 s adds 0, 30 s adds 1 and 3600 s
        // adds 60, so 125 becomes 185 and 1 becomes 61.
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("secondsSince");
        QTest::addColumn<QString>("offline");
        QTest::addColumn<QString>("delayed");
        QTest::newRow("live, just in") << true << 0 << "125 minutes ago" << "1 minute ago";
        QTest::newRow("live, 29 s on") << true << 29 << "125 minutes ago" << "1 minute ago";
        QTest::newRow("live, 30 s on") << true << 30 << "126 minutes ago" << "2 minutes ago";
        QTest::newRow("live, an hour on") << true << 3600 << "185 minutes ago" << "61 minutes ago";
        QTest::newRow("history, an hour on") << false << 3600 << "125 minutes ago" << "1 minute ago";
    }
    void stationAges_growWithTheTimeSinceTheNetworkCame() {
        QFETCH(bool, live);
        QFETCH(int, secondsSince);
        auto offline = station("O", "offline");
        offline.minutesSinceLastReading = 125;
        auto delayed = station("D", "delayed");
        delayed.minutesSinceLastReading = 1;
        // The last argument is when the network came and the one before it is the current time, so
        // they differ by secondsSince. The history row passes the same hour and must ignore it.
        const auto items = MonitoringMapAlertPolicy::build(live, std::nullopt, kNoon, {offline, delayed},
                                                           kNoon.addSecs(secondsSince), kNoon);
        QCOMPARE(items.size(), 2);
        QTEST(items[0].value.value_or(QString()), "offline");
        QTEST(items[1].value.value_or(QString()), "delayed");
    }

    void ageLabels() {
        // A missing age gets words of its own. Zero takes the singular form, as 1 does, so the
        // plural starts at 2.
        QCOMPARE(MonitoringMapAlertPolicy::ageLabel(std::nullopt), QStringLiteral("No recent reading"));
        QCOMPARE(MonitoringMapAlertPolicy::ageLabel(0), QStringLiteral("0 minute ago"));
        QCOMPARE(MonitoringMapAlertPolicy::ageLabel(2), QStringLiteral("2 minutes ago"));
    }

    void highestStationWinsAndTiesGoToTheEarlier() {
        auto a = station("A");
        a.windGust = 70;
        auto b = station("B");
        b.windGust = 70;
        auto low = station("L");
        low.windGust = 10;
        // The weak gust comes first and N has none, so position alone does not decide: 70 beats
        // 10, and of the two equal gusts the earlier is kept. The padded barangay must appear
        // trimmed in the message.
        const auto items = build({low, station("N"), a, b}, QStringLiteral("  Poblacion "));
        QCOMPARE(items[0].stationName, std::optional<QString>(QStringLiteral("Station A, Area A")));
        QCOMPARE(items[0].message, QStringLiteral("Strong gusts may affect light materials, road safety, and outdoor "
                                                  "operations. Selected barangay focus: Poblacion."));
    }

    void barangayOnlyScopesMeasureMessages() {
        // One station meets two rules: 8 mm/hr is heavy rain at 12 and offline ranks 20, so
        // items[0] is the measure and items[1] the status count. A barangay of blanks counts as no
        // choice.
        auto off = station("O", "offline");
        off.precipRate = 8;
        const auto items = build({off}, QStringLiteral("Poblacion"));
        QCOMPARE(items.size(), 2);
        QVERIFY(items[0].message.endsWith(QStringLiteral(" Selected barangay focus: Poblacion.")));
        QVERIFY(!items[1].message.contains(QStringLiteral("focus")));
        QVERIFY(!build({off}, QStringLiteral("   "))[0].message.contains(QStringLiteral("focus")));
    }

    // Name and area are trimmed, an area equal to the name in any letter case is left out, and a
    // blank name falls back to the id.
    void displayNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("shown");
        QTest::newRow("both") << " North Hub " << "Poblacion" << "North Hub, Poblacion";
        QTest::newRow("same in another case") << "Poblacion" << " POBLACION " << "Poblacion";
        QTest::newRow("no name") << "" << "Poblacion" << "ST-1, Poblacion";
        QTest::newRow("no area") << "North Hub" << "  " << "North Hub";
        QTest::newRow("nothing") << " " << "" << "ST-1";
    }

    void displayNames() {
        QFETCH(QString, name);
        QFETCH(QString, area);
        QFETCH(QString, shown);
        MapStationModel s;
        s.stationId = QStringLiteral("ST-1");
        s.stationName = name;
        s.neighborhood = area;
        QCOMPARE(MonitoringMapAlertPolicy::stationDisplayName(s), shown);
    }

    void timeLabels() {
        // Hour 0 must show as 12 AM. In live mode the label ignores this time and shows the
        // current one, hence 2:05 PM.
        const QDateTime midnight(QDate(2026, 3, 4), QTime(0, 5));
        QCOMPARE(MonitoringMapAlertPolicy::timeLabel(false, midnight, kNoon), QStringLiteral("Historical • 12:05 AM"));
        QCOMPARE(MonitoringMapAlertPolicy::timeLabel(true, midnight, kNoon), QStringLiteral("Live • 2:05 PM"));
        QCOMPARE(twelveHourClock(QTime(12, 0)), QStringLiteral("12:00 PM"));
    }
};

QTEST_GUILESS_MAIN(TestMonitoringMapAlertPolicy)
#include "tst_monitoring_map_alert_policy.moc"
