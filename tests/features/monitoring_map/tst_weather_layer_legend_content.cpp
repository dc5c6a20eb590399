/*
 * Checks the texts, counts and colours that go with a weather layer: how many stations have data
 * for it, which levels its legend lists, the share of stations covered, and a station tile's name,
 * subtitle and status colours. The tests build stations by hand and set just the fields that
 * matter, leaving optional readings unset to stand for missing data. The functions are called
 * directly with these values, so no server, window or application object is needed.
 */
#include "features/monitoring_map/models/weather_layer_legend_content.h"

#include <QTest>

using namespace tovran;

namespace {
// Stations 0 to 6 have a temperature and 7 to 9 have none, so a count of 7 means that missing
// readings were left out and 10 that the whole list was counted.
QList<MapStationModel> tenStations() {
    QList<MapStationModel> stations(10);
    for (int i = 0; i < 10; ++i) {
        stations[i].stationId = QStringLiteral("S%1").arg(i);
        if (i < 7) stations[i].temp = 30;
    }
    return stations;
}
} // namespace

class TestWeatherLayerLegendContent : public QObject {
    Q_OBJECT

private slots:
    void counts_perLayer() {
        auto stations = tenStations();
        QCOMPARE(weatherLayerLegendContent(QStringLiteral("temperature"), stations)->countText,
                 QStringLiteral("7 station(s) with temperature data"));
        const auto quality = weatherLayerLegendContent(QStringLiteral("station_quality"), stations);
        QCOMPARE(quality->countText, QStringLiteral("10 station(s) evaluated"));
        QCOMPARE(quality->levels.first().keyText(), QStringLiteral("online_qc_passed"));
        // A speed without a direction still counts for the wind-direction legend.
        stations[0].windSpeed = 12;
        stations[1].windDirection = 90;
        const auto wind = weatherLayerLegendContent(QStringLiteral("wind_direction"), stations);
        // Station 0 counts by its speed and station 1 by its direction, which makes 2.
        QCOMPARE(wind->countText, QStringLiteral("2 station(s) with wind data"));
        QCOMPARE(wind->title, QStringLiteral("Wind Direction Layer"));
        QCOMPARE(wind->levels.size(), 5);
        // This layer name yields no content at all, so a caller has to test the result before
        // using it.
        QVERIFY(!weatherLayerLegendContent(QStringLiteral("rainfall"), stations));
        // No heat index is set on these stations; the 7 are those with a temperature.
        QCOMPARE(heatIndexStationCount(stations), 7);
    }

    void rainSignal_countsTheDailyTotalToo() {
        QList<MapStationModel> stations(3);
        stations[0].precipRate = 0;
        stations[0].precipTotal = 3.2;
        stations[1].precipRate = 0;
        stations[2].precipRate = 0.2;
        // Station 0 counts by its total of 3.2 although its rate is 0, and station 2 by its rate
        // of 0.2. Station 1 has a rate, but a rate of 0 is no rain signal.
        QCOMPARE(rainSignalStationCount(stations), 2);
    }

    void coverageShare_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("2 of 7") << 2 << 7 << "28.6%";
        // An empty list gives a share of zero instead of a division by zero. In the row above, 2 /
        // 7 is 28.57 percent, rounded to one decimal.
        QTest::newRow("none of 0") << 0 << 0 << "0.0%";
        QTest::newRow("all") << 7 << 7 << "100.0%";
    }
    void coverageShare() {
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(QString, text);
        QCOMPARE(coverageShareText(count, total), text);
    }

    void stationTile_fallbacksAndColours() {
        MapStationModel station;
        station.stationId = QStringLiteral("IVALMO07");
        station.stationName = QStringLiteral("   ");
        station.neighborhood = QString();
        // A name made of blanks counts as missing and falls back to the station id; the subtitle
        // does the same for a null neighborhood.
        QCOMPARE(stationDisplayName(station), QStringLiteral("IVALMO07"));
        QCOMPARE(stationSubtitle(station), QStringLiteral("IVALMO07"));
        station.stationName = QStringLiteral(" Hilltop ");
        QCOMPARE(stationDisplayName(station), QStringLiteral("Hilltop"));
        // rgba() packs alpha first, so the leading FF means fully opaque, for the soft colours
        // too.
        QCOMPARE(stationTileStatusColor(QStringLiteral("WARNING")).rgba(), 0xFFF59E0Bu);
        QCOMPARE(stationTileStatusSoftColor(QStringLiteral("WARNING")).rgba(), 0xFFFEF3C7u);
        QCOMPARE(stationTileStatusColor(QStringLiteral("stale")).rgba(), 0xFF2563EBu);
        QCOMPARE(stationTileStatusSoftColor(QStringLiteral("delayed")).rgba(), 0xFFDBEAFEu);
        QCOMPARE(stationTileStatusColor(QStringLiteral("Offline")).rgba(), 0xFFDC2626u);
    }
};

QTEST_APPLESS_MAIN(TestWeatherLayerLegendContent)
#include "tst_weather_layer_legend_content.moc"
