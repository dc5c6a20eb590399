#include "features/console/widgets/admin_sidebar.h"

#include "core/auth/authenticated_api_client.h"
#include "core/auth/session_refusal.h"
#include "core/config/api_config.h"
#include "core/network/backend_status.h"
#include "features/console/widgets/shell_popup_menu.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "support/memory_store.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace tovran;

namespace {

// A sidebar as the console holds it: its choices and toggles are recorded.
struct SidebarFixture {
    explicit SidebarFixture(AdminSidebar::Config config, int width = adminSidebarExpandedWidth) {
        AppTheme::apply(&window, AppTheme::lightTheme());
        sidebar = new AdminSidebar(
            config, [this](int index) { selected << index; }, [this] { ++toggles; }, &window);
        sidebar->setGeometry(0, 0, width, 760);
        window.resize(width, 760);
        window.show();
    }

    AdminSidebarItem *item(const QString &name) const { return sidebar->findChild<AdminSidebarItem *>(name); }
    // Visible items of the form shown, by label.
    QStringList visibleLabels() const {
        QStringList labels;
        for (auto *item : sidebar->findChildren<AdminSidebarItem *>()) {
            if (item->isVisibleTo(&window) && item->kind() != AdminSidebarItem::Kind::toggle) labels << item->label();
        }
        return labels;
    }
    QStringList highlighted() const {
        QStringList labels;
        for (auto *item : sidebar->findChildren<AdminSidebarItem *>()) {
            if (item->isVisibleTo(&window) && item->isHighlighted()) labels << item->label();
        }
        return labels;
    }

    QWidget window;
    AdminSidebar *sidebar = nullptr;
    QList<int> selected;
    int toggles = 0;
};

// Asks the scripted server for a page of data as any page of the console
// would; its failure, if any, is the page's business.
void request(AuthenticatedApiClient &client) {
    try {
        test::runTask(client.getJson(ApiConfig::apiUri(QStringLiteral("/readings"))));
    } catch (const std::exception &) {
    }
}

// A page's poll that fails or not; the page's business, not the status's.
QCoro::Task<void> poll(AuthenticatedApiClient *client, QString path) {
    try {
        auto asking = client->getJson(ApiConfig::apiUri(path));
        co_await std::move(asking);
    } catch (const std::exception &) {
    }
}

} // namespace

