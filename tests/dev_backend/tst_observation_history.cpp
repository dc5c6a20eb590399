#include "support/backend_routes.h"

#include <nlohmann/json.hpp>

#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

// A Wednesday afternoon in Manila (16:42:30); the records then begin just after midnight on Mar 4.
const QDateTime kNow(QDate(2026, 3, 11), QTime(8, 42, 30), Qt::UTC);

std::string text(const Json &value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

} // namespace

// Readings of a period that has passed are the same whenever they are asked for, and every route
// cuts them from the same records.
class TstObservationHistory : public QObject, tovran::test::BackendRoutes {
    Q_OBJECT

    QString staff_;

    struct Day {
        std::string snapshot;  // the digest of a report's figures, whatever its format
        QList<QByteArray> csvRow;
        double heatIndexMax = 0;
        Json mapReading;
    };

    // The oldest day of the records, as a report, the heat analytics and the station map read it.
    Day oldestDay(const char *format) {
        Day day;
        const qint64 station = state().stations.stationByStationId(QStringLiteral("IVALMO01"))->id;
        Json body{{"report_type", "historical_weather_data"},
                  {"scope", "stations"},
                  {"weather_station_ids", {station}},
                  {"aggregation", "daily"},
                  {"statistics", {{"temperature", {"max"}}, {"heat_index", {"max"}}, {"rainfall", {"sum"}}}},
                  {"qc_filter", {0, 1, 2, 3}},
                  {"format", format},
                  {"period_start_at", "2026-03-04T00:00:00+08:00"},
                  {"period_end_at", "2026-03-05T00:00:00+08:00"}};
        if (std::string(format) == "xlsx") body["xlsx"] = Json{{"sheet_grouping", "single"}};
        const auto generated = send("POST", QStringLiteral("/admin/reports/generate"), staff_, &body);
        if (generated.status != 201) qWarning("%s", generated.body.dump().c_str());
        day.snapshot = text(generated.data()["snapshot_sha256"]);
        if (std::string(format) == "csv") {
            const auto exported =
                get(QStringLiteral("/admin/reports/%1/export-data").arg(generated.data()["id"].get<qint64>()), staff_);
            const QByteArray csv =
                QByteArray::fromBase64(QByteArray::fromStdString(text(exported.data()["content_base64"])));
            const auto lines = csv.split('\n');
            if (lines.size() > 1) day.csvRow = lines[1].trimmed().split(',');
        }
        const auto heat = get(QStringLiteral("/admin/heat-temperature-analytics?view_by=station&range=30d&station_id=IVALMO01"),
                              staff_);
        for (const Json &bucket : heat.data()["heat_index_history"])
            if (bucket["label"] == "Mar 4") day.heatIndexMax = bucket["max_heat_index_c"].is_number() ? bucket["max_heat_index_c"].get<double>() : -1;
        const auto map = get(QStringLiteral("/stations/map?as_of=2026-03-04T12:00:00%2B08:00"), staff_);
        for (const Json &row : map.data())
            if (row["station_id"] == "IVALMO01") day.mapReading = row["latest_reading"];
        return day;
    }

private slots:
    void init() {
        QVERIFY(start(kNow));
        staff_ = tokenFor("staff@tovran.demo");
    }
    void cleanup() { stop(); }

    void passedDay_readsTheSameAtEveryMomentInEveryFormat() {
        const Day first = oldestDay("pdf");
        QVERIFY(!first.snapshot.empty());
        QVERIFY(first.heatIndexMax > 0);
        QCOMPARE(QString::fromStdString(text(first.mapReading["obs_time_utc"])), QStringLiteral("2026-03-04T04:00:00Z"));

        // The next five-minute poll, and a day on: nothing of Mar 4 changes.
        Day later;
        for (const auto &[moment, format] : {std::pair(kNow.addSecs(4 * 60), "xlsx"), std::pair(kNow.addDays(1), "csv")}) {
            state().setNow(moment);
            later = oldestDay(format);
            QCOMPARE(QString::fromStdString(later.snapshot), QString::fromStdString(first.snapshot));
            QCOMPARE(later.heatIndexMax, first.heatIndexMax);
            QVERIFY(later.mapReading == first.mapReading);
        }
        // A whole day of five-minute readings, with the analytics' figure for it.
        const QList<QByteArray> &row = later.csvRow;
        QCOMPARE(row.size(), 9);
        QCOMPARE(row[3], QByteArray("2026-03-04T00:00:00+08:00"));
        QCOMPARE(row[5], QByteArray("288"));
        QCOMPARE(row[7], QByteArray::number(first.heatIndexMax, 'f', 1));

        // A look far before the records answers that moment and leaves them as they are.
        const auto january = get(QStringLiteral("/stations/map?as_of=2026-01-05T12:00:00%2B08:00"), staff_);
        QCOMPARE(january.status, 200);
        for (const Json &station : january.data())
            if (station["station_id"] == "IVALMO01")
                QCOMPARE(QString::fromStdString(text(station["latest_reading"]["obs_time_utc"])),
                         QStringLiteral("2026-01-05T04:00:00Z"));
        QCOMPARE(QString::fromStdString(oldestDay("csv").snapshot), QString::fromStdString(first.snapshot));
    }
};

QTEST_MAIN(TstObservationHistory)
#include "tst_observation_history.moc"
