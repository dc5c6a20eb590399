/*
 * Feeds small JSON documents to the heat and wind analytics models, then checks the labels,
 * colours, row counts and chart geometry worked out from such values. No server is contacted and
 * no widget is built. A slot ending in _data fills a table, and the slot of the same name runs
 * once per row, fetching columns by name. The class has no fields, so the slots do not depend on
 * one another's order. Expected values often sit in pairs on both sides of a limit, so a shifted
 * breakpoint or a changed rounding rule fails here.
 */
#include "features/analytics/pages/wind_analytics_page.h"
#include "features/analytics/widgets/heat_card_rules.h"
#include "features/analytics/widgets/wind_chart_model.h"
#include "features/analytics/models/heat_temperature_analytics_model.h"
#include "features/analytics/models/wind_analytics_model.h"

#include <QTest>

using namespace tovran;

namespace {
// A bare scalar such as true or 1 is a complete JSON text here, so a table row can hold a value of
// whatever kind it needs.
Json parse(const QByteArray &text) { return Json::parse(text.toStdString()); }

// An argument left out, or given as {}, stays nullopt and means that the series has no reading in
// this bucket, which is different from a reading of 0.
WindHistoryPointModel bucket(std::optional<double> average, std::optional<double> maximum = std::nullopt,
                             std::optional<double> gust = std::nullopt) {
    WindHistoryPointModel p;
    p.averageWindSpeedKph = average;
    p.maximumWindSpeedKph = maximum;
    p.maximumWindGustKph = gust;
    return p;
}
} // namespace

