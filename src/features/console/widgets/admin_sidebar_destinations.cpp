/*
 * Holds the fixed navigation tree and the pure rules that read it. The tree is built once and
 * shared by reference, while role filtering works on a copy. Selection, layout form and group
 * expansion are computed from arguments alone, so callers keep the current state and pass it in.
 */
#include "features/console/widgets/admin_sidebar_destinations.h"

#include "features/console/models/admin_dashboard_page_index.h"

namespace tovran {

bool AdminSidebarDestination::isSelected(int selectedIndex) const {
    // A group with no index of its own fails here before the dereference and can match only
    // through its children.
    if (index && *index == selectedIndex) return true;
    for (const auto &child : children) {
        if (child.isSelected(selectedIndex)) return true;
    }
    return false;
}

const QList<AdminSidebarDestination> &AdminSidebarDestinations::primary() {
    namespace P = AdminDashboardPage;
    // Built on the first call and alive until exit, so returned references stay valid.
    static const QList<AdminSidebarDestination> list{
        {P::dashboard, QStringLiteral("Dashboard"), QStringLiteral("dashboard"), {}},
        {P::stations, QStringLiteral("Stations"), QStringLiteral("sensors"), {}},
        {P::monitoringMap, QStringLiteral("Monitoring Map"), QStringLiteral("map"), {}},
        {std::nullopt,
         QStringLiteral("Analytics"),
         QStringLiteral("analytics"),
         {
             {P::rainfallAnalytics, QStringLiteral("Rainfall"), QStringLiteral("water_drop"), {}},
             {P::heatTemperatureAnalytics, QStringLiteral("Heat Index & Temperature"), QStringLiteral("thermostat"),
              {}},
             {P::windAnalytics, QStringLiteral("Wind"), QStringLiteral("air"), {}},
         }},
        {P::alerts, QStringLiteral("Alerts"), QStringLiteral("notifications_active"), {}},
        {P::reports, QStringLiteral("Reports"), QStringLiteral("description"), {}},
        {P::users, QStringLiteral("Users"), QStringLiteral("group"), {}},
        {P::settings, QStringLiteral("Settings"), QStringLiteral("settings"), {}},
        {P::monitoringWorkspace, QStringLiteral("Monitoring Workspace"), QStringLiteral("dashboard_customize"), {}},
    };
    return list;
}

QList<AdminSidebarDestination> AdminSidebarDestinations::primaryFor(bool isAdministrator) {
    QList<AdminSidebarDestination> list = primary();
    if (!isAdministrator) {
        // Tests top-level entries only. The Analytics group survives because an empty optional
        // never equals a page number.
        list.removeIf([](const AdminSidebarDestination &entry) {
            return entry.index == AdminDashboardPage::monitoringWorkspace;
        });
    }
    return list;
}

bool adminSidebarUsesCollapsedForm(bool isCollapsed, int width) {
    // The minimum is exclusive: 179 collapses, 180 keeps labels.
    return isCollapsed || width < adminSidebarLabelMinimumWidth;
}

bool isAdminAnalyticsPage(int selectedIndex) {
    // Must list the same pages as the Analytics children in primary(), or the group's selection
    // and expansion disagree.
    return selectedIndex == AdminDashboardPage::rainfallAnalytics ||
           selectedIndex == AdminDashboardPage::heatTemperatureAnalytics ||
           selectedIndex == AdminDashboardPage::windAnalytics;
}

bool adminAnalyticsExpandedOnRebuild(bool isExpanded, int selectedIndex) {
    return isExpanded || isAdminAnalyticsPage(selectedIndex);
}

} // namespace tovran
