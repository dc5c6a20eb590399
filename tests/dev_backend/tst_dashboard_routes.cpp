/*
 * Checks the dashboard, station and forecast routes at pinned moments, and above all that
 * different routes agree about the same moment. The tests read replies through get, with a staff
 * token taken in init where one is needed, then compare them with each other or with figures
 * worked out here from the stations' state. Time enters by setNow or by replacing the state's
 * clock, so it has to be moved before the requests that should see it. Readings come in
 * five-minute steps, which explains the expected times and counts. The last test compares two
 * backends set to the same moment.
 */
#include "support/backend_routes.h"

#include <nlohmann/json.hpp>

#include <QSet>
#include <QTest>

using Json = nlohmann::ordered_json;
using devbackend::BackendState;
using tovran::test::sendToBackend;
using tovran::test::WireReply;

namespace {

// Strings come back without quotes, other values as their JSON text, so whole reply bodies can be
// compared too.
QString str(const Json &value) {
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// A Wednesday afternoon in Manila (16:42) with a downpour over part of the city.
const QDateTime kNow(QDate(2026, 3, 11), QTime(8, 42, 30), Qt::UTC);

} // namespace

class TstDashboardRoutes : public QObject, tovran::test::BackendRoutes {
    Q_OBJECT

    QString staffToken_;

    // The id must be one of the seeded stations, since the lookup result is dereferenced at once.
    const devbackend::WeatherStation &station(const char *stationId) {
        return *state().stations.stationByStationId(QString::fromLatin1(stationId));
    }

private slots:
    void init() {
        QVERIFY(start(kNow));
        staffToken_ = tokenFor("staff@tovran.demo");
    }
    void cleanup() { stop(); }

    // The who column holds an email to sign in with, a raw token or nothing. The barangay
    // responder, who may read the alert center, is refused on the dashboard routes.
    void officeReads_needAnOfficeToken_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        QTest::newRow("no token") << QString() << 401;
        QTest::newRow("unknown token") << QStringLiteral("bogus") << 401;
        QTest::newRow("citizen") << QStringLiteral("citizen@tovran.demo") << 403;
        QTest::newRow("barangay responder") << QStringLiteral("bdrrm@tovran.demo") << 403;
        QTest::newRow("staff") << QStringLiteral("staff@tovran.demo") << 200;
        QTest::newRow("administrator") << QStringLiteral("admin@tovran.demo") << 200;
    }
    void officeReads_needAnOfficeToken() {
        QFETCH(QString, who);
        QFETCH(int, status);
        // An @ marks an account; "bogus" and the null string are passed on as tokens.
        const QString token = who.contains(QLatin1Char('@')) ? tokenFor(qPrintable(who)) : who;
        for (const char *path : {"/admin/dashboard/summary", "/admin/dashboard/station-health",
                                 "/admin/dashboard/rainfall-overview"}) {
            QCOMPARE(get(QString::fromLatin1(path), token).status, status);
        }
        // The public forecast answers whoever asks, even with a token that the other routes
        // reject.
        QCOMPARE(get(QStringLiteral("/public/weather/valmorant/forecast"), token).status, 200);
    }

