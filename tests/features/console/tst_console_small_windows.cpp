/*
 * Opens the real console window against a local development backend, shrinks it and judges the
 * layout by geometry: what can be reached, what overlaps and where a tooltip lands. Each test
 * signs in, opens the window and waits for operations mode before it resizes, because the pages,
 * the sidebar and the top bar it measures belong to that mode. The backend is one member shared by
 * all tests and must be listening before a window asks for its address, while the window is built
 * anew for each data row. Layout settles over several event loop turns, so the tests wait or poll
 * before they measure.
 */
#include "dev_backend.h"
#include "features/console/console_window_fixture.h"
#include "features/console/models/admin_dashboard_page_index.h"
#include "features/operations_center/controllers/operations_center_layout_controller.h"
#include "features/operations_center/pages/operations_center_page.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/weather_data_attribution_shell.h"
#include "support/widget_reach.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

using namespace tovran;
using tovran::test::ConsoleWindow;
using tovran::test::describeWidget;
using tovran::test::widgetsOutOfReach;

namespace {

// The parts may sit at different depths inside the bar, so their own geometry() values can't be
// compared; mapping both into the bar's coordinates makes them comparable. The widget must be a
// descendant of the bar, as mapTo() requires.
QRect inBar(QWidget *widget, QWidget *bar) { return QRect(widget->mapTo(bar, QPoint(0, 0)), widget->size()); }

// The places of the console's pages that are not the map's or the reports'.
const QList<int> pagesToCheck{AdminDashboardPage::dashboard,
                              AdminDashboardPage::stations,
                              AdminDashboardPage::rainfallAnalytics,
                              AdminDashboardPage::heatTemperatureAnalytics,
                              AdminDashboardPage::windAnalytics,
                              AdminDashboardPage::warningAlertsAnalytics,
                              AdminDashboardPage::forecastOutlook,
                              AdminDashboardPage::alerts,
                              AdminDashboardPage::users,
                              AdminDashboardPage::settings,
                              AdminDashboardPage::myProfile,
                              AdminDashboardPage::manageApis,
                              AdminDashboardPage::monitoringWorkspace};

} // namespace