class TstHeatWindAnalyticsRules : public QObject {
    Q_OBJECT

private slots:
    // Heat: one reading of "current_data_available" (a flag) and of the
    // lenient reals, integers and text lists shared with the other documents.
    void heatFlag_data() {
        // The value column holds JSON source, quotes included, so the text "1" and the number 1
        // are separate rows.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true;
        // Text is compared after trimming and without regard to case.
        QTest::newRow("YES text") << QByteArray("\" YeS \"") << true;
        QTest::newRow("one") << QByteArray("1") << true;
        QTest::newRow("one text") << QByteArray("\"1\"") << true;
        QTest::newRow("no text") << QByteArray("\"no\"") << false;
        QTest::newRow("zero") << QByteArray("0") << false;
        QTest::newRow("empty text") << QByteArray("\"\"") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void heatFlag() {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        const auto m = HeatTemperatureAnalyticsModel::fromJson(Json{{"summary", {{"current_data_available", parse(value)}}}});
        QCOMPARE(m.summary.currentDataAvailable, expected);
        // A document with no summary at all must read as false, not fail.
        QVERIFY(!HeatTemperatureAnalyticsModel::fromJson(Json::object()).summary.currentDataAvailable);
    }

    void heatFallbacks() {
        // Braced lists of pairs that begin with a string become JSON objects, so Json::array is
        // spelled out where a list is meant. The rankings mix a usable entry, an empty object and
        // the bare number 5.
        const Json data{
            {"summary", {{"highest_trusted_heat_index_c", "41.5"}, {"highest_heat_index_category", nullptr},
                         {"highest_trusted_temperature_c", "hot"}}},
            {"station_rankings", Json::array({Json{{"station_id", "IV1"}}, Json::object(), 5})},
            {"trend_analysis", {{"points_analyzed", "12"}}},
            {"decision_support", {{"recommended_actions", Json::array({"  Cool down  ", nullptr, "", 7})}}},
            {"data_quality", Json::object()}};
        const auto m = HeatTemperatureAnalyticsModel::fromJson(data);
        QCOMPARE(m.summary.highestTrustedHeatIndexC, std::optional<double>(41.5));
        // Text that is not a number leaves the optional unset, while "41.5" above is read as 41.5.
        QCOMPARE(m.summary.highestTrustedTemperatureC, std::nullopt);
        QCOMPARE(m.summary.highestHeatIndexCategory.label, QStringLiteral("No Trusted Data"));
        // Entries that hold nothing useful still produce a row of defaults, so positions match the
        // list that was sent.
        QCOMPARE(m.stationRankings.size(), 3);
        // The name falls back to the station id, and then to "--". The id itself gets no such
        // placeholder and stays empty in the next row.
        QCOMPARE(m.stationRankings[0].stationName, QStringLiteral("IV1"));
        QCOMPARE(m.stationRankings[1].stationName, QStringLiteral("--"));
        QCOMPARE(m.stationRankings[1].stationId, QString());
        QCOMPARE(m.stationRankings[2].freshnessStatus, QStringLiteral("offline"));
        QCOMPARE(m.trendAnalysis.pointsAnalyzed, 12);
        // Integer text must be written as an integer: "12" gives 12, but "12.0" is rejected and
        // gives 0 instead of being truncated.
        QCOMPARE(HeatTrendAnalysisModel::fromJson(Json{{"points_analyzed", "12.0"}}).pointsAnalyzed, 0);
        // Outer spaces are trimmed, null leaves no entry, and the number 7 is kept as the text
        // "7".
        QCOMPARE(m.decisionSupport.recommendedActions, QStringList({"Cool down", "7"}));
        QCOMPARE(m.decisionSupport.levelLabel, QStringLiteral("Needs Verification"));
        QCOMPARE(m.dataQuality.trustedStationCoveragePercent, 0.0);
        QCOMPARE(m.dataQuality.dataConfidence, QStringLiteral("unavailable"));
    }

    // The key maps match exactly as sent; capitals are another key.
    void heatColourMaps_data() {
        // The map column selects which of the three rule functions gets the key.
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QColor>("colour");
        // Muted is the expected answer for a key whose capitals differ from the known spelling, in
        // each of the three maps.
        const QColor muted = AppUiTheme::light().textMuted;
        QTest::newRow("urgent") << "level" << "urgent_coordination" << QColor(0xFF991B1B);
        QTest::newRow("safety") << "level" << "heat_safety_actions" << QColor(0xFFEA580C);
        QTest::newRow("routine") << "level" << "routine_monitoring" << QColor(0xFF16A34A);
        QTest::newRow("level capitals") << "level" << "HEAT_SAFETY_ACTIONS" << muted;
        QTest::newRow("verification") << "level" << "needs_verification" << muted;
        QTest::newRow("rapid rise") << "direction" << "rapidly_rising" << QColor(0xFFB91C1C);
        QTest::newRow("falling") << "direction" << "rapidly_falling" << QColor(0xFF0284C7);
        QTest::newRow("direction capitals") << "direction" << "Rising" << muted;
        QTest::newRow("moderate") << "confidence" << "moderate" << QColor(0xFFD97706);
        QTest::newRow("low") << "confidence" << "low" << AppUiTheme::light().danger;
        QTest::newRow("confidence capitals") << "confidence" << "High" << muted;
    }
    void heatColourMaps() {
        QFETCH(QString, map);
        QFETCH(QString, key);
        QFETCH(QColor, colour);
        const AppUiTheme ui = AppUiTheme::light();
        // A map name other than "level" or "direction" lands on confidence, so a typing slip in
        // the table would test the wrong function.
        const QColor got = map == "level"       ? HeatCardRules::levelColor(key, ui)
                           : map == "direction" ? HeatCardRules::directionColor(key, ui)
                                                : HeatCardRules::confidence(key, ui).color;
        QCOMPARE(got, colour);
    }

    void heatTextsAndHeights() {
        const AppUiTheme ui = AppUiTheme::light();
        // The flag outranks the status: true gives "Trusted" even for an offline station. With
        // false, the status decides between "Needs QC" and "Offline".
        QCOMPARE(HeatCardRules::freshnessChip(false, "online", ui).label, QStringLiteral("Needs QC"));
        QCOMPARE(HeatCardRules::freshnessChip(false, "offline", ui).label, QStringLiteral("Offline"));
        QCOMPARE(HeatCardRules::freshnessChip(true, "offline", ui).label, QStringLiteral("Trusted"));
        // Zero carries no sign, while a rise gets an explicit plus. The value -1.25 is exact in
        // binary, so -1.3 pins rounding a half away from zero.
        QCOMPARE(HeatCardRules::change(0.0), QStringLiteral("0.0°C"));
        QCOMPARE(HeatCardRules::change(-1.25), QStringLiteral("-1.3°C"));
        QCOMPARE(HeatCardRules::change(2.0), QStringLiteral("+2.0°C"));
        QCOMPARE(HeatCardRules::change(std::nullopt), QStringLiteral("--"));
        // Three names are listed and the rest counted: five groups leave 5 - 3 = 2 more. Exactly
        // three get no suffix.
        QCOMPARE(HeatCardRules::priorityGroups({"a", "b", "c", "d", "e"}), QStringLiteral("Priority groups: a, b, c +2 more"));
        QCOMPARE(HeatCardRules::priorityGroups({"a", "b", "c"}), QStringLiteral("Priority groups: a, b, c"));
        QCOMPARE(HeatCardRules::observationLine(QStringLiteral("yesterday")),
                 QStringLiteral("Latest stored observation: yesterday"));
        QCOMPARE(HeatCardRules::situation(false, ui).title, QStringLiteral("Current Operational Assessment Unavailable"));
        // Neighbouring arguments pin the exact steps: a third action appears at 185, a second note
        // at 190 and the analysis basis at 175.
        QCOMPARE(HeatCardRules::actionCount(184), 2);
        QCOMPARE(HeatCardRules::actionCount(185), 3);
        QCOMPARE(HeatCardRules::noteCount(189), 1);
        QCOMPARE(HeatCardRules::noteCount(190), 2);
        QVERIFY(!HeatCardRules::showsAnalysisBasis(174));
        QVERIFY(HeatCardRules::showsAnalysisBasis(175));
        // The smaller of two limits wins. Ten stations are cut to 4 rows at 200 and to 2 at 100,
        // while a single station gives one row even at 300.
        QCOMPARE(HeatCardRules::rankingRows(10, 200), 4);
        QCOMPARE(HeatCardRules::rankingRows(10, 100), 2);
        QCOMPARE(HeatCardRules::rankingRows(1, 300), 1);
        QCOMPARE(HeatCardRules::rankingRows(0, 300), 0);
    }

    // Wind: the reading rules of its document.
    void windReading() {
        // Mixes numbers, numeric text, wrong kinds and blanks, so that each fallback is reached
        // from one document. It has no decision_support part, which exercises the defaults checked
        // near the end.
        const Json data{
            {"summary", {{"trusted_station_count", "4"}, {"active_station_count", 5.9}, {"offline_station_count", "x"}}},
            {"history", Json::array({7, Json{{"bucket_time", "2026-03-07T02:00:00Z"}},
                                     Json{{"bucket_time", "2026-03-07T10:00:00"}}, Json{{"bucket_time", "soon"}}})},
            {"direction_distribution", Json::array({Json{{"percentage", nullptr}}})},
            {"station_rankings",
             Json::array({Json{{"station_name", "   "}, {"station_id", " IV7 "}, {"trusted", "yes "}},
                          Json{{"trusted", 2}}, Json{{"trusted", "maybe"}, {"qc_status", "0"}}})},
            {"thresholds", {{"strong_gust_kph", ""}, {"severe_gust_kph", "62"}}}};
        const auto m = WindAnalyticsModel::fromJson(data);
        QCOMPARE(m.summary.trustedStationCount, 4);
        // A real number is truncated, not rounded: 5.9 gives 5.
        QCOMPARE(m.summary.activeStationCount, 5);
        QCOMPARE(m.summary.offlineStationCount, 0);
        // The bare 7 still counts as a history point, with no time, no label and zero readings.
        QCOMPARE(m.history.size(), 4);
        QCOMPARE(m.history[0].bucketTime, std::nullopt);
        QCOMPARE(m.history[0].label, QString());
        QCOMPARE(m.history[0].readingCount, 0);
        // A trailing Z keeps the time in UTC. A time without an offset is given an explicit time
        // zone, so it does not depend on the local zone of the machine.
        QCOMPARE(m.history[1].bucketTime->timeSpec(), Qt::UTC);
        QCOMPARE(m.history[2].bucketTime->timeSpec(), Qt::TimeZone);
        QCOMPARE(m.history[3].bucketTime, std::nullopt);
        QCOMPARE(m.directionDistribution[0].percentage, 0.0);
        // A name made of blanks counts as missing, so the trimmed id takes its place.
        QCOMPARE(m.stationRankings[0].stationName, QStringLiteral("IV7"));
        QCOMPARE(m.stationRankings[0].stationId, QStringLiteral("IV7"));
        QVERIFY(m.stationRankings[0].trusted);
        QCOMPARE(m.stationRankings[1].stationName, QStringLiteral("Unknown station"));
        // The number 2 counts as true here, and so does "yes " with its trailing space, but
        // "maybe" does not.
        QVERIFY(m.stationRankings[1].trusted);
        QVERIFY(!m.stationRankings[2].trusted);
        // The text "0" is a real status of 0 and must stay distinct from an absent one.
        QCOMPARE(m.stationRankings[2].qcStatus, std::optional<qint64>(0));
        QCOMPARE(m.thresholds.strongGustKph, std::nullopt);
        QCOMPARE(m.thresholds.severeGustKph, std::optional<double>(62));
        QCOMPARE(m.decisionSupport.conditionLabel, QStringLiteral("Wind Condition"));
        QCOMPARE(m.decisionSupport.conditionSeverity, QStringLiteral("neutral"));
        // A history of the wrong kind reads as an empty list.
        QVERIFY(WindAnalyticsModel::fromJson(Json{{"history", Json::object()}}).history.isEmpty());
    }

    void windLabelsAndColours() {
        const AppUiTheme ui = AppUiTheme::light();
        // Wind severities ignore capitals, unlike the heat key maps above. The fallbacks differ
        // too: an unknown severity gets the primary colour, an unknown status the muted one.
        QCOMPARE(WindPageRules::severityColor("SEVERE", ui), ui.danger);
        QCOMPARE(WindPageRules::severityColor("Caution", ui), QColor(0xFFD97706));
        QCOMPARE(WindPageRules::severityColor("unknown", ui), ui.primary);
        QCOMPARE(WindPageRules::statusColor("Fresh", ui), QColor(0xFF16A34A));
        QCOMPARE(WindPageRules::statusColor("warning", ui), QColor(0xFFD97706));
        QCOMPARE(WindPageRules::statusColor("gone", ui), ui.textMuted);
        QCOMPARE(WindPageRules::qcLabel(true, 0, ui).label, QStringLiteral("Passed"));
        // With the flag false, the status number picks the text: 1 gives "Unavailable" and -1
        // gives "Not checked".
        QCOMPARE(WindPageRules::qcLabel(false, 1, ui).label, QStringLiteral("Unavailable"));
        QCOMPARE(WindPageRules::qcLabel(false, -1, ui).label, QStringLiteral("Not checked"));
        QCOMPARE(WindText::number(std::nullopt), QStringLiteral("--"));
        QCOMPARE(WindText::number(100.4), QStringLiteral("100"));
        // The number of decimals is chosen before rounding: 100.4 loses its decimal, but 99.96 is
        // still below 100, keeps one, and so prints as "100.0".
        QCOMPARE(WindText::number(99.96), QStringLiteral("100.0"));
        QCOMPARE(WindText::confidenceLabel(" HIGH "), QStringLiteral("High"));
        QCOMPARE(WindPageRules::thresholdsText({}), QStringLiteral("-- / -- km/h"));
        // A default summary holds no readings, so the cards must show placeholders instead of
        // zeros.
        const auto cards = WindPageRules::summaryCards(WindSummaryModel{});
        QCOMPARE(cards[0].value, QStringLiteral("-- km/h"));
        QCOMPARE(cards[0].subtitle, QStringLiteral("No trusted observation"));
        QCOMPARE(cards[2].subtitle, QStringLiteral("Direction unavailable"));
        QCOMPARE(WindPageRules::summaryCardsPerRow(1099), 2);
        QCOMPARE(WindPageRules::summaryCardsPerRow(599), 1);
        QVERIFY(!WindPageRules::headerBesideBanner(1499));
        QVERIFY(WindPageRules::headerBesideBanner(1500));
    }

    // The chart's scale and axis labels.
    void chartScale_data() {
        QTest::addColumn<QList<WindHistoryPointModel>>("history");
        QTest::addColumn<double>("yMax");
        QTest::addColumn<QStringList>("labels");
        // Labels run from the top line down in quarters of yMax. For 10 the steps are 10, 7.5, 5,
        // 2.5 and 0, and halves round up to 8 and 3.
        QTest::newRow("no values") << QList<WindHistoryPointModel>{bucket({}), bucket({})} << 10.0
                                   << QStringList{"10", "8", "5", "3", "0"};
        // The gust of 20 sets the scale, not the averages or maxima. The top becomes 23, and its
        // quarters 17.25, 11.5 and 5.75 print as 17, 12 and 6.
        QTest::newRow("largest 20 in any series") << QList<WindHistoryPointModel>{bucket(5, 8, 20), bucket({}, 12)}
                                                  << 23.0 << QStringList{"23", "17", "12", "6", "0"};
        // A largest value of 2 still gets a scale up to 10, the same as a chart with no values.
        QTest::newRow("small values") << QList<WindHistoryPointModel>{bucket(2)} << 10.0
                                      << QStringList{"10", "8", "5", "3", "0"};
    }
    void chartScale() {
        QFETCH(QList<WindHistoryPointModel>, history);
        QFETCH(double, yMax);
        QFETCH(QStringList, labels);
        const WindChartGeometry g(QSizeF(600, 250), history);
        QVERIFY(qAbs(g.yMax() - yMax) < 1e-9);
        QCOMPARE(g.axisLabels(), labels);
        // A value below zero is held at the bottom edge of the plot and not drawn under it.
        QCOMPARE(g.yOf(-5), WindChartGeometry::top + g.plotHeight());
        // The unit's title sits clear of the top line's label.
        QVERIFY(!WindChartGeometry::unitTitleRect().intersects(g.axisLabelRect(0)));
    }

    void chartRuns() {
        using Values = QList<std::optional<double>>;
        using Runs = QList<QList<int>>;
        // Runs hold bucket indexes, not speeds. Each gap ends a run, and the gap at the end adds
        // no empty one. The parentheses around the expected value keep the macro from splitting it
        // at its commas.
        QCOMPARE(WindChartGeometry::runs(Values{1, 2, {}, 3, 4, {}}), (Runs{{0, 1}, {3, 4}}));
        // A lone reading between gaps keeps a run of its own, so it is not lost.
        QCOMPARE(WindChartGeometry::runs(Values{{}, 5, {}}), (Runs{{1}}));
        QCOMPARE(WindChartGeometry::runs(Values{{}, {}}), Runs{});
    }

    void chartHoverZone() {
        const QList<WindHistoryPointModel> five(5, bucket(1));
        // The plot starts at x = 42, so the five points lie 100 apart at 42, 142, 242, 342 and
        // 442.
        const WindChartGeometry g(QSizeF(454, 250), five);  // plot width 400
        QCOMPARE(g.hoverIndexAt(31, 100), std::nullopt);
        QCOMPARE(g.hoverIndexAt(100, 226), std::nullopt);
        QCOMPARE(g.hoverIndexAt(100, 9), std::nullopt);
        // The zone reaches 10 beyond the first and last points: 32 and 452 still hit, while 31 and
        // 453 miss.
        QCOMPARE(g.hoverIndexAt(32, 100), std::optional<int>(0));
        QCOMPARE(g.hoverIndexAt(42, 100), std::optional<int>(0));
        QCOMPARE(g.hoverIndexAt(442, 100), std::optional<int>(4));
        QCOMPARE(g.hoverIndexAt(452, 100), std::optional<int>(4));
        QCOMPARE(g.hoverIndexAt(453, 100), std::nullopt);
        QCOMPARE(g.hoverIndexAt(92, 100), std::optional<int>(1));  // 0.125 × 4 = 0.5 rounds away from zero
        const WindChartGeometry one(QSizeF(454, 250), QList<WindHistoryPointModel>{bucket(1)});
        // A single point has no spacing to divide by, so it sits in the middle of the 400 wide
        // plot.
        QCOMPARE(one.xAt(0), 42 + 200.0);
        QCOMPARE(one.hoverIndexAt(40, 200), std::optional<int>(0));
        const WindChartGeometry narrow(QSizeF(200, 250), five);
        // With a width of 200 the right-hand limit would be 200 - 248 = -48, yet the tooltip stops
        // at 0.
        QCOMPARE(narrow.tooltipLeft(0), 0.0);
        // The last point is at 442, but the tooltip is held at 454 - 248 = 206.
        QCOMPARE(g.tooltipLeft(4), 454.0 - 248);
    }

    void hoverTexts() {
        WindHistoryPointModel p;
        // With neither time nor label the hover text is a sentence, while the axis text stays
        // empty.
        QCOMPARE(WindText::hoverTime(p), QStringLiteral("Observation time unavailable"));
        QCOMPARE(WindText::axisTime(p), QString());
        p.label = QStringLiteral("9 AM");
        QCOMPARE(WindText::hoverTime(p), QStringLiteral("9 AM"));
        p.bucketTime = QDateTime(QDate(2026, 3, 5), QTime(14, 5), Qt::UTC);  // 10:05 PM in Manila
        // The label is still "9 AM", so this also shows that a known time wins over it. 14:05 UTC
        // plus eight hours is 22:05 on the same day.
        QCOMPARE(WindText::hoverTime(p), QStringLiteral("Thu, Mar 5 • 10:05 PM"));
        QCOMPARE(WindText::compactTime(p.bucketTime), QStringLiteral("3/5 22:05"));
        QCOMPARE(WindText::hoverSpeed(std::nullopt), QStringLiteral("Unavailable"));
        QCOMPARE(WindText::hoverSpeed(12.34), QStringLiteral("12.3 km/h"));
    }
};

// The class uses Q_OBJECT in a source file, so the moc include has to follow it for the test slots
// to be found.
QTEST_MAIN(TstHeatWindAnalyticsRules)
#include "tst_heat_wind_analytics_rules.moc"