    void summaryAndStationHealth_agree() {
        const auto summary = get(QStringLiteral("/admin/dashboard/summary"), staffToken_);
        const auto health = get(QStringLiteral("/admin/dashboard/station-health"), staffToken_);
        QCOMPARE(summary.status, 200);
        QCOMPARE(health.status, 200);
        const Json &totals = summary.data()["totals"];
        QCOMPARE(totals["stations"].get<int>(), 20);
        QCOMPARE(totals["active_stations"].get<int>(), 19);

        QMap<QString, int> counts;
        QMap<QString, QString> statusOf;
        for (const auto &item : health.data()["stations"]) {
            counts[str(item["status"])]++;
            statusOf[str(item["station_id"])] = str(item["status"]);
        }
        QCOMPARE(health.data()["stations"].size(), size_t(19));
        QVERIFY(!statusOf.contains(QStringLiteral("IVALMO20")));  // inactive: not monitored
        QCOMPARE(counts.value("online"), totals["online"].get<int>());
        QCOMPARE(counts.value("warning"), totals["warning"].get<int>());
        QCOMPARE(counts.value("offline"), totals["offline"].get<int>());
        // 15 online, 2 warning and 2 offline make up the 19 active stations.
        QCOMPARE(totals["online"].get<int>(), 15);
        // The seeded late stations: two delayed, two silent.
        QCOMPARE(statusOf.value("IVALMO07"), QStringLiteral("warning"));
        QCOMPARE(statusOf.value("IVALMO13"), QStringLiteral("warning"));
        QCOMPARE(statusOf.value("IVALMO16"), QStringLiteral("offline"));
        QCOMPARE(statusOf.value("IVALMO19"), QStringLiteral("offline"));

        const Json &system = summary.data()["system"];
        QCOMPARE(str(system["generated_at"]), QStringLiteral("2026-03-11T08:42:30Z"));
        // This is the newest five-minute slot at or before 08:42:30.
        QCOMPARE(str(system["last_success_pull_at"]), QStringLiteral("2026-03-11T08:40:00Z"));
        const auto alerts = summary.data()["alerts"];
        // Each active alert has one of three severities, so the three counts add up with nothing
        // left over.
        QCOMPARE(alerts["active"].get<int>(),
                 alerts["critical"].get<int>() + alerts["warning"].get<int>() + alerts["watch"].get<int>());
        QVERIFY(alerts["active"].get<int>() >= 4);  // at least the four late stations
    }

    void stationHealth_minutesFollowTheClock() {
        // Asks the route anew on each call, so a moved clock shows. The entry is returned as a
        // copy, as the reply ends with the call; an unknown id gives a null Json.
        const auto item = [&](const char *id) {
            const auto reply = get(QStringLiteral("/admin/dashboard/station-health"), staffToken_);
            for (const auto &entry : reply.data()["stations"])
                if (str(entry["station_id"]) == QLatin1String(id)) return entry;
            return Json();
        };
        // Healthy: newest reading at 08:40, 2.5 minutes before now.
        QCOMPARE(item("IVALMO01")["minutes_since_last_update"].get<double>(), 2.5);
        QCOMPARE(str(item("IVALMO01")["last_obs_time_utc"]), QStringLiteral("2026-03-11T08:40:00Z"));
        QVERIFY(item("IVALMO01")["latest_reading"]["temp_c"].is_number());
        // 200 minutes late: its newest reading is the slot at or before 05:22:30.
        QCOMPARE(item("IVALMO16")["minutes_since_last_update"].get<double>(), 202.5);
        QCOMPARE(str(item("IVALMO16")["status_label"]), QStringLiteral("Offline"));

        // 08:42:30 plus 40 minutes is 09:22:30; the newest slot is then 09:20, again 2.5 minutes
        // old.
        state().setNow(kNow.addSecs(40 * 60));
        QCOMPARE(item("IVALMO01")["minutes_since_last_update"].get<double>(), 2.5);
        QCOMPARE(str(item("IVALMO01")["last_obs_time_utc"]), QStringLiteral("2026-03-11T09:20:00Z"));
    }

