/*
 * Checks the console's display and access rules as plain function calls, with no window and no
 * server. Several tests are table driven: a method ending in _data lays out rows, and Qt Test runs
 * the method of the same name once per row. The rules covered are page texts, the decision on a
 * page change, what a page index shows to a role, the sidebar's form and entries, and the account
 * lines. Indexes 13 and 14 recur as the pages kept for administrators, so the switch rule, the
 * content rule and the sidebar list have to agree on them.
 */
#include "core/auth/auth_session.h"
#include "features/console/models/admin_dashboard_page_index.h"
#include "features/console/widgets/admin_sidebar_destinations.h"
#include "features/console/widgets/dashboard_top_bar.h"

#include <QTest>

using namespace tovran;

namespace {
// Only the name, the role and its label vary between callers; the other values are fixed filler
// that the account checks do not compare.
AuthSession sessionWith(const QString &name, const QString &role, const QString &roleLabel) {
    return AuthSession(QStringLiteral("t"), 1, name, QStringLiteral("a@b.c"), QString(), role, roleLabel, {}, true,
                       QStringLiteral("person"), AuthSession::defaultNotificationPreferences(), std::nullopt);
}
} // namespace

class TestAdminConsoleRules : public QObject {
    Q_OBJECT

private slots:
    // Indexes 0 to 14 have texts of their own. The rows 15 and -1 sit just outside that range on
    // either side and expect the same fallback for title and subtitle.
    void pageLines_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("0") << 0 << "Dashboard" << "Weather monitoring, alerts, and operational overview";
        QTest::newRow("1") << 1 << "Weather Stations" << "Manage registered weather stations";
        QTest::newRow("2") << 2 << "Monitoring Map" << "Live station locations and map monitoring";
        QTest::newRow("3") << 3 << "Rainfall Analytics" << "Rainfall summary and analytics";
        QTest::newRow("4") << 4 << "Heat Index & Temperature" << "Heat stress and temperature trend analysis";
        QTest::newRow("5") << 5 << "Wind Analytics" << "Wind speed, gust, and direction analysis";
        QTest::newRow("6") << 6 << "Warning & Alerts Analytics"
                           << "Historical warnings, advisories, and alert patterns";
        QTest::newRow("7") << 7 << "Forecast Outlook" << "Forecast-based operational weather outlook";
        QTest::newRow("8") << 8 << "Alerts" << "Live advisories and alert monitoring";
        QTest::newRow("9") << 9 << "Reports" << "Operational and historical reports";
        QTest::newRow("10") << 10 << "Users" << "User access and account management";
        QTest::newRow("11") << 11 << "Settings" << "System configuration and preferences";
        QTest::newRow("12") << 12 << "My Profile" << "Account information and personal preferences";
        QTest::newRow("13") << 13 << "Monitoring Workspace" << "Customizable operational monitoring workspace";
        QTest::newRow("14") << 14 << "Manage APIs" << "Third-party integrations and credential policy";
        QTest::newRow("15") << 15 << "TOVRAN AWS" << "TOVRAN AWS";
        QTest::newRow("-1") << -1 << "TOVRAN AWS" << "TOVRAN AWS";
    }
    void pageLines() {
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QCOMPARE(adminDashboardPageTitle(index), title);
        QCOMPARE(adminDashboardPageSubtitle(index), subtitle);
    }

    // The role matters only for 13 and 14: staff going from 0 to 13 are refused, while an
    // administrator is switched. Index 42 still counts as a switch for staff, so this decision
    // does not check that a page exists.
    void pageSwitch_byRole_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("requested");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<AdminPageSwitch>("expected");
        QTest::newRow("same page") << 3 << 3 << true << AdminPageSwitch::unchanged;
        QTest::newRow("staff to users") << 0 << 10 << false << AdminPageSwitch::switched;
        QTest::newRow("staff to workspace") << 0 << 13 << false << AdminPageSwitch::refused;
        QTest::newRow("staff to apis") << 0 << 14 << false << AdminPageSwitch::refused;
        QTest::newRow("admin to workspace") << 0 << 13 << true << AdminPageSwitch::switched;
        QTest::newRow("admin to apis") << 13 << 14 << true << AdminPageSwitch::switched;
        QTest::newRow("staff to unknown index") << 0 << 42 << false << AdminPageSwitch::switched;
    }
    void pageSwitch_byRole() {
        QFETCH(int, current);
        QFETCH(int, requested);
        QFETCH(bool, administrator);
        QFETCH(AdminPageSwitch, expected);
        QCOMPARE(decideAdminPageSwitch(current, requested, administrator), expected);
    }

    // Asks for each index twice, once per role. Index 12 gives a page to both, while 13 gives a
    // page to an administrator and a refusal to anyone else.
    void pageContent_refusesAdministratorPagesToOthers() {
        for (int index = 0; index <= 14; ++index) {
            const bool adminOnly = index == 13 || index == 14;
            QCOMPARE(adminPageContentFor(index, true), AdminPageContent::page);
            QCOMPARE(adminPageContentFor(index, false), adminOnly ? AdminPageContent::refusal : AdminPageContent::page);
        }
        // The first index past the last page is not connected even for an administrator, so this
        // result is about the page and not the role.
        QCOMPARE(adminPageContentFor(15, true), AdminPageContent::notConnected);
        QCOMPARE(adminPageRefusalText(13),
                 QStringLiteral("Monitoring Workspace access requires a TOVRAN Administrator account."));
        QCOMPARE(adminPageRefusalText(14), QStringLiteral("API management access requires a TOVRAN Administrator account."));
        QCOMPARE(operationsWindowTitle(QStringLiteral("TOVRAN AWS")),
                 QStringLiteral("TOVRAN AWS - Zavadav Oderovaviz Evevod"));
    }

    // Either the flag or a width below 180 is enough for the collapsed form. With the flag off,
    // 180 still counts as expanded and 179 does not.
    void sidebarForm_data() {
        QTest::addColumn<bool>("collapsedFlag");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("collapsedForm");
        QTest::newRow("expanded, full width") << false << 220 << false;
        QTest::newRow("expanded, at the threshold") << false << 180 << false;
        QTest::newRow("expanded flag, too narrow") << false << 179 << true;
        QTest::newRow("collapsed flag, full width") << true << 220 << true;
        QTest::newRow("collapsed") << true << 64 << true;
    }
    void sidebarForm() {
        QFETCH(bool, collapsedFlag);
        QFETCH(int, width);
        QFETCH(bool, collapsedForm);
        QCOMPARE(adminSidebarUsesCollapsedForm(collapsedFlag, width), collapsedForm);
    }

    // The first argument is whether the group is already open, the second the page. A closed group
    // opens for page 4, one of its own, and stays closed for page 8; an open group stays open on
    // page 8.
    void analyticsGroup_opensOnItsPages_andNeverClosesByItself() {
        QVERIFY(adminAnalyticsExpandedOnRebuild(false, 4));
        QVERIFY(!adminAnalyticsExpandedOnRebuild(false, 8));
        QVERIFY(adminAnalyticsExpandedOnRebuild(true, 8));
    }

    void destinations_orderSelectionAndAdministratorEntry() {
        QStringList labels;
        for (const auto &entry : AdminSidebarDestinations::primary()) labels << entry.label;
        QCOMPARE(labels, (QStringList{"Dashboard", "Stations", "Monitoring Map", "Analytics", "Alerts", "Reports",
                                      "Users", "Settings", "Monitoring Workspace"}));
        // Position 3 follows from the label order just compared. The group has no index, so it is
        // selected through its children: page 5 selects it, page 6 does not.
        const auto &analytics = AdminSidebarDestinations::primary().at(3);
        QVERIFY(analytics.hasChildren() && !analytics.index);
        QVERIFY(analytics.isSelected(5));
        QVERIFY(!analytics.isSelected(6));
        // The roles differ by one entry, index 13: nine entries for an administrator, eight for
        // staff.
        QCOMPARE(AdminSidebarDestinations::primaryFor(true).size(), 9);
        const auto staff = AdminSidebarDestinations::primaryFor(false);
        QCOMPARE(staff.size(), 8);
        for (const auto &entry : staff) QVERIFY(entry.index != 13);
        // Pages reached only from elsewhere, or from nowhere, have no entry.
        for (int index : {6, 7, 12, 14}) {
            for (const auto &entry : AdminSidebarDestinations::primary()) QVERIFY(!entry.isSelected(index));
        }
    }

    // A value made of spaces counts as blank. A blank name becomes a fixed text, while a blank
    // label falls back to the raw role, here tovran_staff.
    void accountLines_fallBackOnBlankValues_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("roleLabel");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("shownRole");
        QTest::newRow("both set") << "Ana Santos" << "TOVRAN Staff" << "Ana Santos" << "TOVRAN Staff";
        QTest::newRow("blank name") << "   " << "TOVRAN Staff" << "Authenticated User" << "TOVRAN Staff";
        QTest::newRow("blank label") << "Ana Santos" << " " << "Ana Santos" << "tovran_staff";
    }
    void accountLines_fallBackOnBlankValues() {
        QFETCH(QString, name);
        QFETCH(QString, roleLabel);
        QFETCH(QString, shownName);
        QFETCH(QString, shownRole);
        const AuthSession session = sessionWith(name, QStringLiteral("tovran_staff"), roleLabel);
        QCOMPARE(accountDisplayName(session), shownName);
        QCOMPARE(accountRoleText(session), shownRole);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included after it for the
// meta-object code to be built.
QTEST_MAIN(TestAdminConsoleRules)
#include "tst_admin_console_rules.moc"
