#pragma once

#include "features/operations_center/models/operations_center_layout.h"
#include "features/operations_center/models/operations_center_widget_type.h"
#include "features/operations_center/models/operations_center_workspace_mode.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// Which live tile shows a layout item, by its type and the data the host has.
enum class OperationsCenterTileContentKind { liveTrendStation, liveStation, liveMonitoringMap, activeAlerts, none };

OperationsCenterTileContentKind operationsCenterTileContentKind(OperationsCenterWidgetType type, bool hasLiveData,
                                                                bool hasTrends, bool hasAlerts);

// The pollers a detached window runs for a tile of this type: what its tile
// reads, and nothing more.
struct OperationsCenterDetachedPollers {
    bool live = false;
    bool trends = false;
    bool alerts = false;

    bool operator==(const OperationsCenterDetachedPollers &) const = default;
};

OperationsCenterDetachedPollers operationsCenterDetachedPollers(OperationsCenterWidgetType type);

// What the workspace may do right now. Screens hand an action on only while
// it is true, and never look at the controller's flags themselves.
struct OperationsCenterActionAvailability {
    bool add = false;
    bool sendToDisplay = false;
    // Move, resize, select, lock, unplace, duplicate, remove, configure,
    // restore and remove from Unplaced Objects.
    bool edit = false;

    bool operator==(const OperationsCenterActionAvailability &) const = default;
};

OperationsCenterActionAvailability operationsCenterActionAvailability(bool busy, bool hasDraft,
                                                                      OperationsCenterWorkspaceMode mode);

// The workspace toolbar's controls for one state of the controller.
struct OperationsCenterToolbarState {
    struct Entry {
        QString id;
        QString label;
    };
    QList<Entry> entries;
    // Index into entries, none when nothing is chosen.
    std::optional<int> chosen;
    QString hint;
    bool selectorEnabled = false;
    bool modeButtonsEnabled = false;
    bool saveEnabled = false;
    bool newEnabled = false;
    bool editMode = false;
    QString modeIndicator;
    bool showsLocalDraft = false;
    bool showsWorking = false;
};

struct OperationsCenterToolbarInputs {
    QList<OperationsCenterLayout> layouts;
    std::optional<QString> currentLayoutId;
    OperationsCenterWorkspaceMode mode = OperationsCenterWorkspaceMode::view;
    bool hasDraft = false;
    bool busy = false;
    bool hasUnsavedChanges = false;
};

OperationsCenterToolbarState operationsCenterToolbarState(const OperationsCenterToolbarInputs &inputs);

// "<name> · v<version>".
QString operationsCenterLayoutEntryLabel(const OperationsCenterLayout &layout);

// The workspace card's header: title, version line (empty without a draft).
QString operationsCenterWorkspaceTitle(bool hasDraft, const QString &draftName);
QString operationsCenterWorkspaceVersionLine(bool hasDraft, const std::optional<qint64> &savedVersion);

// The collapsed library's count over its storage icon: empty for none.
QString operationsCenterUnplacedBadgeText(qsizetype count);

} // namespace tovran
