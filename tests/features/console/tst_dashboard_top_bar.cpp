/*
 * Drives the dashboard's top bar on its own, without the console around it, and checks its texts,
 * its account menu and how it divides a narrow width. The fixture shows a bar whose callbacks only
 * write their names to a list, so a test clicks or types and then compares that list. Menu actions
 * run after a delay, which the tests shorten, set to 0 or leave at its default, depending on what
 * they measure. The width rules are checked on a plain function, with no widget built.
 */
#include "features/console/widgets/dashboard_top_bar.h"
#include "features/console/widgets/shell_popup_menu.h"
#include "features/console/widgets/shell_widgets.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/material_icon.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

using namespace tovran;

namespace {

// Only the name and the role label vary. The email and the role tovran_staff are fixed, and the
// fallback test expects to find both in the menu's header.
AuthSession sessionWith(const QString &name, const QString &roleLabel) {
    return AuthSession(QStringLiteral("t"), 1, name, QStringLiteral("ana@tovran.demo"), QString(),
                       QStringLiteral("tovran_staff"), roleLabel, {}, true, QStringLiteral("shield"),
                       AuthSession::defaultNotificationPreferences(), std::nullopt);
}

// The callbacks capture this, so a fixture has to stay where it was built: a copy's bar would go
// on writing to the first one's list. The window owns the bar and deletes it.
struct TopBarFixture {
    explicit TopBarFixture(const AuthSession &session) {
        AppTheme::apply(&window, AppTheme::lightTheme());
        DashboardTopBar::Callbacks callbacks;
        callbacks.onProfile = [this] { calls << QStringLiteral("profile"); };
        callbacks.onChooseIcon = [this] { calls << QStringLiteral("icon"); };
        callbacks.onSettings = [this] { calls << QStringLiteral("settings"); };
        callbacks.onLogout = [this] { calls << QStringLiteral("logout"); };
        callbacks.onLogoutAll = [this] { calls << QStringLiteral("logoutAll"); };
        bar = new DashboardTopBar(callbacks, &window);
        bar->setContent(QStringLiteral("Dashboard"), QStringLiteral("Overview"), session, QStringLiteral("shield"));
        bar->setGeometry(0, 0, 1100, 64);
        window.resize(1100, 64);
        window.show();
    }

    // Clicks the account button as a user would and returns the menu the bar then reports. The
    // pointer is only good until the menu closes, so tests that outlive the menu keep it in a
    // QPointer.
    ShellPopupMenu *openMenu() {
        QTest::mouseClick(bar->accountButton(), Qt::LeftButton);
        return bar->accountMenu();
    }

    QWidget window;
    DashboardTopBar *bar = nullptr;
    QStringList calls;
};

} // namespace

