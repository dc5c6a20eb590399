/*
 * Drives the heat, wind and rainfall analytics pages, their controllers and some of their cards
 * against one scripted server. A single handler answers all requests from the fixture's fields, so
 * a test steers the server by changing a field before the next request goes out, and init resets
 * those fields before each test or data row. Each document carries the range it was asked for as
 * its first station name, which lets a test tell whose answer is on show. Tests of something that
 * must not happen first wait for the server to settle, then compare the recorded requests. The
 * last tests paint the widgets directly and count what was drawn.
 */
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "features/analytics/controllers/analytics_selection.h"
#include "features/analytics/controllers/heat_temperature_analytics_controller.h"
#include "features/analytics/controllers/wind_analytics_controller.h"
#include "features/analytics/pages/heat_temperature_analytics_page.h"
#include "features/analytics/pages/rainfall_analytics_page.h"
#include "features/analytics/pages/wind_analytics_page.h"
#include "features/analytics/widgets/analytics_card_parts.h"
#include "features/analytics/widgets/heat_analytics_cards.h"
#include "features/analytics/widgets/heat_card_rules.h"
#include "features/analytics/widgets/wind_trend_card.h"
#include "shared/widgets/state_view.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
// Wraps the value in the "data" member, where the station list and the analytics document are both
// expected.
QByteArray reply(const Json &data) { return QByteArray::fromStdString(Json{{"data", data}}.dump()); }

// A document whose first ranking row names the range it answers.
Json documentFor(const QString &range, bool current = true) {
    // With current set to false the heat page can switch to its review layout, which
    // heatReviewLayout relies on.
    return Json{{"summary", {{"current_data_available", current}, {"trusted_station_count", 1}}},
                {"station_rankings", Json::array({Json{{"station_name", ss(range)}, {"station_id", "IV1"}}})}};
}

// Reads back the range that documentFor wrote. No document, or one without rankings, gives an
// empty string rather than an access out of bounds. It is a template so that both controllers can
// be passed.
template <typename Controller>
QString tagOf(const Controller &controller) {
    return controller.analytics() ? controller.analytics()->stationRankings.value(0).stationName : QString();
}

// The recorded query is raw bytes, so it is parsed here; a request without a range gives an empty
// string.
QString rangeOf(const RecordedRequest &request) {
    return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QStringLiteral("range"));
}
} // namespace

class TstHeatWindAnalyticsPages : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    // Shared by all tests, with its request log cleared in init so that counts start from zero.
    ScriptedServer server_;
    // The station list the handler sends. It is read at the time of each request, so changing it
    // does not alter a list already delivered.
    Json stations_;
    int failStatus_ = 0;       // answer analytics with this status when set
    QString slowRange_;        // the range answered late
    // Written into each document as current_data_available.
    bool currentData_ = true;
    int stationsStatus_ = 200;

    // Lists the ranges in the order the requests were recorded. The station list's path does not
    // end in "-analytics", so its size is the number of document loads alone.
    QStringList analyticsRanges() const {
        QStringList ranges;
        for (const auto &request : server_.requests())
            if (request.path.endsWith("-analytics")) ranges << rangeOf(request);
        return ranges;
    }

