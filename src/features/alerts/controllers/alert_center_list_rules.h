#pragma once

#include "features/alerts/models/alert_center_models.h"

#include <optional>

namespace tovran {

// What the command center shows of one reply: the tab, the filters, the
// search and the chosen entry. The actions reset the choice so the first
// matching entry is shown again.
struct AlertCenterViewState {
    AlertCenterTab selectedTab = AlertCenterTab::active;
    std::optional<AlertSeverity> severityFilter;
    std::optional<AlertStatus> statusFilter;
    QString searchQuery;
    AlertCenterItemPtr selectedItem;
    // Set by closing the detail panel; the next choice clears it.
    bool selectionCleared = false;

    void changeTab(AlertCenterTab tab);
    void changeSearch(const QString &text);
    void changeSeverity(std::optional<AlertSeverity> severity);
    void changeStatus(std::optional<AlertStatus> status);
    void resetFilters();
    void selectItem(AlertCenterItemPtr item);
    void clearSelection() { selectionCleared = true; }
};

// The list rules, recomputed from the reply at every rebuild. Lists are new
// lists; the reply's own lists are never reordered.
namespace AlertCenterListRules {
// Open operational alerts then open incidents, sorted.
QList<AlertCenterItemPtr> activeItems(const AlertCenterDataModel &data);
// Every incident, in the reply's order.
QList<AlertCenterItemPtr> incidentItems(const AlertCenterDataModel &data);
// Operational alerts about the network itself, any status, sorted.
QList<AlertCenterItemPtr> stationIssueItems(const AlertCenterDataModel &data);
// Closed operational alerts then closed incidents, sorted.
QList<AlertCenterItemPtr> historyItems(const AlertCenterDataModel &data);
QList<AlertCenterItemPtr> itemsForTab(const AlertCenterDataModel &data, AlertCenterTab tab);
// Severity first (critical first), then the newest first.
bool sortsBefore(const AlertCenterItem &a, const AlertCenterItem &b);
// The query trimmed and lower-cased, found anywhere in the item's texts
// joined with single blanks, so it may run across two neighbouring fields.
bool matchesSearch(const AlertCenterItem &item, const QString &query);
QList<AlertCenterItemPtr> visibleItems(const AlertCenterDataModel &data, const AlertCenterViewState &state);
// The chosen entry found again by id, else the first visible one, else none.
AlertCenterItemPtr resolvedSelectedItem(const QList<AlertCenterItemPtr> &visible, const AlertCenterViewState &state);
} // namespace AlertCenterListRules

} // namespace tovran
