/*
 * Drives the complete admin console as a widget tree, against a development backend or a scripted
 * server, with a recording fake in place of the native window control. Each test builds its own
 * ConsoleWindow, signs in, opens the screen and, where the window policy matters, waits for
 * operations mode before acting. Clicks and keys then carry control through the sidebar, account
 * menu, dialogs and leave questions to the session and the window. Much of that finishes in the
 * event loop, so checks often wait with QTRY macros. Some tests supply their own page builder to
 * watch when pages are made, shown, asked and deleted.
 */
#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "dev_backend.h"
#include "features/alerts/pages/alerts_page.h"
#include "features/analytics/pages/heat_temperature_analytics_page.h"
#include "features/analytics/pages/rainfall_analytics_page.h"
#include "features/analytics/pages/wind_analytics_page.h"
#include "features/dashboard/pages/admin_dashboard_content.h"
#include "features/monitoring_map/pages/monitoring_map_page.h"
#include "features/account/pages/my_profile_page.h"
#include "features/account/pages/account_settings_page.h"
#include "features/stations/pages/stations_page.h"
#include "features/integrations/pages/api_management_page.h"
#include "features/users/pages/users_page.h"
#include "features/console/admin_dashboard_screen.h"
#include "features/console/console_window_fixture.h"
#include "features/console/widgets/admin_sidebar.h"
#include "features/console/widgets/console_dialogs.h"
#include "features/console/widgets/dashboard_top_bar.h"
#include "features/console/widgets/shell_popup_menu.h"
#include "features/application_branding/controllers/application_branding_controller.h"
#include "features/operations_center/controllers/operations_center_window_controller.h"
#include "features/operations_center/pages/operations_center_page.h"
#include "features/reports/pages/reports_page.h"
#include "features/operations_center/widgets/operations_center_title_bar.h"
#include "shared/auth/auth_scope.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_theme_controller.h"
#include "shared/theme/app_theme_scope.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/page_leave_guard.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/weather_data_attribution_shell.h"
#include "support/fake_window_control.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <algorithm>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace tovran;
using tovran::test::ConsoleWindow;
using tovran::test::FakeWindowControl;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {

// Used both as the expected title and inside the text of the failing setTitle step, so the two
// cannot drift apart.
const QString windowTitle = QStringLiteral("TOVRAN AWS - Zavadav Oderovaviz Evevod");

// Searches the top-level widgets, since a console dialog is a window of its own. Hidden ones are
// skipped, so a dialog that was closed but not yet deleted is not found. The result is null when
// nothing matches.
ConsoleDialog *shownDialog(const QString &name) {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible()) return qobject_cast<ConsoleDialog *>(widget);
    }
    return nullptr;
}

// Runs the event loop until the dialog shows or the default timeout passes. The wait's own result
// is dropped because the second lookup says the same: null means it never appeared, and callers
// check for that.
ConsoleDialog *openDialog(const QString &name) {
    (void)QTest::qWaitFor([&] { return shownDialog(name) != nullptr; });
    return shownDialog(name);
}

// Compares the whole label, case included, and gives null when no button carries it. "Sign Out"
// therefore does not match "Sign Out All".
QPushButton *action(ConsoleDialog *dialog, const QString &text) {
    for (QPushButton *button : dialog->actions()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// The whole policy a window has outside operations mode. The listener check belongs to it: a
// listener left behind would still be called after the console has gone. Being maximized is not
// looked at.
bool windowIsNormal(const FakeWindowControl &control) {
    return !control.titleBarHidden && !control.preventClose && control.resizable && control.maximizable &&
           control.listeners.isEmpty();
}

// The arguments go into the JSON as they are, so they must not contain quotes or backslashes. The
// icon "shield" is the value the refused icon change expects to find untouched.
QByteArray userJson(const QByteArray &role, const QByteArray &label) {
    return R"({"id":7,"name":"Ana Santos","email":"ana@tovran.demo","role":")" + role + R"(","role_label":")" +
           label + R"(","permissions":[],"is_active":true,"profile_icon":"shield"})";
}

// A backend whose answers the test decides: an administrator signs in.
void scriptAdministrator(ScriptedServer &server) {
    // userJson supplies a complete object; the two closing braces end "data" and the outer object
    // opened in the first literal.
    server.route("POST", "/api/auth/login",
                 ScriptedResponse::json(200, R"({"data":{"token":"token-1","user":)" +
                                                 userJson("tovran_admin", "TOVRAN Administrator") + "}}"));
    server.route("POST", "/api/auth/logout", ScriptedResponse::json(200, R"({"message":"Signed out."})"));
}

