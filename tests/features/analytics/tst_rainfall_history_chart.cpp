/*
 * Checks the rainfall history chart from its arithmetic up to the card around it. Lists of
 * optional values are turned into points, where a missing value means a gap, and go first to the
 * geometry for positions, labels, hover and tooltip boxes. The text helpers are compared as plain
 * strings, the painter by reading pixels from an image, and the live widget by sending it pointer
 * events. The card test records callbacks in order. No test shares state with another, and most
 * expected numbers follow from a 328 x 248 chart with a 300 x 200 plot.
 */
#include "features/analytics/widgets/analytics_card_parts.h"
#include "features/analytics/widgets/interactive_rainfall_chart.h"
#include "features/analytics/widgets/rainfall_history_chart_card.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

using namespace tovran;

namespace {
using Values = QList<std::optional<double>>;

// Each value is stored twice, in the point and in its bucket, so that code reading either one sees
// the same thing. nullopt marks a gap, which is not the same as a measured 0.0.
QList<RainfallChartPoint> pointsOf(const Values &values) {
    QList<RainfallChartPoint> points;
    for (int i = 0; i < values.size(); ++i) {
        RainfallTimelineBucketModel bucket;
        bucket.label = QStringLiteral("B%1").arg(i);
        bucket.primaryValue = values[i];
        points << RainfallChartPoint{bucket.label, values[i], bucket};
    }
    return points;
}

// Goes through pointsOf so that a card and a bare chart given the same values get identical
// buckets.
RainfallTimelineModel timelineOf(const Values &values) {
    RainfallTimelineModel timeline;
    for (const auto &point : pointsOf(values)) timeline.buckets << point.bucket;
    return timeline;
}

StationManagementModel choice(const char *id, const char *name) {
    StationManagementModel station;
    station.stationId = QString::fromUtf8(id);
    station.stationName = QString::fromUtf8(name);
    return station;
}

// Sends the move straight to the widget, so no real cursor is needed and the position may lie
// outside it. With no button held, Qt only delivers such a move to a widget that has mouse
// tracking on, so the hover tests depend on that as well.
void moveTo(QWidget *widget, QPointF position) {
    QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}
} // namespace

