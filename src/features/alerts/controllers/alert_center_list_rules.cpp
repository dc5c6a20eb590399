/*
 * Turns one alert-center reply and the page's view state into the list to show and the entry to
 * open. itemsForTab builds a tab's list from copies of the records, visibleItems drops what the
 * search or filters exclude, and resolvedSelectedItem then picks the entry from what is left.
 * Nothing is cached between calls, so items are new objects each time and a choice can be carried
 * over only by its id. The view state's methods keep the choice and the cleared mark in step with
 * the tab and filters.
 */
#include "features/alerts/controllers/alert_center_list_rules.h"

#include <algorithm>

namespace tovran {

// Dropping the old choice matters because the same id can also appear in the new tab, where it
// would be found again instead of the first entry. Lifting the cleared mark lets the detail panel
// open again.
void AlertCenterViewState::changeTab(AlertCenterTab tab) {
    selectedTab = tab;
    selectedItem.reset();
    selectionCleared = false;
}

void AlertCenterViewState::changeSearch(const QString &text) {
    searchQuery = text;
    selectedItem.reset();
    selectionCleared = false;
}

// No value switches this filter off; the status filter works the same way.
void AlertCenterViewState::changeSeverity(std::optional<AlertSeverity> severity) {
    severityFilter = severity;
    selectedItem.reset();
    selectionCleared = false;
}

void AlertCenterViewState::changeStatus(std::optional<AlertStatus> status) {
    statusFilter = status;
    selectedItem.reset();
    selectionCleared = false;
}

// The selected tab is left as it is.
void AlertCenterViewState::resetFilters() {
    searchQuery.clear();
    severityFilter.reset();
    statusFilter.reset();
    selectedItem.reset();
    selectionCleared = false;
}

void AlertCenterViewState::selectItem(AlertCenterItemPtr item) {
    selectedItem = std::move(item);
    selectionCleared = false;
}

namespace AlertCenterListRules {

namespace {

template <typename Record, typename Keep>
void append(QList<AlertCenterItemPtr> &out, const QList<Record> &records, Keep keep) {
    // Each kept record is copied into its own shared item, so the list stays valid after the reply
    // it came from is replaced.
    for (const Record &record : records)
        if (keep(record)) out << std::make_shared<const Record>(record);
}

void sortItems(QList<AlertCenterItemPtr> &items) {
    // Stability matters for ties: entries with equal severity and creation time stay in the order
    // they were appended, so alerts come before incidents and the list does not jump between
    // rebuilds.
    std::stable_sort(items.begin(), items.end(),
                     [](const AlertCenterItemPtr &a, const AlertCenterItemPtr &b) { return sortsBefore(*a, *b); });
}

} // namespace

// Uses the opposite test to historyItems, so a record is in exactly one of these two lists. A
// station issue can be in either and also in its own tab.
QList<AlertCenterItemPtr> activeItems(const AlertCenterDataModel &data) {
    QList<AlertCenterItemPtr> items;
    const auto open = [](const AlertCenterItem &item) { return !isClosedStatus(item.status); };
    append(items, data.operationalAlerts, open);
    append(items, data.incidentReports, open);
    sortItems(items);
    return items;
}

QList<AlertCenterItemPtr> incidentItems(const AlertCenterDataModel &data) {
    QList<AlertCenterItemPtr> items;
    append(items, data.incidentReports, [](const IncidentReportModel &) { return true; });
    return items;
}

QList<AlertCenterItemPtr> stationIssueItems(const AlertCenterDataModel &data) {
    QList<AlertCenterItemPtr> items;
    append(items, data.operationalAlerts, [](const OperationalAlertModel &alert) { return isStationIssue(alert.type); });
    sortItems(items);
    return items;
}

QList<AlertCenterItemPtr> historyItems(const AlertCenterDataModel &data) {
    QList<AlertCenterItemPtr> items;
    const auto closed = [](const AlertCenterItem &item) { return isClosedStatus(item.status); };
    append(items, data.operationalAlerts, closed);
    append(items, data.incidentReports, closed);
    sortItems(items);
    return items;
}

QList<AlertCenterItemPtr> itemsForTab(const AlertCenterDataModel &data, AlertCenterTab tab) {
    switch (tab) {
    case AlertCenterTab::active: return activeItems(data);
    case AlertCenterTab::incidents: return incidentItems(data);
    case AlertCenterTab::stationIssues: return stationIssueItems(data);
    case AlertCenterTab::history: return historyItems(data);
    }
    // Reached only by a value outside the four tabs.
    return {};
}

// Lower enum values come first, so the declaration order of the severities decides the ranking.
// Within one severity, an entry from 10:00 precedes one from 09:00. Equal entries give false both
// ways, as the sort requires.
bool sortsBefore(const AlertCenterItem &a, const AlertCenterItem &b) {
    if (a.severity != b.severity) return a.severity < b.severity;
    return a.createdAt > b.createdAt;
}

bool matchesSearch(const AlertCenterItem &item, const QString &query) {
    const QString needle = query.trimmed().toLower();
    // A blank query filters nothing out.
    if (needle.isEmpty()) return true;
    // The labels are searched as well, so typing the displayed name of a status or severity finds
    // its entries. With the title "Flood" and the description "Road closed", the query "flood
    // road" matches across the two.
    const QStringList fields{item.id,       item.title,      item.description,    item.barangay,
                             item.location, item.valueLabel, label(item.source), label(item.status),
                             label(item.severity)};
    return fields.join(QLatin1Char(' ')).toLower().contains(needle);
}

// An entry has to pass the search and both filters. Skipping entries keeps the tab's order, so the
// first visible one is also the highest ranked in a sorted tab.
QList<AlertCenterItemPtr> visibleItems(const AlertCenterDataModel &data, const AlertCenterViewState &state) {
    QList<AlertCenterItemPtr> visible;
    for (const AlertCenterItemPtr &item : itemsForTab(data, state.selectedTab)) {
        if (!matchesSearch(*item, state.searchQuery)) continue;
        if (state.severityFilter && *state.severityFilter != item->severity) continue;
        if (state.statusFilter && *state.statusFilter != item->status) continue;
        visible << item;
    }
    return visible;
}

AlertCenterItemPtr resolvedSelectedItem(const QList<AlertCenterItemPtr> &visible, const AlertCenterViewState &state) {
    if (state.selectionCleared || visible.isEmpty()) return nullptr;
    if (!state.selectedItem) return visible.first();
    // Ids are compared, not pointers, since the chosen item usually belongs to an earlier rebuild.
    // If "B" was chosen and the list is now "A", "B", the new "B" is returned with its fresh
    // contents; once "B" is filtered out, "A" is.
    for (const AlertCenterItemPtr &item : visible)
        if (item->id == state.selectedItem->id) return item;
    return visible.first();
}

} // namespace AlertCenterListRules

} // namespace tovran
