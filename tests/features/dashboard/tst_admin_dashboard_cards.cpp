/*
 * Checks the admin dashboard's cards at two levels: their static functions, which turn model
 * values into figures, texts, icons and colours, and whole widgets built from the same models.
 * Small helpers build the models, data slots feed tables of rows to the test of the same name, and
 * finished cards are read back by looking up child widgets by object name. Renaming such a child
 * therefore breaks a test even when the card looks the same. Time comes from one fixed moment,
 * handed over as a value or through a clock function. Each test makes its own widgets, so the
 * tests do not depend on each other's order.
 */
#include "features/dashboard/pages/admin_dashboard_content.h"
#include "features/dashboard/widgets/dashboard_kpi_strip.h"
#include "features/dashboard/widgets/rainfall_overview_card.h"
#include "features/dashboard/widgets/station_health_panel_card.h"
#include "features/dashboard/widgets/system_status_card.h"
#include "features/dashboard/widgets/valmorant_current_weather_card.h"
#include "features/dashboard/widgets/valmorant_forecast_card.h"
#include "shared/widgets/held_data_watch.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace tovran;

namespace {

// Leaving out the minutes gives a station with no known last update, which is a different case
// from 0 minutes ago.
StationHealthItemModel station(const QString &id, const QString &status, std::optional<double> minutes = {}) {
    StationHealthItemModel item;
    item.stationId = id;
    item.status = status;
    item.minutesSinceLastUpdate = minutes;
    return item;
}

// The result always holds a peak, even when the rate in it is missing. That keeps "a peak without
// a rate" apart from OptionalPeak(), "no peak at all"; the rainfall tests expect different texts
// for the two.
std::optional<RainfallPeakModel> peak(std::optional<double> rate, std::optional<QString> name = {},
                                      std::optional<QString> id = {}) {
    RainfallPeakModel model;
    model.precipRateMmPerHr = rate;
    model.stationName = std::move(name);
    model.stationId = std::move(id);
    return model;
}

using OptionalDouble = std::optional<double>;
using OptionalPeak = std::optional<RainfallPeakModel>;

// The default label matches none of the known kinds of weather, so tests that care only about
// names and positions get the fallback look.
ForecastDayModel day(const QString &name, const QString &label = QStringLiteral("Unknown")) {
    ForecastDayModel model;
    model.dayName = name;
    model.weatherLabel = label;
    return model;
}

// Names count from D0, so the name a card shows tells which index it has selected: D6 is the
// seventh day.
QList<ForecastDayModel> days(int count) {
    QList<ForecastDayModel> list;
    for (int i = 0; i < count; ++i) list << day(QStringLiteral("D%1").arg(i));
    return list;
}

// Local time, so it equals 13:05 UTC only where the local zone is UTC+8. The tests with a pull
// fixed at 13:00Z count on that for their "5 min ago"; the freshness rows derive their pull from
// this value and hold in any zone.
const QDateTime kNow(QDate(2026, 3, 7), QTime(21, 5), Qt::LocalTime);

// Searches the whole tree below root. The child has to exist, since the result is used without a
// check; where its absence is a possible outcome, tests call findChildren or findChild themselves.
QString textOf(const QWidget &root, const char *name) {
    return root.findChild<DashboardText *>(QLatin1String(name))->text();
}

// Keeps the order in which findChildren returns the texts, so comparing with a list checks the
// order of the rows as well as their content. No match gives an empty list.
QStringList textsOf(const QWidget &root, const char *name) {
    QStringList texts;
    for (const auto *text : root.findChildren<DashboardText *>(QLatin1String(name))) texts << text->text();
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the one
// without the ending, which then runs once per row.
class TstAdminDashboardCards : public QObject {
    Q_OBJECT

private slots:
    // 62.5, 0.25 and 12.25 are exact in binary, so they are real ties and go up. 117 / 60 is 1.95
    // on paper, but the nearest double lies just below it, so it must give 1.9; rounding the
    // decimal text instead would give 2.0.
    void fixedDecimals_roundHalvesUpOnTheExactValue() {
        QCOMPARE(dashboardFixed(62.5, 0), QStringLiteral("63"));
        QCOMPARE(dashboardFixed(0.25, 1), QStringLiteral("0.3"));
        QCOMPARE(dashboardFixed(12.25, 1), QStringLiteral("12.3"));
        QCOMPARE(dashboardFixed(117.0 / 60, 1), QStringLiteral("1.9"));
        QCOMPARE(dashboardFixed(8, 1), QStringLiteral("8.0"));
    }

    // --- station health ---

    void healthFigures_data() {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<double>("gauge");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("iconColor");
        QTest::addColumn<QList<int>>("counts");  // online, warning, offline
        const QColor green(0xFF16A34A), amber(0xFFF59E0B), red(0xFFEF4444);
        // No stations must count as 0 percent and not as a division by zero.
        QTest::newRow("no stations") << QStringList() << "0" << 0.0 << "warning_amber" << red << QList<int>{0, 0, 0};
        QStringList fiveOfEight{"online", "online", "online", "online", "online", "warning", "offline", "offline"};
        // 5 / 8 is 62.5 percent: the text rounds to 63 while the gauge keeps 0.625, so rounding
        // for display must not feed back into the gauge.
        QTest::newRow("5 of 8") << fiveOfEight << "63" << 0.625 << "health_and_safety" << amber << QList<int>{5, 1, 2};
        QStringList sevenOfTen(7, QStringLiteral("online"));
        sevenOfTen << "offline" << "offline" << "offline";
        QTest::newRow("7 of 10") << sevenOfTen << "70" << 0.70 << "favorite" << green << QList<int>{7, 0, 3};
        // 7 of 20 is 0.35, which is still amber, whereas the 0.25 of the last row is red.
        QStringList sevenOfTwenty(7, QStringLiteral("online"));
        for (int i = 0; i < 13; ++i) sevenOfTwenty << QStringLiteral("offline");
        QTest::newRow("0.35 exactly") << sevenOfTwenty << "35" << 0.35 << "health_and_safety" << amber
                                      << QList<int>{7, 0, 13};
        // One of four is online, hence 25 percent. "maintenance" belongs to the total but to none
        // of the three counts, so these add up to 3 and not 4.
        QTest::newRow("letter case and unknown status")
            << QStringList{"ONLINE", "Warning", "maintenance", "offline"} << "25" << 0.25 << "warning_amber" << red
            << QList<int>{1, 1, 1};
    }
    void healthFigures() {
        QFETCH(QStringList, statuses);
        QFETCH(QString, percent);
        QFETCH(double, gauge);
        QFETCH(QString, icon);
        QFETCH(QColor, iconColor);
        QFETCH(QList<int>, counts);
        QList<StationHealthItemModel> stations;
        // The stations share one ID on purpose or not, each entry counts by itself: eight entries
        // named S still give 5, 1 and 2.
        for (const QString &status : statuses) stations << station(QStringLiteral("S"), status);
        const double health = StationHealthPanelCard::healthPercent(stations);
        QCOMPARE(dashboardFixed(health, 0), percent);
        // The share goes from 0 to 100 and the gauge from 0 to 1. Icon and colour are chosen from
        // the gauge value, not from the rounded text.
        QCOMPARE(StationHealthPanelCard::gaugeValue(health), gauge);
        QCOMPARE(StationHealthPanelCard::gaugeIcon(StationHealthPanelCard::gaugeValue(health)), icon);
        QCOMPARE(StationHealthPanelCard::gaugeColor(StationHealthPanelCard::gaugeValue(health)), iconColor);
        const auto tally = StationHealthPanelCard::counts(stations);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QList<int>{tally.online, tally.warning, tally.offline}), counts);
    }