// Reaches a page the way a user does: its sidebar entry, its account-menu
// entry, or (for pages no menu leads to) the index itself.
void reach(ConsoleWindow &w, int index) {
    switch (index) {
    case AdminDashboardPage::rainfallAnalytics:
    case AdminDashboardPage::heatTemperatureAnalytics:
    case AdminDashboardPage::windAnalytics:
        // An analytics entry can be clicked only while its group is open. The group may still be
        // open from an earlier analytics page, so it is clicked only when closed.
        if (!w.screen->sidebar()->isAnalyticsExpanded()) {
            QTest::mouseClick(w.sidebarItem(QStringLiteral("admin-sidebar-analytics")), Qt::LeftButton);
        }
        QTest::mouseClick(w.sidebarItem(QStringLiteral("admin-sidebar-entry-%1").arg(index)), Qt::LeftButton);
        return;
    case AdminDashboardPage::myProfile: w.chooseFromAccountMenu(AccountMenuAction::profile); return;
    case AdminDashboardPage::manageApis:
        // For staff this button is hidden. The case then falls through to the direct selection at
        // the end, which is how the screen's own refusal gets exercised.
        if (auto *button = w.sidebarItem(QStringLiteral("admin-sidebar-manage-apis")); button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
        break;
    case AdminDashboardPage::warningAlertsAnalytics:
    // No sidebar entry leads to these two pages, so they go straight to selection by index.
    case AdminDashboardPage::forecastOutlook: break;
    default:
        // Index 13 takes the hidden path for staff, as its entry is there but not visible.
        if (auto *entry = w.sidebarItem(QStringLiteral("admin-sidebar-entry-%1").arg(index)); entry->isVisible()) {
            QTest::mouseClick(entry, Qt::LeftButton);
            return;
        }
        break;
    }
    // Reached by whatever was not clicked above. It skips the menus, so the screen itself has to
    // decide whether the role may have the page.
    w.screen->selectDashboardPage(index);
}

// Notes its name each time it is shown.
class ShowCountingPage : public QWidget {
public:
    // Keeps the pointer and not a copy, so the pages of one test write to one list, in the order
    // they are shown.
    explicit ShowCountingPage(QStringList *shown) : shown_(shown) {}

protected:
    // The name is read when the page is shown, which lets a builder set it after construction.
    void showEvent(QShowEvent *) override { *shown_ << objectName(); }

private:
    QStringList *shown_;
};

// A page holding unsaved work; it answers the leave question as told.
class GuardedPage : public QWidget, public PageLeaveGuard {
public:
    // True from the start, so the page counts as holding unsaved work without any editing.
    bool dirty = true;
    // Refuses by default. A leave that succeeds while this is false has gone ahead without putting
    // the question to the page.
    bool answer = false;
    // Counts the questions, so a test can tell one question from two.
    int asked = 0;
    int agreed = 0;
    bool hasWorkToLose() const override { return dirty; }
    // There is no suspension point, so the answer is ready within the same call. The count goes up
    // first and includes refused attempts.
    QCoro::Task<bool> confirmLeaving() override {
        ++asked;
        co_return answer;
    }
    void leavingAgreed() override { ++agreed; }
};

} // namespace