class TestDashboardTopBar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
    }

    void blankNameAndRoleLabel_fallBack_onTheButtonAndInTheHeader() {
        // The name is two spaces, not empty, so the fallback has to treat blank text as missing.
        // The empty role label gives way to the role itself.
        TopBarFixture f(sessionWith(QStringLiteral("  "), QString()));
        QCOMPARE(f.bar->accountButton()->name(), QStringLiteral("Authenticated User"));
        QCOMPARE(f.bar->accountButton()->role(), QStringLiteral("tovran_staff"));
        ShellPopupMenu *menu = f.openMenu();
        QVERIFY(menu);
        QCOMPARE(menu->findChild<ShellElidedLabel *>(QStringLiteral("accountMenuHeaderName"))->text(),
                 QStringLiteral("Authenticated User"));
        QCOMPARE(menu->findChild<ShellElidedLabel *>(QStringLiteral("accountMenuHeaderRole"))->text(),
                 QStringLiteral("tovran_staff"));
        QCOMPARE(menu->findChild<ShellElidedLabel *>(QStringLiteral("accountMenuHeaderEmail"))->text(),
                 QStringLiteral("ana@tovran.demo"));
        menu->close();
    }

    // Narrower bars give up the search box's width, then the box, then the
    // account's name; the title keeps room throughout.
    void narrowBar_givesUpSearchThenTheAccountsName_data() {
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<int>("searchWidth");
        QTest::addColumn<bool>("compactAccount");
        // 44 margins, a 40 bell, a 190 account button, 36 of gaps and 120 for the title.
        QTest::newRow("wide") << 1100 << 280 << false;
        // 600 less the fixed 430 (44 + 40 + 190 + 36 + 120) leaves 170 for the box. At 1100 the
        // same sum leaves 670, but the box stops at 280.
        QTest::newRow("search narrows") << 600 << 170 << false;
        QTest::newRow("least search") << 590 << 160 << false;
        // 589 - 430 = 159, one less than the least width of 160, so the box goes altogether
        // instead of shrinking further.
        QTest::newRow("search goes") << 589 << 0 << false;
        QTest::newRow("name still fits") << 418 << 0 << false;
        // Without the box one gap of 12 goes too: 44 + 40 + 190 + 24 + 120 = 418 is the last width
        // with room for the name, and 417 is one short.
        QTest::newRow("name goes") << 417 << 0 << true;
    }
    void narrowBar_givesUpSearchThenTheAccountsName() {
        QFETCH(int, barWidth);
        QFETCH(int, searchWidth);
        QFETCH(bool, compactAccount);
        const DashboardTopBarFit fit = fitDashboardTopBar(barWidth, 40, 190);
        QCOMPARE(fit.searchWidth, searchWidth);
        QCOMPARE(fit.compactAccount, compactAccount);
    }

    void menu_offersTheFiveEntriesInOrder() {
        TopBarFixture f(sessionWith(QStringLiteral("Ana Santos"), QStringLiteral("TOVRAN Staff")));
        QCOMPARE(f.bar->title(), QStringLiteral("Dashboard"));
        QCOMPARE(f.bar->subtitle(), QStringLiteral("Overview"));
        ShellPopupMenu *menu = f.openMenu();
        QStringList entries;
        for (auto *item : menu->items()) entries << item->text();
        // The outer parentheses keep the macro from reading the commas inside the braces as
        // separators of its arguments.
        QCOMPARE(entries, (QStringList{"My Profile", "Choose Account Icon", "Account Settings", "Sign Out",
                                       "Sign Out All Devices"}));
        menu->close();
    }

    void chosenEntry_runsItsActionAfterTheDelay_notAtOnce_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("call");
        // The numbers are positions in the menu's items, so a change to the order of entries has
        // to be made here as well.
        QTest::newRow("profile") << 0 << "profile";
        QTest::newRow("icon") << 1 << "icon";
        QTest::newRow("settings") << 2 << "settings";
        QTest::newRow("sign out") << 3 << "logout";
        QTest::newRow("everywhere") << 4 << "logoutAll";
    }
    void chosenEntry_runsItsActionAfterTheDelay_notAtOnce() {
        QFETCH(int, entry);
        QFETCH(QString, call);
        TopBarFixture f(sessionWith(QStringLiteral("Ana Santos"), QStringLiteral("TOVRAN Staff")));
        f.bar->setMenuActionDelayMs(60);
        // A QPointer turns null when the menu is deleted, which lets the test wait for the menu to
        // be gone without touching a dangling pointer.
        QPointer<ShellPopupMenu> menu = f.openMenu();
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(menu->items().at(entry), Qt::LeftButton);
        QTRY_VERIFY(!menu);
        // The menu has to be gone while the 60 ms still run, with nothing called yet. The clock
        // started before the click, and the limit of 55 leaves 5 ms of slack for the timer.
        QVERIFY(f.calls.isEmpty());
        QTRY_COMPARE(f.calls, QStringList{call});
        QVERIFY(clock.elapsed() >= 55);
    }

    // The delay is left unset here on purpose of the check: the clock starts before the click, so
    // the time measured can't be shorter than the delay itself.
    void menuAction_waits150msByDefault() {
        TopBarFixture f(sessionWith(QStringLiteral("Ana Santos"), QStringLiteral("TOVRAN Staff")));
        ShellPopupMenu *menu = f.openMenu();
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(menu->items().at(0), Qt::LeftButton);
        QTRY_COMPARE(f.calls, QStringList{QStringLiteral("profile")});
        QVERIFY(clock.elapsed() >= 150);
    }

    void closingTheMenuWithoutAChoice_doesNothing() {
        TopBarFixture f(sessionWith(QStringLiteral("Ana Santos"), QStringLiteral("TOVRAN Staff")));
        // With no delay, an action started by mistake would show up within the 20 ms waited below;
        // at the default 150 ms the list would still be empty and the test would prove nothing.
        f.bar->setMenuActionDelayMs(0);
        QPointer<ShellPopupMenu> menu = f.openMenu();
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu);
        QTest::qWait(20);
        QVERIFY(f.calls.isEmpty());
    }

    // Typing, Return and the bell must leave the callback list empty. The typed text and the title
    // are compared afterwards, so a Return that clears the box or changes the page title fails
    // too.
    void searchAndNotifications_doNothing() {
        TopBarFixture f(sessionWith(QStringLiteral("Ana Santos"), QStringLiteral("TOVRAN Staff")));
        f.bar->setMenuActionDelayMs(0);
        QCOMPARE(f.bar->searchField()->placeholderText(), QStringLiteral("Search stations, alerts, reports..."));
        QTest::keyClicks(f.bar->searchField(), QStringLiteral("Station 12"));
        QTest::keyClick(f.bar->searchField(), Qt::Key_Return);
        QTest::mouseClick(f.bar->notificationsButton(), Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(f.calls.isEmpty());
        QCOMPARE(f.bar->searchField()->text(), QStringLiteral("Station 12"));
        QCOMPARE(f.bar->title(), QStringLiteral("Dashboard"));
        QCOMPARE(f.bar->notificationsButton()->toolTip(), QStringLiteral("Notifications"));
    }
};

QTEST_MAIN(TestDashboardTopBar)
#include "tst_dashboard_top_bar.moc"
