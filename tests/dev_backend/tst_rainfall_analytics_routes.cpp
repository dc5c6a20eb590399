/*
 * Starts the development backend at a fixed moment and checks what its rainfall analytics route
 * answers over HTTP. A test asks for JSON with a staff token, then holds the answer against
 * another source: the dashboard summary, the observations in the backend's own state, or counts
 * that follow from the fixed clock. init() has to come first, since it starts the backend and
 * fetches the token that analytics() sends. A test can move the clock through state().setNow(),
 * and later requests are then answered for the new moment.
 */
#include "support/backend_routes.h"

#include <nlohmann/json.hpp>

#include <QTest>

#include <cmath>
using Json = nlohmann::ordered_json;
using devbackend::BackendState;
using tovran::test::WireReply;

namespace {

QString str(const Json &value) {
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// A Wednesday afternoon in Manila (16:42).
const QDateTime kNow(QDate(2026, 3, 11), QTime(8, 42, 30), Qt::UTC);

} // namespace

// QObject stands first among the bases because moc requires it. BackendRoutes is a private base
// that brings start(), stop(), get(), tokenFor() and state(). Qt Test calls init() and cleanup()
// around each data row as well as each plain test, so the backend is restarted between rows.
class TstRainfallAnalyticsRoutes : public QObject, tovran::test::BackendRoutes {
    Q_OBJECT

    QString staffToken_;

    WireReply analytics(const QString &query) { return get(QStringLiteral("/admin/rainfall-analytics?") + query, staffToken_); }

private slots:
    void init() {
        QVERIFY(start(kNow));
        staffToken_ = tokenFor("staff@tovran.demo");
    }
    void cleanup() { stop(); }

    void refusals_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("field");
        QTest::newRow("no token") << "" << "view_by=citywide&range=24h" << 401 << "";
        QTest::newRow("responder") << "bdrrm@tovran.demo" << "view_by=citywide&range=24h" << 403 << "";
        QTest::newRow("unknown range") << "staff@tovran.demo" << "view_by=citywide&range=2w" << 422 << "range";
        QTest::newRow("unknown view") << "staff@tovran.demo" << "view_by=barangay&range=24h" << 422 << "view_by";
        QTest::newRow("unknown station") << "staff@tovran.demo" << "view_by=station&range=24h&station_id=NOPE" << 422
                                         << "station_id";
        // Month and day lack their leading zeros, so the date is refused instead of being read as
        // 1 March.
        QTest::newRow("bad date") << "staff@tovran.demo" << "view_by=citywide&range=24h&ranking_date=2026-3-1" << 422
                                  << "ranking_date";
    }
    void refusals() {
        QFETCH(QString, who);
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(QString, field);
        // An empty address means a request without a token, which must give 401; a known user
        // whose role does not fit gets 403.
        const QString token = who.isEmpty() ? QString() : tokenFor(qPrintable(who));
        const auto reply = get(QStringLiteral("/admin/rainfall-analytics?") + query, token);
        QCOMPARE(reply.status, status);
        if (!field.isEmpty()) QVERIFY(reply.body["errors"].contains(field.toStdString()));
    }

    void citywide_agreesWithTheDashboard() {
        const auto reply = analytics("view_by=citywide&range=24h");
        QCOMPARE(reply.status, 200);
        const auto dashboard = get(QStringLiteral("/admin/dashboard/summary"), staffToken_);
        const Json &summary = reply.data()["summary"];
        const Json &totals = dashboard.data()["totals"];
        QCOMPARE(summary["active_station_count"].get<int>(), totals["active_stations"].get<int>());
        QCOMPARE(summary["fresh_trusted_station_count"].get<int>(), totals["online"].get<int>());
        QCOMPARE(summary["stale_station_count"].get<int>(), totals["warning"].get<int>());

        // Keyed by station id, so a station listed twice would leave fewer than 19 entries.
        QMap<QString, Json> windows;
        for (const auto &station : reply.data()["rolling_accumulations"]["stations"])
            windows[str(station["station_id"])] = station["windows"];
        QCOMPARE(windows.size(), 19);
        QVERIFY(windows["IVALMO01"]["1h"]["is_complete"].get<bool>());
        QVERIFY(!windows["IVALMO07"]["1h"]["is_complete"].get<bool>());  // 25 minutes behind
        // An incomplete window still carries the sum of what did arrive. A window without readings
        // holds null, so that silence is not mistaken for a dry hour.
        QVERIFY(windows["IVALMO07"]["24h"]["accumulation_mm"].is_number());
        QVERIFY(windows["IVALMO19"]["1h"]["accumulation_mm"].is_null());  // silent for days

        const Json &timeline = reply.data()["timeline"];
        QCOMPARE(timeline["buckets"].size(), size_t(24));
        // The hour in progress is the last bucket: 08:42 UTC is 16:42 in Manila, hence 4 PM.
        QCOMPARE(str(timeline["buckets"].back()["label"]), QStringLiteral("4 PM"));
        QCOMPARE(timeline["buckets"].back()["expected_station_count"].get<int>(), 19);
    }