    // A silent station went silent at one instant: as the clock runs on, its last reading stays
    // where it was, and every route that derives from it says the same.
    void silentStation_staysSilentFromOneInstant_asTheClockRunsOn() {
        QDateTime now = kNow;
        // The clock reads the local variable, so assigning to now moves the backend's time. As it
        // refers to a local, nothing may ask for the time after this function has returned.
        state().clock = [&now] { return now; };
        // Collects three strings in a fixed order: the last reading by station health, the last
        // reading by the map, and the description of the offline alert.
        const auto lastReadings = [&] {
            QStringList seen;
            const auto health = get(QStringLiteral("/admin/dashboard/station-health"), staffToken_);
            for (const Json &entry : health.data()["stations"])
                if (str(entry["station_id"]) == QLatin1String("IVALMO16")) seen << str(entry["last_obs_time_utc"]);
            const auto map = get(QStringLiteral("/stations/map"), staffToken_);
            for (const Json &row : map.data())
                if (str(row["station_id"]) == QLatin1String("IVALMO16")) seen << str(row["last_obs_time_utc"]);
            const auto center = get(QStringLiteral("/alert-center"), staffToken_);
            for (const Json &alert : center.data()["operational_alerts"])
                if (str(alert["id"]) == QLatin1String("station_offline-IVALMO16")) seen << str(alert["description"]);
            return seen;
        };
        const QStringList first = lastReadings();
        // A route without the station would add nothing, so three entries show that all of them
        // list it.
        QCOMPARE(first.size(), 3);
        QCOMPARE(first[0], QStringLiteral("2026-03-11T05:20:00Z"));
        QCOMPARE(first[1], first[0]);
        // The moments are 08:45:30, 09:02:30 and 09:57:30. The alert's description is compared as
        // well, so its wording can't depend on how much time has passed. After the loop, now stays
        // at the last of the three.
        for (const int minutes : {3, 20, 75}) {
            now = kNow.addSecs(minutes * 60);
            QCOMPARE(lastReadings(), first);
        }
        // Silent for longer as time passes: 200 minutes late at the start, and 75 more now.
        const auto health = get(QStringLiteral("/admin/dashboard/station-health"), staffToken_);
        // From 05:20:00 to 09:57:30 is 277.5 minutes, the 202.5 of the start and 75 more.
        for (const Json &entry : health.data()["stations"])
            if (str(entry["station_id"]) == QLatin1String("IVALMO16"))
                QCOMPARE(entry["minutes_since_last_update"].get<double>(), 202.5 + 75);
        // A healthy station keeps reporting.
        QCOMPARE(state().stations.telemetry(station("IVALMO01"), now).latest->obsTimeUtc,
                 QDateTime(QDate(2026, 3, 11), QTime(9, 55), Qt::UTC));
    }

    // Seven whole city days and today's readings so far.
    void history_coversAWeekOfWholeDaysOfFiveMinuteReadings() {
        auto &stations = state().stations;
        const auto &list = stations.observations(station("IVALMO01"), kNow);
        // A whole day has 24 * 12 = 288 readings, so seven have 2016. Today adds 200: from 00:05
        // to 16:40 in Manila, one every five minutes.
        QCOMPARE(int(list.size()), 7 * 24 * 12 + 200);
        QCOMPARE(list.back().obsTimeUtc, QDateTime(QDate(2026, 3, 11), QTime(8, 40), Qt::UTC));
        QCOMPARE(list.front().obsTimeUtc, QDateTime(QDate(2026, 3, 3), QTime(16, 5), Qt::UTC));  // 00:05 in Manila
        // Extending the series as time passes gives the readings a fresh series would have.
        const auto later = kNow.addSecs(5 * 3600);
        // A copy, unlike list above, so it stands apart from the series kept in stations. The call
        // for five hours later has to extend what the first call built.
        const auto extended = stations.observations(station("IVALMO01"), later);
        // A state with this one station, built from the same id, station id and coordinates, makes
        // its whole series in one go at the later moment.
        devbackend::StationsState fresh = devbackend::StationsState::fromSeed(Json::array(
            {{{"id", 1}, {"station_id", "IVALMO01"}, {"latitude", station("IVALMO01").latitude},
              {"longitude", station("IVALMO01").longitude}}}));
        const auto &rebuilt = fresh.observations(fresh.stations.front(), later);
        QCOMPARE(extended.size(), rebuilt.size());
        // 97 shares no factor with the 288 readings of a day, so the samples fall at different
        // times of day. The last reading's rain total is checked on its own after the loop, as the
        // stride misses it.
        for (size_t i = 0; i < rebuilt.size(); i += 97) {
            QCOMPARE(extended[i].obsTimeUtc, rebuilt[i].obsTimeUtc);
            QCOMPARE(extended[i].tempC, rebuilt[i].tempC);
            QCOMPARE(extended[i].precipTotalMm, rebuilt[i].precipTotalMm);
        }
        QCOMPARE(extended.back().precipTotalMm, rebuilt.back().precipTotalMm);
    }

