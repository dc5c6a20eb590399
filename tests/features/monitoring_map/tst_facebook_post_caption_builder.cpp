/*
 * Tests the text of the advisory posts built from station readings. The builder takes the
 * stations, a live flag, the timeline time and the present time, and build() picks the topic by
 * key. The tests cover the category limits, one whole caption word by word, and then parts of
 * captions for absent readings, wind direction, rounding, station summaries and the time stamp.
 * Captions are paragraphs parted by blank lines, and the checks on the condition paragraph rely on
 * that layout.
 */
#include "features/monitoring_map/models/facebook_post_caption_builder.h"

#include <QTest>

using namespace tovran;

namespace {
// Readings are left at their defaults, which the builder treats as no reading, so a test sets just
// the ones it needs.
MapStationModel station(const char *name, const char *area, const char *status = "online") {
    MapStationModel s;
    s.stationId = QString::fromLatin1(name).toUpper();
    s.stationName = QString::fromLatin1(name);
    s.neighborhood = QString::fromLatin1(area);
    s.status = QString::fromLatin1(status);
    return s;
}

// The two times differ in their hour so that a caption shows which of them was used.
const QDateTime kTimeline(QDate(2026, 3, 4), QTime(0, 5));
const QDateTime kNow(QDate(2026, 3, 4), QTime(12, 30));

// The condition is the third paragraph, after the title and the opening. value() gives an empty
// string when the caption has fewer paragraphs, so a short caption fails the comparison instead of
// stopping the run.
QString conditionOf(const QString &caption) {
    const auto paragraphs = caption.split(QStringLiteral("\n\n"));
    return paragraphs.value(2);
}
} // namespace

class TestFacebookPostCaptionBuilder : public QObject {
    Q_OBJECT

private slots:
    void categories_data() {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("category");
        // Negative and zero rates share a category. Above that, the upper limit belongs to the
        // lower band: 2.5 is still light, 7.5 moderate, 15 heavy and 30 intense, while 30.1 is
        // torrential.
        QTest::newRow("rain -1") << "rain" << -1.0 << "No rainfall";
        QTest::newRow("rain 0") << "rain" << 0.0 << "No rainfall";
        QTest::newRow("rain 0.1") << "rain" << 0.1 << "Light Rainfall";
        QTest::newRow("rain 2.5") << "rain" << 2.5 << "Light Rainfall";
        QTest::newRow("rain 7.5") << "rain" << 7.5 << "Moderate Rainfall";
        QTest::newRow("rain 15") << "rain" << 15.0 << "Heavy Rainfall";
        QTest::newRow("rain 30") << "rain" << 30.0 << "Intense Rainfall";
        QTest::newRow("rain 30.1") << "rain" << 30.1 << "Torrential Rainfall";
        QTest::newRow("heat 26.9") << "heat" << 26.9 << "Not Hazardous";
        QTest::newRow("heat 33") << "heat" << 33.0 << "Extreme Caution";
        QTest::newRow("heat 52") << "heat" << 52.0 << "Extreme Danger";
        QTest::newRow("temp 32") << "temp" << 32.0 << "Hot";
        QTest::newRow("humidity 40") << "humidity" << 40.0 << "Moderate humidity";
        QTest::newRow("humidity 70") << "humidity" << 70.0 << "Moderate humidity";
        QTest::newRow("humidity 70.1") << "humidity" << 70.1 << "High humidity";
        QTest::newRow("dew 24") << "dew" << 24.0 << "Very moist / oppressive humidity";
        QTest::newRow("wind 62") << "wind" << 62.0 << "Gale-force wind";
        QTest::newRow("wind 89") << "wind" << 89.0 << "Severe wind condition";
        // Here the limit belongs to the upper band: 11 is extreme and 10.9 is very high.
        QTest::newRow("uv 11") << "uv" << 11.0 << "Extreme";
        QTest::newRow("uv 10.9") << "uv" << 10.9 << "Very High";
    }
    void categories() {
        QFETCH(QString, scale);
        QFETCH(double, value);
        QFETCH(QString, category);
        using B = FacebookPostCaptionBuilder;
        // Scale names used in the table must be keys here; value() would give a null function
        // pointer for an unknown one, and the next statement calls it straight away.
        const QMap<QString, QString (*)(double)> scales{
            {QStringLiteral("rain"), &B::rainfallCategory},     {QStringLiteral("heat"), &B::heatIndexCategory},
            {QStringLiteral("temp"), &B::temperatureCategory},  {QStringLiteral("humidity"), &B::humidityCategory},
            {QStringLiteral("dew"), &B::dewPointCategory},      {QStringLiteral("wind"), &B::windCategory},
            {QStringLiteral("uv"), &B::uvCategory}};
        QCOMPARE(scales.value(scale)(value), category);
    }

