/*
 * Drives the station map and citizen map layer routes over a backend restarted for each test run
 * at one fixed moment, and checks the replies against known station counts. Staff replies serve as
 * the reference: the citizen layers are recomputed from them and compared figure by figure. Other
 * cases cover looking back in time, the narrower view of responders, and the statuses sent when a
 * caller or parameter is refused. Start has to come before any token or request, since both belong
 * to the running backend.
 */
#include "support/backend_routes.h"

#include <nlohmann/json.hpp>

#include <QTest>

using Json = nlohmann::ordered_json;
using devbackend::BackendState;
using tovran::test::WireReply;

namespace {

// A string comes back without its JSON quotes. Any other value is dumped as text, so a null shows
// up as "null" in a failed comparison instead of throwing a type error.
QString str(const Json &value) {
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// The expected counts and ages hold for this moment only. The 06:00 UTC used by the as_of cases
// lies 2 h 42 min 30 s before it.
const QDateTime kNow(QDate(2026, 3, 11), QTime(8, 42, 30), Qt::UTC);

// The pointer leads into the given array, so that array must outlive it. An absent id gives
// nullptr, and the tests that dereference the result at once rely on the id being listed.
const Json *rowOf(const Json &rows, const char *stationId) {
    for (const auto &row : rows)
        if (row["station_id"] == stationId) return &row;
    return nullptr;
}

} // namespace

// QObject has to stay the first base, because moc requires it under multiple inheritance. The
// second base supplies the calls that start and stop the backend, send requests and issue tokens.
class TstStationMapRoutes : public QObject, tovran::test::BackendRoutes {
    Q_OBJECT

    QString staffToken_;

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // state left by another. The token is fetched after the start succeeds.
    void init() {
        QVERIFY(start(kNow));
        staffToken_ = tokenFor("staff@tovran.demo");
    }
    void cleanup() { stop(); }

    void liveMap_agreesWithTheDashboard() {
        const auto reply = get(QStringLiteral("/stations/map"), staffToken_);
        QCOMPARE(reply.status, 200);
        const Json &rows = reply.body["data"];
        QCOMPARE(rows.size(), size_t(19));  // the active stations
        QMap<QString, int> counts;
        // A status not seen before starts at zero. The three counts below add up to the 19 rows,
        // which leaves no room for a fourth status.
        for (const auto &row : rows) counts[str(row["status"])]++;
        QCOMPARE(counts.value("online"), 15);
        QCOMPARE(counts.value("warning"), 2);
        QCOMPARE(counts.value("offline"), 2);
        QCOMPARE(str((*rowOf(rows, "IVALMO07"))["status"]), QStringLiteral("warning"));
        QCOMPARE(str((*rowOf(rows, "IVALMO19"))["status"]), QStringLiteral("offline"));

        // Every layer's reading is present for a reporting station.
        const Json &reading = (*rowOf(rows, "IVALMO01"))["latest_reading"];
        // A null fails is_number, and passing the key as the message tells which reading was
        // lacking.
        for (const char *key : {"precip_rate", "precip_total", "temp", "heat_index", "dew_point", "humidity",
                                "wind_speed", "wind_gust", "wind_direction", "pressure", "uv"})
            QVERIFY2(reading[key].is_number(), key);
        QVERIFY(reading["qc_status"].is_number_integer());
        QVERIFY((*rowOf(rows, "IVALMO01"))["minutes_since_last_reading"].is_number());
    }

    void asOf_answersTheNetworkAsItWas_data() {
        QTest::addColumn<QString>("asOf");
        QTest::newRow("milliseconds") << QStringLiteral("2026-03-11T06:00:00.000Z");
        QTest::newRow("seconds") << QStringLiteral("2026-03-11T06:00:00Z");
        // 14:00 at +08:00 is 06:00 UTC, the same instant as the other two rows. The plus sign is
        // written %2B because a bare one in a query can be read as a space.
        QTest::newRow("offset") << QStringLiteral("2026-03-11T14:00:00%2B08:00");
    }
    void asOf_answersTheNetworkAsItWas() {
        QFETCH(QString, asOf);
        const auto reply = get(QStringLiteral("/stations/map?as_of=") + asOf, staffToken_);
        QCOMPARE(reply.status, 200);
        const Json &row = *rowOf(reply.body["data"], "IVALMO01");
        QCOMPARE(str(row["latest_reading"]["obs_time_utc"]), QStringLiteral("2026-03-11T06:00:00Z"));
        QCOMPARE(str(row["status"]), QStringLiteral("online"));
    }