// Has no members or setup: each test builds its own points and widgets, so they can run alone or
// in any order.
class TstRainfallHistoryChart : public QObject {
    Q_OBJECT

private slots:
    // Labels are spread evenly from the first to the last bucket and rounded to whole indices. For
    // 24 buckets and seven labels the step is 23 / 6, giving 0, 3.83, 7.67, 11.5, 15.33, 19.17 and
    // 23, hence 0, 4, 8, 12, 15, 19, 23. The hour range wants six labels and the year twelve. With
    // fewer buckets than labels, every bucket gets one.
    void labelIndices_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("24 hourly") << 24 << "24h" << QList<int>{0, 4, 8, 12, 15, 19, 23};
        QTest::newRow("fewer than wanted") << 5 << "24h" << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("one") << 1 << "1h" << QList<int>{0};
        QTest::newRow("none") << 0 << "7d" << QList<int>{};
        QTest::newRow("hour keeps six") << 12 << "1h" << QList<int>{0, 2, 4, 7, 9, 11};
        QTest::newRow("year keeps twelve") << 12 << "1y" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        QTest::newRow("other range seven") << 30 << "30d" << QList<int>{0, 5, 10, 15, 19, 24, 29};
    }
    void labelIndices() {
        QFETCH(int, count);
        QFETCH(QString, range);
        QFETCH(QList<int>, expected);
        QCOMPARE(RainfallChartGeometry::visibleLabelIndices(count, range), expected);
    }

    void geometry_placesPointsAndGaps() {
        const auto points = pointsOf({2.0, std::nullopt, 3.0, 4.0});
        // The plot is inset by 14 px at the left, right and top and by 34 px at the bottom. Four
        // points lie 100 px apart, from x = 14 to 314.
        const RainfallChartGeometry g(QSizeF(328, 248), points);  // plot 300 x 200
        QCOMPARE(g.scaleMaximum(), 4.0);
        QCOMPARE(g.xAt(0), 14.0);
        QCOMPARE(g.xAt(3), 314.0);
        QCOMPARE(g.yOf(4.0), 14.0);
        // 2.0 is half of the maximum 4.0, so it sits 100 px below the top of the plot: 14 + 100 =
        // 114.
        QCOMPARE(g.yOf(2.0), 114.0);
        QCOMPARE(g.yAt(1, points), 114.0);  // a gap sits at mid-height
        // A segment is a pair of first and last index, both included. Point 0 has a value but no
        // neighbour to join, so it yields no segment.
        QCOMPARE(RainfallChartGeometry::segments(points), (QList<QPair<int, int>>{{2, 3}}));

        // With zeros only, the largest value can't serve as the scale, as it would mean dividing
        // by 0. The maximum becomes 1.0 and zero stays on the baseline, 14 + 200 = 214.
        const auto zeros = pointsOf({0.0, 0.0});
        const RainfallChartGeometry flat(QSizeF(328, 248), zeros);
        QCOMPARE(flat.scaleMaximum(), 1.0);
        QCOMPARE(flat.yOf(0), 214.0);

        // A lone point has no spacing to divide the width by. It goes to the middle, 14 + 150 =
        // 164, and any pointer position selects it.
        const RainfallChartGeometry single(QSizeF(328, 248), pointsOf({1.0}));
        QCOMPARE(single.xAt(0), 164.0);
        QCOMPARE(single.indexAt(300), std::optional<int>(0));
    }

    // Value labels never print over each other: a day of "0.0 mm" at the
    // width the chart has at 1366 × 768 keeps every other one and the peak's,
    // a wide chart keeps them all, and a huge timeline is placed at once.
    void valueLabels_neverTouch_data() {
        // The bounds follow from a "0.0 mm" label of 36 px. At 632 px wide, buckets are 604 / 23 =
        // 26 px apart, too close for every label. At 1228 px they are 52 px apart, so all 24 fit.
        QTest::addColumn<int>("count");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("fewest");
        QTest::addColumn<int>("most");
        QTest::newRow("24 h at 1366") << 24 << 632.0 << 10 << 14;
        QTest::newRow("24 h wide") << 24 << 1228.0 << 24 << 24;
        QTest::newRow("100k buckets") << 100000 << 632.0 << 10 << 20;
    }
    void valueLabels_neverTouch() {
        QFETCH(int, count);
        QFETCH(qreal, width);
        QFETCH(int, fewest);
        QFETCH(int, most);
        Values values(count, 0.0);
        // Puts the peak at index 14 of 24 and scales that place with the count, giving 58333 for
        // 100000 buckets. The multiplication still fits in an int there.
        const int peak = count * 14 / 24;
        values[peak] = 0.5;
        const auto points = pointsOf(values);
        const RainfallChartGeometry g(QSizeF(width, 330), points);
        // Text is measured at a flat 6 px per character instead of with a real font, so the result
        // is the same on every machine.
        const auto labels = g.valueLabels(points, QStringLiteral("mm"), [](const QString &text) { return 6.0 * text.size(); }, 14);
        QVERIFY2(labels.size() >= fewest && labels.size() <= most, qPrintable(QString::number(labels.size())));
        for (int i = 0; i < labels.size(); ++i) {
            if (i > 0) QVERIFY(labels[i - 1].index < labels[i].index);
            // Each box is widened by 2 px on both sides first, so labels that merely avoid
            // overlapping aren't enough. All pairs are compared, not just neighbours, because the
            // peak's label sits at another height.
            for (int j = i + 1; j < labels.size(); ++j) QVERIFY(!labels[i].box.adjusted(-2, 0, 2, 0).intersects(labels[j].box));
        }
        // The one bucket with rain must keep its label however many others are thinned out.
        const auto peakLabel = std::find_if(labels.cbegin(), labels.cend(), [&](const auto &label) { return label.index == peak; });
        QVERIFY(peakLabel != labels.cend());
        QCOMPARE(peakLabel->text, QStringLiteral("0.5 mm"));
        QCOMPARE(labels.first().text, QStringLiteral("0.0 mm"));
        // A 36 px label centred on the first point, at x = 14, would start at -4, so labels at the
        // edges have to be moved inwards.
        QVERIFY(labels.first().box.left() >= 0 && labels.last().box.right() <= width);
    }

    void hoverIndex_clampsToThePlot() {
        // Eleven points make ten steps across 300 px.
        const RainfallChartGeometry g(QSizeF(328, 248), pointsOf(Values(11, 1.0)));  // 30 px per bucket
        QCOMPARE(g.indexAt(-50), std::optional<int>(0));
        QCOMPARE(g.indexAt(400), std::optional<int>(10));
        QCOMPARE(g.indexAt(14 + 44), std::optional<int>(1));   // 1.47 rounds to 1
        QCOMPARE(g.indexAt(14 + 45), std::optional<int>(2));   // a half rounds up
        // At 28 px wide the margins use up the whole width, leaving no plot to hit. That gives no
        // index even though there are points, and so does a chart without points.
        QVERIFY(!RainfallChartGeometry(QSizeF(28, 248), pointsOf({1.0, 2.0})).indexAt(10));
        QVERIFY(!RainfallChartGeometry(QSizeF(328, 248), {}).indexAt(10));
    }

    // The box is 250 x 116, placed 14 px right of the point and 12 px above it, or below it when
    // there is no room above. It is then pushed back to leave 8 px at the edges. For the low point
    // at (164, 214), the left would be 178 but is pulled to 328 - 8 - 250 = 70, and the top is 214
    // - 12 - 116 = 86.
    void tooltip_staysInsideTheChart_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<Values>("values");
        QTest::addColumn<int>("index");
        QTest::addColumn<QRectF>("expected");
        // Plot 300 x 200 for 328 x 248.
        QTest::newRow("low point: above it") << QSizeF(328, 248) << Values{4.0, 0.0, 4.0} << 1 << QRectF(70, 86, 250, 116);
        QTest::newRow("high point: below it") << QSizeF(328, 248) << Values{4.0, 1.0} << 0 << QRectF(28, 26, 250, 116);
        QTest::newRow("right edge: pulled left") << QSizeF(328, 248) << Values{1.0, 4.0} << 1 << QRectF(70, 26, 250, 116);
        // The box doesn't shrink below 120 px here, although the chart is only 100 px wide. The
        // left margin of 8 px wins and the box runs past the right edge.
        QTest::newRow("narrow chart") << QSizeF(100, 248) << Values{1.0} << 0 << QRectF(8, 26, 120, 116);
        // The gap counts as y = 114. Above it there is no room, and 12 px below would be 126, so
        // the top is held at 248 - 8 - 116 = 124.
        QTest::newRow("gap: mid-height") << QSizeF(328, 248) << Values{1.0, std::nullopt} << 1 << QRectF(70, 124, 250, 116);
        // At a height of 100 px the box fits neither way, so the top margin of 8 px wins over the
        // bottom one.
        QTest::newRow("short chart") << QSizeF(328, 100) << Values{4.0} << 0 << QRectF(70, 8, 250, 116);
    }
    void tooltip_staysInsideTheChart() {
        QFETCH(QSizeF, size);
        QFETCH(Values, values);
        QFETCH(int, index);
        QFETCH(QRectF, expected);
        const auto points = pointsOf(values);
        QCOMPARE(RainfallChartGeometry(size, points).tooltipRect(index, points), expected);
    }

    // The helpers are called while the rows are built, so the test itself only has to compare two
    // strings.
    void texts_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        using namespace RainfallChartText;
        QTest::newRow("partial in capitals") << qualityLabel("PARTIAL") << "Partial coverage";
        QTest::newRow("complete") << qualityLabel("complete") << "Complete coverage";
        QTest::newRow("missing") << qualityLabel("Missing") << "Missing";
        // A quality without wording of its own is split at underscores and blanks, and each word
        // is capitalised. Repeated separators count as one.
        QTest::newRow("spelled out") << qualityLabel("stale_data") << "Stale Data";
        QTest::newRow("spelled out, blanks") << qualityLabel(" late__qc check") << "Late Qc Check";
        QTest::newRow("range label") << rangeLabel("30d") << "Last 30 Days";
        QTest::newRow("range other") << rangeLabel("2w") << "Selected Range";
        // Unit and metric are joined without a space to check both in one row. The hour range
        // shows a rate, the day range an accumulated amount.
        QTest::newRow("hour unit") << unit("1h") + metricLabel("1h") << "mm/hrRain rate";
        QTest::newRow("day unit") << unit("24h") + metricLabel("24h") << "mmRain Accumulation";
        QTest::newRow("view other") << viewLabel("barangay") << "View";
        // IV1 has a blank name, so its id has to stand in for it.
        const QList<StationManagementModel> choices{choice("IV1", "  "), choice("IV2", "Market")};
        // The citywide scope ignores a station id that is still set.
        QTest::newRow("scope citywide") << scopeSummary("citywide", QString("IV2"), choices)
                                        << "Valmorant City rainfall overview";
        // A blank id is treated as no station at all, and so is an id that isn't among the
        // choices, as in the last row.
        QTest::newRow("scope no station") << scopeSummary("station", QString(" "), choices) << "Station rainfall overview";
        QTest::newRow("scope named") << scopeSummary("station", QString("IV2"), choices) << "Station: Market";
        QTest::newRow("scope nameless") << scopeSummary("station", QString("IV1"), choices) << "Station: IV1";
        QTest::newRow("scope unknown") << scopeSummary("station", QString("IV9"), choices) << "Station rainfall overview";
    }
    void texts() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // The rainfall line uses the point's own value, as the bucket's primary value is never set
    // here. The figures are all halves and round up: 2.25 to 2.3, 12.25 to 12.3 and 87.5 to 88.
    // Underscores in the secondary label become spaces, and blanks around labels, units and ids
    // are trimmed.
    void tooltipLines() {
        RainfallTimelineBucketModel bucket;
        bucket.label = QStringLiteral("3 PM");
        bucket.secondaryValue = 12.25;
        bucket.primaryStationName = QStringLiteral("  ");
        bucket.primaryStationId = QStringLiteral(" IV7 ");
        bucket.reportingStationCount = 7;
        bucket.expectedStationCount = 8;
        bucket.coveragePercent = 87.5;
        bucket.quality = QStringLiteral("partial");
        auto t = RainfallChartText::tooltip({bucket.label, 2.25, bucket}, "mm", QString("peak_rain_rate "),
                                            QString(" mm/hr "));
        QCOMPARE(t.rainfall, QStringLiteral("Rainfall: 2.3 mm"));
        QCOMPARE(t.secondary, std::optional<QString>("peak rain rate: 12.3 mm/hr"));
        QCOMPARE(t.source, QStringLiteral("Source: IV7"));
        QCOMPARE(t.coverage, QStringLiteral("Coverage: 7/8 (88%)"));
        QCOMPARE(t.quality, QStringLiteral("Quality: Partial coverage"));
        // With the name still blank and the id gone, nothing is left to name as the source.
        bucket.primaryStationId.reset();
        bucket.secondaryValue.reset();
        t = RainfallChartText::tooltip({bucket.label, std::nullopt, bucket}, "mm", std::nullopt, std::nullopt);
        QCOMPARE(t.rainfall, QStringLiteral("Rainfall: Unavailable"));
        QVERIFY(!t.secondary);
        QCOMPARE(t.source, QStringLiteral("Source: No contributing station"));
        bucket.secondaryValue = 1;
        t = RainfallChartText::tooltip({bucket.label, 1.0, bucket}, "mm", QString(""), std::nullopt);
        // With no unit given, the space after the figure remains.
        QCOMPARE(t.secondary, std::optional<QString>("Secondary: 1.0 "));
        // The highest of zeros is no station's rain.
        bucket.primaryStationName = QStringLiteral("Valmorant City Hall");
        t = RainfallChartText::tooltip({bucket.label, 0.0, bucket}, "mm", std::nullopt, std::nullopt);
        QCOMPARE(t.source, QStringLiteral("Source: No rain at any trusted station"));
    }

    void rendered_gapBreaksTheLine() {
        const QColor line(255, 0, 0), point(0, 0, 255);
        // The line is pure red and the points pure blue so that single pixels can be matched
        // exactly. The transparent entries keep other parts of the drawing from tinting them.
        const RainfallChartColors colors{Qt::transparent, line, point, Qt::transparent,
                                         Qt::white,       Qt::white, Qt::black, Qt::black};
        QImage image(328, 248, QImage::Format_ARGB32);
        image.fill(Qt::white);
        // The 4.0 at the end sets the scale so that 2.0 falls at mid-height, y = 114. That is also
        // where a gap is placed, so a line wrongly drawn through the gap would cross the very row
        // of pixels being read. Points lie 75 px apart, from x = 14 to 314.
        const auto points = pointsOf({2.0, std::nullopt, 2.0, 2.0, 4.0});
        {
            // The inner scope ends the painter before any pixel is read.
            QPainter painter(&image);
            paintRainfallLineChart(painter, image.size(), points, "24h", "mm", colors, std::nullopt);
        }
        const RainfallChartGeometry g(image.size(), points);
        const int y = int(g.yOf(2.0));
        const auto redAt = [&](int x) { return image.pixelColor(x, y) == line; };
        QVERIFY(!redAt(int(g.xAt(0) + 20)));  // nothing leaves the first point
        QVERIFY(!redAt(int(g.xAt(1))));       // nor reaches the gap
        QVERIFY(!redAt(int(g.xAt(2) - 20)));
        // Both of these values are 2.0, so the line between them is level and lies on the sampled
        // row.
        QVERIFY(redAt(int((g.xAt(2) + g.xAt(3)) / 2)));  // the run of values is joined
        QCOMPARE(image.pixelColor(int(g.xAt(0)), y), point);
        QCOMPARE(image.pixelColor(int(g.xAt(1)), y), QColor(Qt::white));  // no circle on a gap

        // Nothing at all when no bucket has a value.
        QImage blank(328, 248, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        // The copy shares its pixels with the blank image until something is painted, at which
        // point Qt separates the two. It therefore keeps the untouched state for comparison.
        QImage copy = blank;
        QPainter painter(&blank);
        // Index 0 is passed as hovered, and even that must not draw a marker or tooltip when there
        // are no values.
        paintRainfallLineChart(painter, blank.size(), pointsOf({std::nullopt}), "24h", "mm", colors, 0);
        painter.end();
        QCOMPARE(blank, copy);
    }

    void hover_followsThePointerAndResets() {
        InteractiveRainfallChart chart;
        chart.resize(328, 248);
        chart.setData(pointsOf({1.0, std::nullopt, 3.0}), "24h", "mm", std::nullopt, std::nullopt);
        chart.show();
        QCOMPARE(chart.objectName(), QStringLiteral("rainfall-timeline-hover-region"));
        QCOMPARE(chart.cursor().shape(), Qt::CrossCursor);
        // The three points are at x = 14, 164 and 314, so 160 is nearest to index 1, the gap. A
        // gap can be hovered like any other bucket and reports its value as unavailable.
        moveTo(&chart, QPointF(160, 100));
        QCOMPARE(chart.hoveredIndex(), std::optional<int>(1));
        QCOMPARE(chart.hoveredTooltip()->rainfall, QStringLiteral("Rainfall: Unavailable"));
        chart.grab();  // paints the hovered gap and its tooltip without trouble
        // New values of the same count and range keep the hover.
        chart.setData(pointsOf({2.0, 2.0, 3.0}), "24h", "mm", std::nullopt, std::nullopt);
        QCOMPARE(chart.hoveredIndex(), std::optional<int>(1));
        // Another range means other buckets, so the hovered index no longer refers to the same
        // time and is cleared, although the count is unchanged.
        chart.setData(pointsOf({2.0, 2.0, 3.0}), "7d", "mm", std::nullopt, std::nullopt);
        QVERIFY(!chart.hoveredIndex());
        moveTo(&chart, QPointF(400, 100));
        QCOMPARE(chart.hoveredIndex(), std::optional<int>(2));
        // The hovered index 2 doesn't exist among two points; keeping it would read past the end
        // of the list.
        chart.setData(pointsOf({2.0, 2.0}), "7d", "mm", std::nullopt, std::nullopt);
        QVERIFY(!chart.hoveredIndex());
        moveTo(&chart, QPointF(0, 100));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&chart, &leave);
        QVERIFY(!chart.hoveredIndex());
    }

    void card_controlsCallBack() {
        // Declared before the card, whose callbacks hold a reference to it, so it outlives them.
        QStringList calls;
        RainfallHistoryChartCard card({[&](const QString &v) { calls << "view " + v; },
                                       [&](const QString &r) { calls << "range " + r; },
                                       [&](const QString &s) { calls << "station " + s; },
                                       [&] { calls << "refresh"; }});
        const QList<StationManagementModel> choices{choice("IV1", ""), choice("IV2", "Market")};
        card.resize(900, 600);
        // A timeline of gaps alone counts as no measurements. The station field stays disabled and
        // unfilled in the citywide view, even though choices and a selected id are passed.
        card.setData(timelineOf({std::nullopt, std::nullopt}), "citywide", "24h", choices, QString("IV2"));
        QVERIFY(card.showsNoMeasurements());
        QVERIFY(!card.stationField()->isEnabled());
        QCOMPARE(card.stationField()->count(), 0);
        QCOMPARE(card.contextLine(),
                 QStringLiteral("Citywide • Last 24 Hours • Rain Accumulation (mm) • Valmorant City rainfall overview"));

        // A single value is enough to show the chart. The station view fills the field and selects
        // IV2 by its id.
        card.setData(timelineOf({1.0, std::nullopt}), "station", "1h", choices, QString("IV2"));
        QVERIFY(!card.showsNoMeasurements());
        QVERIFY(card.stationField()->isEnabled());
        QCOMPARE(card.stationField()->itemText(0), QStringLiteral("IV1 (IV1)"));
        QCOMPARE(card.stationField()->currentText(), QStringLiteral("Market (IV2)"));
        QCOMPARE(card.contextLine(), QStringLiteral("Station • Last 1 Hour • Rain rate (mm/hr) • Station: Market"));

        QTest::mouseClick(card.rangeChips()[1], Qt::LeftButton);  // 24H
        QTest::mouseClick(card.rangeChips()[0], Qt::LeftButton);  // the selected 1H still calls back
        // Clicking the selected chip again must not switch it off.
        QVERIFY(card.rangeChips()[0]->isSelected());
        // The callback receives the station's id, not the text shown in the field.
        emit card.stationField()->activated(0);
        emit card.viewField()->activated(0);
        QTest::mouseClick(card.refreshButton(), Qt::LeftButton);
        // The list must match exactly, which also proves that the two setData calls above
        // triggered no callback while filling the fields. If they did, a page that reloads on each
        // callback would load again after every answer.
        QCOMPARE(calls, (QStringList{"range 24h", "range 1h", "station IV1", "view citywide", "refresh"}));
        QCOMPARE(card.refreshButton()->toolTip(), QStringLiteral("Refresh rainfall analytics"));
    }
};

// The widgets and the painter need an application object, which this main() creates before the
// tests run.
QTEST_MAIN(TstRainfallHistoryChart)
#include "tst_rainfall_history_chart.moc"