    // Status ranks first: offline, warning, online, then anything else. Within a status the longer
    // silence leads and an unknown one follows the known. So OFF-300 comes before W-900 although
    // it was heard from more recently, and MAINT is last in spite of its 5000 minutes.
    void longestSilent_sortsByStatusThenSilence() {
        const QList<StationHealthItemModel> stations{
            station("ON-OLD", "online", 14),   station("W-900", "warning", 900), station("OFF-NONE", "offline"),
            station("MAINT", "maintenance", 5000), station("OFF-300", "Offline", 300), station("ON-NEW", "online", 2)};
        QStringList order;
        for (const auto &item : StationHealthPanelCard::sortedStations(stations)) order << item.stationId;
        QCOMPARE(order, (QStringList{"OFF-300", "OFF-NONE", "W-900", "ON-OLD", "ON-NEW", "MAINT"}));
        // An unknown status sorts last yet is drawn in red, so rank and colour have separate
        // fallbacks. Letter case is ignored here too.
        QCOMPARE(StationHealthPanelCard::statusColor(QStringLiteral("maintenance")), QColor(0xFFEF4444));
        QCOMPARE(StationHealthPanelCard::statusColor(QStringLiteral("WARNING")), QColor(0xFFF59E0B));

        // The card lists the first three, by name or else by ID.
        StationHealthPanelCard card(stations);
        // These stations have no name set, so the IDs appear, cut to the first three of the six
        // sorted above.
        QCOMPARE(textsOf(card, "longestSilentName"), (QStringList{"OFF-300", "OFF-NONE", "W-900"}));
    }

    // The unit is chosen from the unrounded minutes and the number is rounded afterwards. So 59.6
    // stays in minutes and reads "60 min", and 1439 / 60 = 23.98 reads "24.0 hr"; from 1440 on,
    // days apply, as in 3180 / 1440 = 2.2.
    void stationTimeAgo_data() {
        QTest::addColumn<OptionalDouble>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << OptionalDouble() << "No update";
        QTest::newRow("0") << OptionalDouble(0) << "0 min";
        QTest::newRow("59.6 rounds up") << OptionalDouble(59.6) << "60 min";
        QTest::newRow("60") << OptionalDouble(60) << "1.0 hr";
        QTest::newRow("89") << OptionalDouble(89) << "1.5 hr";
        QTest::newRow("1439") << OptionalDouble(1439) << "24.0 hr";
        QTest::newRow("1440") << OptionalDouble(1440) << "1.0 d";
        QTest::newRow("3180") << OptionalDouble(3180) << "2.2 d";
    }
    void stationTimeAgo() {
        QFETCH(OptionalDouble, minutes);
        QFETCH(QString, text);
        QCOMPARE(StationHealthPanelCard::timeAgo(minutes), text);
    }

