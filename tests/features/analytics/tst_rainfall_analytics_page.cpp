/*
 * Runs the rainfall analytics page against a scripted HTTP server and checks both the queries it
 * sends and the texts it shows. The fixture points the app at that server and stores a token once;
 * before each test it clears the request log and restores a good answer. Page tests then change
 * the shared answer, open a page with a fixed clock, click its controls and wait for the effect.
 * The later tests need no page: they feed JSON models straight to the cards and text helpers to
 * pin rounding, fallbacks and the wording for dry or missing data.
 */
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "features/analytics/controllers/analytics_selection.h"
#include "features/analytics/controllers/rainfall_analytics_controller.h"
#include "features/analytics/pages/rainfall_analytics_page.h"
#include "features/analytics/widgets/analytics_card_parts.h"
#include "features/analytics/widgets/rainfall_card_texts.h"
#include "features/analytics/widgets/rainfall_history_chart_card.h"
#include "features/analytics/widgets/rainfall_operational_insights_card.h"
#include "features/analytics/widgets/rainfall_station_rankings_card.h"
#include "features/analytics/widgets/rainfall_summary_strip.h"
#include "shared/widgets/state_view.h"
#include "shared/theme/readable_color.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QComboBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
// The name and neighborhood end up as strings inside the Json, so a caller may pass a temporary's
// pointer. The default neighborhood suits rows where only name and amount matter.
Json ranking(const char *name, double mm, const char *neighborhood = "Poblacion") {
    return Json{{"station_name", name}, {"neighborhood", neighborhood}, {"rain_accumulation_mm", mm}};
}

// The citywide rate is passed as a string, not a number, so the model has to read numeric strings
// too: "2.5" must come out as 2.5 mm/hr. Hall is ranked with 0 mm on purpose, since rows without
// rain must not be listed.
Json document(const char *citywideRate) {
    return Json{{"summary",
                 {{"active_station_count", 19},
                  {"fresh_trusted_station_count", 15},
                  {"citywide_current_rain_rate_mm_hr", citywideRate},
                  {"latest_observation_time", "2026-03-07T01:55:00Z"}}},
                {"timeline", {{"buckets", {Json{{"label", "9 AM"}, {"primary_value", 1.5}}}}}},
                {"station_rankings", {ranking("Market", 4.25), ranking("Hall", 0)}}};
}

// Wraps the payload in the "data" envelope, for the station list as well as for the analytics
// document.
QByteArray reply(const Json &data) { return QByteArray::fromStdString(Json{{"data", data}}.dump()); }

// Stands in for the system clock. Its date becomes the default ranking_date, 2026-03-07, and the
// last day the date picker may offer, so the expected queries don't depend on the day the tests
// run.
QDateTime fixedNow() { return QDateTime(QDate(2026, 3, 7), QTime(10, 0)); }
} // namespace

// The server and the prepared answer are shared by all tests, while each page is local to its test
// and is destroyed before these members are.
class TstRainfallAnalyticsPage : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    ScriptedServer server_;
    // The handler reads this when it runs, so a test must set it before the click or show that
    // triggers the request.
    ScriptedResponse analyticsAnswer_;

    // Leaves out the station list request, so the size of the result counts the analytics loads
    // alone and last() is the newest one. Entries are in the order the server recorded them.
    QStringList analyticsQueries() const {
        QStringList queries;
        for (const auto &request : server_.requests())
            if (request.path == "/api/admin/rainfall-analytics") queries << QString::fromUtf8(request.query);
        return queries;
    }

    // Showing the page is what starts the first load, so a test has to prepare its answer before
    // calling this. The caller owns the page, which has no parent.
    std::unique_ptr<RainfallAnalyticsPage> openPage() {
        auto page = std::make_unique<RainfallAnalyticsPage>(nullptr, fixedNow);
        page->resize(1400, 900);
        page->show();
        return page;
    }

