#pragma once

#include "features/operations_center/models/operations_center_layout.h"
#include "features/operations_center/models/operations_center_widget_config.h"
#include "features/operations_center/models/operations_center_widget_type.h"
#include "features/operations_center/models/operations_center_workspace_mode.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tovran {

class OperationsCenterLayoutApiService;

// An unsaved draft as it stood: the server copy it rests on (none for a new
// workspace), its name, description and tiles, Unplaced Objects, the mode
// and the selection. Held while the user signs in again.
struct OperationsCenterKeptDraft {
    std::optional<OperationsCenterLayout> serverCopy;
    QString name;
    std::optional<QString> description;
    QList<OperationsCenterLayoutItem> items;
    QList<OperationsCenterLayoutItem> unplaced;
    OperationsCenterWorkspaceMode mode = OperationsCenterWorkspaceMode::edit;
    std::optional<QString> selectedWidgetInstanceId;
};

// The state of one operations-center workspace: the saved layouts, the draft
// that is shown and edited (a copy of one saved layout, or a new workspace),
// the "Unplaced Objects" that were taken off the grid without being deleted,
// the selected tile, the view or edit mode, the busy flags and the last error.
//
// Edits change only the draft; a save sends it whole, as a new layout or as
// the next version of the one it rests on. Every operation returns whether it
// was carried out (or there was nothing to change). An operation whose guard
// fails (disposed, busy, no draft, not in edit mode, blank identifier)
// returns false at once and says nothing; every other refusal leaves its
// sentence in errorMessage() and notifies.
class OperationsCenterLayoutController : public QObject {
    Q_OBJECT
public:
    // Takes ownership of the service.
    explicit OperationsCenterLayoutController(OperationsCenterLayoutApiService *service, QObject *parent = nullptr);
    ~OperationsCenterLayoutController() override;

    bool isLoading() const { return isLoading_; }
    bool isSaving() const { return isSaving_; }
    bool isBusy() const { return isLoading_ || isSaving_; }
    // In the backend's order; a layout saved here replaces its entry or comes first.
    const QList<OperationsCenterLayout> &layouts() const { return layouts_; }
    // The stored layouts of the last load that could not be read, and why.
    const QList<OperationsCenterUnreadableLayout> &unreadableLayouts() const { return unreadableLayouts_; }
    // The server copy the draft rests on; none for a new draft.
    const std::optional<OperationsCenterLayout> &selectedLayout() const { return selectedLayout_; }
    bool hasDraft() const { return hasDraft_; }
    OperationsCenterWorkspaceMode workspaceMode() const { return mode_; }
    const QString &draftName() const { return draftName_; }
    const std::optional<QString> &draftDescription() const { return draftDescription_; }
    const QList<OperationsCenterLayoutItem> &draftItems() const { return draftItems_; }
    // In the order the tiles were taken off the grid; each keeps its last
    // position, size, flags and configuration.
    const QList<OperationsCenterLayoutItem> &unplacedItems() const { return unplacedItems_; }
    const std::optional<QString> &selectedWidgetInstanceId() const { return selectedWidgetInstanceId_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    bool hasUnsavedChanges() const;

    // Fetches the saved layouts and opens the one that was open (or else the
    // first) in view mode. Refused while there are unsaved changes unless told
    // to discard them.
    QCoro::Task<bool> loadLayouts(bool discardUnsavedChanges = false);
    bool selectLayout(const QString &layoutId);
    bool beginNewDraft();
    // Back to the server copy in view mode, or no workspace for a new draft.
    bool discardDraftChanges();
    bool setWorkspaceMode(OperationsCenterWorkspaceMode mode);
    QCoro::Task<bool> saveDraft();

    bool addWidgetInstance(OperationsCenterWidgetType type);
    bool duplicateWidgetInstance(const QString &widgetInstanceId);
    bool moveWidgetInstance(const QString &widgetInstanceId, int x, int y);
    bool resizeWidgetInstance(const QString &widgetInstanceId, int x, int y, int width, int height);
    bool toggleWidgetLock(const QString &widgetInstanceId);
    bool selectWidgetInstance(const QString &widgetInstanceId);
    bool updateWidgetConfiguration(const QString &widgetInstanceId, const OperationsCenterWidgetConfig &config);
    bool unplaceWidgetInstance(const QString &widgetInstanceId);
    bool restoreUnplacedWidgetInstance(const QString &widgetInstanceId);
    bool permanentlyRemoveWidgetInstance(const QString &widgetInstanceId);
    bool permanentlyRemoveUnplacedWidgetInstance(const QString &widgetInstanceId);

    // Asked before the workspace goes away (another page, sign-out, leaving
    // operations mode, closing the window): true when it may go. Without
    // unsaved changes it may go at once; with them only when
    // `confirmDiscard` (the page's question) answers yes, so a draft is never
    // dropped without a word.
    QCoro::Task<bool> confirmLeavingWorkspace(std::function<QCoro::Task<bool>()> confirmDiscard);

    // The draft with its unsaved changes, or the one still waiting to be
    // opened again; none when there is neither.
    std::optional<OperationsCenterKeptDraft> keptDraft() const;
    // The next load that goes through opens this draft, as it stood, in place
    // of a saved layout; a save then sends it as it would have been sent.
    void openAfterNextLoad(OperationsCenterKeptDraft draft);

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    bool isIdle() const { return !disposed_ && !isLoading_ && !isSaving_; }
    bool isEditable() const { return isIdle() && hasDraft_ && mode_ == OperationsCenterWorkspaceMode::edit; }
    void notify();
    // Sets the error and notifies; returns false for the caller to pass on.
    bool refuse(const QString &message);
    // Clears the error, notifying only when something a listener sees changed.
    bool succeedQuietly(bool selectionChanged = false);

    void applyServerLayout(const OperationsCenterLayout &layout);
    void clearDraft();
    qsizetype draftIndexOf(const QString &trimmedId) const;
    qsizetype unplacedIndexOf(const QString &trimmedId) const;
    bool holdsType(const QList<OperationsCenterLayoutItem> &items, OperationsCenterWidgetType type) const;
    QString newWidgetInstanceId() const;
    bool moveOrResize(const QString &widgetInstanceId, bool resize, int x, int y, int width, int height);
    void keepSavedLayout(const OperationsCenterLayout &layout);

    OperationsCenterLayoutApiService *service_;
    bool disposed_ = false;
    bool isLoading_ = false;
    bool isSaving_ = false;
    QList<OperationsCenterLayout> layouts_;
    QList<OperationsCenterUnreadableLayout> unreadableLayouts_;
    std::optional<OperationsCenterLayout> selectedLayout_;
    bool hasDraft_ = false;
    OperationsCenterWorkspaceMode mode_ = OperationsCenterWorkspaceMode::view;
    QString draftName_;
    std::optional<QString> draftDescription_;
    QList<OperationsCenterLayoutItem> draftItems_;
    QList<OperationsCenterLayoutItem> unplacedItems_;
    std::optional<QString> selectedWidgetInstanceId_;
    std::optional<QString> errorMessage_;
    std::optional<OperationsCenterKeptDraft> draftToOpen_;
};

} // namespace tovran