class TestAdminSidebar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        Motion::setDurationScale(0);
    }

    void longEntryLabel_takesASecondLine_notAnEllipsis() {
        SidebarFixture f({.selectedIndex = 4, .showMonitoringWorkspace = true, .showManageApis = true});
        AdminSidebarItem *heat = f.item(QStringLiteral("admin-sidebar-entry-4"));
        AdminSidebarItem *rain = f.item(QStringLiteral("admin-sidebar-entry-3"));
        QVERIFY(heat && rain);
        QTRY_VERIFY(heat->height() > rain->height());
        heat->grab();  // paints, which is when a cut label would offer its tool tip
        QCOMPARE(heat->toolTip(), QString());
        QCOMPARE(rain->height(), 36);
    }

    void staffSidebar_hasNoAdministratorEntries_inEitherForm_data() {
        QTest::addColumn<bool>("collapsed");
        QTest::newRow("expanded") << false;
        QTest::newRow("collapsed") << true;
    }
    void staffSidebar_hasNoAdministratorEntries_inEitherForm() {
        QFETCH(bool, collapsed);
        SidebarFixture staff({0, collapsed, false, false});
        QCOMPARE(staff.sidebar->showsCollapsedForm(), collapsed);
        QVERIFY(!staff.visibleLabels().contains(QStringLiteral("Monitoring Workspace")));
        QVERIFY(!staff.visibleLabels().contains(QStringLiteral("Manage APIs")));
        SidebarFixture admin({0, collapsed, true, true});
        QVERIFY(admin.visibleLabels().contains(QStringLiteral("Monitoring Workspace")));
        QVERIFY(admin.visibleLabels().contains(QStringLiteral("Manage APIs")));
    }

    void expandedForm_listsEntriesInOrder_andReportsChoices() {
        SidebarFixture f({0, false, true, true});
        QCOMPARE(f.visibleLabels(),
                 (QStringList{"Dashboard", "Stations", "Monitoring Map", "Analytics", "Alerts", "Reports", "Users",
                              "Settings", "Monitoring Workspace", "Manage APIs"}));
        QTest::mouseClick(f.item(QStringLiteral("admin-sidebar-entry-9")), Qt::LeftButton);
        QTest::mouseClick(f.item(QStringLiteral("admin-sidebar-manage-apis")), Qt::LeftButton);
        QTest::mouseClick(f.item(QStringLiteral("admin-sidebar-collapse")), Qt::LeftButton);
        QCOMPARE(f.selected, (QList<int>{9, 14}));
        QCOMPARE(f.toggles, 1);
        // The sidebar changes nothing itself: the console decides.
        QCOMPARE(f.highlighted(), QStringList{"Dashboard"});
    }

    void analyticsPage_highlightsGroupAndEntry_inBothForms() {
        SidebarFixture expanded({4, false, true, true});
        QVERIFY(expanded.sidebar->isAnalyticsExpanded());
        QCOMPARE(expanded.highlighted(), (QStringList{"Analytics", "Heat Index & Temperature"}));

        SidebarFixture collapsed({4, true, true, true});
        QCOMPARE(collapsed.highlighted(), QStringList{"Analytics"});
        QCOMPARE(collapsed.item(QStringLiteral("admin-sidebar-tile-analytics"))->dotColor(), QColor(Qt::white));
        collapsed.sidebar->rebuild({8, true, true, true});
        QCOMPARE(collapsed.item(QStringLiteral("admin-sidebar-tile-analytics"))->dotColor(), QColor(0x64, 0x74, 0x8B));
    }

    void pagesWithoutEntry_highlightNothing_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("my profile") << 12;
        QTest::newRow("warning analytics") << 6;
        QTest::newRow("forecast outlook") << 7;
    }
    void pagesWithoutEntry_highlightNothing() {
        QFETCH(int, index);
        SidebarFixture f({index, false, true, true});
        QVERIFY(f.highlighted().isEmpty());
    }

    void analyticsGroup_headerToggles_andStaysOpenOnOtherPages() {
        SidebarFixture f({0, false, true, true});
        auto *entries = f.sidebar->findChild<QWidget *>(QStringLiteral("admin-sidebar-analytics-entries"));
        QVERIFY(!f.sidebar->isAnalyticsExpanded());
        QVERIFY(!entries->isVisible());
        QTest::mouseClick(f.item(QStringLiteral("admin-sidebar-analytics")), Qt::LeftButton);
        QVERIFY(f.sidebar->isAnalyticsExpanded());
        QVERIFY(entries->isVisible());
        QVERIFY(f.selected.isEmpty());

        // The console shows Alerts: the group stays open.
        f.sidebar->rebuild({8, false, true, true});
        QVERIFY(f.sidebar->isAnalyticsExpanded());
    }

    void analyticsGroup_closedByHandOnItsPage_opensAtNextRebuild() {
        SidebarFixture f({3, false, true, true});
        f.sidebar->toggleAnalyticsGroup();
        QVERIFY(!f.sidebar->isAnalyticsExpanded());
        f.sidebar->rebuild({3, false, true, true});
        QVERIFY(f.sidebar->isAnalyticsExpanded());
    }

    void narrowSidebar_showsCollapsedForm_evenWhenExpanded() {
        SidebarFixture f({0, false, true, true});
        QVERIFY(!f.sidebar->showsCollapsedForm());
        f.sidebar->resize(150, 760);
        QVERIFY(f.sidebar->showsCollapsedForm());
        QVERIFY(f.item(QStringLiteral("admin-sidebar-expand"))->isVisibleTo(&f.window));
        f.sidebar->resize(200, 760);
        QVERIFY(!f.sidebar->showsCollapsedForm());
    }

    void collapsedGroup_opensMenuOfChildren_andReportsTheChoice() {
        SidebarFixture f({5, true, true, true}, adminSidebarCollapsedWidth);
        QTest::mouseClick(f.item(QStringLiteral("admin-sidebar-tile-analytics")), Qt::LeftButton);
        QPointer<ShellPopupMenu> menu = f.sidebar->openGroupMenu();
        QVERIFY(menu);
        QCOMPARE(menu->toolTip(), QStringLiteral("Open Analytics"));
        QStringList labels;
        for (auto *item : menu->items()) labels << item->text();
        QCOMPARE(labels, (QStringList{"Rainfall", "Heat Index & Temperature", "Wind"}));
        QVERIFY(f.selected.isEmpty());
        QTest::mouseClick(menu->items().at(0), Qt::LeftButton);
        QCOMPARE(f.selected, QList<int>{3});
        QTRY_VERIFY(!menu);
    }


    // Focus shows through the application's one ring: an entry's own picture
    // is the same with and without focus, selected or not.
    void focusedEntry_showsOnlyTheSharedRing_data() {
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<QString>("name");
        QTest::newRow("entry") << false << QStringLiteral("admin-sidebar-entry-1");
        QTest::newRow("selected entry") << false << QStringLiteral("admin-sidebar-entry-5");
        QTest::newRow("group header") << false << QStringLiteral("admin-sidebar-analytics");
        QTest::newRow("manage APIs") << false << QStringLiteral("admin-sidebar-manage-apis");
        QTest::newRow("tile") << true << QStringLiteral("admin-sidebar-tile-1");
        QTest::newRow("group tile") << true << QStringLiteral("admin-sidebar-tile-analytics");
        QTest::newRow("manage APIs tile") << true << QStringLiteral("admin-sidebar-manage-apis-tile");
    }
    void focusedEntry_showsOnlyTheSharedRing() {
        QFETCH(bool, collapsed);
        QFETCH(QString, name);
        FocusRing::install();
        SidebarFixture f({5, collapsed, true, true},
                         collapsed ? adminSidebarCollapsedWidth : adminSidebarExpandedWidth);
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        AdminSidebarItem *item = f.item(name);
        QVERIFY(item && item->isVisible());
        const QImage unfocused = item->grab().toImage();
        item->setFocus(Qt::TabFocusReason);
        QCOMPARE(FocusRing::ringedWidget(), item);
        QCOMPARE(item->grab().toImage(), unfocused);
    }

    // The sidebar is dark in both themes: in the light one the focus ring on
    // it takes the dark theme's colours, while the menu it opens, a window
    // of its own, keeps the light theme.
    void lightTheme_ringOnTheSidebarIsTheDarkOnes_menuStaysLight() {
        FocusRing::install();
        SidebarFixture f({5, true, true, true}, adminSidebarCollapsedWidth);
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        AdminSidebarItem *tile = f.item(QStringLiteral("admin-sidebar-tile-analytics"));
        tile->setFocus(Qt::TabFocusReason);
        QCOMPARE(FocusRing::ringedWidget(), tile);
        auto *ring = f.sidebar->findChild<QWidget *>(QStringLiteral("focusRing"));
        QVERIFY(ring && ring->isVisible());
        const QImage image = ring->grab().toImage();
        int dark = 0, light = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb pixel = image.pixel(image.width() / 2, y);
            dark += pixel == AppUiTheme::dark().primary.rgb();
            light += pixel == AppUiTheme::light().primary.rgb();
        }
        QVERIFY2(dark >= 2 && light == 0, qPrintable(QStringLiteral("%1 dark, %2 light").arg(dark).arg(light)));

        QTest::mouseClick(tile, Qt::LeftButton);
        QPointer<ShellPopupMenu> menu = f.sidebar->openGroupMenu();
        QVERIFY(menu);
        QVERIFY(!AppTheme::isDarkAt(menu->items().first()));
        menu->close();
    }

    // The status follows the client's latest requests: the server going down
    // turns it to "Backend unreachable" in the error colours in both forms,
    // and back to the sentence as it stands once requests are answered again.
    void systemStatus_followsTheLatestRequests_throughAnOutage() {
        BackendStatus::reset();
        SessionRefusal::clear();
        test::ScriptedServer server;
        QVERIFY(test::serveSignedIn(server));
        server.route("GET", "/api/readings", test::ScriptedResponse::json(200, "{\"data\":[]}"));
        AuthenticatedApiClient client;
        SidebarFixture f({.selectedIndex = 0});
        auto *text = f.sidebar->findChild<QLabel *>(QStringLiteral("admin-sidebar-status-text"));
        auto *pill = f.sidebar->findChild<QLabel *>(QStringLiteral("admin-sidebar-status-pill-text"));
        auto *badge = f.sidebar->findChild<QWidget *>(QStringLiteral("admin-sidebar-status-badge"));
        QVERIFY(text && pill && badge);
        const auto shows = [&](const QString &pillText, SystemStatusView::Tone tone) {
            return pill->text() == pillText && f.sidebar->shownSystemStatus()->tone == tone &&
                   badge->toolTip() == QStringLiteral("System Status: ") + pillText;
        };
        // Nothing asked yet: not known, so not shown as good.
        QVERIFY(shows(QStringLiteral("Checking"), SystemStatusView::Tone::pending));

        request(client);
        QVERIFY(shows(QStringLiteral("Monitoring Active"), SystemStatusView::Tone::good));
        QCOMPARE(text->text(), QStringLiteral("Ingestion, alerting, and dashboard services are operational."));

        server.stop();
        request(client);
        QVERIFY(shows(QStringLiteral("Backend unreachable"), SystemStatusView::Tone::failure));
        QCOMPARE(text->text(), ApiClient::unreachableSentence);
        QVERIFY(pill->styleSheet().contains(QStringLiteral("#fecaca")));

        QVERIFY(server.resume());
        request(client);
        QVERIFY(shows(QStringLiteral("Monitoring Active"), SystemStatusView::Tone::good));
        QVERIFY(pill->styleSheet().contains(QStringLiteral("#bbf7d0")));

        server.route("GET", "/api/readings", test::ScriptedResponse::json(503, "{}"));
        request(client);
        QVERIFY(shows(QStringLiteral("Backend error"), SystemStatusView::Tone::failure));

        // A refused session reads as such, not as an outage.
        server.route("GET", "/api/readings", test::ScriptedResponse::json(401, "{}"));
        request(client);
        QVERIFY(shows(QStringLiteral("Session refused"), SystemStatusView::Tone::failure));
        QCOMPARE(text->text(), QStringLiteral("Your session has expired. Please sign in again."));
        SessionRefusal::clear();
        BackendStatus::reset();
    }

    // On a page that asks nothing after its first load, the status is asked
    // again before its interval ends, and shows what that answer says: a
    // backend that answers stays "Monitoring Active" without a flicker, one
    // that went away, refuses the session or is replaced by a portal's page
    // reads as such, and with nothing to ask with it says it is checking.
    // A page whose poll keeps failing between those checks keeps the failure
    // shown: the check's answer does not take it back.
    void systemStatus_whileNoPageAsks_isCheckedWithinItsInterval_data() {
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("pill");
        QTest::newRow("backend answers") << "answers" << "Monitoring Active";
        QTest::newRow("backend stopped") << "stopped" << "Backend unreachable";
        QTest::newRow("session refused") << "refused" << "Session refused";
        QTest::newRow("portal answers with a page") << "portal" << "Backend error";
        QTest::newRow("signed out here") << "signed out" << "Checking";
        QTest::newRow("a page's poll keeps failing") << "poll fails" << "Backend error";
    }
    void systemStatus_whileNoPageAsks_isCheckedWithinItsInterval() {
        QFETCH(QString, then);
        QFETCH(QString, pill);
        BackendStatus::reset();
        SessionRefusal::clear();
        BackendStatus::setInterval(std::chrono::milliseconds(900));
        test::ScriptedServer server;
        QVERIFY(test::serveSignedIn(server));
        server.route("GET", "/api/readings", test::ScriptedResponse::json(200, "{\"data\":[]}"));
        server.route("GET", "/api/auth/me", test::ScriptedResponse::json(200, "{\"data\":{\"user\":{}}}"));
        AuthenticatedApiClient client;
        SidebarFixture f({.selectedIndex = 0});
        auto *pillText = f.sidebar->findChild<QLabel *>(QStringLiteral("admin-sidebar-status-pill-text"));
        QVERIFY(pillText);
        request(client);
        QCOMPARE(pillText->text(), QStringLiteral("Monitoring Active"));

        if (then == QLatin1String("stopped")) server.stop();
        if (then == QLatin1String("refused"))
            server.route("GET", "/api/auth/me", test::ScriptedResponse::json(401, "{}"));
        if (then == QLatin1String("portal")) {
            test::ScriptedResponse page = test::ScriptedResponse::json(200, "<html><body>Sign in to Wi-Fi</body></html>");
            page.headers = {{"Content-Type", "text/html"}};
            server.route("GET", "/api/auth/me", page);
        }
        if (then == QLatin1String("signed out")) SecureStore::setShared(std::make_shared<test::MemoryStore>());
        // Polled at half the interval, so that the check asks between polls.
        QTimer poller;
        if (then == QLatin1String("poll fails")) {
            server.route("GET", "/api/stations/map", test::ScriptedResponse::json(500, "{}"));
            connect(&poller, &QTimer::timeout, this, [&client] { auto polling = poll(&client, QStringLiteral("/stations/map")); });
            poller.start(450);
        }
        server.clearRequests();
        QStringList shown;
        const auto note = [&] {
            if (shown.isEmpty() || shown.last() != pillText->text()) shown << pillText->text();
        };
        const QMetaObject::Connection watching = connect(&BackendStatus::instance(), &BackendStatus::changed, this, note);
        QTRY_COMPARE_WITH_TIMEOUT(pillText->text(), pill, 5000);
        // Two intervals more: what is shown holds, asked again as it goes.
        QTest::qWait(1800);
        disconnect(watching);
        poller.stop();
        QCOMPARE(pillText->text(), pill);
        if (then == QLatin1String("answers")) QVERIFY2(shown.isEmpty(), qPrintable(shown.join(", ")));
        if (then == QLatin1String("poll fails")) QVERIFY2(shown == QStringList{pill}, qPrintable(shown.join(", ")));
        qsizetype checks = 0;
        for (const auto &recorded : server.requests()) checks += recorded.path == "/api/auth/me";
        if (then == QLatin1String("signed out")) QCOMPARE(checks, 0);
        else if (then != QLatin1String("stopped")) QVERIFY2(checks >= 2, qPrintable(QString::number(checks)));

        BackendStatus::setInterval(BackendStatus::defaultInterval);
        SessionRefusal::clear();
        BackendStatus::reset();
    }

    // The light check found the backend gone. A page's request answered
    // afterwards does not hide that failure, but has the check ask again at
    // once rather than on its next turn, a third of the interval later: the
    // status says the backend is back as soon as the check is answered.
    void systemStatus_afterTheCheckFoundAnOutage_itAsksAgainWithThePagesNextAnswer() {
        BackendStatus::reset();
        SessionRefusal::clear();
        test::ScriptedServer server;
        QVERIFY(test::serveSignedIn(server));
        server.route("GET", "/api/readings", test::ScriptedResponse::json(200, "{\"data\":[]}"));
        server.route("GET", "/api/auth/me", test::ScriptedResponse::json(200, "{\"data\":{\"user\":{}}}"));
        AuthenticatedApiClient client;
        SidebarFixture f({.selectedIndex = 0});
        auto *pillText = f.sidebar->findChild<QLabel *>(QStringLiteral("admin-sidebar-status-pill-text"));
        QVERIFY(pillText);

        // The check's own request, as it would have found the backend.
        server.stop();
        try {
            test::runTask(client.getJson(ApiConfig::apiUri(QStringLiteral("/auth/me"))));
        } catch (const std::exception &) {
        }
        QCOMPARE(pillText->text(), QStringLiteral("Backend unreachable"));

        QVERIFY(server.resume());
        server.clearRequests();
        request(client);
        QCOMPARE(pillText->text(), QStringLiteral("Backend unreachable"));
        QTRY_COMPARE_WITH_TIMEOUT(pillText->text(), QStringLiteral("Monitoring Active"), 3000);
        qsizetype checks = 0;
        for (const auto &recorded : server.requests()) checks += recorded.path == "/api/auth/me";
        QCOMPARE(checks, 1);
        BackendStatus::reset();
    }

    // A request the client calls off itself (its page closed) says nothing of
    // the server: the status stays as the last answer left it.
    void systemStatus_ignoresRequestsTheClientCalledOff() {
        BackendStatus::reset();
        SessionRefusal::clear();
        test::ScriptedServer server;
        QVERIFY(test::serveSignedIn(server));
        server.route("GET", "/api/readings", test::ScriptedResponse::json(200, "{}"));
        auto client = std::make_unique<AuthenticatedApiClient>();
        request(*client);
        QCOMPARE(BackendStatus::reach(), BackendStatus::Reach::answered);
        test::ScriptedResponse silent;
        silent.silent = true;
        server.route("GET", "/api/readings", silent);
        bool ended = false;
        auto pending = [&]() -> QCoro::Task<void> {
            try {
                co_await client->getJson(ApiConfig::apiUri(QStringLiteral("/readings")));
            } catch (const std::exception &) {
            }
            ended = true;
        }();
        QTRY_COMPARE(server.requests().size(), 2);
        client.reset();
        QVERIFY(ended);
        QCOMPARE(BackendStatus::reach(), BackendStatus::Reach::answered);
        BackendStatus::reset();
    }
};

QTEST_MAIN(TestAdminSidebar)
#include "tst_admin_sidebar.moc"