    void emptyStationList_showsZeroesAndNoRows() {
        StationHealthPanelCard card({});
        QCOMPARE(textOf(card, "healthPercent"), QStringLiteral("0%"));
        QCOMPARE(textOf(card, "healthyCount"), QStringLiteral("0/0 healthy"));
        QCOMPARE(card.findChild<HealthRadialGauge *>()->value(), 0.0);
        QCOMPARE(card.findChild<HealthRadialGauge *>()->icon(), QStringLiteral("warning_amber"));
        // The legend keeps its three entries at zero, while the list of silent stations has no
        // rows.
        QStringList legend;
        for (const auto &item : card.findChild<DashboardMiniLegend *>()->items()) legend << item.text;
        QCOMPARE(legend, (QStringList{"Online 0", "Warning 0", "Offline 0"}));
        QVERIFY(card.findChildren<DashboardText *>(QStringLiteral("longestSilentName")).isEmpty());
    }

    // --- system status ---

    void freshness_data() {
        QTest::addColumn<int>("minutesAgo");  // -1: no pull
        QTest::addColumn<qint64>("activeStations");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("elapsed");
        const QColor green(0xFF16A34A), amber(0xFFF59E0B), red(0xFFEF4444);
        // -5 is the second special value: a pull five minutes ahead of the clock, as when two
        // clocks disagree. It counts as fresh and gives no negative age.
        QTest::newRow("in the future") << -5 << qint64(3) << "System syncing normally" << green << "Just now";
        QTest::newRow("45 min") << 45 << qint64(3) << "System syncing normally" << green << "45 min ago";
        // The bar falls from 1 to 0 over 180 minutes, so 45 minutes leave 0.75 and 46 leave 0.744,
        // which is where green ends. Likewise 117 minutes leave 0.35, still amber, and 118 leave
        // 0.344, which is red.
        QTest::newRow("46 min") << 46 << qint64(3) << "Sync slightly delayed" << amber << "46 min ago";
        QTest::newRow("117 min") << 117 << qint64(3) << "Sync slightly delayed" << amber << "1.9 hr ago";
        QTest::newRow("118 min") << 118 << qint64(3) << "System needs attention" << red << "2.0 hr ago";
        QTest::newRow("23 h 59 min") << 23 * 60 + 59 << qint64(3) << "System needs attention" << red << "24.0 hr ago";
        QTest::newRow("24 h") << 24 * 60 << qint64(3) << "System needs attention" << red << "1.0 d ago";
        QTest::newRow("no pull") << -1 << qint64(3) << "System needs attention" << red << "No recent pull";
        // Having no active stations outranks freshness: the pull is two minutes old, yet headline
        // and colour report the problem. The elapsed text is unaffected.
        QTest::newRow("no active stations") << 2 << qint64(0) << "No active stations" << red << "2 min ago";
    }
    // Takes the same path as the card: text to parsed time, time to freshness, and freshness with
    // the station count to headline and colour.
    void freshness() {
        QFETCH(int, minutesAgo);
        QFETCH(qint64, activeStations);
        QFETCH(QString, headline);
        QFETCH(QColor, color);
        QFETCH(QString, elapsed);
        std::optional<QString> pullText;
        // Ordinary rows go half a minute further back than they say, which proves that ages are
        // cut to whole minutes. For 117 the pull is 7050 seconds old; 117 / 60 gives the expected
        // "1.9 hr", while 117.5 / 60 = 1.96 would read "2.0 hr". For -1 the text stays unset.
        if (minutesAgo == -5) pullText = kNow.addSecs(5 * 60).toUTC().toString(Qt::ISODate);
        else if (minutesAgo >= 0) pullText = kNow.addSecs(-minutesAgo * 60 - 30).toUTC().toString(Qt::ISODate);
        const auto pull = SystemStatusCard::tryParse(pullText);
        const double fresh = SystemStatusCard::freshnessValue(pull, kNow);
        QCOMPARE(SystemStatusCard::systemHeadline(activeStations, fresh), headline);
        QCOMPARE(SystemStatusCard::headlineColor(activeStations, fresh), color);
        QCOMPARE(SystemStatusCard::timeAgo(pull, kNow), elapsed);
        // A missing pull is treated as fully stale, the same empty bar as a very old one.
        if (!pull) QCOMPARE(fresh, 0.0);
    }