    void rainfallCaption_whole() {
        auto dry = station("Hall", "Poblacion");
        dry.precipRate = 3.0;
        // Rates count whatever the station status: this one is stale, is summed up as delayed and
        // still supplies the highest reading. The status is matched without regard to case.
        auto wet = station("North", "Bagong Silang", "Stale");
        wet.precipRate = 8.04;
        // On an equal rate the station that comes first in the list is named, so North is expected
        // and not Late.
        auto tie = station("Late", "Elsewhere", "offline");
        tie.precipRate = 8.04;
        // The fourth station has a status outside the three counted groups. It adds to the total
        // of 4 but to none of the counts, so 1 + 1 + 1 falls short of it.
        const FacebookPostCaptionBuilder builder({dry, wet, tie, station("Quiet", "", "mystery")}, false, kTimeline,
                                                 kNow);
        const QString summary = QStringLiteral(
            "Station network status: 1 online, 1 delayed, and 1 offline out of 4 monitored station(s).");
        // 8.04 is shown with one decimal as 8.0 and, lying above 7.5 and not above 15, is heavy.
        // The live flag is false, so the opening uses the timeline, 12:05 AM.
        const QString expected =
            QStringLiteral("VALMORANT CITY RAINFALL MONITORING UPDATE\n\n"
                           "As of March 4, 2026 at 12:05 AM, TOVRAN Valmorant is monitoring rainfall conditions "
                           "across the city using historical monitoring data from registered weather monitoring "
                           "stations.\n\n"
                           "MONITORED CONDITION:\nHighest monitored rainfall rate: 8.0 mm/hr\n"
                           "Location/Station: North, Bagong Silang\nRainfall category: Heavy Rainfall\n\n"
                           "SITUATIONAL ASSESSMENT:\nAreas experiencing higher rainfall rates may have increased "
                           "risk of localized flooding, slippery roads, reduced visibility, and possible water "
                           "accumulation in low-lying or poor-drainage areas.\n\n"
                           "PUBLIC ADVISORY:\nResidents are advised to monitor official updates, avoid crossing "
                           "flooded roads or waterways, secure important belongings, and prepare for possible "
                           "changes in weather conditions. Barangay responders are encouraged to monitor "
                           "flood-prone and low-lying areas.\n\n") +
            summary +
            QStringLiteral("\n\nThis advisory is generated from the TOVRAN-AWS monitoring system and is intended for "
                           "public situational awareness. Conditions may vary per barangay and may change quickly."
                           "\n\nFor emergencies and official advisories, please follow the City Government of "
                           "Valmorant and TOVRAN Valmorant official channels.\n\n#ValmorantCity\n#TOVRAN\n"
                           "#WeatherMonitoring\n#DisasterPreparedness\n#PublicAdvisory\n\n"
                           "Data provided by Weather Underground.");
        QCOMPARE(builder.build(QStringLiteral("rainfall")), expected);
    }

    void zeroRainAndNoData() {
        // The area equals the station name apart from case, so the location line gives the name
        // once instead of "Hall, hall".
        auto still = station("Hall", "hall");
        // Zero is a reading, not a gap: it is reported as 0.0 mm/hr with its own category.
        still.precipRate = 0;
        const auto zero = FacebookPostCaptionBuilder({still}, true, kTimeline, kNow).build(QStringLiteral("rainfall"));
        QCOMPARE(conditionOf(zero), QStringLiteral("MONITORED CONDITION:\nHighest monitored rainfall rate: 0.0 mm/hr\n"
                                                   "Location/Station: Hall\nRainfall category: No rainfall"));

        // Without a reading the condition loses its location and category lines and the assessment
        // changes, but the advisory for the topic stays.
        const auto none = FacebookPostCaptionBuilder({station("Hall", "")}, true, kTimeline, kNow)
                              .build(QStringLiteral("uv"));
        QCOMPARE(conditionOf(none),
                 QStringLiteral("MONITORED CONDITION:\nNo valid UV Index reading is currently available from the "
                                "monitoring stations."));
        QVERIFY(none.contains(QStringLiteral("SITUATIONAL ASSESSMENT:\nTOVRAN will continue monitoring available UV "
                                             "and solar exposure reports.")));
        QVERIFY(none.contains(QStringLiteral("PUBLIC ADVISORY:\nUse sun protection")));
    }