private slots:
    // Runs once, before any test. The store, the token, the listening server and the base URL must
    // all be in place before a page is shown, since showing it already sends requests.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The store writes to a temporary directory that goes away with the test object, so no
        // real credentials are read or overwritten.
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
        // The station list always has the same answer; every other path gets analyticsAnswer_. The
        // stations are listed as IV2, then IV1, the reverse of the order in which the station
        // field must show them.
        server_.handler = [this](const RecordedRequest &request) {
            if (request.path == "/api/admin/weather-stations")
                return ScriptedResponse::json(
                    200, reply({Json{{"station_id", "IV2"}, {"station_name", "market"}},
                                Json{{"station_id", "IV1"}, {"station_name", "Hall"}}}));
            return analyticsAnswer_;
        };
    }
    // Runs before every test function and every data row, so request counts start from zero and a
    // failure answer or delay left by one test can't leak into the next.
    void init() {
        server_.clearRequests();
        analyticsAnswer_ = ScriptedResponse::json(200, reply(document("2.5")));
    }

    void firstShow_loads_andEveryControlReloads() {
        // Holds the answer back so that the loading state can be seen before the document replaces
        // it.
        analyticsAnswer_.delayMs = 150;
        auto page = openPage();
        QCOMPARE(page->state(), RainfallPageState::loading);
        QCOMPARE(page->stateView()->kind(), StateView::Kind::loading);
        QTRY_COMPARE(page->state(), RainfallPageState::document);
        // The station options come from a request of their own, so the document being there
        // doesn't mean that they are.
        QTRY_COMPARE(page->selection()->stationOptions().size(), 2);
        QCOMPARE(analyticsQueries(), QStringList{"view_by=citywide&range=24h&ranking_date=2026-03-07"});
        // The document has no count of stations detecting rain, hence the 0 in the caption.
        QCOMPARE(page->summaryStrip()->cardTexts(0),
                 (QStringList{"Current Citywide Rate", "2.5 mm/hr", "0 station(s) detecting rain"}));
        analyticsAnswer_.delayMs = 0;

        RainfallHistoryChartCard *card = page->chartCard();
        // activated is the signal Qt sends for a user's choice, not for a change made by code.
        // Emitting it by hand goes through the same path as a real pick.
        emit card->viewField()->activated(1);  // Station
        QTRY_COMPARE(analyticsQueries().size(), 2);
        // No station is chosen yet, so the query leaves station_id out instead of sending it
        // blank.
        QCOMPARE(analyticsQueries().last(), QStringLiteral("view_by=station&range=24h&ranking_date=2026-03-07"));
        QVERIFY(card->stationField()->isEnabled());
        QCOMPARE(card->stationField()->itemText(0), QStringLiteral("Hall (IV1)"));
        QCOMPARE(card->stationField()->currentIndex(), -1);  // the page never picks a station itself

        // Row 1 of the reordered list is market, so IV2 has to be sent. Using the server's order
        // would send IV1.
        emit card->stationField()->activated(1);
        QTRY_COMPARE(analyticsQueries().size(), 3);
        QCOMPARE(analyticsQueries().last(),
                 QStringLiteral("view_by=station&range=24h&station_id=IV2&ranking_date=2026-03-07"));
        // The request being recorded doesn't mean its answer has been handled, so wait for loading
        // to end before reading the card.
        QTRY_VERIFY(!page->controller()->isLoading());
        QCOMPARE(card->contextLine(),
                 QStringLiteral("Station • Last 24 Hours • Rain Accumulation (mm) • Station: market"));

        QTest::mouseClick(card->rangeChips()[2], Qt::LeftButton);  // 7D
        QTRY_COMPARE(analyticsQueries().size(), 4);
        QCOMPARE(analyticsQueries().last(), QStringLiteral("view_by=station&range=7d&station_id=IV2&ranking_date=2026-03-07"));

        emit card->viewField()->activated(0);  // back to Citywide clears the station
        QTRY_COMPARE(analyticsQueries().size(), 5);
        QCOMPARE(analyticsQueries().last(), QStringLiteral("view_by=citywide&range=7d&ranking_date=2026-03-07"));
        QVERIFY(!page->selection()->stationId);
        QVERIFY(!card->stationField()->isEnabled());

        QTest::mouseClick(card->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(analyticsQueries().size(), 6);
        // Six analytics loads and one station list make 7.
        QCOMPARE(server_.requests().size(), 7);  // the station list was asked once
    }

    // With no earlier document to fall back on, a failure takes over the whole page. The 500 body
    // holds no message, so the text comes from the status.
    void failedFirstLoad_offersRetry() {
        analyticsAnswer_ = ScriptedResponse::json(500, "{}");
        auto page = openPage();
        QTRY_COMPARE(page->state(), RainfallPageState::failed);
        QCOMPARE(page->stateView()->text(), QStringLiteral("The server encountered an internal error."));
        QCOMPARE(page->stateView()->actionButton()->text(), QStringLiteral("Retry"));
        // The retry succeeds with an empty data object. That must count as a document filled with
        // defaults, not as another failure.
        analyticsAnswer_ = ScriptedResponse::json(200, reply(Json::object()));
        QTest::mouseClick(page->stateView()->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(page->state(), RainfallPageState::document);
        // A document of defaults still shows its cards.
        QCOMPARE(page->summaryStrip()->cardTexts(3), (QStringList{"Trusted Coverage", "0 / 0", "No fresh trusted update"}));
        QVERIFY(page->chartCard()->showsNoMeasurements());
    }

    // Unlike a failed first load, a failed reload has a document to keep. The page stays in the
    // document state with its old figures, and only the strip reports the error.
    void failedReload_keepsTheDocumentUnderAnErrorStrip() {
        auto page = openPage();
        QTRY_COMPARE(page->state(), RainfallPageState::document);
        QVERIFY(!page->showsErrorStrip());
        analyticsAnswer_ = ScriptedResponse::json(503, "{}");
        QTest::mouseClick(page->chartCard()->refreshButton(), Qt::LeftButton);
        QTRY_VERIFY(page->showsErrorStrip());
        QCOMPARE(page->errorStripText(), QStringLiteral("The server is temporarily unavailable."));
        QCOMPARE(page->state(), RainfallPageState::document);
        QCOMPARE(page->summaryStrip()->cardTexts(0)[1], QStringLiteral("2.5 mm/hr"));

        analyticsAnswer_ = ScriptedResponse::json(200, reply(document("7.25")));
        QTest::mouseClick(page->errorStripRetry(), Qt::LeftButton);
        // 7.25 is exactly halfway and must show as 7.3. Rounding halves to even would give 7.2.
        QTRY_COMPARE(page->summaryStrip()->cardTexts(0)[1], QStringLiteral("7.3 mm/hr"));
        QVERIFY(!page->showsErrorStrip());
    }

    // Two range changes follow each other without waiting for an answer. The figure is checked
    // once loading ends and again after settle(), because an outdated answer that overwrote the
    // newer one would only show up in the second check.
    void quickChanges_showOnlyTheNewestSelection() {
        auto page = openPage();
        QTRY_COMPARE(page->state(), RainfallPageState::document);
        analyticsAnswer_ = ScriptedResponse::json(200, reply(document("9")));
        analyticsAnswer_.delayMs = 300;
        QTest::mouseClick(page->chartCard()->rangeChips()[0], Qt::LeftButton);  // slow answer
        analyticsAnswer_ = ScriptedResponse::json(200, reply(document("1")));
        QTest::mouseClick(page->chartCard()->rangeChips()[3], Qt::LeftButton);  // quick answer
        QTRY_VERIFY(!page->controller()->isLoading());
        QCOMPARE(page->summaryStrip()->cardTexts(0)[1], QStringLiteral("1.0 mm/hr"));
        QVERIFY(server_.settle());  // the older answer arrives, and is dropped
        QCOMPARE(page->summaryStrip()->cardTexts(0)[1], QStringLiteral("1.0 mm/hr"));
    }

    void rankingDate_isPickedAndSent() {
        auto page = openPage();
        QTRY_COMPARE(page->state(), RainfallPageState::document);
        QCOMPARE(page->rankingsCard()->dateButton()->text(), QStringLiteral("2026-03-07"));
        // Market's 4.25 rounds up to 4.3, and Hall is missing because its accumulation is 0.
        QCOMPARE(page->rankingsCard()->rowTexts(), (QList<QStringList>{{"Market", "Poblacion", "4.3 mm"}}));
        QDate offeredFirst, offeredLast, offeredInitial;
        // Replaces the real picker with one that opens no dialog. It notes the dates it was
        // offered and returns 5 March at once. The notes live outside the lambda so that they can
        // be compared after the click.
        page->rankingsCard()->setDatePicker([&](QWidget *, QDate initial, QDate first, QDate last)
                                                -> QCoro::Task<std::optional<QDate>> {
            offeredInitial = initial;
            offeredFirst = first;
            offeredLast = last;
            co_return QDate(2026, 3, 5);
        });
        QTest::mouseClick(page->rankingsCard()->dateButton(), Qt::LeftButton);
        QTRY_COMPARE(analyticsQueries().size(), 2);
        // Only the ranking date differs from the first query; the view and range are kept.
        QCOMPARE(analyticsQueries().last(), QStringLiteral("view_by=citywide&range=24h&ranking_date=2026-03-05"));
        QCOMPARE(offeredInitial, QDate(2026, 3, 7));
        // The choice runs from 1 January 2024 to the page's own today, so a future day can't be
        // picked.
        QCOMPARE(offeredFirst, QDate(2024, 1, 1));
        QCOMPARE(offeredLast, QDate(2026, 3, 7));
        QTRY_COMPARE(page->rankingsCard()->dateButton()->text(), QStringLiteral("2026-03-05"));
    }

    void rankingRows() {
        RainfallStationRankingsCard card([](QDate) {}, [] { return QDate(2026, 1, 1); });
        QList<RainfallStationRankingModel> rows;
        // Amounts fall from 9 to 1 mm, except for S1 at 0. The card shows six rows: S0 and S2 to
        // S6. S6 being last proves that dry rows are dropped before the cut to six; the other way
        // round only five would remain. The blank neighborhood must show as "--".
        for (int i = 0; i < 9; ++i)
            rows << RainfallStationRankingModel::fromJson(ranking(qPrintable(QString("S%1").arg(i)), i == 1 ? 0 : 9 - i, "  "));
        card.setData(rows, QDate(2026, 3, 1));
        QCOMPARE(card.rowTexts().size(), 6);
        QCOMPARE(card.rowTexts().first(), (QStringList{"S0", "--", "9.0 mm"}));
        QCOMPARE(card.rowTexts().last()[0], QStringLiteral("S6"));  // S1 at 0 mm is left out
        QVERIFY(!card.showsNoRainfall());
        // A list whose only row is dry counts as having no rainfall, just like an empty one.
        card.setData({RainfallStationRankingModel::fromJson(ranking("S", 0))}, QDate(2026, 3, 1));
        QVERIFY(card.rowTexts().isEmpty());
        QVERIFY(card.showsNoRainfall());
        // The severity is matched whatever its case.
        QCOMPARE(RainfallCardText::severityColor("CRITICAL"), QColor(0xFFDC2626));
        QCOMPARE(RainfallCardText::severityColor("none"), QColor(0xFF16A34A));
        // Years below 1000 are padded to four digits, which keeps the parameter in the yyyy-MM-dd
        // form.
        QCOMPARE(RainfallCardText::rankingDateParam(QDate(987, 3, 4)), QStringLiteral("0987-03-04"));
    }

    void summaryAndInsightTexts_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("coverage");   // the coverage card: value, caption
        QTest::addColumn<QStringList>("sixHours");   // the 6-hour tile: value, caption
        QTest::newRow("nothing") << QByteArray("{}") << QStringList{"0 / 0", "No fresh trusted update"}
                                 << QStringList{"Unavailable", "Insufficient continuity"};
        // Station A has the larger amount, 9 mm, but its 6-hour window is incomplete, so the tile
        // must take B's 2.25 and show it as 2.3 mm.
        const Json rolling{{"continuity_threshold_minutes", 15},
                           {"stations",
                            {Json{{"station_name", "A"}, {"windows", {{"6h", {{"accumulation_mm", 9}, {"is_complete", false}}}}}},
                             Json{{"station_name", "B"}, {"windows", {{"6h", {{"accumulation_mm", 2.25}, {"is_complete", true}}}}}}}}};
        // The observation time is in UTC and is expected eight hours later on the card: 02:05
        // becomes 10:05 AM.
        QTest::newRow("values") << QByteArray::fromStdString(
            Json{{"summary", {{"fresh_trusted_station_count", 3}, {"active_station_count", 4},
                              {"latest_observation_time", "2026-03-07T02:05:00Z"}}},
                 {"rolling_accumulations", rolling}}.dump())
                                << QStringList{"3 / 4", "Updated 10:05 AM"} << QStringList{"2.3 mm", "B"};
        // A time that is present but can't be read gives "Updated --", which differs from the
        // caption for a time that is absent.
        QTest::newRow("unreadable time") << QByteArray("{\"summary\":{\"latest_observation_time\":\"soon\"}}")
                                         << QStringList{"0 / 0", "Updated --"}
                                         << QStringList{"Unavailable", "Insufficient continuity"};
    }
    void summaryAndInsightTexts() {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, coverage);
        QFETCH(QStringList, sixHours);
        const auto doc = RainfallAnalyticsModel::fromJson(Json::parse(data.toStdString()));
        const auto cards = RainfallCardText::summaryCards(doc.summary);
        QCOMPARE((QStringList{cards[3].value, cards[3].caption}), coverage);
        // No row supplies a highest rain rate, so this caption holds even for the row with three
        // trusted stations. A missing figure isn't treated as a zero.
        QCOMPARE(cards[1].caption, QStringLiteral("No trusted station available"));
        RainfallOperationalInsightsCard card;
        card.setData(doc.summary, doc.rollingAccumulations);
        // Tile 2 is the 6-hour window, and texts() gives title, value and caption in that order.
        QCOMPARE(card.windowTiles()[2]->texts(), (QStringList{"6 Hours", sixHours[0], sixHours[1]}));
        QCOMPARE(card.qualityTiles()[3]->texts()[0], QStringLiteral("QC issue"));
        // Only the start of the footer is compared, since the rows don't share the same continuity
        // threshold.
        QVERIFY(card.footer().startsWith(QStringLiteral("Complete only • ")));
    }

    // Trusted stations report and none has rain: the highest figures are
    // zeros, which name no station, even where the server sends one.
    void dryNetwork_namesNoStationForAZero() {
        Json windows = Json::object();
        // Every window is complete at 0 mm for both stations, so they tie and neither may be named
        // as the highest.
        for (const char *key : {"1h", "3h", "6h", "24h"})
            windows[key] = {{"accumulation_mm", 0}, {"is_complete", true}};
        const Json rolling{{"stations", {Json{{"station_name", "Valmorant City Hall"}, {"windows", windows}},
                                         Json{{"station_name", "Lawa Lakeshore"}, {"windows", windows}}}}};
        // The two zero figures differ in their names: the rain rate has null, the accumulation has
        // a station. Both must end with the same caption.
        const auto doc = RainfallAnalyticsModel::fromJson(
            Json{{"summary",
                  {{"fresh_trusted_station_count", 15}, {"active_station_count", 19},
                   {"highest_current_rain_rate_mm_hr", 0}, {"highest_rain_rate_station_name", nullptr},
                   {"highest_station_accumulation_24h_mm", 0.0},
                   {"highest_accumulation_station_name", "Valmorant City Hall"}}},
                 {"rolling_accumulations", rolling}});
        const auto cards = RainfallCardText::summaryCards(doc.summary);
        const QString noRain = QStringLiteral("No rain at any trusted station");
        QCOMPARE((QStringList{cards[1].value, cards[1].caption}), (QStringList{"0.0 mm/hr", noRain}));
        QCOMPARE((QStringList{cards[2].value, cards[2].caption}), (QStringList{"0.0 mm", noRain}));
        RainfallOperationalInsightsCard card;
        card.setData(doc.summary, doc.rollingAccumulations);
        // mid(1) skips the tile's title, leaving the value and caption, which must agree across
        // all windows.
        for (auto *tile : card.windowTiles()) QCOMPARE(tile->texts().mid(1), (QStringList{"0.0 mm", noRain}));

        // With no trusted station, the zero is no one's: the figure is unknown.
        auto untrusted = doc.summary;
        untrusted.freshTrustedStationCount = 0;
        QCOMPARE(RainfallCardText::summaryCards(untrusted)[1].caption, QStringLiteral("No trusted station available"));
        // With rain, the station is named.
        auto raining = doc.summary;
        raining.highestCurrentRainRateMmHr = 4.5;
        // The blanks around the name must be trimmed off before it is shown.
        raining.highestRainRateStationName = QStringLiteral(" Lawa Lakeshore ");
        QCOMPARE(RainfallCardText::summaryCards(raining)[1].caption, QStringLiteral("Lawa Lakeshore"));
    }

    void tileTextReadsOnItsTint() {
        // The tiles' fixed colours are too light for text on a light tint.
        const QColor readable = readableOn(QColor(0xFF22C55E), QColor(0xFFF0FBF4));
        QVERIFY(readable != QColor(0xFF22C55E));
        QCOMPARE(readableOn(QColor(0xFF1E293B), Qt::white), QColor(0xFF1E293B));
    }
};

// Supplies main() with an application object for the widgets. Since the Q_OBJECT class is declared
// in a .cpp, its moc output has to be included below, or the link fails.
QTEST_MAIN(TstRainfallAnalyticsPage)
#include "tst_rainfall_analytics_page.moc"
