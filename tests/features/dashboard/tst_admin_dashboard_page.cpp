/*
 * Shows the dashboard page in a real window against an in-process development backend and compares
 * what the widgets display with what the backend's state says. Each test gets a new backend, with
 * both its clock and the page's fixed to the same moment, then stores a token, opens the page and
 * waits for its content state to settle. The token must be in the store before the page opens,
 * since the page starts loading by itself. Other tests watch the instant the data arrives, to
 * prove that a new body is built hidden and swapped in whole, and cover failures, figures that are
 * no longer current, retries and leaving in the middle of a load.
 */
#include "backend_state.h"
#include "dev_backend.h"
#include "network_alerts.h"

#include "core/auth/session_refusal.h"
#include "core/config/api_config.h"
#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "core/network/backend_status.h"
#include "core/platform/encrypted_file_store.h"
#include "features/dashboard/controllers/admin_dashboard_controller.h"
#include "features/dashboard/pages/admin_dashboard_content.h"
#include "features/dashboard/widgets/dashboard_kpi_strip.h"
#include "features/dashboard/widgets/valmorant_forecast_card.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/state_view.h"
#include "support/backend_routes.h"
#include "support/test_helpers.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace tovran;
using tovran::test::runTask;

namespace {

// 16:42 in Manila, during a downpour over the east of the city.
const QDateTime kNow(QDate(2026, 3, 11), QTime(8, 42, 30), Qt::UTC);

// Looks up a text widget by object name and gives the first match. A missing widget yields a
// marker text with its name, so the comparison fails readably instead of on a null pointer.
QString textOf(const QWidget *root, const char *name) {
    const auto *text = root->findChild<DashboardText *>(QLatin1String(name));
    return text ? text->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

} // namespace

class TstAdminDashboardPage : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    // Created in init() and destroyed in cleanup(), so no accounts, tokens or clock settings carry
    // over between tests.
    std::unique_ptr<devbackend::DevBackend> backend_;
    // Owns the page through Qt's parent chain: resetting it deletes the page too, so page pointers
    // held by a test end there.
    std::unique_ptr<QWidget> window_;

    // Dereferences the backend, so it can be used just between init() and cleanup().
    devbackend::BackendState &state() { return backend_->state(); }

