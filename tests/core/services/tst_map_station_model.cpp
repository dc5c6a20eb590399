/*
 * Checks how one station object of the map reply becomes a MapStationModel: which JSON kinds are
 * refused, which are converted, and what stands in for missing values. Every case starts from the
 * same valid station and changes a few fields through a patch, so a row shows just what makes it
 * differ. Wrong kinds must raise MapStationFormatError, while missing optional fields must not.
 */
#include "core/services/map_station_model.h"

#include <QTest>

using namespace tovran;

namespace {
// Merges the patch into a valid station at the top level only, so a nested latest_reading replaces
// the whole value. The text \"<absent>\" removes the key, because a missing field and a null one
// are separate cases.
Json station(const char *extra) {
    Json object = Json::parse(R"({"id":7,"station_id":"IVALMO1","latitude":14.2,"longitude":121.15})");
    const Json patch = Json::parse(extra);
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.value().is_string() && it.value() == "<absent>") object.erase(it.key());
        else object[it.key()] = it.value();
    }
    return object;
}
} // namespace

class TestMapStationModel : public QObject {
    Q_OBJECT

private slots:
    void fromJson_rejectsWrongKinds_data() {
        QTest::addColumn<QByteArray>("patch");
        // An id must be written as an integer; 5.0 is refused although its value is whole. The
        // qc_status field is looser and takes 1.0, as the next test shows.
        QTest::newRow("real id") << QByteArray(R"({"id":5.0})");
        QTest::newRow("text id") << QByteArray(R"({"id":"5"})");
        // Coordinates are required: missing, null and text all fail, even when the text reads as a
        // number.
        QTest::newRow("latitude absent") << QByteArray(R"({"latitude":"<absent>"})");
        QTest::newRow("latitude null") << QByteArray(R"({"latitude":null})");
        QTest::newRow("latitude text") << QByteArray(R"({"latitude":"14.5"})");
        QTest::newRow("longitude bool") << QByteArray(R"({"longitude":true})");
        // A reading may be null or missing, but any other value must be an object, and its fields
        // must be of the right kind too.
        QTest::newRow("reading list") << QByteArray(R"({"latest_reading":[]})");
        QTest::newRow("temp text") << QByteArray(R"({"latest_reading":{"temp":"31"}})");
        QTest::newRow("uv object") << QByteArray(R"({"latest_reading":{"uv":{}}})");
        QTest::newRow("qc text") << QByteArray(R"({"latest_reading":{"qc_status":"1"}})");
        QTest::newRow("minutes text") << QByteArray(R"({"minutes_since_last_reading":"3"})");
    }
    void fromJson_rejectsWrongKinds() {
        QFETCH(QByteArray, patch);
        QVERIFY_THROWS_EXCEPTION(MapStationFormatError, MapStationModel::fromJson(station(patch.constData())));
    }

    void fromJson_readsValues() {
        const auto full = MapStationModel::fromJson(station(R"({
            "station_name":null, "neighborhood":"Poblacion", "latitude":14, "status":"Online",
            "minutes_since_last_reading":12.9, "last_obs_time_utc":"2024-01-01T00:00:00Z",
            "latest_reading":{"precip_rate":1.5,"temp":31,"qc_status":1.0,"wind_direction":270,
                              "obs_time_utc":null,"extra":"ignored"}})"));
        QCOMPARE(full.id, std::optional<qint64>(7));
        // The station name is null in the patch, so the station id takes its place.
        QCOMPARE(full.stationName, QStringLiteral("IVALMO1"));
        QCOMPARE(full.neighborhood, QStringLiteral("Poblacion"));
        // Written as the integer 14; coordinates take integers and reals alike.
        QCOMPARE(full.latitude, 14.0);
        QCOMPARE(full.status, QStringLiteral("Online"));
        QCOMPARE(full.temp, std::optional<double>(31.0));
        QCOMPARE(full.precipRate, std::optional<double>(1.5));
        QCOMPARE(full.windDirection, std::optional<double>(270.0));
        QVERIFY(!full.humidity);
        QCOMPARE(full.qcStatus, std::optional<qint64>(1));
        // Fractions are cut toward zero, not rounded: 12.9 gives 12 here, and -2.7 gives -2
        // further down.
        QCOMPARE(full.minutesSinceLastReading, std::optional<qint64>(12));
        // The reading's own time is null, so the station's last observation time is used.
        QCOMPARE(full.obsTimeUtc, std::optional<QString>(QStringLiteral("2024-01-01T00:00:00Z")));

        const auto bare = MapStationModel::fromJson(
            station(R"({"id":"<absent>","station_id":"<absent>","last_obs_time_utc":"T0","minutes_since_last_reading":-2.7})"));
        // Only the coordinates are truly required. A missing id is an empty optional, missing
        // texts are empty strings, and a missing status counts as offline.
        QVERIFY(!bare.id);
        QCOMPARE(bare.stationId, QString());
        QCOMPARE(bare.stationName, QString());
        QCOMPARE(bare.status, QStringLiteral("offline"));
        QVERIFY(!bare.qcStatus && !bare.temp && !bare.uv);
        QCOMPARE(bare.obsTimeUtc, std::optional<QString>(QStringLiteral("T0")));
        QCOMPARE(bare.minutesSinceLastReading, std::optional<qint64>(-2));

        const auto readingTime = MapStationModel::fromJson(
            station(R"({"station_name":"Hall","last_obs_time_utc":"old","latest_reading":{"obs_time_utc":"new"}})"));
        QCOMPARE(readingTime.stationName, QStringLiteral("Hall"));
        // When both times are present, the one inside the reading wins.
        QCOMPARE(readingTime.obsTimeUtc, std::optional<QString>(QStringLiteral("new")));
        // With neither time given, the result is an empty optional, not an empty string.
        QVERIFY(!MapStationModel::fromJson(station("{}")).obsTimeUtc);
    }
};

QTEST_GUILESS_MAIN(TestMapStationModel)
#include "tst_map_station_model.moc"