    void windDirectionNamesTheFastestStation() {
        auto a = station("A", "");
        a.windSpeed = 12;
        a.windDirection = 200;
        auto b = station("B", "");
        // B is the faster station but has no direction. The 200 of A must not be borrowed for it.
        b.windSpeed = 25.55;
        const FacebookPostCaptionBuilder builder({a, b}, true, kTimeline, kNow);
        QCOMPARE(conditionOf(builder.build(QStringLiteral("wind_direction"))),
                 QStringLiteral("MONITORED CONDITION:\nHighest sustained wind speed: 25.6 km/h\nLocation/Station: B\n"
                                "Wind condition: Moderate wind\nWind direction: No valid direction reading available"));
        // The list in braces copies the stations, so the change needs a new builder to show. 87.6
        // is rounded to 88.
        b.windDirection = 87.6;
        QVERIFY(FacebookPostCaptionBuilder({a, b}, true, kTimeline, kNow)
                    .build(QStringLiteral("wind_direction"))
                    .contains(QStringLiteral("\nWind direction: 88°\n")));
    }

    void humidityHasNoDecimals_pressureNoCategory() {
        auto s = station("A", "");
        // The category comes from the unrounded value: 70.4 is shown as 70% yet rated high,
        // because it lies above 70.
        s.humidity = 70.4;
        s.pressure = 1009.25;
        const FacebookPostCaptionBuilder builder({s}, true, kTimeline, kNow);
        QVERIFY(builder.build(QStringLiteral("humidity"))
                    .contains(QStringLiteral("humidity: 70%\nLocation/Station: A\nHumidity condition: High humidity")));
        QVERIFY(conditionOf(builder.build(QStringLiteral("pressure"))).endsWith(QStringLiteral("Location/Station: A")));
    }

    void summaryCaptions_repeatTheSummary_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("quality") << "station_quality" << "VALMORANT CITY WEATHER STATION STATUS UPDATE";
        QTest::newRow("general") << "general_conditions" << "VALMORANT CITY WEATHER MONITORING UPDATE";
    }
    void summaryCaptions_repeatTheSummary() {
        QFETCH(QString, key);
        QFETCH(QString, title);
        const auto caption =
            FacebookPostCaptionBuilder({station("A", ""), station("B", "", "OFFLINE")}, true, kTimeline, kNow)
                .build(key);
        QVERIFY(caption.startsWith(title + QStringLiteral("\n\n")));
        QCOMPARE(caption.count(QStringLiteral("Station network status: 1 online, 0 delayed, and 1 offline out of 2 "
                                              "monitored station(s).")),
                 2);
    }

    // A live caption is stamped now; a historical one with the timeline.
    void captionTime() {
        // The key "x" names no topic and falls back to the citywide wording; an empty station list
        // is accepted too.
        const auto live = FacebookPostCaptionBuilder({}, true, kTimeline, kNow).build(QStringLiteral("x"));
        QVERIFY(live.contains(QStringLiteral("As of March 4, 2026 at 12:30 PM, TOVRAN Valmorant is monitoring "
                                             "citywide weather conditions using live monitoring data")));
        // Hour 0 is written as 12 AM, and the day has no leading zero.
        QCOMPARE(FacebookPostCaptionBuilder::formatDateTime(QDateTime(QDate(2026, 1, 9), QTime(0, 0))),
                 QStringLiteral("January 9, 2026 at 12:00 AM"));
        QCOMPARE(FacebookPostCaptionBuilder::formatDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 7))),
                 QStringLiteral("December 31, 2026 at 11:07 PM"));
    }
};

QTEST_GUILESS_MAIN(TestFacebookPostCaptionBuilder)
#include "tst_facebook_post_caption_builder.moc"