    // Takes a token straight from the backend's state instead of going through a login request,
    // and overwrites the stored one. Calling it again therefore switches accounts. The email must
    // belong to an account the backend knows, because the result is used unchecked.
    void signIn(const char *email) {
        const auto *account = state().accountByEmail(QString::fromLatin1(email));
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"),
                                             state().issueToken(account->id, QStringLiteral("test"))));
    }

    // Builds the page in a new window, replacing and deleting any earlier one. The default width
    // gives the wide arrangement; narrowPage_stacksTheCards passes 860 to get the stacked one.
    AdminDashboardContent *openPage(int width = 1480) {
        window_ = std::make_unique<QWidget>();
        AppTheme::apply(window_.get(), AppTheme::lightTheme());
        auto *layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The page gets a clock that stands still at kNow, the moment the backend uses as well.
        // Texts such as "2 min ago" would otherwise change with the time of the run.
        auto *page = new AdminDashboardContent(nullptr, [] { return kNow.toLocalTime(); });
        // The page was made without a parent; adding it to the layout hands it over to the window.
        layout->addWidget(page);
        window_->resize(width, 900);
        window_->show();
        return page;
    }

    // What the page showed in the moment the dashboard's reads came back.
    struct SeenOnArrival {
        // Also serves as a latch: once set, later notifications no longer overwrite what was
        // noted.
        bool arrived = false;
        bool building = false;
        // Starts at a state the tests don't expect, so a snapshot that was never taken cannot pass
        // as a real one.
        DashboardContentState state = DashboardContentState::noData;
        bool scrollVisible = false;
    };

    // Notes it right after the page's own handling of the arrival.
    static void watchArrival(AdminDashboardContent *page, SeenOnArrival *seen) {
        // Qt calls slots in the order they were connected. The page connected its own when it was
        // built, so this one runs after it and sees the result of its handling. With the page as
        // context, the connection ends when the page does.
        QObject::connect(page->controller(), &AdminDashboardController::changed, page, [page, seen] {
            // Notifications sent while the load is still running are skipped; the first one after
            // it is the arrival.
            if (page->controller()->isLoading() || seen->arrived) return;
            seen->arrived = true;
            // Building means that a replacement body exists but is not visible yet.
            seen->building = page->pendingBody() && !page->pendingBody()->isVisible();
            seen->state = page->contentState();
            seen->scrollVisible = page->findChild<QScrollArea *>(QStringLiteral("dashboardScroll"))->isVisible();
        });
    }

    // Asks for exactly one of each part, so leftovers of a replaced body fail it as surely as
    // missing parts do. A failed check leaves just this helper, not the calling test, which goes
    // on with the failure recorded.
    static void expectOneWholeBody(AdminDashboardContent *page) {
        QCOMPARE(page->findChildren<DashboardKpiStrip *>().size(), 1);
        QCOMPARE(page->findChildren<DashboardCardArea *>().size(), 1);
        QCOMPARE(page->findChildren<NotCurrentStrip *>().size(), 1);
        QVERIFY(page->findChild<DashboardKpiStrip *>()->isVisible());
        QCOMPARE(page->findChild<DashboardKpiStrip *>()->cards().size(), 6);
        auto *area = page->findChild<DashboardCardArea *>();
        QVERIFY(area->isVisible());
        QVERIFY(area->hasCards());
        // Counts direct children because a surface nested inside a card would otherwise be taken
        // for a card of its own.
        QCOMPARE(area->findChildren<DashboardSurface *>(QString(), Qt::FindDirectChildrenOnly).size(), 5);
        for (auto *card : area->findChildren<DashboardSurface *>(QString(), Qt::FindDirectChildrenOnly)) {
            QVERIFY(card->isVisible());
            // A visible widget can still have no height, so this proves that the layout has given
            // the card room.
            QVERIFY(card->height() > 0);
        }
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // One store serves the whole run, so a token stays in it from test to test until it is
        // overwritten or removed.
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
    }
    void init() {
        backend_ = std::make_unique<devbackend::DevBackend>();
        // Must come before baseUrl() is read below, since the address is that of the listening
        // server.
        QVERIFY(backend_->listen());
        state().setNow(kNow);
        AppConfig::overrideCurrent(backend_->baseUrl());
    }
    void cleanup() {
        // The window goes before the backend, so the page and its controller are gone by the time
        // the server they talk to is destroyed.
        window_.reset();
        backend_.reset();
        AppConfig::resetCurrent();
    }

    void page_showsTheStandInBackendFigures() {
        signIn("staff@tovran.demo");
        AdminDashboardContent *page = openPage();
        // Checked before the event loop runs: the page is already loading when openPage() returns.
        QCOMPARE(page->contentState(), DashboardContentState::loading);
        QTRY_COMPARE(page->contentState(), DashboardContentState::dashboard);

        // What the stand-in backend's stations say at this moment.
        int online = 0;
        double temperatureSum = 0;
        // Starts below zero so that even a reading of 0 mm/hr sets a station. The strict
        // comparison keeps the first station on a tie.
        double wettest = -1;
        QString wettestStation;
        for (const auto *station : state().stations.activeStations()) {
            const auto telemetry = state().stations.telemetry(*station, kNow);
            if (telemetry.status == devbackend::TelemetryStatus::online) {
                ++online;
                temperatureSum += telemetry.latest->tempC;
            }
            // Covers the hour up to kNow for each active station, including those that are not
            // online, whose readings can still hold the peak.
            const auto lastHour = state().stations.observationsBetween(*station, kNow.addSecs(-3600), kNow, kNow);
            for (const auto *reading : lastHour) {
                if (reading->precipRateMmPerHr > wettest) {
                    wettest = reading->precipRateMmPerHr;
                    wettestStation = station->stationName;
                }
            }
        }
        int critical = 0;
        const auto alerts = devbackend::operationalAlerts(state());
        for (const auto &alert : alerts) critical += alert.severity == QLatin1String("critical");

        auto *strip = page->findChild<DashboardKpiStrip *>();
        QVERIFY(strip);
        QCOMPARE(strip->columns(), 6);
        // Expected figures are partly taken from the backend's state and partly fixed by its demo
        // data. The list comparison also checks their order on the strip.
        QStringList figures;
        for (auto *card : strip->cards()) figures << card->value();
        QCOMPARE(figures, (QStringList{"20", QString::number(online), "2", "2", QString::number(alerts.size()),
                                       QString::number(critical)}));

        QCOMPARE(page->findChild<DashboardCardArea *>()->arrangement(), DashboardCardArrangement::wide);
        // 79% fits 15 healthy stations of 19, as 15 / 19 is 0.789. With 14 it would be 74%, with
        // 16 it would be 84%.
        QCOMPARE(textOf(page, "healthPercent"), QStringLiteral("79%"));
        QCOMPARE(textOf(page, "healthyCount"), QStringLiteral("%1/19 healthy").arg(online));
        QCOMPARE(textOf(page, "systemHeadline"), QStringLiteral("System syncing normally"));
        // Agrees with the first status row below: 4:40 PM is two whole minutes before the page's
        // clock at 4:42:30 PM.
        QCOMPARE(textOf(page, "pullElapsed"), QStringLiteral("2 min ago"));
        QStringList rows;
        // Several widgets share this object name, so their texts are gathered in child order and
        // compared as a list.
        for (auto *value : page->findChildren<DashboardText *>(QStringLiteral("statusValue"))) rows << value->text();
        QCOMPARE(rows, (QStringList{QStringLiteral("Mar 11, 2026 \u2022 4:40 PM"),
                                    QStringLiteral("Mar 11, 2026 \u2022 4:42 PM"), "19"}));

        // Guards the premise of the next check: the headline about heavy rain is expected because
        // the demo weather reaches at least 30 mm/hr.
        QVERIFY(wettest >= 30);
        QCOMPARE(textOf(page, "rainfallHeadline"), QStringLiteral("Heavy rainfall detected"));
        QCOMPARE(textOf(page, "peakStationName"), wettestStation);
        QCOMPARE(textOf(page, "peakStationValue"), dashboardFixed(wettest, 1) + QStringLiteral(" mm/hr"));
        // The day's row is the rainfall analytics' peak rate of the same station over its "24h".
        const QString token =
            state().issueToken(state().accountByEmail(QStringLiteral("staff@tovran.demo"))->id, QStringLiteral("test"));
        // Asks the backend for its own overview first, to learn which station holds the day's
        // peak, then asks the analytics route about that station. The page's figure is thus
        // checked against a second route.
        const auto day = test::sendToBackend(*backend_, "GET", QStringLiteral("/admin/dashboard/rainfall-overview"), token)
                             .data()["peak_intensity"]["last_24_hours"];
        const auto stationDay =
            test::sendToBackend(*backend_, "GET",
                                QStringLiteral("/admin/rainfall-analytics?view_by=station&range=24h&station_id=") +
                                    QString::fromStdString(day["station_id"].get<std::string>()),
                                token)
                .data();
        double dayPeak = -1;
        // A bucket's value may be something other than a number, and such buckets are left out of
        // the maximum.
        for (const auto &bucket : stationDay["timeline"]["buckets"])
            if (bucket["secondary_value"].is_number()) dayPeak = std::max(dayPeak, bucket["secondary_value"].get<double>());
        // textOf() would return just the first of the equally named rows. This collects them in
        // order, and value(2) then picks the third, giving an empty text if there are fewer.
        const auto windowTexts = [page](const char *name) {
            QStringList texts;
            for (auto *text : page->findChildren<DashboardText *>(QLatin1String(name))) texts << text->text();
            return texts;
        };
        QCOMPARE(windowTexts("windowLabel").value(2), QStringLiteral("Peak rate, last 24 hours"));
        QCOMPARE(windowTexts("windowValue").value(2), dashboardFixed(dayPeak, 1) + QStringLiteral(" mm/hr"));

        QCOMPARE(textOf(page, "locationName"), QStringLiteral("Valmorant City"));
        // The expected temperature is the mean over online stations, rounded to a tenth before
        // formatting. A mean of 28.46, for example, becomes 284.6, then 285, then 28.5.
        QCOMPARE(textOf(page, "temperature"),
                 dashboardFixed(std::round(temperatureSum / online * 10) / 10, 1) + QStringLiteral("°C"));
        auto *forecast = page->findChild<ValmorantForecastCard *>();
        QCOMPARE(forecast->chips().size(), 7);
        // The forecast starts with the current day of the fixed clock: March 11, 2026 is a
        // Wednesday.
        QCOMPARE(forecast->chips().first()->dayName(), QStringLiteral("Wed"));
        QCOMPARE(textOf(forecast, "dayDate"), QStringLiteral("Mar 11"));
    }

    void narrowPage_stacksTheCards() {
        signIn("admin@tovran.demo");
        AdminDashboardContent *page = openPage(860);
        QTRY_COMPARE(page->contentState(), DashboardContentState::dashboard);
        // The same strip has 6 columns at the default width of 1480, as
        // page_showsTheStandInBackendFigures checks.
        QCOMPARE(page->findChild<DashboardKpiStrip *>()->columns(), 2);
        QCOMPARE(page->findChild<DashboardCardArea *>()->arrangement(), DashboardCardArrangement::narrow);
    }

    // The failure and its action stand in place of the dashboard; a session the
    // backend refused offers "Sign in again", which runs the application's sign-in.
    void failedRead_showsOnlyTheFailure_data() {
        QTest::addColumn<QString>("email");  // empty: no stored token
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("action");
        QTest::newRow("no token") << QString() << "Your session has expired. Please sign in again."
                                  << "Sign in again";
        // Here the token is valid but the account may not read the dashboard. Signing in again is
        // not offered; the action stays a plain retry.
        QTest::newRow("citizen") << "citizen@tovran.demo" << "This action is unauthorized." << "Try again";
    }
    void failedRead_showsOnlyTheFailure() {
        QFETCH(QString, email);
        QFETCH(QString, error);
        QFETCH(QString, action);
        // The store outlives each test, so a token left by an earlier one has to go before the "no
        // token" row means what it says.
        runTask(SecureStore::shared()->remove(QStringLiteral("tovran_auth_token")));
        if (!email.isEmpty()) signIn(qPrintable(email));
        AdminDashboardContent *page = openPage();
        QTRY_COMPARE(page->contentState(), DashboardContentState::error);
        auto *failure = page->findChild<StateView *>(QStringLiteral("dashboardError"));
        QVERIFY(failure->isVisible());
        QCOMPARE(failure->kind(), StateView::Kind::failed);
        QCOMPARE(failure->text(), error);
        QCOMPARE(failure->actionButton()->text(), action);
        // The dashboard's parts must not exist at all after a failed first load; being hidden
        // would not be enough.
        QVERIFY(!page->findChild<DashboardKpiStrip *>());
        QVERIFY(!page->findChild<DashboardCardArea *>());

        QWidget *signInFrom = nullptr;
        // The handler writes to a local variable, so it is taken out again right after the click.
        // That is early enough because click() runs its slots before returning.
        SignInAgain::setHandler([&signInFrom](QWidget *from) { signInFrom = from; });
        failure->actionButton()->click();
        SignInAgain::setHandler({});
        if (action == QLatin1String("Sign in again")) {
            // The handler receives the failure view as the widget that asked, and the page starts
            // no load of its own.
            QCOMPARE(signInFrom, failure);
            QVERIFY(!page->controller()->isLoading());
        } else {
            QVERIFY(!signInFrom);
            // The click switches to loading at once. The account is still the refused one, so the
            // second load ends in the same error.
            QCOMPARE(page->contentState(), DashboardContentState::loading);
            QTRY_COMPARE(page->contentState(), DashboardContentState::error);
        }
    }

    // The body is built out of sight once the data is in: the page goes on
    // showing the spinner until every figure and card is there.
    void firstLoad_showsTheBodyOnlyWhole() {
        signIn("staff@tovran.demo");
        AdminDashboardContent *page = openPage();
        auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("dashboardScroll"));
        SeenOnArrival seen;
        // Attached in time although the page is already loading: the event loop has not run since
        // openPage(), so no reply can have been handled yet.
        watchArrival(page, &seen);
        QTRY_COMPARE(page->contentState(), DashboardContentState::dashboard);

        QVERIFY(seen.arrived);
        QVERIFY(seen.building);
        // The data is in, yet the page still reports loading, because the body is not finished.
        QCOMPARE(seen.state, DashboardContentState::loading);
        QVERIFY(!seen.scrollVisible);
        QVERIFY(!page->pendingBody());
        QVERIFY(scroll->isVisible());
        QCOMPARE(scroll->widget()->objectName(), QStringLiteral("dashboardBody"));
        expectOneWholeBody(page);
    }

    // A reload keeps the body shown until its replacement is whole, and then
    // leaves nothing of the one before; a failed reload keeps the data,
    // marked as not current.
    void reload_replacesTheBodyWhole_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("fresh data") << false;
        QTest::newRow("failed refresh") << true;
    }
    void reload_replacesTheBodyWhole() {
        QFETCH(bool, fails);
        signIn("staff@tovran.demo");
        AdminDashboardContent *page = openPage();
        QTRY_COMPARE(page->contentState(), DashboardContentState::dashboard);
        // A QPointer turns null when its widget is deleted, which lets the test prove below that
        // the old body is destroyed and not merely hidden.
        QPointer<QWidget> before = page->findChild<QScrollArea *>(QStringLiteral("dashboardScroll"))->widget();
        QVERIFY(before);

        // Without a token the admin reads fail, while the figures from the first load remain in
        // the controller.
        if (fails) runTask(SecureStore::shared()->remove(QStringLiteral("tovran_auth_token")));
        SeenOnArrival seen;
        watchArrival(page, &seen);
        page->controller()->loadDashboard();
        // Waits for both steps: the end of the reads, and then the swap that leaves no pending
        // body.
        QTRY_VERIFY(seen.arrived && !page->pendingBody());

        // Holds for both rows: a failed refresh also builds a new body, this time with the held
        // figures marked as not current.
        QVERIFY(seen.building);
        // Unlike on a first load, the state stays at dashboard and the scroll area stays visible
        // while the replacement is built.
        QCOMPARE(seen.state, DashboardContentState::dashboard);
        QVERIFY(seen.scrollVisible);
        QVERIFY(before.isNull());
        QCOMPARE(page->contentState(), DashboardContentState::dashboard);
        expectOneWholeBody(page);
        auto *strip = page->findChild<NotCurrentStrip *>();
        QCOMPARE(strip->isVisible(), fails);
        // Compares just the start of the message; the reason for the failure follows it.
        if (fails) QVERIFY(strip->message().startsWith(QStringLiteral("Not current (last updated Mar 11, 4:42 PM): ")));
    }

    // The page loads once. Its figures stay, but once the backend's status
    // says it cannot be reached, fails or refuses the session, they say since
    // when they hold and that they are not current, with the way to refresh
    // or to sign in again; an answer again takes the strip away.
    void heldFigures_notCurrentWhileTheBackendIsGone_data() {
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("action");
        QTest::newRow("backend unreachable") << "unreachable" << ApiClient::unreachableSentence << "Try again";
        QTest::newRow("portal in between") << "unreadable" << ApiClient::invalidResponseSentence << "Try again";
        QTest::newRow("session refused") << "refused" << ApiClient::statusMessage(401) << "Sign in again";
    }
    void heldFigures_notCurrentWhileTheBackendIsGone() {
        QFETCH(QString, then);
        QFETCH(QString, why);
        QFETCH(QString, action);
        // Both hold state shared by the whole process. Clearing it at the start matters even
        // though the end does the same, because a failed check leaves the test before reaching
        // those last lines.
        BackendStatus::reset();
        SessionRefusal::clear();
        signIn("staff@tovran.demo");
        AdminDashboardContent *page = openPage();
        QTRY_COMPARE(page->contentState(), DashboardContentState::dashboard);
        auto *strip = page->findChild<NotCurrentStrip *>();
        QVERIFY(!strip->isVisible());

        // As the page's own request found it; refreshing asks that one again.
        const QString summary =
            BackendStatus::requestOf("GET", ApiConfig::apiUri(QStringLiteral("/admin/dashboard/summary")));
        // The trouble is noted directly, without stopping the backend. That is why the refresh
        // further down can succeed.
        if (then == QLatin1String("unreachable")) BackendStatus::noteUnreachable(summary);
        if (then == QLatin1String("unreadable")) BackendStatus::noteUnreadable(summary);
        if (then == QLatin1String("refused")) SessionRefusal::noteRefused();
        // No waiting here: the strip must appear as a direct result of the note, before the event
        // loop runs again.
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->message(), QStringLiteral("Not current (last updated Mar 11, 4:42 PM): ") + why);
        QCOMPARE(strip->actionButton()->text(), action);
        QCOMPARE(strip->offersSignInAgain(), then == QLatin1String("refused"));
        QVERIFY(page->findChild<DashboardKpiStrip *>()->isVisible());
        // No reload of its own: the page asked nothing.
        QVERIFY(!page->controller()->isLoading());

        // The sign-in button is not clicked in this case. Ending the refusal and noting an answer
        // stands for a session that works again.
        if (then == QLatin1String("refused")) {
            SessionRefusal::clear();
            BackendStatus::noteAnswered(200);
            QVERIFY(!strip->isVisible());
        } else {
            // Refreshing asks the backend again; its answer clears the strip.
            strip->actionButton()->click();
            QTRY_VERIFY(!page->controller()->isLoading() && !page->pendingBody());
            // Looks the strip up anew, since the refresh has put a new body in place and the
            // earlier pointer may no longer be valid.
            QVERIFY(!page->findChild<NotCurrentStrip *>()->isVisible());
        }
        SessionRefusal::clear();
        BackendStatus::reset();
    }

    // After a failed first load, "Try again" that succeeds shows the whole
    // dashboard in place of the failure.
    void retryAfterFailure_showsTheWholeDashboard() {
        signIn("citizen@tovran.demo");
        AdminDashboardContent *page = openPage();
        // The citizen account is refused, which brings the page into the failed state this test
        // starts from.
        QTRY_COMPARE(page->contentState(), DashboardContentState::error);
        auto *failure = page->findChild<StateView *>(QStringLiteral("dashboardError"));
        // Replaces the stored token while the page stays open. The retry succeeds just because the
        // next load reads the token from the store again.
        signIn("staff@tovran.demo");
        failure->actionButton()->click();
        QTRY_COMPARE(page->contentState(), DashboardContentState::dashboard);
        // The failure view is hidden, not deleted, so the pointer taken before the retry can still
        // be used.
        QVERIFY(!failure->isVisible());
        expectOneWholeBody(page);
        QVERIFY(!page->findChild<NotCurrentStrip *>()->isVisible());
    }

    void leavingThePageWhileLoading_endsSilently() {
        signIn("staff@tovran.demo");
        AdminDashboardContent *page = openPage();
        // Guards the pointer so that the end of the test can tell whether the controller was
        // deleted together with the page.
        QPointer<AdminDashboardController> controller = page->controller();
        QTRY_VERIFY(controller->isLoading());
        // Starts counting after the load began, so the notification of its start is not included.
        QSignalSpy changes(controller.data(), &AdminDashboardController::changed);
        // Leaving the page disposes its controller first: the aborted reads end
        // without a notification and without writing their failure into it.
        controller->dispose();
        // Gives the aborted requests time to report back; without running the event loop, the zero
        // count would prove nothing.
        QTest::qWait(50);
        QCOMPARE(changes.count(), 0);
        // Disposing freezes the state instead of finishing the load, so the controller still says
        // it is loading.
        QVERIFY(controller->isLoading());
        QVERIFY(!controller->errorMessage().has_value());
        window_.reset();  // the console switches to another page
        QVERIFY(controller.isNull());
        // Runs the event loop once more with the controller gone, so that a late callback that
        // still used it would show up here.
        QTest::qWait(50);
    }
};

// The tests show real widgets, so they need the application object this macro creates, unlike a
// test that gets by with a bare event loop.
QTEST_MAIN(TstAdminDashboardPage)
#include "tst_admin_dashboard_page.moc"