    void systemStatusCard_showsRowsAndBar() {
        DashboardSummaryModel summary;
        summary.activeStations = 19;
        summary.lastSuccessPullAt = QStringLiteral("2026-03-07T13:00:00Z");  // 9:00 PM in Manila
        // A null time shows as "--" in the second row, between the last pull and the active
        // stations.
        summary.generatedAt = QString();
        SystemStatusCard card(summary, [] { return kNow; });
        QCOMPARE(textsOf(card, "statusValue"), (QStringList{QStringLiteral("Mar 7, 2026 \u2022 9:00 PM"), "--", "19"}));
        QCOMPARE(textOf(card, "pullElapsed"), QStringLiteral("5 min ago"));
        // Five of the 180 minutes have passed, so about 0.972 of the bar remains.
        QCOMPARE(card.findChild<DashboardBar *>(QStringLiteral("freshnessBar"))->value(), 1 - 5 / 180.0);

        // Text made up of spaces counts as no pull, so it must not reach the card as an unreadable
        // date.
        summary.lastSuccessPullAt = QStringLiteral("   ");
        SystemStatusCard noPull(summary, [] { return kNow; });
        QCOMPARE(noPull.findChild<DashboardBar *>(QStringLiteral("freshnessBar"))->value(), 0.0);
        QCOMPARE(textsOf(noPull, "statusValue").first(), QStringLiteral("--"));
    }

