/*
 * Checks the BDRRM shell as a whole: how its navigation adapts to the window, and how choosing a
 * destination affects the pages. Each test puts a new BdrrmApp into an AccountPageWindow, in most
 * cases after signing in, and drives it by mouse clicks or select(). Sidebar, bottom bar and
 * dashboard cards lead to the same current destination. Two page lifetimes are set against each
 * other: the alerts page stays and is switched active or inactive, while the monitoring page is
 * built on entry and destroyed on leaving.
 */
#include "shared/map/map_view.h"
#include "features/account/account_page_fixture.h"
#include "features/bdrrm/bdrrm_app.h"
#include "features/bdrrm/controllers/bdrrm_monitoring_controller.h"
#include "features/bdrrm/pages/bdrrm_alerts_page.h"
#include "features/bdrrm/pages/bdrrm_monitoring_page.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/window_fit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>

using namespace tovran;
using tovran::test::AccountPageWindow;

class TstBdrrmApp : public QObject {
    Q_OBJECT

private slots:
    void navigation_followsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sidebar");
        QTest::addColumn<bool>("chip");
        // The rows sit on both sides of each switch. From 900 up there is a sidebar; below it a
        // bottom bar, with the chip as long as the width is at least 520.
        QTest::newRow("900 wide") << 900 << true << false;
        QTest::newRow("899 narrow with chip") << 899 << false << true;
        QTest::newRow("520 narrow with chip") << 520 << false << true;
        QTest::newRow("519 narrow without chip") << 519 << false << false;
        QTest::newRow("1920") << 1920 << true << false;
    }
    void navigation_followsTheWidth() {
        QFETCH(int, width);
        AccountPageWindow window(QSize(width, 760));
        QVERIFY(window.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        auto *app = new BdrrmApp;
        QVERIFY(window.host(app));
        // The hosted app gets its size through layout events, so wait for it before judging a
        // layout that depends on the width.
        QTRY_COMPARE(app->width(), width);
        QTEST(app->isSidebarShown(), "sidebar");
        // Exactly one of the two navigations is shown at a time.
        QCOMPARE(app->isBottomBarShown(), !app->isSidebarShown());
        QTEST(app->isChipShown(), "chip");
        // The texts are filled in from the session whatever the width, so they are compared even
        // in rows where the chip is hidden.
        QCOMPARE(app->avatarText(), QStringLiteral("LV"));
        QCOMPARE(app->chipText(), QStringLiteral("Santa Cruz"));
        QCOMPARE(app->sidebar()->barangayLabel(), QStringLiteral("Santa Cruz"));
    }

    // Choosing a page with the mouse after the keyboard leaves no focus ring
    // on the entry chosen before.
    void sidebar_focusFollowsTheChosenEntry() {
        // The ring has to be installed before the focus moves, and the window must be active for
        // Qt to give a widget the focus at all.
        FocusRing::install();
        AccountPageWindow window(QSize(1280, 800));
        QVERIFY(window.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        auto *app = new BdrrmApp;
        QVERIFY(window.host(app));
        window.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.window.get()));
        QAbstractButton *dashboard = app->sidebar()->entry(BdrrmDestination::dashboard);
        // The tab reason makes this count as keyboard focus, which is what brings up the ring.
        dashboard->setFocus(Qt::TabFocusReason);
        QVERIFY(FocusRing::ringedWidget() == dashboard);
        QTest::mouseClick(app->sidebar()->entry(BdrrmDestination::alerts), Qt::LeftButton);
        QCOMPARE(app->current(), BdrrmDestination::alerts);
        QVERIFY(QApplication::focusWidget() == app->sidebar()->entry(BdrrmDestination::alerts));
        // The ring disappears instead of moving along: the clicked entry has the focus, but got it
        // from the mouse.
        QVERIFY(!FocusRing::ringedWidget());
    }

    // The smallest window: the narrow layout with its whole bottom bar, and
    // the page scrolling between the title and the bar instead of squeezing them.
    void smallestWindow_keepsTheBarsWhole_andScrollsThePage() {
        AccountPageWindow window(QSize(520, 340));
        window.window->setMinimumSize(mainWindowMinimumSize);
        QVERIFY(window.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        auto *app = new BdrrmApp;
        QVERIFY(window.host(app));
        app->select(BdrrmDestination::alerts);
        // Also shows that the content does not force the window to grow beyond 520×340.
        QTRY_COMPARE(app->size(), QSize(520, 340));
        QVERIFY(app->isBottomBarShown() && app->isChipShown());
        for (BdrrmDestination destination : {BdrrmDestination::dashboard, BdrrmDestination::myAccount}) {
            QWidget *entry = app->bottomEntry(destination);
            QCOMPARE(entry->height(), 66);
            // The entry's corner is translated into the app's coordinates, so a bar pushed partly
            // below the window's edge fails even at its full height of 66.
            QVERIFY(app->rect().contains(QRect(entry->mapTo(app, QPoint(0, 0)), entry->size())));
        }
        auto *scroll = app->findChild<QScrollArea *>(QStringLiteral("bdrrmPagesScroll"));
        QVERIFY(scroll);
        // A maximum above zero means the page is taller than its viewport, so the shortage of
        // height is met by scrolling.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    }

    void withoutSession_showsTheDefaults() {
        AccountPageWindow window(QSize(700, 700));
        auto *app = new BdrrmApp;
        QVERIFY(window.host(app));
        // With nobody signed in, fixed texts replace the initials and the barangay name.
        QCOMPARE(app->avatarText(), QStringLiteral("BD"));
        QCOMPARE(app->chipText(), QStringLiteral("Assigned Barangay"));
    }

    // The map page exists only while in front; coming back builds and loads it anew.
    void monitoringPage_livesOnlyWhileShown() {
        AccountPageWindow window(QSize(1280, 800));
        QVERIFY(window.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        auto *app = new BdrrmApp;
        QVERIFY(window.host(app));
        QCOMPARE(app->current(), BdrrmDestination::dashboard);
        QVERIFY(!app->monitoringPage());
        // Unlike the monitoring page, the alerts page exists from the start and is merely
        // inactive.
        QVERIFY(!app->alertsPage()->isActive());

        QTest::mouseClick(app->sidebar()->entry(BdrrmDestination::monitoring), Qt::LeftButton);
        // A QPointer turns null when the page is destroyed, which lets the test observe the
        // deletion without touching a dangling pointer.
        QPointer<BdrrmMonitoringPage> first = app->monitoringPage();
        QVERIFY(first);
        QCOMPARE(app->currentPage(), first.data());
        QTRY_VERIFY(!first->controller()->stations().isEmpty());
        QVERIFY(first->isTimerRunning());

        // Choosing the current destination again keeps the same page.
        app->select(BdrrmDestination::monitoring);
        QCOMPARE(app->monitoringPage(), first.data());

        app->select(BdrrmDestination::alerts);
        QVERIFY(app->alertsPage()->isActive());
        QVERIFY(!app->monitoringPage());
        // The app gives up the page at once, but the object itself may go later from the event
        // loop, hence the retry.
        QTRY_VERIFY(!first);

        app->select(BdrrmDestination::monitoring);
        QVERIFY(!app->alertsPage()->isActive());
        QPointer<BdrrmMonitoringPage> second = app->monitoringPage();
        QVERIFY(second);
        // Checked before events run again: the new page starts with an empty first load instead of
        // taking over the stations of the old one.
        QVERIFY(second->controller()->isInitialLoading());
        QTRY_VERIFY(!second->controller()->stations().isEmpty());
    }

    void dashboardCards_andBottomBar_select() {
        // 800 lies below the 900 switch, so the bottom bar is there to be clicked.
        AccountPageWindow window(QSize(800, 760));
        QVERIFY(window.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        auto *app = new BdrrmApp;
        QVERIFY(window.host(app));
        QTest::mouseClick(app->findChild<QAbstractButton *>(QStringLiteral("openAlerts")), Qt::LeftButton);
        QCOMPARE(app->current(), BdrrmDestination::alerts);
        // The bar follows a selection made elsewhere, here by a dashboard card.
        QVERIFY(app->bottomEntry(BdrrmDestination::alerts)->isChecked());
        QTest::mouseClick(app->bottomEntry(BdrrmDestination::myAccount), Qt::LeftButton);
        QCOMPARE(app->current(), BdrrmDestination::myAccount);
        QVERIFY(!app->alertsPage()->isActive());
    }
};

QTEST_MAIN(TstBdrrmApp)
#include "tst_bdrrm_app.moc"