    void rainfallPeaks_areTheHighestReadingsOfEachWindow() {
        const auto reply = get(QStringLiteral("/admin/dashboard/rainfall-overview"), staffToken_);
        QCOMPARE(reply.status, 200);
        const Json &peaks = reply.data()["peak_intensity"];
        // The day is the rainfall analytics' 24 hours: this hour (4 PM) and the 23 before, from 5 PM yesterday.
        const std::pair<const char *, QDateTime> windows[] = {
            {"last_1_hour", kNow.addSecs(-3600)},
            {"last_3_hours", kNow.addSecs(-3 * 3600)},
            {"last_24_hours", QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC)}};
        double previous = -1;
        for (const auto &[key, from] : windows) {
            // The expected peak is the highest rate among the active stations' readings since
            // from, taken from the state and not from a route. -1 lies below a real rate, so a
            // window without readings can't pass for one without rain.
            double highest = -1;
            for (const auto *active : state().stations.activeStations())
                for (const auto *reading : state().stations.observationsBetween(*active, from, kNow, kNow))
                    highest = std::max(highest, reading->precipRateMmPerHr);
            const Json &peak = peaks[key];
            QVERIFY2(peak.is_object(), key);
            QCOMPARE(peak["precip_rate_mm_per_hr"].get<double>(), highest);
            // The windows nest, from one hour to the day, so a longer one can't have a lower peak.
            QVERIFY(highest >= previous);
            previous = highest;
            // The station named in the peak is looked up by id, to confirm that it is active and
            // goes by the same name in both places.
            const auto *peakStation = state().stations.stationByStationId(str(peak["station_id"]));
            QVERIFY(peakStation && peakStation->isActive);
            QCOMPARE(str(peak["station_name"]), peakStation->stationName);
        }
        QVERIFY2(peaks["last_1_hour"]["precip_rate_mm_per_hr"].get<double>() > 0, "the pinned moment has rain");
    }

    // At one moment the dashboard, the alert command center, the monitoring
    // map's alert policy (worked out here from the map's own rows) and the
    // rainfall analytics tell one story.
    void routes_tellOneStory_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<int>("measuresRaised");  // of rain rate, heat index and gust
        // All three measures raise an alert at kNow, one on the dry day and none at night. The
        // counts keep a row from passing just because nothing was raised.
        QTest::newRow("downpour afternoon") << kNow << 3;
        QTest::newRow("dry hot afternoon") << QDateTime(QDate(2026, 3, 8), QTime(6, 42, 30), Qt::UTC) << 1;
        // The last day's downpour fell in the hour before its 24 hours began.
        QTest::newRow("night after a storm") << QDateTime(QDate(2026, 3, 10), QTime(19, 27), Qt::UTC) << 0;
    }
    void routes_tellOneStory() {
        QFETCH(QDateTime, moment);
        QFETCH(int, measuresRaised);
        // The clock has to be set before the first request, so that all the answers describe one
        // moment.
        state().setNow(moment);
        const Json summary = get(QStringLiteral("/admin/dashboard/summary"), staffToken_).data();
        const Json center = get(QStringLiteral("/alert-center"), staffToken_).data();
        const Json map = get(QStringLiteral("/stations/map"), staffToken_).data();
        const Json &alerts = center["operational_alerts"];

        // Dashboard and alert center count the same alerts.
        QMap<QString, int> bySeverity;
        for (const Json &alert : alerts) ++bySeverity[str(alert["severity"])];
        QCOMPARE(summary["alerts"]["active"].get<int>(), int(alerts.size()));
        QCOMPARE(summary["alerts"]["critical"].get<int>(), center["summary"]["critical_alerts"].get<int>());
        QCOMPARE(summary["alerts"]["critical"].get<int>(), bySeverity.value("critical"));
        QCOMPARE(summary["alerts"]["warning"].get<int>(), center["summary"]["warnings"].get<int>());
        QCOMPARE(summary["alerts"]["watch"].get<int>(), bySeverity.value("watch"));

        // The map's policy: offline stations critical, delayed ones a warning, and for each measure
        // the highest reading of the network by the same bands.
        const auto alertsOf = [&](const char *type) {
            // Maps station id to severity for one type of alert, so the result can be compared as
            // a whole with the maps built below.
            QMap<QString, QString> severityByStation;
            for (const Json &alert : alerts)
                if (alert["type"] == type) severityByStation[str(alert["source_station"]["station_id"])] = str(alert["severity"]);
            return severityByStation;
        };
        // The alerts to expect by the map's rows. Comparing whole maps catches a missing alert as
        // well as one too many.
        QMap<QString, QString> offline, delayed;
        for (const Json &row : map) {
            if (row["status"] == "offline") offline[str(row["station_id"])] = QStringLiteral("critical");
            if (row["status"] == "warning") delayed[str(row["station_id"])] = QStringLiteral("warning");
        }
        QCOMPARE(alertsOf("station_offline"), offline);
        QCOMPARE(alertsOf("station_delayed"), delayed);
        // Weather alerts can be critical too, so the offline stations are only the least number.
        QCOMPARE(summary["alerts"]["critical"].get<int>() >= int(offline.size()), true);

        struct Band {
            double from;
            const char *severity;
        };
        struct Measure {
            const char *type;
            const char *reading;
            std::vector<Band> bands;
        };
        // Bands run from the highest bound down, and the first one reached decides. A rain rate of
        // 20 skips 30 and meets 15, so it is critical; 7.5 is exactly a warning; 2.4 meets none.
        const Measure measures[] = {
            {"rainfall", "precip_rate", {{30, "critical"}, {15, "critical"}, {7.5, "warning"}, {2.5, "watch"}}},
            {"heat_index", "heat_index", {{52, "critical"}, {42, "critical"}, {33, "warning"}, {27, "watch"}}},
            {"wind", "wind_gust", {{89, "critical"}, {62, "warning"}, {40, "watch"}}}};
        // Makes severities comparable; an empty string ranks 0, below "watch".
        const auto rank = [](const QString &severity) {
            return severity == QLatin1String("critical") ? 3 : severity == QLatin1String("warning") ? 2 : severity == QLatin1String("watch") ? 1 : 0;
        };
        int raised = 0;
        for (const Measure &measure : measures) {
            // A silent station's last reading is hours old: the backend raises no weather alert from it.
            const Json *highest = nullptr;
            // Finds the row with the highest reading among the stations that aren't offline; on a
            // tie the first row stays.
            for (const Json &row : map)
                if (row["status"] != "offline" &&
                    (!highest || row["latest_reading"][measure.reading] > (*highest)["latest_reading"][measure.reading]))
                    highest = &row;
            QVERIFY(highest);
            QString expected;
            for (const Band &band : measure.bands) {
                if ((*highest)["latest_reading"][measure.reading].get<double>() < band.from) continue;
                expected = QLatin1String(band.severity);
                break;
            }
            // Several stations may have an alert of this type. The worst must match the band of
            // the highest reading, and the station with that reading must carry exactly that
            // severity. With no band reached both sides are empty, which means no alert of this
            // type.
            const auto raisedFor = alertsOf(measure.type);
            QString worst;
            for (const QString &severity : raisedFor)
                if (rank(severity) > rank(worst)) worst = severity;
            QVERIFY2(worst == expected, measure.type);
            QCOMPARE(raisedFor.value(str((*highest)["station_id"])), expected);
            raised += !expected.isEmpty();
        }
        QCOMPARE(raised, measuresRaised);

        // The dashboard's peaks are peak rain rates (mm/hr), the rainfall analytics' peak rates of the
        // same station over the same window: the hour's highest station rate ("1h"), the day's
        // highest hourly peak ("24h").
        const Json peaks = get(QStringLiteral("/admin/dashboard/rainfall-overview"), staffToken_).data()["peak_intensity"];
        const auto analytics = [&](const QString &query) {
            return get(QStringLiteral("/admin/rainfall-analytics?") + query, staffToken_).data();
        };
        // Buckets without a number are passed over; -1 means that none had one, which no real rate
        // equals.
        const auto highestOf = [](const Json &timeline, const char *key) {
            double best = -1;
            for (const Json &bucket : timeline["buckets"])
                if (bucket[key].is_number()) best = std::max(best, bucket[key].get<double>());
            return best;
        };
        // In the 24-hour view the rate is the secondary value, while the one-hour view below has
        // it as the primary one, hence the different keys.
        const Json dayWide = analytics(QStringLiteral("view_by=citywide&range=24h"));
        QCOMPARE(str(dayWide["timeline"]["secondary_metric"]), QStringLiteral("peak_rain_rate"));
        QCOMPARE(str(dayWide["timeline"]["secondary_unit"]), QStringLiteral("mm/hr"));
        const Json &day = peaks["last_24_hours"];
        QCOMPARE(day["precip_rate_mm_per_hr"].get<double>(), highestOf(dayWide["timeline"], "secondary_value"));
        // The same figure must come from the station named in the peak, so that a right number
        // with the wrong station fails.
        const Json dayOfStation =
            analytics(QStringLiteral("view_by=station&range=24h&station_id=") + str(day["station_id"]));
        QCOMPARE(day["precip_rate_mm_per_hr"].get<double>(), highestOf(dayOfStation["timeline"], "secondary_value"));

        const Json &hour = peaks["last_1_hour"];
        QCOMPARE(hour["precip_rate_mm_per_hr"].get<double>(),
                 highestOf(analytics(QStringLiteral("view_by=citywide&range=1h"))["timeline"], "primary_value"));
        const Json hourOfStation =
            analytics(QStringLiteral("view_by=station&range=1h&station_id=") + str(hour["station_id"]));
        QCOMPARE(hour["precip_rate_mm_per_hr"].get<double>(), highestOf(hourOfStation["timeline"], "primary_value"));
        // What fell at that station in the hour is the analytics' rolling hour of it.
        QCOMPARE(hour["precip_total_mm"].get<double>(),
                 hourOfStation["rolling_accumulations"]["stations"][0]["windows"]["1h"]["accumulation_mm"].get<double>());
    }

    void forecast_agreesWithTheStations() {
        const auto reply = get(QStringLiteral("/public/weather/valmorant/forecast"));
        QCOMPARE(reply.status, 200);
        const Json &data = reply.data();
        QCOMPARE(str(data["location"]["name"]), QStringLiteral("Valmorant City"));
        const Json &days = data["daily_forecast"];
        QCOMPARE(days.size(), size_t(7));
        QCOMPARE(str(days[0]["date"]), QStringLiteral("2026-03-11"));  // 16:42 in Manila
        QCOMPARE(str(days[0]["day_name"]), QStringLiteral("Wed"));
        QCOMPARE(str(days[6]["date"]), QStringLiteral("2026-03-17"));
        QCOMPARE(data["daily"].size(), size_t(7));
        for (const auto &day : days) {
            QVERIFY(day["temp_max_c"].get<double>() >= day["temp_min_c"].get<double>());
            QVERIFY(!str(day["weather_label"]).isEmpty());
        }

        // The current temperature is the mean of the stations online, leaving out delayed and
        // offline ones, rounded to one decimal: a mean of 27.46 gives round(274.6) / 10 = 27.5.
        double sum = 0;
        int online = 0;
        for (const auto *active : state().stations.activeStations()) {
            const auto telemetry = state().stations.telemetry(*active, kNow);
            if (telemetry.status != devbackend::TelemetryStatus::online) continue;
            sum += telemetry.latest->tempC;
            ++online;
        }
        QCOMPARE(online, 15);
        QCOMPARE(data["current"]["temperature_c"].get<double>(), std::round(sum / online * 10) / 10);
    }

    void replies_areDeterministic() {
        devbackend::DevBackend other;
        QVERIFY(other.listen());
        // Both backends must stand at the same moment, since the replies depend on it.
        other.state().setNow(kNow);
        // The other backend needs a token of its own, issued here without a sign-in request.
        const QString otherToken = other.state().issueToken(2, QStringLiteral("test"));
        for (const char *path : {"/admin/dashboard/summary", "/admin/dashboard/station-health",
                                 "/admin/dashboard/rainfall-overview", "/public/weather/valmorant/forecast"}) {
            // The bodies are compared as text, so the order of keys has to match too.
            QCOMPARE(str(sendToBackend(other, "GET", QString::fromLatin1(path), otherToken).body),
                     str(get(QString::fromLatin1(path), staffToken_).body));
        }
    }
};

QTEST_MAIN(TstDashboardRoutes)
#include "tst_dashboard_routes.moc"