    // Each responder gets the own barangay's stations only, so two barangays see two different maps.
    void responders_seeOnlyTheOwnBarangay_data() {
        QTest::addColumn<QString>("email");
        QTest::newRow("Santa Cruz") << QStringLiteral("bdrrm@tovran.demo");
        QTest::newRow("San Isidro") << QStringLiteral("bdrrm.sanisidro@tovran.demo");
    }
    void responders_seeOnlyTheOwnBarangay() {
        QFETCH(QString, email);
        const auto *account = state().accountByEmail(email);
        // Both parts must hold before the next line dereferences the account and its barangay id;
        // a failed QVERIFY leaves the function.
        QVERIFY(account && account->barangayId);
        const QString own = state().barangay(*account->barangayId)->name;
        const auto reply = get(QStringLiteral("/stations/map"), tokenFor(qPrintable(email)));
        QCOMPARE(reply.status, 200);
        const Json &rows = reply.body["data"];
        // An empty reply would pass the loop below without checking anything, and a full reply of
        // 19 would mean no narrowing took place.
        QVERIFY(!rows.empty());
        QVERIFY(rows.size() < size_t(19));
        for (const auto &row : rows) QCOMPARE(str(row["neighborhood"]), own);
    }

    void asOf_refusals_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        QTest::newRow("unreadable as_of") << QStringLiteral("?as_of=yesterday") << QStringLiteral("staff@tovran.demo")
                                          << 422;
        QTest::newRow("no token") << QString() << QString() << 401;
        QTest::newRow("citizen") << QString() << QStringLiteral("citizen@tovran.demo") << 403;
    }
    void asOf_refusals() {
        QFETCH(QString, query);
        QFETCH(QString, who);
        QFETCH(int, status);
        // An empty name stands for a caller with no token, so no sign-in is tried for it.
        const QString token = who.isEmpty() ? QString() : tokenFor(qPrintable(who));
        const auto reply = get(QStringLiteral("/stations/map") + query, token);
        QCOMPARE(reply.status, status);
        if (status == 422) QVERIFY(reply.body["errors"].contains("as_of"));
    }

    void futureAsOf_answersThePresent() {
        const auto live = get(QStringLiteral("/stations/map"), staffToken_);
        // The date lies after kNow. The whole data is compared, so the ages in minutes must also
        // be those of the present.
        const auto later = get(QStringLiteral("/stations/map?as_of=2027-01-01T00:00:00Z"), staffToken_);
        QCOMPARE(later.status, 200);
        QVERIFY(later.body["data"] == live.body["data"]);
    }

