/*
 * Holds the decisions behind the workspace screens as plain functions: which tile content fits,
 * which pollers a detached window needs, which actions and toolbar buttons are open, and what the
 * labels say. Each result depends on the arguments alone, with no state kept between calls. The
 * caller gathers the controller's flags, passes them in and applies the result to its widgets.
 */
#include "features/operations_center/models/operations_center_workspace_rules.h"

namespace tovran {

namespace {

// Station status also belongs to a station but is not a measured quantity, which is what keeps it
// from getting trends.
bool isMeasurement(OperationsCenterWidgetType type) {
    switch (type) {
    case OperationsCenterWidgetType::temperature:
    case OperationsCenterWidgetType::humidity:
    case OperationsCenterWidgetType::wind:
    case OperationsCenterWidgetType::pressure:
    case OperationsCenterWidgetType::rainfall: return true;
    default: return false;
    }
}

} // namespace

OperationsCenterTileContentKind operationsCenterTileContentKind(OperationsCenterWidgetType type, bool hasLiveData,
                                                                bool hasTrends, bool hasAlerts) {
    // A station-status tile never shows a trend; the five measured quantities
    // show theirs whenever trends are at hand.
    if (hasLiveData && hasTrends && isMeasurement(type)) return OperationsCenterTileContentKind::liveTrendStation;
    // Reached by a measured type only when trends are missing: temperature with live data but no
    // trends gives liveStation, with both it gives liveTrendStation above.
    if (hasLiveData && (type == OperationsCenterWidgetType::stationStatus || isMeasurement(type)))
        return OperationsCenterTileContentKind::liveStation;
    if (hasLiveData && type == OperationsCenterWidgetType::liveMonitoringMap)
        return OperationsCenterTileContentKind::liveMonitoringMap;
    if (hasAlerts && type == OperationsCenterWidgetType::activeAlerts) return OperationsCenterTileContentKind::activeAlerts;
    return OperationsCenterTileContentKind::none;
}

// The fields are live, trends and alerts in that order. Wind gives live and trends, the monitoring
// map gives live alone, and active alerts gives alerts alone.
OperationsCenterDetachedPollers operationsCenterDetachedPollers(OperationsCenterWidgetType type) {
    if (type == OperationsCenterWidgetType::activeAlerts) return {false, false, true};
    return {true, isMeasurement(type), false};
}

OperationsCenterActionAvailability operationsCenterActionAvailability(bool busy, bool hasDraft,
                                                                      OperationsCenterWorkspaceMode mode) {
    const bool editing = mode == OperationsCenterWorkspaceMode::edit;
    OperationsCenterActionAvailability availability;
    // With no workspace open, adding opens a new one in edit mode first.
    availability.add = !busy && (!hasDraft || editing);
    // Does not depend on the mode or on a draft, so a tile can be sent from view mode too.
    availability.sendToDisplay = !busy;
    availability.edit = !busy && editing;
    return availability;
}

QString operationsCenterLayoutEntryLabel(const OperationsCenterLayout &layout) {
    // Both values go in with one arg() call, so a layout name that itself contains "%2" is left as
    // it is.
    return QStringLiteral("%1 · v%2").arg(layout.name(), QString::number(layout.version()));
}

OperationsCenterToolbarState operationsCenterToolbarState(const OperationsCenterToolbarInputs &inputs) {
    OperationsCenterToolbarState state;
    // Blank and absent ids both end up empty here, and an empty id never chooses an entry.
    const QString current = inputs.currentLayoutId.value_or(QString()).trimmed();
    for (int i = 0; i < inputs.layouts.size(); ++i) {
        const auto &layout = inputs.layouts.at(i);
        state.entries.append({layout.id(), operationsCenterLayoutEntryLabel(layout)});
        // The first match wins should two layouts share an id. The index equals the entry's
        // position because one entry is appended per layout.
        if (!state.chosen && !current.isEmpty() && layout.id().trimmed() == current) state.chosen = i;
    }
    if (!state.chosen) {
        // A draft that rests on no listed layout is a new one.
        if (inputs.hasDraft) state.hint = QStringLiteral("Unsaved workspace");
        else if (!inputs.layouts.isEmpty()) state.hint = QStringLiteral("Select workspace");
        else state.hint = QStringLiteral("No saved workspaces");
    }
    // Unsaved changes close both the selector and the new button, so a draft has to be saved or
    // discarded before another takes its place.
    state.selectorEnabled = !inputs.busy && !inputs.hasUnsavedChanges && !inputs.layouts.isEmpty();
    state.modeButtonsEnabled = !inputs.busy && inputs.hasDraft;
    state.saveEnabled = !inputs.busy && inputs.hasDraft && inputs.hasUnsavedChanges;
    state.newEnabled = !inputs.busy && !inputs.hasUnsavedChanges;
    state.editMode = inputs.mode == OperationsCenterWorkspaceMode::edit;
    state.modeIndicator = state.editMode ? QStringLiteral("EDIT MODE") : QStringLiteral("VIEW MODE");
    state.showsLocalDraft = inputs.hasUnsavedChanges;
    state.showsWorking = inputs.busy;
    return state;
}

QString operationsCenterWorkspaceTitle(bool hasDraft, const QString &draftName) {
    if (!hasDraft) return QStringLiteral("Operations Center Workspace");
    const QString name = draftName.trimmed();
    return name.isEmpty() ? QStringLiteral("Untitled Operations Center Workspace") : name;
}

QString operationsCenterWorkspaceVersionLine(bool hasDraft, const std::optional<qint64> &savedVersion) {
    if (!hasDraft) return QString();
    if (!savedVersion) return QStringLiteral("Unsaved workspace");
    return QStringLiteral("Version %1").arg(*savedVersion);
}

QString operationsCenterUnplacedBadgeText(qsizetype count) {
    if (count <= 0) return QString();
    // 99 is still written out; 100 and above become "99+", which keeps the badge at three
    // characters at most.
    if (count >= 100) return QStringLiteral("99+");
    return QString::number(count);
}

} // namespace tovran
