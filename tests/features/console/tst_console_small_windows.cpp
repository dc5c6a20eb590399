#include "dev_backend.h"
#include "features/console/console_window_fixture.h"
#include "features/console/models/admin_dashboard_page_index.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/weather_data_attribution_shell.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

using namespace tovran;
using tovran::test::ConsoleWindow;

namespace {

QString describe(const QWidget *widget) {
    QString text = widget->accessibleName();
    if (text.isEmpty()) text = widget->objectName();
    QString where;
    for (const QWidget *up = widget->parentWidget(); up && where.isEmpty(); up = up->parentWidget())
        where = up->objectName();
    return QStringLiteral("%1 '%2' in '%3'")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text.left(40), where);
}

bool isScrollAreaViewport(const QWidget *widget) {
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// Whether the user can bring every part of the area's content into view. A
// row with both bars off scrolls sideways by its own means (the wheel,
// chevrons, focus); otherwise a bar that is off scrolls nothing.
bool scrollsOver(const QAbstractScrollArea *area, const QWidget *content) {
    const QSize view = area->viewport()->size();
    const bool ownMeans = area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                          area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
    const auto covers = [ownMeans](const QScrollBar *bar, Qt::ScrollBarPolicy policy, int length, int room) {
        if (length <= room + 1) return true;
        return (ownMeans || policy != Qt::ScrollBarAlwaysOff) && bar->maximum() - bar->minimum() >= length - room - 1;
    };
    return covers(area->horizontalScrollBar(), area->horizontalScrollBarPolicy(), content->width(), view.width()) &&
           covers(area->verticalScrollBar(), area->verticalScrollBarPolicy(), content->height(), view.height());
}

// Why `widget` cannot be seen whole however the user scrolls: an ancestor
// below `top` that cuts it off, or a scroll area whose bars do not reach all
// of its content. Empty when it can be.
QString whyOutOfReach(QWidget *widget, QWidget *top) {
    QRect rect = widget->rect();
    QWidget *child = widget;
    while (child != top && child->parentWidget()) {
        QWidget *parent = child->parentWidget();
        if (isScrollAreaViewport(parent)) {
            // Scrolling brings the content into view where the bars reach it;
            // above the area, what counts is the area itself.
            auto *area = static_cast<QAbstractScrollArea *>(parent->parentWidget());
            if (qobject_cast<QScrollArea *>(area) && !scrollsOver(area, child))
                return QStringLiteral("%1 cannot be scrolled to in %2").arg(describe(widget), describe(area));
            child = area;
            rect = area->rect();
            continue;
        }
        rect.translate(child->pos());
        if (!parent->rect().adjusted(-1, -1, 1, 1).contains(rect))
            return QStringLiteral("%1 is cut off by %2").arg(describe(widget), describe(parent));
        child = parent;
    }
    return QString();
}

// The least size a layout gives the widget, as Qt's layouts work it out.
QSize leastSize(const QWidget *widget) {
    const QSizePolicy policy = widget->sizePolicy();
    const auto least = [](QSizePolicy::Policy kind, int hint, int minimumHint, int minimum) {
        if (minimum > 0) return minimum;
        if (kind == QSizePolicy::Ignored) return 0;
        return (kind & QSizePolicy::ShrinkFlag) ? minimumHint : qMax(hint, minimumHint);
    };
    const QSize hint = widget->sizeHint(), minimumHint = widget->minimumSizeHint(), minimum = widget->minimumSize();
    QSize size(least(policy.horizontalPolicy(), hint.width(), minimumHint.width(), minimum.width()),
               least(policy.verticalPolicy(), hint.height(), minimumHint.height(), minimum.height()));
    // Text that wraps needs the height of its lines at the width it has.
    if (widget->hasHeightForWidth() && policy.verticalPolicy() != QSizePolicy::Ignored && minimum.height() <= 0)
        size.setHeight(qMax(0, widget->heightForWidth(widget->width())));
    return size.boundedTo(widget->maximumSize());
}

// The page's shown controls and texts that the user cannot reach, or that
// its layout squeezed below the least they need.
QStringList outOfReach(QWidget *page, QWidget *top) {
    QStringList found;
    QList<QWidget *> reported;
    const auto underReported = [&reported](const QWidget *widget) {
        return std::any_of(reported.begin(), reported.end(), [widget](QWidget *at) { return at->isAncestorOf(widget); });
    };
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow() || qobject_cast<QScrollBar *>(widget)) continue;
        // One line for a part that is out of reach, not one for each of its children.
        if (underReported(widget)) continue;
        if (isScrollAreaViewport(widget) || widget->objectName().startsWith(QLatin1String("qt_"))) continue;
        QString why = whyOutOfReach(widget, top);
        const QSize least = leastSize(widget);
        if (why.isEmpty() && (widget->width() < least.width() - 1 || widget->height() < least.height() - 1))
            why = QStringLiteral("%1 is squeezed to %2x%3 below %4x%5")
                      .arg(describe(widget))
                      .arg(widget->width())
                      .arg(widget->height())
                      .arg(least.width())
                      .arg(least.height());
        if (why.isEmpty()) continue;
        reported << widget;
        if (!found.contains(why)) found << why;
    }
    return found;
}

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
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        Motion::setDurationScale(0);
        QVERIFY(backend_.listen());
    }

    void sizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("collapsed");
        QTest::newRow("640x400") << QSize(640, 400) << false;
        QTest::newRow("640x400 collapsed") << QSize(640, 400) << true;
        QTest::newRow("520x340") << QSize(520, 340) << false;
        QTest::newRow("520x340 collapsed") << QSize(520, 340) << true;
    }

    // Every page's content can be reached in the smallest windows: what does
    // not fit scrolls, and nothing is cut off or squeezed to nothing.
    void everyPage_canBeReached_inSmallWindows_data() {
        sizes_data();
        // And, as before, in the usual ones.
        QTest::newRow("1366x768") << QSize(1366, 768) << false;
        QTest::newRow("1280x800") << QSize(1280, 800) << false;
    }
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
            for (const QString &why : outOfReach(page, w.screen->pageShell()))
                failures << QStringLiteral("%1: %2").arg(adminDashboardPageTitle(index), why);
        }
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
        if (bar->searchField()->isVisible()) {
            parts << bar->searchField();
            QVERIFY(bar->searchField()->width() >= 160);
        }
        // Wide windows keep the whole bar as it is.
        if (size.width() >= 1280) {
            QVERIFY(bar->searchField()->isVisible());
            QCOMPARE(bar->searchField()->width(), 280);
            QCOMPARE(bar->accountButton()->width(), bar->accountButton()->sizeHint().width());
        }
        for (QWidget *part : parts) {
            QVERIFY2(bar->rect().contains(inBar(part, bar)), qPrintable(describe(part)));
            for (QWidget *other : parts) {
                if (other != part)
                    QVERIFY2(!inBar(part, bar).intersects(inBar(other, bar)),
                             qPrintable(describe(part) + QLatin1String(" over ") + describe(other)));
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
        QApplication::setActiveWindow(w.window.get());
        AdminSidebarItem *tile = w.sidebarItem(QStringLiteral("admin-sidebar-tile-%1").arg(AdminDashboardPage::stations));
        QTRY_VERIFY(tile->isVisible());
        // The window's new size laid out first, so the pointer lands on the tile.
        QTest::qWait(100);
        QTest::mouseMove(tile, tile->rect().center());
        QWidget *tip = nullptr;
        QTRY_VERIFY((tip = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->inherits("QTipLabel") && top->isVisible()) return top;
            return static_cast<QWidget *>(nullptr);
        }()));
        const QRect tileRect(tile->mapToGlobal(QPoint(0, 0)), tile->size());
        // Where the tip stands on screen, with whatever frame the window layer gives it.
        const QRect tipRect = tip->frameGeometry();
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

QTEST_MAIN(TestConsoleSmallWindows)
#include "tst_console_small_windows.moc"
