/*
 * Holds the console's page table and the rules for what an index may show. decideAdminPageSwitch
 * tells whether a request changes the page, while adminPageContentFor tells whether an index gets
 * its page, the refusal text or the not-connected text. Both use the same administrator check, so
 * they agree on which pages are restricted. No state is kept: the answers follow from the
 * arguments.
 */
#include "features/console/models/admin_dashboard_page_index.h"

#include <array>

namespace tovran {

namespace {

struct PageLines {
    const char *title;
    const char *subtitle;
};

// Rows stand in index order, so row 3 belongs to rainfallAnalytics. The size comes from `last`: a
// surplus row does not compile, but a missing one does and leaves null strings at the end, so a
// new page index needs its row here.
constexpr std::array<PageLines, AdminDashboardPage::last + 1> pageLines{{
    {"Dashboard", "Weather monitoring, alerts, and operational overview"},
    {"Weather Stations", "Manage registered weather stations"},
    {"Monitoring Map", "Live station locations and map monitoring"},
    {"Rainfall Analytics", "Rainfall summary and analytics"},
    {"Heat Index & Temperature", "Heat stress and temperature trend analysis"},
    {"Wind Analytics", "Wind speed, gust, and direction analysis"},
    {"Warning & Alerts Analytics", "Historical warnings, advisories, and alert patterns"},
    {"Forecast Outlook", "Forecast-based operational weather outlook"},
    {"Alerts", "Live advisories and alert monitoring"},
    {"Reports", "Operational and historical reports"},
    {"Users", "User access and account management"},
    {"Settings", "System configuration and preferences"},
    {"My Profile", "Account information and personal preferences"},
    {"Monitoring Workspace", "Customizable operational monitoring workspace"},
    {"Manage APIs", "Third-party integrations and credential policy"},
}};

bool isKnownPage(int index) { return index >= AdminDashboardPage::first && index <= AdminDashboardPage::last; }

} // namespace

QString adminDashboardPageTitle(int index) {
    if (!isKnownPage(index)) return QStringLiteral("TOVRAN AWS");
    return QString::fromUtf8(pageLines[index].title);
}

QString adminDashboardPageSubtitle(int index) {
    if (!isKnownPage(index)) return QStringLiteral("TOVRAN AWS");
    return QString::fromUtf8(pageLines[index].subtitle);
}

bool adminDashboardPageRequiresAdministrator(int index) {
    return index == AdminDashboardPage::monitoringWorkspace || index == AdminDashboardPage::manageApis;
}

// The order matters: asking for the page already shown is unchanged even when it is restricted.
// For a non-administrator, 0 to 13 is refused and 13 to 13 is unchanged. The range is not checked
// here, so 0 to 99 is switched, and adminPageContentFor answers notConnected for 99.
AdminPageSwitch decideAdminPageSwitch(int current, int requested, bool isAdministrator) {
    if (requested == current) return AdminPageSwitch::unchanged;
    if (adminDashboardPageRequiresAdministrator(requested) && !isAdministrator) return AdminPageSwitch::refused;
    return AdminPageSwitch::switched;
}

AdminPageContent adminPageContentFor(int index, bool isAdministrator) {
    if (!isKnownPage(index)) return AdminPageContent::notConnected;
    if (adminDashboardPageRequiresAdministrator(index) && !isAdministrator) return AdminPageContent::refusal;
    return AdminPageContent::page;
}

// Any index but manageApis gets the workspace sentence, so the text fits only where
// adminPageContentFor answered refusal.
QString adminPageRefusalText(int index) {
    if (index == AdminDashboardPage::manageApis) {
        return QStringLiteral("API management access requires a TOVRAN Administrator account.");
    }
    return QStringLiteral("Monitoring Workspace access requires a TOVRAN Administrator account.");
}

QString adminPageNotConnectedText() { return QStringLiteral("Page not yet connected."); }

QString operationsWindowTitle(const QString &shortName) {
    return shortName + QStringLiteral(" - Zavadav Oderovaviz Evevod");
}

} // namespace tovran