    void ranges_beyondTheWeekAreGaps_data() {
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("buckets");
        QTest::addColumn<int>("gaps");
        QTest::newRow("1h") << "1h" << 12 << 0;
        QTest::newRow("7d") << "7d" << 7 << 0;
        QTest::newRow("30d") << "30d" << 30 << 22;  // the week reaches into an eighth day
        // Twelve monthly buckets: the readings begin on 4 March, so March alone has values and the
        // other eleven are gaps.
        QTest::newRow("1y") << "1y" << 12 << 11;
    }
    void ranges_beyondTheWeekAreGaps() {
        QFETCH(QString, range);
        QFETCH(int, buckets);
        QFETCH(int, gaps);
        const auto reply = analytics("view_by=citywide&range=" + range);
        QCOMPARE(reply.status, 200);
        const Json &list = reply.data()["timeline"]["buckets"];
        QCOMPARE(int(list.size()), buckets);
        int found = 0;
        for (const auto &bucket : list) {
            // A null value marks a gap. Such a bucket must also say "missing" and count no
            // reporting station, so the three fields cannot contradict each other.
            if (!bucket["primary_value"].is_null()) continue;
            ++found;
            QCOMPARE(str(bucket["quality"]), QStringLiteral("missing"));
            QCOMPARE(bucket["reporting_station_count"].get<int>(), 0);
        }
        QCOMPARE(found, gaps);
    }

    void stationView_andRankingDate() {
        // The id is sent in lower case on purpose: the route must still find IVALMO04, or the
        // counts of one station below would not hold.
        const auto reply = analytics("view_by=station&range=7d&station_id=ivalmo04&ranking_date=2026-03-09");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data()["timeline"]["buckets"][0]["expected_station_count"].get<int>(), 1);
        const Json &rankings = reply.data()["station_rankings"];
        QCOMPARE(rankings.size(), size_t(1));
        // The ranking is the rain of that local day, from the same readings as everything else.
        const auto &station = *state().stations.stationByStationId(QStringLiteral("IVALMO04"));
        // Local midnight written with a fixed offset of eight hours, which is 2026-03-08T16:00Z;
        // the range ends one day later.
        const QDateTime from(QDate(2026, 3, 9), QTime(0, 0), Qt::OffsetFromUTC, 8 * 3600);
        double rain = 0;
        for (const auto *o : state().stations.observationsBetween(station, from, from.addDays(1), kNow))
            rain += o->precipRateMmPerHr * 5 / 60.0;
        // A reading stands for five minutes, so a rate of 12 mm/h adds 12 * 5 / 60 = 1 mm. The sum
        // is rounded to two decimals to match the route, so 1.236 becomes 1.24.
        QCOMPARE(rankings[0]["rain_accumulation_mm"].get<double>(), std::round(rain * 100) / 100);

        // Without a station the station view covers the network; rankings come largest first.
        const auto all = analytics("view_by=station&range=24h&ranking_date=2026-03-09");
        QCOMPARE(all.data()["station_rankings"].size(), size_t(19));
        // Starts above any plausible rainfall so that the first row passes; equal neighbours are
        // allowed.
        double previous = 1e9;
        for (const auto &row : all.data()["station_rankings"]) {
            QVERIFY(row["rain_accumulation_mm"].get<double>() <= previous);
            previous = row["rain_accumulation_mm"].get<double>();
        }
    }

    // The highest rate and the largest day of rain name a station only when
    // there was rain to name it for.
    void summary_namesStationsOnlyForRain() {
        // Copied by value, because the reply is a temporary that is gone after this statement.
        const Json wet = analytics("view_by=citywide&range=24h").data()["summary"];
        QVERIFY(wet["highest_current_rain_rate_mm_hr"].get<double>() > 0);
        QVERIFY(wet["highest_rain_rate_station_name"].is_string());
        QVERIFY(wet["highest_accumulation_station_name"].is_string());

        // The running backend takes the new time at once, so the same query now describes 14:42 on
        // 8 March.
        state().setNow(QDateTime(QDate(2026, 3, 8), QTime(6, 42, 30), Qt::UTC));  // a dry day
        const Json dry = analytics("view_by=citywide&range=24h").data()["summary"];
        QCOMPARE(dry["stations_currently_detecting_rain"].get<int>(), 0);
        QCOMPARE(dry["highest_current_rain_rate_mm_hr"].get<double>(), 0.0);
        QVERIFY2(dry["highest_rain_rate_station_name"].is_null(), dry.dump().c_str());
        QCOMPARE(dry["highest_station_accumulation_24h_mm"].get<double>(), 0.0);
        QVERIFY2(dry["highest_accumulation_station_name"].is_null(), dry.dump().c_str());
    }

    void stationList_offersTheRegistry() {
        const auto reply = get(QStringLiteral("/admin/weather-stations"), staffToken_);
        QCOMPARE(reply.status, 200);
        // The registry lists 20 stations while the citywide analytics above count 19, so the two
        // numbers must not be merged into one constant.
        QCOMPARE(reply.data().size(), size_t(20));
        QCOMPARE(reply.data()[0].size(), size_t(15));
        QCOMPARE(str(reply.data()[0]["station_id"]), QStringLiteral("IVALMO01"));
        QCOMPARE(get(QStringLiteral("/admin/weather-stations"), QString()).status, 401);
    }
};

// Needs an event loop but no display. The .moc include after it is required because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstRainfallAnalyticsRoutes)
#include "tst_rainfall_analytics_routes.moc"