class TestAdminDashboardScreen : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests, and runs none of them if a check in here fails.
    void initTestCase() {
        // Sends QStandardPaths to separate test locations, so a run does not read or overwrite the
        // user's own files.
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        // With a scale of zero nothing has to be waited out: a later test reads the sidebar's
        // collapsed width directly after toggling it.
        Motion::setDurationScale(0);
        QVERIFY(backend_.listen());
    }

    // Follows an administrator from sign-in to the dashboard and checks the window policy that
    // operations mode sets: native title bar hidden, close held back, maximized, and size locked.
    void administrator_landsInTheConsole_inOperationsMode() {
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025")));
        QVERIFY(w.open());
        // Entering the mode is a series of window steps that can still be running when the screen
        // opens, so the policy is read only after this wait.
        QVERIFY(w.waitForOperationsMode());
        QCOMPARE(w.control->title, windowTitle);
        QVERIFY(w.control->titleBarHidden && w.control->preventClose && w.control->maximized);
        QVERIFY(!w.control->resizable && !w.control->maximizable);
        QCOMPARE(w.screen->titleBar()->shortName(), QStringLiteral("TOVRAN AWS"));
        QCOMPARE(w.screen->selectedIndex(), 0);
        QCOMPARE(w.screen->topBar()->title(), QStringLiteral("Dashboard"));
        QCOMPARE(w.screen->topBar()->accountButton()->name(), QStringLiteral("Amelia Santos"));
        QVERIFY(w.screen->pageShell()->isAncestorOf(w.screen->currentPage()));

        // A name that arrives later changes the bar, not the window title.
        ApplicationBrandingModel branding = ApplicationBrandingModel::builtIn();
        // Only the short name is replaced, so a change in the title bar can come from nothing
        // else.
        branding.shortName = QStringLiteral("VCWO AWS");
        w.screen->brandingController()->applyBranding(branding);
        QCOMPARE(w.screen->titleBar()->shortName(), QStringLiteral("VCWO AWS"));
        QCOMPARE(w.control->title, windowTitle);
    }

    // Both roles walk the same indexes; the flag tells the test whether 13 and 14 should open or
    // be refused.
    void pageSwitching_byRole_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("administrator");
        QTest::newRow("administrator") << "admin@tovran.demo" << "AdminDemo2025" << true;
        QTest::newRow("staff") << "staff@tovran.demo" << "StaffDemo2025" << false;
    }
    void pageSwitching_byRole() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, administrator);
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(email, password));
        QVERIFY(w.open());
        // The entries exist for staff too and are merely hidden, which is why visibility is
        // checked and not presence.
        QCOMPARE(w.sidebarItem(QStringLiteral("admin-sidebar-entry-13"))->isVisible(), administrator);
        QCOMPARE(w.sidebarItem(QStringLiteral("admin-sidebar-manage-apis"))->isVisible(), administrator);

        // The console opens on 0, so the dashboard comes again near the end, where choosing it is
        // a real switch. Index 11 comes twice, so a page that was left is also built a second
        // time.
        for (int index : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 11}) {
            const int before = w.screen->selectedIndex();
            // A QPointer turns null when its page is deleted. If a refusal replaced the page, the
            // comparison below would then fail instead of matching a stale address.
            QPointer<QWidget> pageBefore = w.screen->currentPage();
            reach(w, index);
            const bool refused = !administrator && (index == 13 || index == 14);
            // After a refusal the old index stays. Staff reach 12, ask for 13 and then 14, and are
            // expected on 12 both times.
            const int expected = refused ? before : index;
            QTRY_COMPARE(w.screen->selectedIndex(), expected);
            QCOMPARE(w.screen->topBar()->title(), adminDashboardPageTitle(expected));
            QCOMPARE(w.screen->topBar()->subtitle(), adminDashboardPageSubtitle(expected));
            if (refused) {
                // The very same widget must remain: a refused request may not even rebuild the
                // page that is shown.
                QCOMPARE(w.screen->currentPage(), pageBefore.data());
                continue;
            }
            // From here on the type of the page is checked, since a correct index and title alone
            // would not prove that the right page was built.
            QWidget *page = w.screen->currentPage();
            if (index == 0) {
                QVERIFY(qobject_cast<AdminDashboardContent *>(page));
            } else if (index == 6 || index == 7) {
                // Indexes 6 and 7 share one page type, so the top bar texts checked above are what
                // tells them apart here.
                QVERIFY(qobject_cast<AdminComingSoonModule *>(page));
            } else if (index == AdminDashboardPage::settings) {
                QVERIFY(qobject_cast<AccountSettingsPage *>(page));
            } else if (index == AdminDashboardPage::myProfile) {
                QVERIFY(qobject_cast<MyProfilePage *>(page));
            } else if (index == 10) {
                QVERIFY(qobject_cast<UsersPage *>(page));
            } else if (index == AdminDashboardPage::alerts) {
                QVERIFY(qobject_cast<AlertsPage *>(page));
            } else if (index == AdminDashboardPage::monitoringMap) {
                QVERIFY(qobject_cast<MonitoringMapPage *>(page));
            } else if (index == AdminDashboardPage::stations) {
                QVERIFY(qobject_cast<StationsPage *>(page));
            } else if (index == AdminDashboardPage::manageApis) {
                QVERIFY(qobject_cast<ApiManagementPage *>(page));
            } else if (index == AdminDashboardPage::rainfallAnalytics) {
                QVERIFY(qobject_cast<RainfallAnalyticsPage *>(page));
            } else if (index == AdminDashboardPage::heatTemperatureAnalytics) {
                QVERIFY(qobject_cast<HeatTemperatureAnalyticsPage *>(page));
            } else if (index == AdminDashboardPage::windAnalytics) {
                QVERIFY(qobject_cast<WindAnalyticsPage *>(page));
            } else if (index == AdminDashboardPage::monitoringWorkspace) {
                QVERIFY(qobject_cast<OperationsCenterPage *>(page));
            } else if (index == AdminDashboardPage::reports) {
                QVERIFY(qobject_cast<ReportsPage *>(page));
            } else {
                auto *pending = qobject_cast<AdminPendingPage *>(page);
                QVERIFY2(pending, qPrintable(QString::number(index)));
                QCOMPARE(pending->index(), index);
            }
        }
    }

    // Checks the lifetime of pages: a page survives being chosen again and a sidebar collapse, and
    // is deleted together with what it owns once another page takes its place.
    void leavingAPage_disposesIt_whileReselectingOrCollapsingKeepsIt() {
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("staff@tovran.demo"), QStringLiteral("StaffDemo2025")));
        QList<QPointer<QObject>> controllers;
        AdminDashboardScreen::Options options;
        // The screen calls this for each page it makes, so the length of the list is the number of
        // pages built so far.
        options.pageBuilder = [&controllers](int index, const AdminDashboardPageContext &) {
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("page-%1").arg(index));
            // The object is a child of the page, so it is deleted with it. Its cleared QPointer
            // shows that the page's own objects went too.
            controllers << new QObject(page);
            return page;
        };
        QVERIFY(w.open(options));
        QPointer<QWidget> dashboard = w.screen->currentPage();
        QCOMPARE(dashboard->objectName(), QStringLiteral("page-0"));

        // Page 0 is already shown. Neither this nor the collapse may call the builder, so the
        // count stays at 1.
        w.screen->selectDashboardPage(0);
        w.screen->toggleSidebarCollapsed();
        QCOMPARE(w.screen->currentPage(), dashboard.data());
        QCOMPARE(w.screen->sidebar()->width(), 64);
        QVERIFY(w.screen->sidebar()->showsCollapsedForm());
        QCOMPARE(controllers.size(), 1);

        // Collapsed entries are found under "tile" names, not the "entry" names of the expanded
        // form.
        QTest::mouseClick(w.sidebarItem(QStringLiteral("admin-sidebar-tile-10")), Qt::LeftButton);
        QCOMPARE(w.screen->currentPage()->objectName(), QStringLiteral("page-10"));
        // The old page is deleted some time after the switch, so this waits. Its child needs no
        // wait of its own, being deleted along with it.
        QTRY_VERIFY(!dashboard);
        QVERIFY(!controllers.first());
        QCOMPARE(controllers.size(), 2);
    }

    // A page chosen while another is shown is made ready out of sight: the
    // page before stays on screen until the new one takes its place whole,
    // and a page chosen before the last one was ready replaces it unseen.
    void aChosenPage_takesTheShownPagesPlace_onlyWhenReady() {
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("staff@tovran.demo"), QStringLiteral("StaffDemo2025")));
        QStringList shown;
        AdminDashboardScreen::Options options;
        options.pageBuilder = [&shown](int index, const AdminDashboardPageContext &) {
            auto *page = new ShowCountingPage(&shown);
            page->setObjectName(QStringLiteral("page-%1").arg(index));
            // Gives the page a child whose visibility can be checked, to show that the page
            // appears with its contents.
            new QPushButton(QStringLiteral("Action"), page);
            return page;
        };
        QVERIFY(w.open(options));
        QPointer<QWidget> dashboard = w.screen->currentPage();
        // The dashboard has to be on screen first, so that it is the first name in the list and
        // there is a page to stay visible during the switch.
        QTRY_VERIFY(dashboard->isVisible());

        // The selection changes at once while the display lags: currentPage() is already page-8,
        // yet the dashboard is still what the user sees.
        w.screen->selectDashboardPage(AdminDashboardPage::alerts);
        QPointer<QWidget> alerts = w.screen->currentPage();
        QCOMPARE(alerts->objectName(), QStringLiteral("page-8"));
        QVERIFY(!alerts->isVisible());
        QVERIFY(dashboard->isVisible());
        // The event loop has not run since the last choice, so the alerts page is still hidden
        // when reports replaces it.
        w.screen->selectDashboardPage(AdminDashboardPage::reports);
        QPointer<QWidget> reports = w.screen->currentPage();
        QCOMPARE(reports->objectName(), QStringLiteral("page-9"));
        // The top bar follows the selection too, ahead of the page becoming visible.
        QCOMPARE(w.screen->topBar()->title(), adminDashboardPageTitle(AdminDashboardPage::reports));

        QTRY_VERIFY(reports->isVisible());
        QVERIFY(w.screen->pageShell()->isAncestorOf(reports));
        QVERIFY(reports->findChild<QPushButton *>()->isVisible());
        QTRY_VERIFY(!dashboard);
        QTRY_VERIFY(!alerts);
        // page-8 is missing from the list, which proves that it was never shown, not even briefly.
        QCOMPARE(shown, (QStringList{QStringLiteral("page-0"), QStringLiteral("page-9")}));

        // A console that goes while a page is being readied takes it along.
        w.screen->selectDashboardPage(AdminDashboardPage::alerts);
        QPointer<QWidget> unplaced = w.screen->currentPage();
        // The chosen page has not taken its place yet, so its removal must not depend on its
        // having been shown.
        delete w.screen.data();
        QTRY_VERIFY(!unplaced);
    }

    // The title bar and the top bar arrive after the sidebar and the first
    // page, and every page switch builds new controls: Tab still goes title
    // bar (its window buttons), top bar, sidebar, page, and round again.
    void tab_reachesEveryRegion_inTheOrderTheScreenReads() {
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025")));
        AdminDashboardScreen::Options options;
        options.pageBuilder = [](int index, const AdminDashboardPageContext &) {
            auto *page = new QWidget;
            auto *column = new QVBoxLayout(page);
            // Two buttons give each page its own Tab stops, so the page region cannot be passed
            // over for lack of anything to focus.
            for (int i = 0; i < 2; ++i) column->addWidget(new QPushButton(QStringLiteral("Page %1 action %2").arg(index).arg(i)));
            return page;
        };
        QVERIFY(w.open(options));
        QVERIFY(w.waitForOperationsMode());
        QTRY_VERIFY(w.screen->titleBar()->isVisible());
        // Keyboard focus is reported only for the active window; without this, focusWidget() could
        // be null and the walk would end at once.
        QApplication::setActiveWindow(w.window.get());

        // Numbers the regions in reading order: 0 title bar, 1 top bar, 2 sidebar, 3 page. A
        // widget inside none of them gives -1.
        const auto regionOf = [&w](QWidget *widget) {
            const QList<QWidget *> regions{w.screen->titleBar(), w.screen->topBar(), w.screen->sidebar(),
                                           w.screen->pageShell()};
            for (int i = 0; i < regions.size(); ++i)
                if (regions[i]->isAncestorOf(widget)) return i;
            return -1;
        };
        // Presses Tab from the minimize button until focus returns to a widget already visited.
        // The limit of 200 ends a walk that would not come round.
        const auto walk = [&] {
            QList<int> order;
            QList<QWidget *> visited;
            w.screen->titleBar()->minimizeButton()->setFocus(Qt::TabFocusReason);
            for (QWidget *at = QApplication::focusWidget(); at && !visited.contains(at) && visited.size() < 200;
                 at = QApplication::focusWidget()) {
                visited << at;
                // Notes a region only when it differs from the last one. Stops in regions 0, 0, 1,
                // 2, 2, 3 give 0, 1, 2, 3, while a jump back to an earlier region adds an entry
                // and fails the comparison.
                if (const int region = regionOf(at); region >= 0 && (order.isEmpty() || order.last() != region))
                    order << region;
                QTest::keyClick(at, Qt::Key_Tab);
            }
            // A failing check in a lambda returns from the lambda only, so the test has to look
            // for the failure itself after the call.
            QCOMPARE(order, (QList<int>{0, 1, 2, 3}));
            QVERIFY(visited.contains(w.screen->titleBar()->closeButton()));
        };
        walk();
        // Stops here if the first walk failed; the second would only add failures on top of it.
        if (QTest::currentTestFailed()) return;
        // The new page brings new buttons, created after every other region, so the Tab order has
        // to be put right again and is walked a second time.
        reach(w, AdminDashboardPage::stations);
        QTRY_VERIFY(w.screen->currentPage()->isVisible());
        walk();
    }

    // The role is lost while the workspace is open. The refusal must replace the page without any
    // page change, so the content rule has to be applied again when the session changes.
    void sessionNoLongerAdministrator_onTheWorkspace_showsTheRefusal() {
        ScriptedServer server;
        QVERIFY(server.listen());
        scriptAdministrator(server);
        // Signing in reports an administrator and this route reports the same user as staff, so
        // refreshing the session is what takes the role away.
        server.route("GET", "/api/auth/me",
                     ScriptedResponse::json(200, R"({"data":{"user":)" + userJson("tovran_staff", "TOVRAN Staff") + "}}"));
        ConsoleWindow w(server.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("ana@tovran.demo"), QStringLiteral("Secret12345")));
        QVERIFY(w.open());
        w.screen->selectDashboardPage(13);
        QVERIFY(qobject_cast<OperationsCenterPage *>(w.screen->currentPage()));

        QVERIFY(runTask(w.auth->refreshSession()));
        QVERIFY(!w.auth->isTovranAdmin());
        // There is no wait here: by the time the refresh has finished, the workspace must already
        // be gone.
        auto *refusal = qobject_cast<AdminCentredMessage *>(w.screen->currentPage());
        QVERIFY(refusal);
        QCOMPARE(refusal->text(), QStringLiteral("Monitoring Workspace access requires a TOVRAN Administrator account."));
        // The index stays at 13, so the top bar keeps the workspace's title above the refusal.
        QCOMPARE(w.screen->topBar()->title(), QStringLiteral("Monitoring Workspace"));
        QVERIFY(!w.sidebarItem(QStringLiteral("admin-sidebar-entry-13"))->isVisible());
    }

    // Each step is written as the fake control records the call, arguments included, and must
    // match that text exactly. The flag says whether maximizing was attempted: a failure at one of
    // the first four steps comes before it.
    void windowStepFailure_keepsTheConsoleOutOfOperationsMode_data() {
        QTest::addColumn<QString>("failingStep");
        QTest::addColumn<bool>("activationTried");
        QTest::newRow("initialize") << "initialize" << false;
        QTest::newRow("title") << "setTitle(" + windowTitle + ")" << false;
        QTest::newRow("title bar") << "setTitleBarStyle(hidden,false)" << false;
        QTest::newRow("protected close") << "setPreventClose(true)" << false;
        QTest::newRow("maximize") << "maximize" << true;
        // By this step the window has already been maximized, so there is the most to undo.
        QTest::newRow("lock size") << "setResizable(false)" << true;
    }
    void windowStepFailure_keepsTheConsoleOutOfOperationsMode() {
        QFETCH(QString, failingStep);
        QFETCH(bool, activationTried);
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("staff@tovran.demo"), QStringLiteral("StaffDemo2025")));
        // Set before the console opens, because opening it starts the window steps.
        w.control->failAt = failingStep;
        QVERIFY(w.open());
        // Waits for the error first. Before the attempt has run, the shell is inactive as well,
        // and the checks below would pass without proving anything.
        QTRY_VERIFY(w.screen->windowController()->errorMessage().has_value());
        // Gives a late activation time to show itself before its absence is checked.
        QTest::qWait(20);
        QVERIFY(!w.screen->isOperationsShellActive());
        QVERIFY(!w.screen->titleBar());
        QCOMPARE(w.control->calls.contains(QStringLiteral("maximize")), activationTried);
        // Steps that succeeded before the failure have to be undone, and the listener removed,
        // whichever step failed.
        QVERIFY(windowIsNormal(*w.control));
        // The console itself carries on.
        QVERIFY(w.screen->topBar());
        QVERIFY(w.screen->currentPage());
    }

    // The last row breaks a step on the way back to the normal window. The sign-out is still
    // expected to go through, with the error reported.
    void signOut_leavesOperationsModeBeforeTheSessionEnds_data() {
        QTest::addColumn<bool>("everywhere");
        QTest::addColumn<QString>("failingStep");
        QTest::newRow("sign out") << false << QString();
        QTest::newRow("everywhere") << true << QString();
        QTest::newRow("restore fails") << false << "setResizable(true)";
    }
    void signOut_leavesOperationsModeBeforeTheSessionEnds() {
        QFETCH(bool, everywhere);
        QFETCH(QString, failingStep);
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025")));
        QVERIFY(w.open());
        QVERIFY(w.waitForOperationsMode());
        // Empty until the session ends, then whether the window was normal at that moment. Reading
        // the window after the test's wait could not show which of the two came first.
        std::optional<bool> normalWhenSessionEnded;
        QObject::connect(w.auth.get(), &AuthController::changed, w.window.get(), [&] {
            // Only the first change without a session is recorded; later ones would describe a
            // window that had more time to recover.
            if (!w.auth->session() && !normalWhenSessionEnded) {
                normalWhenSessionEnded = !w.control->titleBarHidden && !w.control->preventClose;
            }
        });
        // Set after operations mode is reached, so the failure meets the restoring steps and not
        // the entry.
        w.control->failAt = failingStep;

        w.chooseFromAccountMenu(everywhere ? AccountMenuAction::logoutAll : AccountMenuAction::logout);
        ConsoleDialog *dialog = openDialog(everywhere ? QStringLiteral("signOutAllDialog")
                                                      : QStringLiteral("signOutDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), everywhere ? QStringLiteral("Sign Out All Devices") : QStringLiteral("Sign Out"));
        QTest::mouseClick(action(dialog, everywhere ? QStringLiteral("Sign Out All") : QStringLiteral("Sign Out")),
                          Qt::LeftButton);
        QTRY_VERIFY(!w.auth->session().has_value());
        QVERIFY(normalWhenSessionEnded.has_value());
        if (failingStep.isEmpty()) {
            // The title bar was back and closing was allowed before the session went, so the user
            // is not left with a locked window after signing out.
            QVERIFY(*normalWhenSessionEnded);
            QVERIFY(!w.screen->isOperationsShellActive());
            QVERIFY(!w.screen->titleBar());
        } else {
            // Here the window may still be locked when the session ends. What counts is that the
            // controller reports it and that the sign-out was not blocked.
            QCOMPARE(w.screen->windowController()->errorMessage(),
                     std::optional<QString>(QStringLiteral("The normal Windows window policy could not be restored.")));
        }
        // Without a session the top bar goes.
        QTRY_VERIFY(!w.screen->topBar());
    }

    // Cancelling and clicking outside must come to the same: page, session and window policy stay
    // as they were.
    void signOutNotConfirmed_keepsTheSessionAndTheMode_data() {
        QTest::addColumn<bool>("clickOutside");
        QTest::newRow("cancel") << false;
        QTest::newRow("click outside") << true;
    }
    void signOutNotConfirmed_keepsTheSessionAndTheMode() {
        QFETCH(bool, clickOutside);
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("staff@tovran.demo"), QStringLiteral("StaffDemo2025")));
        QVERIFY(w.open());
        QVERIFY(w.waitForOperationsMode());
        w.chooseFromAccountMenu(AccountMenuAction::logout);
        ConsoleDialog *dialog = openDialog(QStringLiteral("signOutDialog"));
        // This dialog may be dismissed by a press outside it, unlike the one for closing the
        // window.
        QVERIFY(dialog && dialog->isDismissibleOutside());
        if (clickOutside) {
            // The press closes the dialog and reaches nothing behind it.
            QTest::mouseClick(w.sidebarItem(QStringLiteral("admin-sidebar-entry-9")), Qt::LeftButton);
        } else {
            QTest::mouseClick(action(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
        }
        QTRY_VERIFY(!shownDialog(QStringLiteral("signOutDialog")));
        // Leaves time for a sign-out or a page change to take effect, since the checks below are
        // about things that must not happen.
        QTest::qWait(20);
        // The outside click lands on the entry for page 9, so an index of 0 shows that the press
        // did not get through to it.
        QCOMPARE(w.screen->selectedIndex(), 0);
        QVERIFY(w.auth->session().has_value());
        QVERIFY(w.screen->isOperationsShellActive());
        QVERIFY(w.control->preventClose);
    }

    // The console returns the window to normal before it asks for the sign-out. When that request
    // is then ignored, the user is still signed in and the console must go back to operations
    // mode.
    void signOutIgnoredWhileBusy_bringsOperationsModeBack() {
        ScriptedServer server;
        QVERIFY(server.listen());
        scriptAdministrator(server);
        // This request stays unanswered, which keeps the controller busy for the rest of the test.
        server.route("PUT", "/api/auth/password", ScriptedResponse{200, {}, {}, 0, true});
        ConsoleWindow w(server.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("ana@tovran.demo"), QStringLiteral("Secret12345")));
        QVERIFY(w.open());
        QVERIFY(w.waitForOperationsMode());

        w.chooseFromAccountMenu(AccountMenuAction::logout);
        ConsoleDialog *dialog = openDialog(QStringLiteral("signOutDialog"));
        QVERIFY(dialog);
        // Another session action is running and never ends.
        auto pending = w.auth->changePassword(QStringLiteral("Old1234567a"), QStringLiteral("New1234567a"),
                                              QStringLiteral("New1234567a"));
        // The other action has to be under way before the click, or the sign-out would simply
        // succeed.
        QVERIFY(w.auth->isSubmitting());
        QTest::mouseClick(action(dialog, QStringLiteral("Sign Out")), Qt::LeftButton);
        // Waits until the mode has been left. Otherwise the next wait would be met by the mode
        // that was still active and prove nothing about a return.
        QTRY_VERIFY(w.control->calls.contains(QStringLiteral("setTitleBarStyle(normal,true)")));
        QVERIFY(w.waitForOperationsMode());
        QVERIFY(w.auth->session().has_value());
        QVERIFY(w.control->preventClose && w.control->titleBarHidden);
        // One call from opening the console and one from coming back, so the mode was entered
        // again and not merely kept.
        QCOMPARE(w.control->calls.count(QStringLiteral("setPreventClose(true)")), 2);
    }

    // Another page and closing the window ask a page with unsaved work
    // first, and a "no" keeps it.
    void leavingUnsavedWork_asksFirst_andANoKeepsThePage_data() {
        // Both ways run the same sequence: a first attempt answered with no, then a second
        // answered with yes.
        QTest::addColumn<QString>("way");
        QTest::newRow("another page") << "page";
        QTest::newRow("close window") << "close";
    }
    void leavingUnsavedWork_asksFirst_andANoKeepsThePage() {
        QFETCH(QString, way);
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025")));
        QPointer<GuardedPage> guarded;
        AdminDashboardScreen::Options options;
        // The return type is written out because the two branches return different types, a plain
        // widget pointer and a QPointer.
        options.pageBuilder = [&guarded](int index, const AdminDashboardPageContext &) -> QWidget * {
            // Pages other than the workspace hold no unsaved work, so moving from the dashboard to
            // the workspace raises no question.
            if (index != AdminDashboardPage::monitoringWorkspace) return new QWidget;
            guarded = new GuardedPage;
            return guarded;
        };
        QVERIFY(w.open(options));
        QVERIFY(w.waitForOperationsMode());
        w.screen->selectDashboardPage(AdminDashboardPage::monitoringWorkspace);
        QVERIFY(guarded);

        const auto leave = [&] {
            if (way == QLatin1String("page")) {
                w.screen->selectDashboardPage(AdminDashboardPage::stations);
            } else if (way == QLatin1String("signOut")) {
                w.chooseFromAccountMenu(AccountMenuAction::logout);
                ConsoleDialog *dialog = openDialog(QStringLiteral("signOutDialog"));
                QVERIFY(dialog);
                QTest::mouseClick(action(dialog, QStringLiteral("Sign Out")), Qt::LeftButton);
            } else {
                w.screen->showCloseOperationsCenterDialog();
                ConsoleDialog *dialog = openDialog(QStringLiteral("operationsCenterCloseDialog"));
                QVERIFY(dialog);
                QTest::mouseClick(action(dialog, QStringLiteral("Close Zavadav Oderovaviz Evevod")), Qt::LeftButton);
            }
        };
        leave();
        QTRY_COMPARE(guarded->asked, 1);
        // A leave that went ahead in spite of the "no" would need a moment to show, so this waits
        // before checking that nothing changed.
        QTest::qWait(20);
        QCOMPARE(w.screen->currentPage(), guarded.data());
        QVERIFY(w.auth->session().has_value());
        QVERIFY(!w.control->destroyed);

        guarded->answer = true;
        leave();
        // Once the page agrees it may be deleted before its counter is read. A cleared pointer is
        // therefore taken as the second question having been asked.
        QTRY_COMPARE(guarded ? guarded->asked : 2, 2);
        if (way == QLatin1String("page")) QTRY_COMPARE(w.screen->selectedIndex(), int(AdminDashboardPage::stations));
        if (way == QLatin1String("signOut")) QTRY_VERIFY(!w.auth->session().has_value());
        if (way == QLatin1String("close")) QTRY_VERIFY(w.control->destroyed);
    }

    // Signing out asks once, naming the unsaved work, centred on the window:
    // "Cancel" keeps the page and the session, the confirmation signs out
    // with no second question.
    void signOut_withUnsavedWork_asksOnceNamingIt_data() {
        // Each row has its own dialog and its own confirming button; the sequence is the same.
        QTest::addColumn<bool>("everywhere");
        QTest::newRow("this device") << false;
        QTest::newRow("all devices") << true;
    }
    void signOut_withUnsavedWork_asksOnceNamingIt() {
        QFETCH(bool, everywhere);
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025")));
        QPointer<GuardedPage> guarded;
        AdminDashboardScreen::Options options;
        options.pageBuilder = [&guarded](int index, const AdminDashboardPageContext &) -> QWidget * {
            // Only the workspace is guarded. Its answer stays "no" throughout this test, so a
            // sign-out that asked the page would be held up.
            if (index != AdminDashboardPage::monitoringWorkspace) return new QWidget;
            guarded = new GuardedPage;
            return guarded;
        };
        QVERIFY(w.open(options));
        QVERIFY(w.waitForOperationsMode());
        w.screen->selectDashboardPage(AdminDashboardPage::monitoringWorkspace);
        QVERIFY(guarded);
        const QString name = everywhere ? QStringLiteral("signOutAllDialog") : QStringLiteral("signOutDialog");
        const QString confirm =
            everywhere ? QStringLiteral("Discard and Sign Out All") : QStringLiteral("Discard and Sign Out");
        // Starts from the account menu every time, because the first dialog is closed by its
        // "Cancel".
        const auto ask = [&]() -> ConsoleDialog * {
            w.chooseFromAccountMenu(everywhere ? AccountMenuAction::logoutAll : AccountMenuAction::logout);
            return openDialog(name);
        };

        ConsoleDialog *dialog = ask();
        QVERIFY(dialog);
        // The warning may sit in any label of the dialog, so one match among them is enough.
        bool named = false;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            named = named || label->text().contains(QStringLiteral("changes that are not saved"));
        QVERIFY(named);
        // Losing work is not what Enter does.
        QCOMPARE(dialog->defaultAnswerButton()->text(), QStringLiteral("Cancel"));
        // The dialog is a window of its own with a frame in screen coordinates, so the window's
        // centre is mapped to the screen as well. The sum of both offsets may be 2 pixels to allow
        // for rounding: 1 and 1 pass, 2 and 1 do not.
        const QPoint centre = w.window->mapToGlobal(w.window->rect().center());
        QVERIFY2((dialog->frameGeometry().center() - centre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2 against %3,%4")
                                .arg(dialog->frameGeometry().center().x())
                                .arg(dialog->frameGeometry().center().y())
                                .arg(centre.x())
                                .arg(centre.y())));
        QTest::mouseClick(action(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
        QTRY_VERIFY(!shownDialog(name));
        QTest::qWait(20);
        // After "Cancel" the same page object is still there, so the unsaved work was kept and not
        // rebuilt.
        QCOMPARE(w.screen->currentPage(), guarded.data());
        QVERIFY(w.auth->session().has_value());

        dialog = ask();
        QVERIFY(dialog);
        QTest::mouseClick(action(dialog, confirm), Qt::LeftButton);
        // The page's own question would have said no: it was not asked.
        QTRY_VERIFY(!w.auth->session().has_value());
    }

    // Covers a console that is deleted while still in operations mode, without the steps of its
    // own sign-out.
    void closingTheConsole_inOperationsMode_givesTheWindowItsNormalPolicy() {
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025")));
        QVERIFY(w.open());
        QVERIFY(w.waitForOperationsMode());
        // The session ends elsewhere and the root stops showing the console.
        runTask(w.auth->logout());
        // The end of the session does not lift the policy by itself; the window is still locked
        // while the console exists.
        QVERIFY(w.control->preventClose);
        delete w.screen;
        // Nothing runs between the deletion and this check, so the window has to be normal by the
        // time the destructor returns.
        QVERIFY(windowIsNormal(*w.control));
        // Giving the window back must not close it, as the application goes on with another view.
        QVERIFY(!w.control->destroyed);
    }

    // The close request comes either from the window itself or from the console's own title bar.
    // The row without an answer stands for pressing Escape.
    void closeRequest_asksFirst_andActsOnTheAnswer_data() {
        QTest::addColumn<bool>("fromTitleBar");
        QTest::addColumn<QString>("answer");
        QTest::newRow("window, cancel") << false << "Cancel";
        QTest::newRow("window, minimize") << false << "Minimize Instead";
        QTest::newRow("window, close") << false << "Close Zavadav Oderovaviz Evevod";
        QTest::newRow("window, no answer") << false << QString();
        QTest::newRow("title bar, close") << true << "Close Zavadav Oderovaviz Evevod";
        QTest::newRow("title bar, minimize") << true << "Minimize Instead";
    }
    void closeRequest_asksFirst_andActsOnTheAnswer() {
        QFETCH(bool, fromTitleBar);
        QFETCH(QString, answer);
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("staff@tovran.demo"), QStringLiteral("StaffDemo2025")));
        QVERIFY(w.open());
        QVERIFY(w.waitForOperationsMode());
        if (fromTitleBar) {
            QTest::mouseClick(w.screen->titleBar()->closeButton(), Qt::LeftButton);
        } else {
            w.control->clickClose();
        }
        // Checked before anything is answered: the request alone must not close the window.
        QVERIFY(!w.control->destroyed);
        ConsoleDialog *dialog = openDialog(QStringLiteral("operationsCenterCloseDialog"));
        QVERIFY(dialog);
        // A press outside does not dismiss this question; it takes a button or Escape.
        QVERIFY(!dialog->isDismissibleOutside());
        QCOMPARE(dialog->title(), QStringLiteral("Close Zavadav Oderovaviz Evevod?"));
        QStringList actions;
        for (auto *button : dialog->actions()) actions << button->text();
        QCOMPARE(actions, (QStringList{"Cancel", "Minimize Instead", "Close Zavadav Oderovaviz Evevod"}));
        if (answer.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            QTest::mouseClick(action(dialog, answer), Qt::LeftButton);
        }
        QTRY_VERIFY(!shownDialog(QStringLiteral("operationsCenterCloseDialog")));
        QTest::qWait(10);
        // Both outcomes are compared for every answer, so one that must do nothing is checked too.
        // "Cancel" and Escape expect both false, and "Minimize Instead" expects the window
        // minimized but not destroyed.
        QCOMPARE(w.control->destroyed, answer == QStringLiteral("Close Zavadav Oderovaviz Evevod"));
        QCOMPARE(w.control->minimized, answer == QStringLiteral("Minimize Instead"));
        // Closing the window is not a sign-out.
        QVERIFY(w.auth->session().has_value());
    }

    void accountIcon_savedEvenWhenUnchanged_andReported() {
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025")));
        QVERIFY(w.open());
        QCOMPARE(w.auth->session()->profileIcon(), QStringLiteral("admin"));

        // The account starts with "admin", so the first round saves the icon it already has and
        // the second makes a real change. Both must report success.
        for (const QString &key : {QStringLiteral("admin"), QStringLiteral("storm")}) {
            // Both rounds end in the same message. Without hiding the old one, the second wait
            // would be satisfied by the first round's text.
            w.snackBar->hideCurrent();
            w.chooseFromAccountMenu(AccountMenuAction::icon);
            ConsoleDialog *dialog = openDialog(QStringLiteral("accountIconDialog"));
            QVERIFY(dialog);
            QStringList keys;
            QString current;
            // The choices are collected in the order they were added to the dialog, so the
            // comparison below covers the order as well as the set.
            for (auto *choice : dialog->findChildren<AccountIconChoice *>()) {
                keys << choice->key();
                if (choice->isCurrent()) current = choice->key();
            }
            QCOMPARE(keys, AccountIconMapper::keys());
            // The mark follows the session's icon. It is "admin" in both rounds, because the first
            // round leaves it unchanged.
            QCOMPARE(current, w.auth->session()->profileIcon());
            QTest::mouseClick(dialog->findChild<AccountIconChoice *>(QStringLiteral("accountIcon-") + key),
                              Qt::LeftButton);
            QTRY_COMPARE(w.snackBar->currentText(), QStringLiteral("Account icon updated."));
            // Success has a green background; the refused change in the next test expects a red
            // one, so the colour tells the outcomes apart.
            QCOMPARE(w.snackBar->currentBackground(), std::optional<QColor>(QColor(0x15, 0x80, 0x3D)));
            QCOMPARE(w.auth->session()->profileIcon(), key);
        }
    }

    // In neither row may the icon change. A refusal is reported to the user, while a dismissal
    // stays silent.
    void accountIcon_failureOrDismissal_data() {
        QTest::addColumn<bool>("dismiss");
        QTest::newRow("refused") << false;
        QTest::newRow("dismissed") << true;
    }
    void accountIcon_failureOrDismissal() {
        QFETCH(bool, dismiss);
        ScriptedServer server;
        QVERIFY(server.listen());
        scriptAdministrator(server);
        // The answer carries a general message and one for the field. The snack bar is expected to
        // show the field's, which says what was wrong.
        server.route("PUT", "/api/auth/settings",
                     ScriptedResponse::json(422, R"({"message":"Invalid.","errors":{"profile_icon":["The selected profile icon is invalid."]}})"));
        ConsoleWindow w(server.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("ana@tovran.demo"), QStringLiteral("Secret12345")));
        QVERIFY(w.open());
        w.chooseFromAccountMenu(AccountMenuAction::icon);
        ConsoleDialog *dialog = openDialog(QStringLiteral("accountIconDialog"));
        QVERIFY(dialog);
        if (dismiss) {
            QTest::mouseClick(action(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
            QTRY_VERIFY(!shownDialog(QStringLiteral("accountIconDialog")));
            // Gives a stray request or message time to appear before both are ruled out.
            QTest::qWait(20);
            QVERIFY(!w.snackBar->isShowing());
            // Looks through the requests the server received: dismissing the dialog must not send
            // a save at all.
            for (const auto &request : server.requests()) QVERIFY(request.path != "/api/auth/settings");
            return;
        }
        QTest::mouseClick(dialog->findChild<AccountIconChoice *>(QStringLiteral("accountIcon-cloud")), Qt::LeftButton);
        QTRY_VERIFY(w.snackBar->isShowing());
        QCOMPARE(w.snackBar->currentText(), QStringLiteral("The selected profile icon is invalid."));
        QCOMPARE(w.snackBar->currentBackground(), std::optional<QColor>(QColor(0xDC, 0x26, 0x26)));
        // "shield" comes from the scripted sign-in. The chosen "cloud" was refused, so it must not
        // have reached the session.
        QCOMPARE(w.auth->session()->profileIcon(), QStringLiteral("shield"));
    }

private:
    // One backend serves the tests that need no particular answers; it starts listening in
    // initTestCase. Tests that depend on exact replies set up a ScriptedServer of their own.
    devbackend::DevBackend backend_;
};

// Widgets need a QApplication, which this macro creates before it runs the test class.
QTEST_MAIN(TestAdminDashboardScreen)
#include "tst_admin_dashboard_screen.moc"