class TestConsoleSmallWindows : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test. Test mode comes first so that whatever asks QStandardPaths
    // later gets the test locations instead of the user's own settings and data. With the motion
    // scale at 0, measurements don't have to wait for animations to end.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        Motion::setDurationScale(0);
        QVERIFY(backend_.listen());
    }

    // Shared by the data functions of two tests. Although it is a private slot, its name ends in
    // _data, so Qt Test doesn't run it as a test of its own.
    void sizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("collapsed");
        QTest::newRow("640x400") << QSize(640, 400) << false;
        QTest::newRow("640x400 collapsed") << QSize(640, 400) << true;
        QTest::newRow("520x340") << QSize(520, 340) << false;
        QTest::newRow("520x340 collapsed") << QSize(520, 340) << true;
    }

    // Every page's content, and the sidebar, can be reached in the smallest
    // windows: what does not fit scrolls, and nothing is cut off or squeezed.
    void everyPage_canBeReached_inSmallWindows_data() { sizes_data(); }
    // Failures are gathered over all pages and the sidebar and asserted once at the end, so one
    // run names everything out of reach at this size. The QTRY and QVERIFY checks inside the loop
    // still end the row at once, since without a visible page or a tile there is nothing to
    // measure.
    void everyPage_canBeReached_inSmallWindows() {
        QFETCH(QSize, size);
        QFETCH(bool, collapsed);
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025")));
        QVERIFY(w.open());
        QVERIFY(w.waitForOperationsMode());
        w.window->resize(size);
        if (collapsed) w.screen->toggleSidebarCollapsed();
        QStringList failures;
        for (const int index : pagesToCheck) {
            w.screen->selectDashboardPage(index);
            QWidget *page = w.screen->currentPage();
            QTRY_VERIFY(page->isVisible());
            // The stand-in backend answers at once; its data is on the page after a few turns.
            QTest::qWait(150);
            // Null on pages of another type, which then skip both the tile setup here and the
            // discard at the end of the turn.
            auto *workspace = qobject_cast<OperationsCenterPage *>(page);
            if (workspace) {
                // A workspace holding a tile in Unplaced Objects.
                OperationsCenterLayoutController *layouts = workspace->controller();
                QTRY_VERIFY(!layouts->isLoading());
                // If no new draft can be begun, the layout already there is put into edit mode
                // instead; either way there is a draft to add the tile to.
                if (!layouts->beginNewDraft()) layouts->setWorkspaceMode(OperationsCenterWorkspaceMode::edit);
                workspace->addMonitoringObject(operationsCenterWidgetTypes().first());
                // Unplaces the first item of the draft, which need not be the tile just added.
                // first() needs a list that isn't empty, so the tile has to be added before this.
                QVERIFY(layouts->unplaceWidgetInstance(layouts->draftItems().first().id()));
                QTest::qWait(100);
            }
            // A slow machine lays the arrived data out a few turns later.
            QStringList outOfReach;
            // Polls for up to 5 seconds and stops as soon as nothing is out of reach. The lambda
            // writes to outOfReach by reference, so after a timeout the list holds the result of
            // the last try, and that is what gets reported.
            const bool reached = QTest::qWaitFor(
                [&] {
                    outOfReach = widgetsOutOfReach(page, w.screen->pageShell());
                    return outOfReach.isEmpty();
                },
                5000);
            Q_UNUSED(reached); // what is still out of reach is reported below
            for (const QString &why : outOfReach)
                failures << QStringLiteral("%1: %2").arg(adminDashboardPageTitle(index), why);
            // Done after the page was measured, so the draft with its unplaced tile isn't left
            // pending when the next page is selected.
            if (workspace) workspace->controller()->discardDraftChanges();
        }
        // The sidebar in the same window, in the form it has there.
        for (const QString &why : widgetsOutOfReach(w.screen->sidebar(), w.screen->sidebar()))
            failures << QStringLiteral("Sidebar: %1").arg(why);
        // Every failure gets a log line of its own, besides the joined message of the assertion
        // below.
        for (const QString &failure : failures) qWarning().noquote() << failure;
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("\n"))));
    }

    // The top bar keeps its title readable and its parts apart: the search
    // box gives way first.
    void topBar_keepsTheTitle_andItsPartsApart_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("collapsed");
        QTest::newRow("1280x800") << QSize(1280, 800) << false;
        sizes_data();
    }
    // Gathers the visible parts of the bar, then checks that each lies inside the bar and that no
    // two overlap. The limits match the widths the bar is meant to keep: at least 100 pixels for
    // the title, and at least 160 for the search box while it is shown.
    void topBar_keepsTheTitle_andItsPartsApart() {
        QFETCH(QSize, size);
        QFETCH(bool, collapsed);
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025")));
        QVERIFY(w.open());
        QVERIFY(w.waitForOperationsMode());
        w.window->resize(size);
        if (collapsed) w.screen->toggleSidebarCollapsed();
        w.screen->selectDashboardPage(AdminDashboardPage::heatTemperatureAnalytics);
        DashboardTopBar *bar = w.screen->topBar();
        QTRY_VERIFY(w.screen->currentPage()->isVisible());
        QTest::qWait(50);

        QWidget *title = bar->findChild<QWidget *>(QStringLiteral("dashboardTopBarTitle"));
        QVERIFY(title);
        QVERIFY2(title->width() >= 100, qPrintable(QString::number(title->width())));
        QList<QWidget *> parts{title, bar->notificationsButton(), bar->accountButton()};
        // A hidden search box takes no room, but its widget still has a geometry; adding it to the
        // parts could report an overlap nobody sees.
        if (bar->searchField()->isVisible()) {
            parts << bar->searchField();
            QVERIFY(bar->searchField()->width() >= 160);
        }
        // Wide windows keep the whole bar as it is.
        if (size.width() >= 1280) {
            // Holds for the 1280x800 row only: there the box has its full 280 pixels and the
            // account button isn't squeezed below its size hint.
            QVERIFY(bar->searchField()->isVisible());
            QCOMPARE(bar->searchField()->width(), 280);
            QCOMPARE(bar->accountButton()->width(), bar->accountButton()->sizeHint().width());
        }
        for (QWidget *part : parts) {
            QVERIFY2(bar->rect().contains(inBar(part, bar)), qPrintable(describeWidget(part)));
            // A rectangle intersects itself, so a part is not compared with itself. Neighbours
            // that merely touch pass: one covering x 0 to 9 doesn't intersect one starting at x
            // 10.
            for (QWidget *other : parts) {
                if (other != part)
                    QVERIFY2(!inBar(part, bar).intersects(inBar(other, bar)),
                             qPrintable(describeWidget(part) + QLatin1String(" over ") + describeWidget(other)));
            }
        }
    }

    // A collapsed tile's label shows just above the tile, clear of the pointer.
    void collapsedTileTooltip_showsAboveItsTile() {
        ConsoleWindow w(backend_.baseUrl());
        QVERIFY(w.signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025")));
        QVERIFY(w.open());
        QVERIFY(w.waitForOperationsMode());
        w.window->resize(640, 400);
        w.screen->toggleSidebarCollapsed();
        // Qt shows tooltips only for widgets of the active window unless told otherwise, so
        // without this the hover below might bring up none.
        QApplication::setActiveWindow(w.window.get());
        AdminSidebarItem *tile = w.sidebarItem(QStringLiteral("admin-sidebar-tile-%1").arg(AdminDashboardPage::stations));
        QTRY_VERIFY(tile->isVisible());
        // The window's new size laid out first, so the pointer lands on the tile.
        QTest::qWait(100);
        QTest::mouseMove(tile, tile->rect().center());
        QWidget *tip = nullptr;
        // The lambda runs again on each poll and its result is stored in tip, so the loop ends
        // with the visible tooltip or fails on null. QTipLabel is a private class of Qt, hence the
        // search by class name among the top-level widgets.
        QTRY_VERIFY((tip = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->inherits("QTipLabel") && top->isVisible()) return top;
            return static_cast<QWidget *>(nullptr);
        }()));
        const QRect tileRect(tile->mapToGlobal(QPoint(0, 0)), tile->size());
        // Where the tip stands on screen, with whatever frame the window layer gives it.
        const QRect tipRect = tip->frameGeometry();
        // QRect::bottom() is the last row inside the rectangle. For a tile whose top is 200, the
        // tip's bottom must be from 192 to 199, which leaves 0 to 7 free rows between them.
        QVERIFY2(tipRect.bottom() < tileRect.top() && tipRect.bottom() >= tileRect.top() - 8,
                 qPrintable(QStringLiteral("tip %1,%2 %3x%4 over tile at %5,%6")
                                .arg(tipRect.x())
                                .arg(tipRect.y())
                                .arg(tipRect.width())
                                .arg(tipRect.height())
                                .arg(tileRect.x())
                                .arg(tileRect.y())));
        QCOMPARE(tipRect.left(), tileRect.left());
        QVERIFY(!tipRect.contains(QCursor::pos()));
    }

private:
    devbackend::DevBackend backend_;
};

// The class with Q_OBJECT stands in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestConsoleSmallWindows)
#include "tst_console_small_windows.moc"