private slots:
    // As the base URL exists once the server listens, and the token goes through the shared store,
    // these steps must keep their order. The handler is installed last, before any page is made.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
        // Captures the fixture, not its values, so each answer follows the fields as they stand
        // when the request is handled.
        server_.handler = [this](const RecordedRequest &request) {
            if (request.path == "/api/admin/weather-stations")
                return ScriptedResponse::json(stationsStatus_, reply(stations_));
            const QString range = rangeOf(request);
            // A failure status applies to analytics alone; the station list has its own, so a test
            // can fail one and let the other succeed.
            ScriptedResponse answer = failStatus_ ? ScriptedResponse::json(failStatus_, "{}")
                                                  : ScriptedResponse::json(200, reply(documentFor(range, currentData_)));
            // The delay is added after the status is chosen, so a failure can arrive late too. The
            // "older fails" rows of newestLoadWins need that.
            if (range == slowRange_) answer.delayMs = 300;
            return answer;
        };
    }
    // Qt Test calls this before every test and every data row, so a status or delay set by one
    // cannot leak into the next.
    void init() {
        server_.clearRequests();
        stations_ = Json::array();
        failStatus_ = 0;
        slowRange_.clear();
        currentData_ = true;
        stationsStatus_ = 200;
    }

    // Only the newest load writes: an older answer arriving last, or an older
    // failure, changes nothing.
    void newestLoadWins_data() {
        QTest::addColumn<bool>("wind");
        QTest::addColumn<bool>("olderFails");
        QTest::newRow("heat") << false << false;
        QTest::newRow("wind") << true << false;
        QTest::newRow("heat, older fails") << false << true;
        QTest::newRow("wind, older fails") << true << true;
    }
    void newestLoadWins() {
        QFETCH(bool, wind);
        QFETCH(bool, olderFails);
        // The older load asks for 7d and is held back 300 ms, so the answer for 30d overtakes it.
        slowRange_ = QStringLiteral("7d");
        // A generic lambda runs the same steps on either controller. A failed check inside it
        // returns from the lambda alone, which is enough because nothing follows the call.
        const auto check = [&](auto &controller) {
            if (olderFails) {
                failStatus_ = 500;
                // The task is not waited for: the load must still be under way when the next one
                // starts.
                controller.loadAnalytics("citywide", "7d", std::nullopt, true);
                QTRY_VERIFY(analyticsRanges().contains(QStringLiteral("7d")));  // answered with the failure
                // Reset only once the 7d request is on record; earlier, the 7d load itself could
                // have been answered with success.
                failStatus_ = 0;
            } else {
                controller.loadAnalytics("citywide", "7d", std::nullopt, true);
            }
            auto second = controller.loadAnalytics("citywide", "30d", std::nullopt, true);
            // Runs the newer load to its end, so the first comparison is made while the older
            // answer may still be out.
            runTask(std::move(second));
            QCOMPARE(tagOf(controller), QStringLiteral("30d"));
            QVERIFY(server_.settle());  // the older answer arrives now
            // The same check again, now that nothing is left to arrive. The flags below it show
            // that the overtaken load leaves neither an error nor a busy state behind.
            QCOMPARE(tagOf(controller), QStringLiteral("30d"));
            QVERIFY(!controller.errorMessage());
            QVERIFY(!controller.isLoading());
            QVERIFY(!controller.isRefreshing());
        };
        if (wind) {
            WindAnalyticsController controller(new WindAnalyticsApiService);
            check(controller);
        } else {
            HeatTemperatureAnalyticsController controller(new HeatTemperatureAnalyticsApiService);
            check(controller);
        }
    }

    // At 1366 × 768 the strip is about 1110 wide, at 1280 × 800 about 1018: a
    // long station name gives way to the heat index's category, which stays
    // whole; the temperature's fixed status gives way to the name. The whole
    // caption is the tooltip. A short one is left as it is.
    void heatSummaryCaptions_keepWhatTheCardTells_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1366 x 768") << 1110;
        QTest::newRow("1280 x 800") << 1018;
    }
    void heatSummaryCaptions_keepWhatTheCardTells() {
        QFETCH(int, width);
        // The first name is long enough to be cut even at 1110, and so is the second once its
        // status is added.
        HeatTemperatureSummaryModel summary;
        summary.highestHeatStationName = QStringLiteral("San Isidro Elementary School Annex Building");
        summary.highestHeatIndexCategory.label = QStringLiteral("Not Hazardous");
        summary.highestTemperatureStationName = QStringLiteral("San Isidro Elementary School");
        HeatSummaryStrip strip;
        strip.setSummary(summary);
        // Only the width is set by the test; the height stays what the strip has after taking its
        // summary.
        strip.resize(width, strip.height());
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        // Card 0 is the heat index, card 1 the temperature.
        for (int card = 0; card < 2; ++card) {
            const QList<DashboardText *> lines = strip.findChildren<DashboardText *>();
            // Finds the caption by its full text, which is the third of the card's texts. text()
            // stays whole when the line is shortened; shownText() is what is drawn.
            const auto caption = std::find_if(lines.cbegin(), lines.cend(), [&](const DashboardText *line) {
                return line->text() == strip.cardTexts(card).at(2);
            });
            QVERIFY(caption != lines.cend());
            const QString shown = (*caption)->shownText();
            // Card 0 must keep both the start of the name and the whole category, so its cut falls
            // in the middle. Card 1 must keep the whole name, so its cut falls in the status.
            const bool kept = card == 0 ? shown.endsWith(QStringLiteral(" • Not Hazardous")) &&
                                              shown.startsWith(QStringLiteral("San Isidro"))
                                        : shown.startsWith(QStringLiteral("San Isidro Elementary School"));
            // The ellipsis is required, as a caption that happened to fit would prove nothing
            // about where it is cut.
            QVERIFY2(kept && shown.contains(QChar(0x2026)), qPrintable(shown));
            QCOMPARE((*caption)->toolTip(), (*caption)->text());
        }
        summary.highestTemperatureStationName = QStringLiteral("Hall");
        // The same strip takes a second summary, so this also shows that a caption once shortened
        // is drawn whole again when the new text fits.
        strip.setSummary(summary);
        const QList<DashboardText *> lines = strip.findChildren<DashboardText *>();
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const DashboardText *line) {
            return line->shownText() == QStringLiteral("Hall • Fresh and QC-passed");
        }));
    }

    void refreshFailure_keepsTheDocument() {
        HeatTemperatureAnalyticsPage heat;
        heat.resize(1400, 900);
        heat.show();
        QTRY_COMPARE(heat.state(), AnalyticsPageState::document);
        // Set after the document is on show, so it is the refresh that fails and not the first
        // load.
        failStatus_ = 500;
        QTest::mouseClick(heat.filterBar()->refreshButton(), Qt::LeftButton);
        // Checked right after the click: the busy state, the button's text and its disabling come
        // with the start of the load, not with its answer.
        QVERIFY(heat.controller()->isRefreshing());
        QCOMPARE(heat.filterBar()->refreshButton()->text(), QStringLiteral("Loading"));
        QVERIFY(!heat.filterBar()->refreshButton()->isEnabled());
        QTRY_VERIFY(heat.showsErrorStrip());
        QCOMPARE(heat.state(), AnalyticsPageState::document);
        QCOMPARE(heat.errorStripText(), QStringLiteral("Refresh failed. Existing analytics remain displayed. "
                                                       "The server encountered an internal error."));
        QVERIFY(heat.filterBar()->refreshButton()->isEnabled());

        WindAnalyticsPage wind;
        wind.resize(1400, 900);
        // The wind page needs a good first load of its own before its refresh can fail.
        failStatus_ = 0;
        wind.show();
        QTRY_COMPARE(wind.state(), AnalyticsPageState::document);
        failStatus_ = 500;
        QTest::mouseClick(wind.refreshButton(), Qt::LeftButton);
        QTRY_VERIFY(wind.showsErrorStrip());
        // The wind page puts the failure first and the note about kept data after it, the reverse
        // of the heat page.
        QCOMPARE(wind.errorStripText(),
                 QStringLiteral("The server encountered an internal error. Existing wind data is being retained."));
        failStatus_ = 0;
        wind.changeRange(QStringLiteral("7d"));
        QVERIFY(!wind.showsErrorStrip());  // the next load clears it at its start
    }

    // The three pages fail alike: one heading rule, the failure's sentence and
    // "Retry", on lines as wide as the page rather than a narrow column.
    void failedFirstLoad_showsOneFailureStateAcrossThePage_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("rainfall") << 0 << "rainfallStateView" << QStringLiteral("Unable to load Rainfall Analytics");
        QTest::newRow("heat") << 1 << "heatStateView" << QStringLiteral("Unable to load Heat Analytics");
        QTest::newRow("wind") << 2 << "windStateView" << QStringLiteral("Unable to load Wind Analytics");
    }
    void failedFirstLoad_showsOneFailureStateAcrossThePage() {
        QFETCH(int, page);
        QFETCH(QString, name);
        QFETCH(QString, title);
        // Set before the page is made, so there is never a document to fall back on and the
        // failure fills the page.
        failStatus_ = 500;
        std::unique_ptr<QWidget> shown;
        if (page == 0) shown = std::make_unique<RainfallAnalyticsPage>();
        else if (page == 1) shown = std::make_unique<HeatTemperatureAnalyticsPage>();
        else shown = std::make_unique<WindAnalyticsPage>();
        shown->resize(1100, 700);
        shown->show();
        // The pages are held as plain widgets here, so the state view is looked up by its object
        // name.
        auto *view = shown->findChild<StateView *>(name);
        QVERIFY(view);
        QTRY_VERIFY(view->isVisible() && view->kind() == StateView::Kind::failed);
        QCOMPARE(view->title(), title);
        const QString sentence = QStringLiteral("The server encountered an internal error.");
        QCOMPARE(view->text(), sentence);
        QCOMPARE(view->actionButton()->text(), QStringLiteral("Retry"));
        // The label has no name to look for, so it is found by the sentence it shows; its own
        // width is what tells a wide line from a narrow column.
        QLabel *text = nullptr;
        for (QLabel *label : view->findChildren<QLabel *>())
            if (label->text() == sentence) text = label;
        QVERIFY(text);
        // Allows 40 for margins: on a page 1100 wide the view must be at least 1060.
        QVERIFY2(view->width() >= shown->width() - 40, qPrintable(QString::number(view->width())));
        QVERIFY2(text->width() >= 600, qPrintable(QString::number(text->width())));
    }

    void failedFirstLoad_retryShowsTheSpinnerAgain() {
        failStatus_ = 500;
        WindAnalyticsPage page;
        page.show();
        QTRY_COMPARE(page.state(), AnalyticsPageState::failed);
        QCOMPARE(page.stateView()->title(), QStringLiteral("Unable to load Wind Analytics"));
        failStatus_ = 0;
        // A new page asks for 24h, and the retry repeats that. The late answer keeps the loading
        // state from passing before it can be checked.
        slowRange_ = QStringLiteral("24h");
        QTest::mouseClick(page.stateView()->actionButton(), Qt::LeftButton);
        QCOMPARE(page.state(), AnalyticsPageState::loading);
        QTRY_COMPARE(page.state(), AnalyticsPageState::document);
    }

    // With no station to choose, the station view asks for one and loads
    // nothing, instead of keeping the citywide document under station controls.
    void stationViewWithoutStation_asksForOne_data() {
        QTest::addColumn<bool>("wind");
        QTest::newRow("heat") << false;
        QTest::newRow("wind") << true;
    }
    void stationViewWithoutStation_asksForOne() {
        QFETCH(bool, wind);
        std::unique_ptr<QWidget> page(wind ? static_cast<QWidget *>(new WindAnalyticsPage)
                                           : static_cast<QWidget *>(new HeatTemperatureAnalyticsPage));
        page->show();
        // One of the two casts gives null, so each later use must choose its pointer by the wind
        // flag.
        auto *heatPage = qobject_cast<HeatTemperatureAnalyticsPage *>(page.get());
        auto *windPage = qobject_cast<WindAnalyticsPage *>(page.get());
        const auto state = [&] { return wind ? windPage->state() : heatPage->state(); };
        QTRY_COMPARE(state(), AnalyticsPageState::document);
        // Waits for the page's first requests to finish, so that the count taken next is a fixed
        // starting point.
        QVERIFY(server_.settle());
        const int before = analyticsRanges().size();
        if (wind) windPage->changeViewBy(QStringLiteral("station"));
        else heatPage->changeViewBy(QStringLiteral("station"));
        QCOMPARE(state(), AnalyticsPageState::selectStation);
        StateView *view = wind ? windPage->selectStationView() : heatPage->selectStationView();
        QVERIFY(view->isVisible());
        QCOMPARE(view->title(), QStringLiteral("Select a station"));
        // A load started by mistake would show up only after some time, so the traffic must end
        // before the count is compared.
        QVERIFY(server_.settle());
        QCOMPARE(analyticsRanges().size(), before);

        // The page already had its answer from the empty list set in init, so IV1 is chosen here
        // without being among the loaded choices.
        stations_ = Json::array({Json{{"station_id", "IV1"}, {"station_name", "Hall"}}});
        // A station chosen from the dropdown brings the document back.
        if (wind) windPage->changeStation(QStringLiteral("IV1"));
        else heatPage->changeStation(QStringLiteral("IV1"));
        // Not waited for: the document returns as soon as a station is set, while the load for IV1
        // is still to be counted.
        QCOMPARE(state(), AnalyticsPageState::document);
        QTRY_COMPARE(analyticsRanges().size(), before + 1);
    }

    void stationViewPicksTheFirstChoice() {
        stations_ = Json::array({Json{{"station_id", "IV2"}, {"station_name", "Market"}},
                                 Json{{"station_id", "IV1"}, {"station_name", "Hall"}}});
        HeatTemperatureAnalyticsPage page;
        page.show();
        QTRY_COMPARE(page.selection()->stationOptions().size(), 2);
        QTRY_COMPARE(page.state(), AnalyticsPageState::document);
        // In the citywide view the station field is disabled and its placeholder stands for all
        // stations.
        QVERIFY(!page.filterBar()->stationField()->isEnabled());
        QCOMPARE(page.filterBar()->stationField()->placeholderText(), QStringLiteral("All authorized stations"));
        // A combo box emits activated for a user's choice and not for setCurrentIndex, so the
        // signal is sent by hand. Index 1 is the station view.
        emit page.filterBar()->viewField()->activated(1);
        QCOMPARE(page.selection()->stationId, std::optional<QString>(QStringLiteral("IV1")));  // name order
        // The choice must also reach the server, not just the selection.
        QTRY_VERIFY(server_.requests().last().query.contains("station_id=IV1"));
        QVERIFY(page.filterBar()->stationField()->isEnabled());
        QCOMPARE(page.filterBar()->stationField()->currentText(), QStringLiteral("Hall (IV1)"));
    }

    // The station list answering after the user switched to the station view:
    // the first choice is taken without a load of its own and the next refresh
    // carries it. A failed list leaves one debug line and the view waiting, so
    // the refresh asks for the station view without a station.
    void stationListAfterStationView_data() {
        QTest::addColumn<bool>("wind");
        QTest::addColumn<bool>("listFails");
        QTest::newRow("heat") << false << false;
        QTest::newRow("wind") << true << false;
        QTest::newRow("heat, list fails") << false << true;
        QTest::newRow("wind, list fails") << true << true;
    }
    void stationListAfterStationView() {
        QFETCH(bool, wind);
        QFETCH(bool, listFails);
        stations_ = Json::array({Json{{"station_id", "IV2"}, {"station_name", "Market"}},
                                 Json{{"station_id", "IV1"}, {"station_name", "Hall"}}});
        stationsStatus_ = listFails ? 500 : 200;
        // A Qt message handler is a plain function pointer, so its lambda can capture nothing and
        // needs a static list to write to. The list outlives each data row and is therefore
        // cleared.
        static QStringList debugLines;
        debugLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &,
                                                                    const QString &text) {
            // Keeps the station list's debug lines and swallows all other messages while this
            // handler is installed.
            if (type == QtDebugMsg && text.contains(QLatin1String("station options"))) debugLines << text;
        });
        // A failed check returns early from the test, so the old handler is put back by the guard
        // instead of by a last statement.
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });

        std::unique_ptr<QWidget> page(wind ? static_cast<QWidget *>(new WindAnalyticsPage)
                                           : static_cast<QWidget *>(new HeatTemperatureAnalyticsPage));
        auto *heatPage = qobject_cast<HeatTemperatureAnalyticsPage *>(page.get());
        auto *windPage = qobject_cast<WindAnalyticsPage *>(page.get());
        AnalyticsSelection *selection = wind ? windPage->selection() : heatPage->selection();
        const auto state = [&] { return wind ? windPage->state() : heatPage->state(); };
        // Showing starts the first load and the station list; the switch comes
        // before either can answer.
        page->show();
        if (wind) windPage->changeViewBy(QStringLiteral("station"));
        else heatPage->changeViewBy(QStringLiteral("station"));
        // The station view is chosen but there is no station yet; this is the state in which the
        // list's answer may still fill one in.
        QVERIFY(selection->awaitsStation());

        if (listFails) {
            QTRY_COMPARE(debugLines.size(), 1);
            // The prefix names the page, and the rest is the sentence for status 500.
            QCOMPARE(debugLines.first(), QStringLiteral("Failed to load %1 analytics station options: "
                                                        "The server encountered an internal error.")
                                             .arg(wind ? QStringLiteral("wind") : QStringLiteral("heat")));
            QVERIFY(!selection->stationId);
            QTRY_COMPARE(state(), AnalyticsPageState::selectStation);
        } else {
            QTRY_COMPARE(selection->stationOptions().size(), 2);
            // Market is sent first, but Hall sorts first, so IV1 is taken.
            QCOMPARE(selection->stationId, std::optional<QString>(QStringLiteral("IV1")));
            QTRY_COMPARE(state(), AnalyticsPageState::document);
        }
        // Taking the first choice must not start a load. The single request is the citywide one
        // from showing the page.
        QCOMPARE(analyticsRanges().size(), 1);  // the first load only

        QWidget *refresh = wind ? static_cast<QWidget *>(windPage->refreshButton())
                                : static_cast<QWidget *>(heatPage->filterBar()->refreshButton());
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_COMPARE(analyticsRanges().size(), 2);
        // Each match overwrites the last, so what remains is the query of the refresh.
        QByteArray query;
        for (const auto &request : server_.requests())
            if (request.path.endsWith("-analytics")) query = request.query;
        QVERIFY2(query.contains("view_by=station"), query.constData());
        // One check covers both cases: the station is in the query exactly when the list
        // succeeded.
        QCOMPARE(query.contains("station_id=IV1"), !listFails);
        QVERIFY(!query.contains("station_id=IV2"));
    }

    // The wind page ignores an unchanged view or range; the heat page reloads.
    void unchangedChoices() {
        HeatTemperatureAnalyticsPage heat;
        heat.show();
        QTRY_COMPARE(heat.state(), AnalyticsPageState::document);
        WindAnalyticsPage wind;
        wind.show();
        QTRY_COMPARE(wind.state(), AnalyticsPageState::document);
        QTRY_COMPARE(analyticsRanges().size(), 2);
        wind.changeRange(QStringLiteral("24h"));
        wind.changeViewBy(QStringLiteral("citywide"));
        // Ignoring a choice leaves no trace to wait for, so the count is trusted only after the
        // server has gone quiet.
        QVERIFY(server_.settle());
        QCOMPARE(analyticsRanges().size(), 2);
        // The heat page sends a request for the range it already has, bringing the count from 2 to
        // 3.
        heat.changeRange(QStringLiteral("24h"));
        QTRY_COMPARE(analyticsRanges().size(), 3);
        // There are no stations to pick, so the switch itself loads nothing. Each changeStation
        // loads once, even for the same ID: 3 + 0 + 1 + 1 = 5.
        wind.changeViewBy(QStringLiteral("station"));
        wind.changeStation(QStringLiteral("IV9"));
        wind.changeStation(QStringLiteral("IV9"));
        QTRY_COMPARE(analyticsRanges().size(), 5);
    }

    void heatReviewLayout() {
        // Both limits must be met: 849 is one short in width and 469 one short in height, while
        // 850 by 470 is just enough. A true first argument rules the layout out at any size.
        QVERIFY(!HeatTemperatureAnalyticsPage::usesReviewLayout(false, QSize(849, 600)));
        QVERIFY(!HeatTemperatureAnalyticsPage::usesReviewLayout(false, QSize(900, 469)));
        QVERIFY(HeatTemperatureAnalyticsPage::usesReviewLayout(false, QSize(850, 470)));
        QVERIFY(!HeatTemperatureAnalyticsPage::usesReviewLayout(true, QSize(2000, 2000)));

        // Without current data, and with a page well above both limits, the review layout is
        // expected.
        currentData_ = false;
        HeatTemperatureAnalyticsPage page;
        page.resize(1600, 1100);
        page.show();
        QTRY_COMPARE(page.state(), AnalyticsPageState::document);
        QTRY_VERIFY(page.showsReviewLayout());
        QVERIFY(page.banner()->showsHistoricalHint());
        QCOMPARE(page.reviewButton()->text(), QStringLiteral("Review Last 30 Days"));
        QTest::mouseClick(page.reviewButton(), Qt::LeftButton);
        QCOMPARE(page.selection()->range, QStringLiteral("30d"));
        // The button's text and state are checked after the 30d load has ended, as the range
        // itself changes at the click.
        QTRY_VERIFY(!page.controller()->isRefreshing());
        QCOMPARE(page.reviewButton()->text(), QStringLiteral("Last 30 Days Selected"));
        QVERIFY(!page.reviewButton()->isEnabled());

        // A narrower page brings in the other layout, with the same document in it.
        page.resize(800, 1100);
        // A width of 800 is below the 850 limit, so the page must change over on the resize alone,
        // without another load.
        QTRY_VERIFY(!page.showsReviewLayout());
        QTRY_VERIFY(page.rankingsCard()->shownRowCount() > 0);
        // The first row carries the range of its document, so "30d" shows that the rankings card
        // got the newest document and not the first one for 24h.
        QVERIFY(page.rankingsCard()->rowTexts(0).join(' ').contains(QStringLiteral("30d")));
    }

    // New rankings and a card passing through several heights in one turn:
    // the rows shown are those that fit the height it ends at, in every
    // frame drawn after the rankings came.
    void stationRanking_fitsTheHeightTheCardEndsAt() {
        QList<HeatStationRankingModel> rankings;
        for (int i = 0; i < 12; ++i) {
            HeatStationRankingModel ranking;
            // Ranks start at 1 but names and IDs at 0, so the row at index n reads "Station n"
            // with ID "IVn".
            ranking.rank = i + 1;
            ranking.stationId = QStringLiteral("IV%1").arg(i);
            ranking.stationName = QStringLiteral("Station %1").arg(i);
            rankings << ranking;
        }
        QWidget window;
        window.resize(700, 600);
        auto *card = new HeatStationRankingsCard(&window);
        // Starts taller than either later height, so rows laid out for 456 would be too many for
        // 211.
        card->setGeometry(0, 0, 600, 456);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        struct PaintedRows : QObject {
            HeatStationRankingsCard *card;
            QList<int> counts;
            // An event filter runs before the card handles the event, so the count noted is the
            // one the card is about to paint with. Returning false lets the painting go on.
            bool eventFilter(QObject *, QEvent *event) override {
                if (event->type() == QEvent::Paint) counts << card->shownRowCount();
                return false;
            }
        } painted;
        painted.card = card;
        card->installEventFilter(&painted);
        // The rankings arrive at height 456, then the card passes through 185 on its way to 211,
        // all before events are processed. Counting rows at either earlier height would give a
        // wrong frame.
        card->setRankings(rankings);
        card->resize(600, 185);
        card->resize(600, 211);
        // The expected count comes from the shared rule with 211 - 24 = 187 as the height left for
        // rows.
        const int fits = HeatCardRules::rankingRows(int(rankings.size()), 211 - 24);
        // What waits in the queue, the frame's request included, and no timer.
        QCoreApplication::sendPostedEvents();
        // Without at least one recorded paint, the loop below would pass without checking
        // anything.
        QVERIFY(!painted.counts.isEmpty());
        QTRY_COMPARE(card->shownRowCount(), fits);
        for (const int count : std::as_const(painted.counts)) QCOMPARE(count, fits);
        // The last row shown must be the one at index fits - 1, so the rows are the first ones in
        // order and not some other selection.
        QCOMPARE(card->rowTexts(fits - 1).value(1), QStringLiteral("Station %1 • IV%1").arg(fits - 1));
    }

    // Hovering moves only the overlay: the series stay painted from the cache.
    void chartHover_isAnOverlay() {
        QList<WindHistoryPointModel> history;
        for (int i = 0; i < 5; ++i) {
            WindHistoryPointModel p;
            p.label = QStringLiteral("B%1").arg(i);
            // Speeds run from 5 to 9, so the first point's tooltip reads 5.0.
            p.averageWindSpeedKph = 5 + i;
            history << p;
        }
        WindTrendChart chart;
        chart.resize(454, 250);
        chart.setHistory(history);
        chart.show();
        // Forces a first painting, so the series are in the cache before the paint count is taken
        // as the reference.
        chart.grab();
        const int painted = chart.chartPaintCount();
        // At x 42 the first of the five points is hit; at 442, near the right edge of a chart 454
        // wide, the last one is.
        QTest::mouseMove(&chart, QPoint(42, 100));
        QCOMPARE(chart.shownHoverIndex(), std::optional<int>(0));
        QCOMPARE(chart.tooltipLines().value(0), QStringLiteral("B0"));
        QCOMPARE(chart.tooltipLines().value(1), QStringLiteral("Average speed: 5.0 km/h"));
        QTest::mouseMove(&chart, QPoint(442, 100));
        QCOMPARE(chart.shownHoverIndex(), std::optional<int>(4));
        chart.grab();
        // The second grab draws the chart with the hover moved, yet the count stays the same, so
        // the series were not painted again.
        QCOMPARE(chart.chartPaintCount(), painted);
        chart.setHistory(history.mid(0, 2));  // the index outlives a shorter history but shows nothing
        QCOMPARE(chart.hoveredIndex(), std::optional<int>(4));
        QCOMPARE(chart.shownHoverIndex(), std::nullopt);
        QVERIFY(chart.tooltipLines().isEmpty());
        // Left of the first point's position no point is hit, and this clears the stored index
        // that the shorter history had kept.
        QTest::mouseMove(&chart, QPoint(20, 100));
        QCOMPARE(chart.hoveredIndex(), std::nullopt);
    }

    void leavingWhileLoading_dropsTheLateAnswer() {
        slowRange_ = QStringLiteral("24h");
        auto page = std::make_unique<WindAnalyticsPage>();
        page->show();
        // Leaving before the request has reached the server would test a load that never went out,
        // so the test waits for it to be recorded.
        QTRY_VERIFY(analyticsRanges().contains(slowRange_));
        QVERIFY(page->controller()->isLoading());
        // The page goes while its answer is on the way: the answer, now a
        // failure of the closed client, must reach no one.
        int notices = 0;
        QObject listener;
        // Connected after loading has begun, so the change that announced it is not counted. The
        // listener is a separate object because the page is about to be destroyed.
        connect(page->controller(), &WindAnalyticsController::changed, &listener, [&notices] { ++notices; });
        // Destroys the page at once, and the count is read straight after, so a signal sent during
        // the teardown itself would be caught.
        page.reset();
        QCOMPARE(notices, 0);
    }
};

// Pages and cards are widgets, so this test needs a full QApplication.
QTEST_MAIN(TstHeatWindAnalyticsPages)
#include "tst_heat_wind_analytics_pages.moc"
