#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// One entry of the console's navigation: a page, or a group of pages.
struct AdminSidebarDestination {
    std::optional<int> index;
    QString label;
    QString icon;
    QList<AdminSidebarDestination> children;

    bool isSelected(int selectedIndex) const;
    bool hasChildren() const { return !children.isEmpty(); }
};

class AdminSidebarDestinations {
public:
    // Every primary destination, in the order the sidebar lists them.
    static const QList<AdminSidebarDestination> &primary();
    // The list without the administrator-only workspace unless `isAdministrator`.
    static QList<AdminSidebarDestination> primaryFor(bool isAdministrator);
};

// The sidebar lays itself out icons-only when asked to, and also whenever it
// is given too little width for labels (as while its width animates).
constexpr int adminSidebarExpandedWidth = 220;
constexpr int adminSidebarCollapsedWidth = 64;
constexpr int adminSidebarLabelMinimumWidth = 180;
bool adminSidebarUsesCollapsedForm(bool isCollapsed, int width);

bool isAdminAnalyticsPage(int selectedIndex);
// The Analytics group opens when the console shows one of its pages; it never
// closes by itself.
bool adminAnalyticsExpandedOnRebuild(bool isExpanded, int selectedIndex);

} // namespace tovran