    // The console's usual sizes give the card these widths (the sidebar
    // open): its figures show whole in each, the healthy share's widest
    // ("100%") among them, and the list of silent stations gives way.
    void stationHealthCard_showsItsFiguresWhole_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("online");
        // 19 of 24 stations is 79.2 percent, shown as 79%.
        QTest::newRow("1280x800, 79%") << 503 << 19;
        QTest::newRow("1280x800, 100%") << 503 << 24;
        QTest::newRow("1366x768, 79%") << 546 << 19;
        QTest::newRow("1920x1080, 100%") << 1035 << 24;
    }
    void stationHealthCard_showsItsFiguresWhole() {
        QFETCH(int, width);
        QFETCH(int, online);
        QList<StationHealthItemModel> stations;
        // Long names and a known silence for each station make the list press on the figures as
        // hard as it can, which is the situation the card has to resolve in their favour.
        for (int i = 0; i < 24; ++i)
            stations << station(QStringLiteral("Valmorant Riverside Station %1").arg(i),
                                i < online ? QStringLiteral("online") : QStringLiteral("offline"), 5 + i);
        StationHealthPanelCard card(stations);
        card.resize(width, StationHealthPanelCard::cardHeight);
        card.show();
        // Wait for the window: before it is shown the layout has not settled, and visibleRegion()
        // is empty for a hidden widget.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        for (const char *name : {"healthPercent", "healthyCount", "healthReporting"}) {
            auto *text = card.findChild<DashboardText *>(QLatin1String(name));
            QVERIFY(text);
            // Three checks, since text can be lost in three ways: shortened by the label itself,
            // given less width than it asks for, or covered by the edge of a parent. The name is
            // passed as the message so that a failure tells which figure it was.
            QCOMPARE(text->shownText(), text->text());
            QVERIFY2(text->width() >= text->sizeHint().width(), name);
            // Not cut by what holds it either.
            QVERIFY2(text->visibleRegion() == QRegion(text->rect()), name);
        }
        QCOMPARE(textOf(card, "healthPercent"), online == 24 ? QStringLiteral("100%") : QStringLiteral("79%"));
    }

    // Made once from the summary loaded, the card goes on counting from the
    // pull it holds while it stays open: its age, headline, colour and bar.
    void systemStatusCard_countsOnFromItsPull() {
        DashboardSummaryModel summary;
        summary.activeStations = 19;
        summary.lastSuccessPullAt = QStringLiteral("2026-03-07T13:00:00Z");  // 9:00 PM in Manila
        QDateTime now = kNow;
        // The clock reads this variable by reference, so changing it moves the card's time. It is
        // declared before the card so that it outlives it.
        SystemStatusCard card(summary, [&now] { return now; });
        // A short tick lets the card notice the new time well within the wait of QTRY_COMPARE
        // below.
        card.ageWatch()->setAgeTickInterval(10);
        card.resize(420, SystemStatusCard::cardHeight);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // These pointers are kept across the tick, so the card has to update its widgets in place;
        // replacing them would leave the pointers dangling.
        auto *headline = card.findChild<DashboardText *>(QStringLiteral("systemHeadline"));
        auto *bar = card.findChild<DashboardBar *>(QStringLiteral("freshnessBar"));
        QCOMPARE(textOf(card, "pullElapsed"), QStringLiteral("5 min ago"));
        QCOMPARE(headline->text(), QStringLiteral("System syncing normally"));

        // The pull is now 5 + 55 = 60 minutes old, which leaves 1 - 60 / 180 = 0.667 of the bar
        // and so falls in the amber range.
        now = kNow.addSecs(55 * 60);
        // Only the elapsed text is waited for, with the event loop running. The rest is compared
        // at once, so a tick has to change age, headline, colour and bar together.
        QTRY_COMPARE(textOf(card, "pullElapsed"), QStringLiteral("1.0 hr ago"));
        QCOMPARE(headline->text(), QStringLiteral("Sync slightly delayed"));
        QCOMPARE(headline->color(), QColor(0xFFF59E0B));
        QCOMPARE(bar->value(), 1 - 60 / 180.0);
    }

    // --- rainfall ---

    void highestPeak_data() {
        QTest::addColumn<OptionalPeak>("hour");
        QTest::addColumn<OptionalPeak>("threeHours");
        QTest::addColumn<OptionalPeak>("day");
        QTest::addColumn<QString>("station");  // empty: no highest peak
        QTest::addColumn<QString>("headline");
        // The headline follows the highest rate of the three windows, here 12.3 over 8, and the
        // absent day is passed over.
        QTest::newRow("moderate, hour wins") << peak(12.3, "Hall") << peak(8, "Market") << OptionalPeak() << "Hall"
                                             << "Moderate rainfall detected";
        // A later window must be strictly higher to take over, so at 5 against 5 the hour stays.
        // The same rule picks the hour when the rates are all zero.
        QTest::newRow("tie keeps the shorter window") << peak(5, "Hour") << OptionalPeak() << peak(5, "Day") << "Hour"
                                                      << "Light rainfall detected";
        QTest::newRow("longer window higher") << peak(1, "Hour") << peak(2, "Three") << peak(31, "Day") << "Day"
                                              << "Heavy rainfall detected";
        QTest::newRow("all zero") << peak(0, "Hour") << peak(0, "Three") << peak(0, "Day") << "Hour"
                                  << "No significant rainfall";
        // A peak without a rate ranks below one measured at 0, so the hour loses although it comes
        // first.
        QTest::newRow("missing rate loses to zero") << peak({}, "Hour") << peak(0, "Three") << OptionalPeak() << "Three"
                                                    << "No significant rainfall";
        // With no rate to compare, the first peak present is still returned, so a station can be
        // named while the headline reports no rain.
        QTest::newRow("no rate anywhere") << OptionalPeak() << peak({}, "Three") << peak({}, "Day") << "Three"
                                          << "No significant rainfall";
        QTest::newRow("no peaks") << OptionalPeak() << OptionalPeak() << OptionalPeak() << QString()
                                  << "No significant rainfall";
        // The limits belong to the upper class: 30 is heavy and 10 is moderate, while 9.99 is
        // light. Zero and below is no significant rain.
        QTest::newRow("exactly 30") << peak(30, "A") << OptionalPeak() << OptionalPeak() << "A"
                                    << "Heavy rainfall detected";
        QTest::newRow("exactly 10") << peak(10, "A") << OptionalPeak() << OptionalPeak() << "A"
                                    << "Moderate rainfall detected";
        QTest::newRow("9.99") << peak(9.99, "A") << OptionalPeak() << OptionalPeak() << "A"
                              << "Light rainfall detected";
        QTest::newRow("negative") << peak(-2, "A") << OptionalPeak() << OptionalPeak() << "A"
                                  << "No significant rainfall";
    }
    void highestPeak() {
        QFETCH(OptionalPeak, hour);
        QFETCH(OptionalPeak, threeHours);
        QFETCH(OptionalPeak, day);
        QFETCH(QString, station);
        QFETCH(QString, headline);
        // The order of the values matters: hour, three hours, day, matching the model's fields.
        const RainfallOverviewModel overview{hour, threeHours, day};
        const auto highest = RainfallOverviewCard::highestPeak(overview);
        // An absent peak is turned into an empty string here, which is what the "no peaks" row
        // expects.
        QCOMPARE(highest ? RainfallOverviewCard::peakStationName(*highest) : QString(), station);
        QCOMPARE(RainfallOverviewCard::headlineLabel(highest), headline);
    }

    void rainfallWindows_showValueStationAndBar() {
        // One window of each kind: a named station, one with an ID but no name, and no peak at
        // all. They show the name, the ID and "No station".
        const RainfallOverviewModel overview{peak(12.3, "Valmorant City Hall"), peak(8, {}, "IVALMO02"),
                                             OptionalPeak()};
        RainfallOverviewCard card(overview);
        QCOMPARE(textOf(card, "rainfallHeadline"),
                 QStringLiteral("Moderate rainfall detected"));
        QCOMPARE(textOf(card, "peakStationName"),
                 QStringLiteral("Valmorant City Hall"));
        QCOMPARE(textOf(card, "peakStationValue"), QStringLiteral("12.3 mm/hr"));
        QList<double> bars;
        for (auto *bar : card.findChildren<DashboardBar *>(QStringLiteral("windowBar"))) bars << bar->value();
        // Peak rates, in mm/hr, named as such: not the amounts that fell.
        QCOMPARE(textsOf(card, "windowLabel"),
                 (QStringList{"Peak rate, last hour", "Peak rate, last 3 hours", "Peak rate, last 24 hours"}));
        QCOMPARE(textsOf(card, "windowValue"), (QStringList{"12.3 mm/hr", "8.0 mm/hr", "--"}));
        QCOMPARE(textsOf(card, "windowStation"), (QStringList{"Valmorant City Hall", "IVALMO02", "No station"}));
        // Checked before the indexing below, because QCOMPARE leaves the test on failure and so
        // prevents reading past the end.
        QCOMPARE(bars.size(), 3);
        // A full bar stands for 50 mm/hr: 12.3 / 50 = 0.246 and 8 / 50 = 0.16. Rates beyond either
        // end are clamped, as 75 and -3 show further down.
        QCOMPARE(bars[0], 0.246);
        QCOMPARE(bars[1], 0.16);
        QCOMPARE(bars[2], 0.0);

        QCOMPARE(RainfallOverviewCard::barValue(peak(75)), 1.0);
        QCOMPARE(RainfallOverviewCard::barValue(peak(-3)), 0.0);
        // A peak with neither name nor ID reads "Unknown station", as opposed to the "No station"
        // of a window without a peak.
        QCOMPARE(RainfallOverviewCard::stationText(peak(2)), QStringLiteral("Unknown station"));
        QCOMPARE(RainfallOverviewCard::formatValue(peak({}, "A")), QStringLiteral("--"));

        // With no peaks the box for the highest one is not created at all, rather than left empty.
        RainfallOverviewCard dry(RainfallOverviewModel{});
        QVERIFY(!dry.findChild<QWidget *>(QStringLiteral("peakStationBox")));
    }

    // --- city weather and forecast ---

    void weatherLabelMaps_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("from");
        QTest::addColumn<QColor>("to");
        QTest::addColumn<int>("graphic");
        using Kind = ForecastWeatherGraphic::Kind;
        QTest::newRow("partly cloudy") << "Partly cloudy" << "cloud" << QColor(0xFF3B82F6) << QColor(0xFF1D4ED8)
                                       << int(Kind::partlyCloudy);
        QTest::newRow("overcast") << "Overcast" << "wb_cloudy" << QColor(0xFF475569) << QColor(0xFF334155)
                                  << int(Kind::icon);
        // The lookups test their words in different orders. For this label the icon and the
        // background go by "thunder", but the graphic goes by "clear" and shows the sun, so the
        // three cannot share one ordered table without changing the result.
        QTest::newRow("clear with thunder") << "Clear sky with thunder" << "thunderstorm" << QColor(0xFF312E81)
                                            << QColor(0xFF1E1B4B) << int(Kind::sun);
        QTest::newRow("thunderstorm") << "Thunderstorm" << "thunderstorm" << QColor(0xFF312E81) << QColor(0xFF1E1B4B)
                                      << int(Kind::thunderCloud);
        // Drizzle has its own icon and colours but shares the rain graphic.
        QTest::newRow("light drizzle") << "Light drizzle" << "grain" << QColor(0xFF0F766E) << QColor(0xFF155E75)
                                       << int(Kind::rainCloud);
        QTest::newRow("light rain") << "Light rain" << "water_drop" << QColor(0xFF1D4ED8) << QColor(0xFF1E3A8A)
                                    << int(Kind::rainCloud);
        // Case is ignored. Fog has its own icon, yet its background is the same pair as for an
        // unknown label.
        QTest::newRow("fog") << "FOG" << "blur_on" << QColor(0xFF2563EB) << QColor(0xFF1E40AF) << int(Kind::icon);
        QTest::newRow("clear sky") << "Clear sky" << "wb_sunny" << QColor(0xFFF59E0B) << QColor(0xFFF97316)
                                   << int(Kind::sun);
        QTest::newRow("unknown") << "Unknown" << "wb_cloudy" << QColor(0xFF2563EB) << QColor(0xFF1E40AF)
                                 << int(Kind::icon);
    }
    void weatherLabelMaps() {
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QFETCH(QColor, from);
        QFETCH(QColor, to);
        QFETCH(int, graphic);
        QCOMPARE(ValmorantCurrentWeatherCard::weatherIcon(label), icon);
        QCOMPARE(ValmorantForecastCard::backgroundColors(label), std::make_pair(from, to));
        QCOMPARE(int(ValmorantForecastCard::weatherGraphic(label)), graphic);
    }

    void forecastFormats() {
        // Halves go up, as in dashboardFixed: 31.5 becomes 32 and 2.25 becomes 2.3.
        QCOMPARE(ValmorantForecastCard::formatTemp(31.5), QStringLiteral("32°"));
        QCOMPARE(ValmorantForecastCard::formatTemp(24.4), QStringLiteral("24°"));
        QCOMPARE(ValmorantForecastCard::formatTemp(std::nullopt), QStringLiteral("--"));
        // A finite but absurdly large number is shown as missing instead of as a long row of
        // digits.
        QCOMPARE(ValmorantForecastCard::formatTemp(1e300), QStringLiteral("--"));
        QCOMPARE(ValmorantForecastCard::formatRain(2.25), QStringLiteral("2.3 mm"));
        QCOMPARE(ValmorantForecastCard::formatRain(std::nullopt), QStringLiteral("--"));
        QCOMPARE(ValmorantForecastCard::formatDate(QStringLiteral("2026-03-07")), QStringLiteral("Mar 7"));
        // A time without a zone keeps the day it is written with.
        QCOMPARE(ValmorantForecastCard::formatDate(QStringLiteral("2026-03-07T23:30:00")), QStringLiteral("Mar 7"));
        // A zoned time shows its UTC day, not the Manila one (Mar 8, 07:30 local).
        QCOMPARE(ValmorantForecastCard::formatDate(QStringLiteral("2026-03-07T23:30:00Z")), QStringLiteral("Mar 7"));
        // 01:00 at +08:00 is 17:00 UTC on the day before, hence Mar 7 although the text says the
        // 8th.
        QCOMPARE(ValmorantForecastCard::formatDate(QStringLiteral("2026-03-08T01:00:00+08:00")),
                 QStringLiteral("Mar 7"));
        // Text that is no date is passed through unchanged, and a null string stays empty instead
        // of becoming "--".
        QCOMPARE(ValmorantForecastCard::formatDate(QStringLiteral("tomorrow")), QStringLiteral("tomorrow"));
        QCOMPARE(ValmorantForecastCard::formatDate(QString()), QString());
    }

    // The metrics come in a fixed order: humidity, wind, cloud cover, rain. Text and bar part ways
    // for odd input: humidity of 130 is printed as it is, but its bar stops at 1.0.
    void currentWeatherMetrics() {
        CurrentWeatherModel weather;
        weather.humidityPercent = 130;
        weather.windSpeedKph = 30;
        weather.cloudCoverPercent = -5;
        weather.rainMm = 2.5;
        const auto metrics = ValmorantCurrentWeatherCard::metrics(weather);
        QCOMPARE(metrics[0].value, QStringLiteral("130.0%"));
        QCOMPARE(metrics[0].bar, 1.0);
        QCOMPARE(metrics[1].value, QStringLiteral("30.0 kph"));
        // Wind fills its bar at 60 kph, so 30 gives 0.5; rain fills it at 10 mm, so 2.5 gives
        // 0.25.
        QCOMPARE(metrics[1].bar, 0.5);
        QCOMPARE(metrics[2].bar, 0.0);
        QCOMPARE(metrics[3].value, QStringLiteral("2.5 mm"));
        QCOMPARE(metrics[3].bar, 0.25);
        const auto missing = ValmorantCurrentWeatherCard::metrics(CurrentWeatherModel{});
        for (const auto &metric : missing) {
            QCOMPARE(metric.value, QStringLiteral("--"));
            QCOMPARE(metric.bar, 0.0);
        }
        QCOMPARE(ValmorantCurrentWeatherCard::fmt(31.25, QStringLiteral("°C")), QStringLiteral("31.3°C"));
    }

    void forecastSelection_movesWithinTheFirstSevenDays() {
        // Ten days are given but seven are kept, so the valid indexes are 0 to 6 and six clicks
        // from the first reach the last.
        ValmorantForecastCard card(days(10));
        auto *previous = card.findChild<QToolButton *>(QStringLiteral("previousDay"));
        auto *next = card.findChild<QToolButton *>(QStringLiteral("nextDay"));
        QCOMPARE(card.chips().size(), 7);
        QVERIFY(!previous->isEnabled());
        for (int i = 0; i < 6; ++i) QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(card.selectedIndex(), 6);
        QVERIFY(!next->isEnabled());
        QVERIFY(previous->isEnabled());
        QCOMPARE(textOf(card, "dayName"), QStringLiteral("D6"));
        // A click on a chip must move the mark as well as the index: the chip chosen before has to
        // lose its selection.
        QTest::mouseClick(card.chips()[2], Qt::LeftButton);
        QCOMPARE(card.selectedIndex(), 2);
        QVERIFY(card.chips()[2]->isSelected());
        QVERIFY(!card.chips()[6]->isSelected());

        // The one day is first and last at once, so both arrows exist but are disabled. With no
        // days they are not created.
        ValmorantForecastCard single(days(1));
        QCOMPARE(single.chips().size(), 1);
        QVERIFY(!single.findChild<QToolButton *>(QStringLiteral("previousDay"))->isEnabled());
        QVERIFY(!single.findChild<QToolButton *>(QStringLiteral("nextDay"))->isEnabled());

        ValmorantForecastCard empty({});
        QCOMPARE(textOf(empty, "forecastEmpty"),
                 QStringLiteral("No forecast data available."));
        QVERIFY(empty.chips().isEmpty());
        QVERIFY(!empty.findChild<QToolButton *>());

        // An index past the end goes back to the first day, not to the nearest valid one: 7 of 7
        // gives 0, not 6.
        QCOMPARE(ValmorantForecastCard::clampedSelection(7, 7), 0);
        QCOMPARE(ValmorantForecastCard::clampedSelection(3, 7), 3);
    }

    // Every day of the strip is reached with Tab and chosen with Space or
    // Enter; the strip scrolls to the day reached, and is no stop itself.
    void forecastChips_workFromTheKeyboard() {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // The layout hands the card to the window as its parent, so the card is destroyed with the
        // window and needs no delete.
        auto *card = new ValmorantForecastCard(days(7));
        column->addWidget(card);
        window.resize(420, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *strip = card->findChild<QScrollArea *>(QStringLiteral("dayStrip"));
        QCOMPARE(strip->focusPolicy(), Qt::NoFocus);
        const QList<ForecastDayChip *> chips = card->chips();
        chips.first()->setFocus(Qt::TabFocusReason);
        // Each key goes to whatever holds the focus at that moment. Six Tabs have to carry it from
        // the first chip to the seventh, so any extra stop in between would leave it short and
        // fail the next check.
        for (int i = 1; i < chips.size(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), chips.last());
        // The chip's rectangle in the viewport's coordinates; it lies wholly inside only if the
        // strip has brought the chip into view.
        const QRect shown(chips.last()->mapTo(strip->viewport(), QPoint()), chips.last()->size());
        QVERIFY(strip->viewport()->rect().contains(shown));
        QTest::keyClick(chips.last(), Qt::Key_Space);
        QCOMPARE(card->selectedIndex(), int(chips.size()) - 1);
        // One step back moves the focus to the sixth chip without choosing it; Return then selects
        // index 5, which is 7 - 2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(card->selectedIndex(), int(chips.size()) - 2);
    }

    void forecastPanel_showsTheSelectedDay() {
        ForecastDayModel monday = day(QStringLiteral("Mon"), QStringLiteral("Partly cloudy"));
        monday.date = QStringLiteral("2026-03-09");
        monday.tempMaxC = 31.5;
        // A small measured amount reads "0.0 mm", unlike the unset minimum temperature, which
        // reads "--".
        monday.precipitationSumMm = 0.04;
        ValmorantForecastCard card({monday});
        const auto text = [&](const char *name) { return textOf(card, name); };
        QCOMPARE(text("dayDate"), QStringLiteral("Mar 9"));
        QCOMPARE(text("weatherPill"), QStringLiteral("Partly cloudy"));
        QCOMPARE(text("metricValue_Min"), QStringLiteral("--"));
        QCOMPARE(text("metricValue_Max"), QStringLiteral("32°"));
        QCOMPARE(text("metricValue_Rain"), QStringLiteral("0.0 mm"));
        QVERIFY(card.findChild<DashboardSurface *>(QStringLiteral("forecastPanel"))->gradient() ==
                std::make_optional(std::make_pair(QColor(0xFF3B82F6), QColor(0xFF1D4ED8))));
    }

    // --- page layout ---

    void breakpoints() {
        QCOMPARE(DashboardKpiStrip::columnsFor(1400), 6);
        QCOMPARE(DashboardKpiStrip::columnsFor(1399.9), 3);
        QCOMPARE(DashboardKpiStrip::columnsFor(900), 3);
        QCOMPARE(DashboardKpiStrip::columnsFor(899.9), 2);
        QCOMPARE(DashboardCardArea::arrangementFor(1300), DashboardCardArrangement::wide);
        QCOMPARE(DashboardCardArea::arrangementFor(1299.9), DashboardCardArrangement::medium);
        QCOMPARE(DashboardCardArea::arrangementFor(900), DashboardCardArrangement::medium);
        QCOMPARE(DashboardCardArea::arrangementFor(899.9), DashboardCardArrangement::narrow);
    }

    void kpiStrip_allZeroes_showsSixCardsInGridCells() {
        DashboardKpiStrip strip(0, 0, 0, 0, 0, 0);
        QStringList labels, values;
        for (auto *card : strip.cards()) {
            labels << card->label();
            values << card->value();
        }
        QCOMPARE(labels, (QStringList{"Total Stations", "Online", "Warning", "Offline", "Active Alerts",
                                      "Critical Alerts"}));
        QCOMPARE(values, QStringList(6, QStringLiteral("0")));
        // 3 columns at 900: cells of (900 - 24) / 3 = 292 by 292 / 2.8.
        strip.resize(900, strip.heightForWidth(900));
        strip.show();
        QCOMPARE(strip.columns(), 3);
        // The fourth card opens the second row. Edges are rounded, not sizes: the row runs from
        // 116.29 to 220.57, so it starts at 116 and ends at 221, which makes this card 105 high
        // although a cell measures 104.29. The strip's height of 221 is the same lower edge.
        QCOMPARE(strip.cards()[3]->geometry(), QRect(0, 104 + 12, 292, 105));
        QCOMPARE(strip.heightForWidth(900), 221);
        // The strip is created without a parent, so the test owns it and has to free it. The
        // figure is printed without digit grouping.
        std::unique_ptr<DashboardKpiStrip> large(DashboardKpiStrip::fromSummary({.totalStations = 123456}));
        QCOMPARE(large->cards()[0]->value(), QStringLiteral("123456"));
    }
};

// Supplies a main() with the application object that widgets need. Since the class with Q_OBJECT
// is declared in a source file and not in a header, its moc output has to be included after it.
QTEST_MAIN(TstAdminDashboardCards)
#include "tst_admin_dashboard_cards.moc"