    // Each barangay reads its own reporting station, or the nearest reporting one when it has none
    // (or its station is disabled or silent), with the very figures the station map shows at the
    // same moment.
    void citizenLayers_matchTheStationMap() {
        const auto reply = get(QStringLiteral("/citizen/map/layers"), tokenFor("citizen@tovran.demo"));
        QCOMPARE(reply.status, 200);
        QCOMPARE(str(reply.data()["user_barangay"]["name"]), QStringLiteral("San Isidro"));
        const Json &layers = reply.data()["layers"];
        // Layers and barangays are paired by index below, so equal sizes keep every index in
        // range, and the id check confirms the order.
        QCOMPARE(layers.size(), state().barangays.size());
        // Held by value because the reply is a temporary, while the loop keeps pointers into these
        // rows.
        const Json stations = get(QStringLiteral("/stations/map"), staffToken_).data();
        // A station in "warning" still counts as reporting; only "offline" rules it out.
        const auto reporting = [](const Json &station) { return station["status"] != "offline"; };

        int borrowed = 0;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const Json &row = layers[i];
            const auto &barangay = state().barangays[i];
            QCOMPARE(row["barangay"]["id"].get<qint64>(), barangay.id);
            QCOMPARE(str(row["barangay"]["name"]), barangay.name);
            const Json *station = nullptr;
            // The first reporting station in map order wins. If the barangay's only station is
            // offline, the pointer stays null and the search by distance takes over.
            for (const auto &candidate : stations)
                if (!station && str(candidate["neighborhood"]) == barangay.name && reporting(candidate)) station = &candidate;
            if (!station) {
                ++borrowed;
                double best = 1e9;
                for (const auto &candidate : stations) {
                    if (!reporting(candidate)) continue;
                    const double dLat = candidate["latitude"].get<double>() - barangay.latitude;
                    // Away from the equator a degree of longitude covers less ground than one of
                    // latitude, so the gap is shrunk: 0.010 degrees east counts as 0.009695 and
                    // beats 0.010 north.
                    const double dLng = (candidate["longitude"].get<double>() - barangay.longitude) * 0.9695;
                    // Squared distances rank the same as real ones, so no root is needed. On a tie
                    // the earlier station stays.
                    if (dLat * dLat + dLng * dLng < best) {
                        best = dLat * dLat + dLng * dLng;
                        station = &candidate;
                    }
                }
            }
            const Json &reading = (*station)["latest_reading"];
            const Json &values = row["values"];
            const QString where = barangay.name;
            // JSON values are compared directly, with no tolerance, so a rounded figure would
            // fail.
            QVERIFY2(values["temperature_c"] == reading["temp"], qPrintable(where));
            QVERIFY2(values["heat_index_c"] == reading["heat_index"], qPrintable(where));
            QVERIFY2(values["humidity_percent"] == reading["humidity"], qPrintable(where));
            QVERIFY2(values["rainfall_rate_mm_hr"] == reading["precip_rate"], qPrintable(where));
            QVERIFY2(values["rainfall_total_mm"] == reading["precip_total"], qPrintable(where));
            QVERIFY2(values["wind_speed_kph"] == reading["wind_speed"], qPrintable(where));
            QVERIFY2(row["observed_at"] == reading["obs_time_utc"], qPrintable(where));
            QVERIFY2(row["status"] != "offline", qPrintable(where));
            // The citizen map hides where stations are.
            QVERIFY(!row.contains("station_id") && !row.contains("latitude"));
        }
        // Ten barangays have no station, one station is disabled and two have gone silent.
        QCOMPARE(borrowed, 13);
    }

    // Maharlika's own station went silent 53 hours ago: its last rain and heat index are not the
    // barangay's weather now.
    void citizenLayers_silentStation_givesWayToTheNearestReporting() {
        const Json stations = get(QStringLiteral("/stations/map"), staffToken_).data();
        const Json &ridge = *rowOf(stations, "IVALMO19");
        QCOMPARE(str(ridge["status"]), QStringLiteral("offline"));
        const Json layers = get(QStringLiteral("/citizen/map/layers"), tokenFor("citizen@tovran.demo")).data()["layers"];
        const Json *maharlika = nullptr;
        for (const auto &row : layers)
            if (row["barangay"]["name"] == "Maharlika") maharlika = &row;
        QVERIFY(maharlika);
        QCOMPARE(str((*maharlika)["status"]), QStringLiteral("online"));
        // A different observation time shows that the reading was not taken from the silent
        // station.
        QVERIFY((*maharlika)["observed_at"] != ridge["latest_reading"]["obs_time_utc"]);
        const QDateTime observed = QDateTime::fromString(str((*maharlika)["observed_at"]), Qt::ISODate);
        // The limit is 900 seconds: a reading from 08:30:00 is 750 seconds old and passes, one
        // from 08:27:00 is 930 and fails.
        QVERIFY2(observed.secsTo(kNow) <= 15 * 60, qPrintable(str((*maharlika)["observed_at"])));
    }

    void citizenLayers_refusals_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        // A missing token gives 401, while a known account of the wrong role gives 403.
        QTest::newRow("no token") << QString() << 401;
        QTest::newRow("staff") << QStringLiteral("staff@tovran.demo") << 403;
        QTest::newRow("responder") << QStringLiteral("bdrrm@tovran.demo") << 403;
    }
    void citizenLayers_refusals() {
        QFETCH(QString, who);
        QFETCH(int, status);
        const QString token = who.isEmpty() ? QString() : tokenFor(qPrintable(who));
        QCOMPARE(get(QStringLiteral("/citizen/map/layers"), token).status, status);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TstStationMapRoutes)
#include "tst_station_map_routes.moc"
