/*
 * Holds the draft of one workspace layout beside the saved layouts and moves it between them and
 * the backend. Loading or selecting copies a saved layout into the draft; edits change the draft's
 * placed and unplaced tiles only; saving sends the draft and takes the backend's answer as the new
 * saved copy. An edit trims the id, looks the tile up, changes the lists, then clears the error
 * and signals. After an await, the coroutines check that the controller still lives before they
 * touch its state.
 */
#include "features/operations_center/controllers/operations_center_layout_controller.h"

#include "core/network/api_exception.h"
#include "features/operations_center/data/operations_center_layout_api_service.h"
#include "features/operations_center/models/operations_center_draft_rules.h"
#include "features/operations_center/models/operations_center_exception.h"
#include "features/operations_center/models/operations_center_grid_engine.h"
#include "features/operations_center/models/operations_center_widget_registry.h"

#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace tovran {

namespace {

using Item = OperationsCenterLayoutItem;
using namespace operations_center_draft;

const QString kRequestFailed = QStringLiteral("The Operations Center layout request could not be completed.");
const QString kNotInWorkspace = QStringLiteral("The selected monitoring object is no longer in the workspace.");
const QString kNotUnplaced = QStringLiteral("The monitoring object is no longer in Unplaced Objects.");

// Missing and blank text come out the same, so a description of two spaces against none at all
// does not count as an unsaved change.
std::optional<QString> trimmedOrNone(const std::optional<QString> &text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

QString titleOf(OperationsCenterWidgetType type) { return OperationsCenterWidgetRegistry::resolve(type).title; }

bool allowsSeveral(OperationsCenterWidgetType type) {
    return OperationsCenterWidgetRegistry::resolve(type).allowsMultipleInstances;
}

// Only the stored ids are trimmed here; the caller must pass its own id trimmed already. A stored
// " a1 " is found by "a1", and an id that is not there gives -1.
qsizetype indexIn(const QList<Item> &items, const QString &trimmedId) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).id().trimmed() == trimmedId) return i;
    }
    return -1;
}

// The sentence of a failed request: the backend's own, else a fixed one.
QString requestFailureSentence(const std::exception_ptr &failure) { return failureSentence(failure, kRequestFailed); }

} // namespace

// The controller becomes the service's QObject parent, so the service is deleted with it and must
// not be deleted by the caller. It is used at once and may not be null.
OperationsCenterLayoutController::OperationsCenterLayoutController(OperationsCenterLayoutApiService *service,
                                                                   QObject *parent)
    : QObject(parent), service_(service) {
    service_->setParent(this);
}

OperationsCenterLayoutController::~OperationsCenterLayoutController() { dispose(); }

void OperationsCenterLayoutController::dispose() {
    if (disposed_) return;
    // Set before the service is disposed: should that end a pending request at once, its coroutine
    // finds the flag and leaves the state alone.
    disposed_ = true;
    service_->dispose();
}

void OperationsCenterLayoutController::notify() {
    if (!disposed_) emit changed();
}

// Returns false in every case, so a caller can refuse and return in one statement. The draft and
// the selection stay as they are, and the message stays until a later step clears or replaces it.
bool OperationsCenterLayoutController::refuse(const QString &message) {
    errorMessage_ = message;
    notify();
    return false;
}

// The success path for calls that leave the tiles as they were. Listeners hear of it only when an
// old error went away or the selection moved.
bool OperationsCenterLayoutController::succeedQuietly(bool selectionChanged) {
    const bool hadError = errorMessage_.has_value();
    errorMessage_.reset();
    if (hadError || selectionChanged) notify();
    return true;
}

qsizetype OperationsCenterLayoutController::draftIndexOf(const QString &trimmedId) const {
    return indexIn(draftItems_, trimmedId);
}

qsizetype OperationsCenterLayoutController::unplacedIndexOf(const QString &trimmedId) const {
    return indexIn(unplacedItems_, trimmedId);
}

bool OperationsCenterLayoutController::holdsType(const QList<Item> &items, OperationsCenterWidgetType type) const {
    return std::any_of(items.begin(), items.end(), [type](const Item &item) { return item.type() == type; });
}

QString OperationsCenterLayoutController::newWidgetInstanceId() const {
    std::array<quint8, 16> bytes{};
    // The bound is exclusive, so a byte gets 0 to 255. New ids are not compared with those in the
    // draft; that they differ rests on the 128 random bits.
    for (auto &byte : bytes) byte = quint8(QRandomGenerator::system()->bounded(256));
    return widgetInstanceId(bytes);
}

// The draft takes the saved tiles as they are, configuration keys this client
// does not know included: they go back unchanged with the next save.
void OperationsCenterLayoutController::applyServerLayout(const OperationsCenterLayout &layout) {
    // The saved copy and the draft are held apart because hasUnsavedChanges() compares the two.
    // The mode is left to the callers, which set it to view afterwards.
    selectedLayout_ = layout;
    hasDraft_ = true;
    draftName_ = layout.name();
    draftDescription_ = layout.description();
    draftItems_ = layout.items();
    unplacedItems_.clear();
    selectedWidgetInstanceId_.reset();
}

// Also returns to view mode, so a caller that wants an open, editable draft must set hasDraft_ and
// the mode after this call.
void OperationsCenterLayoutController::clearDraft() {
    selectedLayout_.reset();
    hasDraft_ = false;
    mode_ = OperationsCenterWorkspaceMode::view;
    draftName_.clear();
    draftDescription_.reset();
    draftItems_.clear();
    unplacedItems_.clear();
    selectedWidgetInstanceId_.reset();
}

// An unplaced tile counts as a change whatever else matches, and a draft without a saved copy
// counts even while it is empty, so it is true right after beginNewDraft(). Names are compared
// trimmed: "North " equals "North".
bool OperationsCenterLayoutController::hasUnsavedChanges() const {
    if (!hasDraft_) return false;
    if (!unplacedItems_.isEmpty()) return true;
    if (!selectedLayout_) return true;
    if (draftName_.trimmed() != selectedLayout_->name().trimmed()) return true;
    if (trimmedOrNone(draftDescription_) != trimmedOrNone(selectedLayout_->description())) return true;
    return !sameItems(draftItems_, selectedLayout_->items());
}

QCoro::Task<bool> OperationsCenterLayoutController::loadLayouts(bool discardUnsavedChanges) {
    // Refused without an error message. Even when the caller allows discarding, the draft is
    // replaced only after the fetch succeeds; a failed one leaves it in place.
    if (!isIdle() || (!discardUnsavedChanges && hasUnsavedChanges())) co_return false;
    QPointer<OperationsCenterLayoutController> self(this);
    isLoading_ = true;
    errorMessage_.reset();
    notify();

    std::optional<OperationsCenterLayoutList> fetched;
    std::exception_ptr failure;
    try {
        auto fetch = service_->fetchLayouts();
        fetched = co_await std::move(fetch);
    } catch (...) {
        failure = std::current_exception();
    }
    // self comes first: if the controller was destroyed during the wait, disposed_ can no longer
    // be read.
    if (!self || disposed_) co_return false;

    isLoading_ = false;
    // The old lists, the draft and a kept draft waiting to be opened all survive a failure, so the
    // next load can still open that draft.
    if (failure) {
        errorMessage_ = requestFailureSentence(failure);
        notify();
        co_return false;
    }
    const QString openId = selectedLayout_ ? selectedLayout_->id().trimmed() : QString();
    layouts_ = std::move(fetched->layouts);
    unreadableLayouts_ = std::move(fetched->unreadable);
    // A kept draft goes before the fetched layouts, even when there are none. Its own server copy
    // stays the selected layout, not the newly fetched one, so a later save sends the version the
    // draft rests on. It is reset here so that it opens only once.
    if (draftToOpen_) {
        OperationsCenterKeptDraft kept = std::move(*draftToOpen_);
        draftToOpen_.reset();
        selectedLayout_ = std::move(kept.serverCopy);
        hasDraft_ = true;
        mode_ = kept.mode;
        draftName_ = std::move(kept.name);
        draftDescription_ = std::move(kept.description);
        draftItems_ = std::move(kept.items);
        unplacedItems_ = std::move(kept.unplaced);
        selectedWidgetInstanceId_ = mode_ == OperationsCenterWorkspaceMode::edit ? kept.selectedWidgetInstanceId
                                                                                  : std::nullopt;
    } else if (layouts_.isEmpty()) {
        clearDraft();
    } else {
        // Keeps the same layout open across a reload, with its fresh content. With "b" open and a,
        // b, c fetched, b is opened again; if b is gone, the first one, a, is opened. With nothing
        // open before, openId is empty and matches no layout.
        const auto same = std::find_if(layouts_.begin(), layouts_.end(), [&](const OperationsCenterLayout &layout) {
            return !openId.isEmpty() && layout.id().trimmed() == openId;
        });
        applyServerLayout(same != layouts_.end() ? *same : layouts_.first());
        mode_ = OperationsCenterWorkspaceMode::view;
    }
    notify();
    co_return true;
}

bool OperationsCenterLayoutController::selectLayout(const QString &layoutId) {
    const QString id = layoutId.trimmed();
    if (!isIdle() || id.isEmpty()) return false;
    // Comes before the check for unsaved changes: selecting the layout that is already open
    // succeeds and leaves its edits untouched.
    if (hasDraft_ && selectedLayout_ && selectedLayout_->id() == id) return true;
    if (hasUnsavedChanges()) return false;
    const auto found = std::find_if(layouts_.begin(), layouts_.end(),
                                    [&](const OperationsCenterLayout &layout) { return layout.id() == id; });
    if (found == layouts_.end()) return false;
    applyServerLayout(*found);
    mode_ = OperationsCenterWorkspaceMode::view;
    errorMessage_.reset();
    notify();
    return true;
}

bool OperationsCenterLayoutController::beginNewDraft() {
    if (!isIdle() || hasUnsavedChanges()) return false;
    // Clearing comes first because it resets the flag and the mode set next. It also drops the
    // selected layout, which makes saveDraft() create a layout instead of updating one.
    clearDraft();
    hasDraft_ = true;
    mode_ = OperationsCenterWorkspaceMode::edit;
    draftName_ = QStringLiteral("New Operations Center Workspace");
    errorMessage_.reset();
    notify();
    return true;
}

bool OperationsCenterLayoutController::discardDraftChanges() {
    if (!isIdle() || !hasDraft_) return false;
    if (selectedLayout_) {
        // The argument is the content of selectedLayout_ itself. applyServerLayout() must
        // therefore not reset that member before it has copied from it.
        applyServerLayout(*selectedLayout_);
        mode_ = OperationsCenterWorkspaceMode::view;
    } else {
        // A draft that was never saved has nothing to go back to, so no draft is left open.
        clearDraft();
    }
    errorMessage_.reset();
    notify();
    return true;
}

bool OperationsCenterLayoutController::setWorkspaceMode(OperationsCenterWorkspaceMode mode) {
    if (!isIdle() || !hasDraft_) return false;
    if (mode == mode_) return true;
    mode_ = mode;
    // Selection exists only while editing.
    if (mode != OperationsCenterWorkspaceMode::edit) selectedWidgetInstanceId_.reset();
    notify();
    return true;
}

void OperationsCenterLayoutController::keepSavedLayout(const OperationsCenterLayout &layout) {
    // The distance is the list's size when no layout has this id. Among three layouts, a match
    // gives 0 to 2 and is replaced in place; 3 means a new one, which goes to the front.
    const qsizetype at = std::distance(
        layouts_.begin(), std::find_if(layouts_.begin(), layouts_.end(),
                                       [&](const OperationsCenterLayout &known) { return known.id() == layout.id(); }));
    if (at < layouts_.size())
        layouts_[at] = layout;
    else
        layouts_.prepend(layout);
    applyServerLayout(layout);
    mode_ = OperationsCenterWorkspaceMode::view;
}

QCoro::Task<bool> OperationsCenterLayoutController::saveDraft() {
    if (!isIdle() || !hasDraft_) co_return false;
    // Only draftItems_ is sent, and the reply then replaces the draft, so tiles still unplaced
    // would be lost by a save.
    if (!unplacedItems_.isEmpty()) {
        co_return refuse(QStringLiteral("Restore or permanently remove all Unplaced Objects before saving."));
    }
    if (draftName_.trimmed().isEmpty()) co_return refuse(QStringLiteral("Operations Center layout name is required."));

    QPointer<OperationsCenterLayoutController> self(this);
    isSaving_ = true;
    errorMessage_.reset();
    notify();

    std::optional<OperationsCenterLayout> saved;
    std::exception_ptr failure;
    try {
        // An update sends the version the draft rests on, so the backend can
        // refuse it when someone saved a newer one meanwhile.
        auto save = selectedLayout_ ? service_->updateLayout(selectedLayout_->id(), draftName_, draftDescription_,
                                                             draftItems_, selectedLayout_->version())
                                    : service_->createLayout(draftName_, draftDescription_, draftItems_);
        saved = co_await std::move(save);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_) co_return false;

    isSaving_ = false;
    // The draft and the mode are untouched, so the user can go on editing or save again.
    if (failure) {
        errorMessage_ = requestFailureSentence(failure);
        notify();
        co_return false;
    }
    // The draft now rests on the backend's reply, including its version, so the next save of it is
    // an update against that version. This also ends editing.
    keepSavedLayout(*saved);
    notify();
    co_return true;
}

bool OperationsCenterLayoutController::addWidgetInstance(OperationsCenterWidgetType type) {
    if (!isEditable()) return false;
    // An unplaced tile counts too, since it could be restored later and would then be the second
    // of its type.
    if (!allowsSeveral(type) && (holdsType(draftItems_, type) || holdsType(unplacedItems_, type))) {
        return refuse(QStringLiteral("Only one %1 may be placed in this workspace.").arg(titleOf(type)));
    }
    try {
        const auto &rules = OperationsCenterWidgetRegistry::resolve(type).sizeRules;
        // The tile starts at 0, 0 in its type's default size, and the grid engine returns the
        // whole new arrangement. If it throws, the assignment does not happen and both the draft
        // and the selection stay as they were.
        const Item item(newWidgetInstanceId(), type, 0, 0, rules.defaultWidth, rules.defaultHeight);
        draftItems_ = OperationsCenterGridEngine::placeNewItem(draftItems_, item).items();
        selectedWidgetInstanceId_ = item.id();
    } catch (const std::exception &) {
        return refuse(QStringLiteral("The monitoring object could not be placed in the workspace."));
    }
    errorMessage_.reset();
    notify();
    return true;
}

bool OperationsCenterLayoutController::duplicateWidgetInstance(const QString &widgetInstanceId) {
    const QString id = widgetInstanceId.trimmed();
    if (!isEditable() || id.isEmpty()) return false;
    const qsizetype at = draftIndexOf(id);
    if (at < 0) return refuse(kNotInWorkspace);
    // A reference into draftItems_, so it must not be used once that list is replaced below; the
    // copy is made before that.
    const Item &source = draftItems_.at(at);
    if (!allowsSeveral(source.type())) {
        return refuse(QStringLiteral("Only one %1 may exist in this workspace.").arg(titleOf(source.type())));
    }
    try {
        const Item copy = source.withId(newWidgetInstanceId());
        draftItems_ = OperationsCenterGridEngine::placeNewItem(draftItems_, copy).items();
        selectedWidgetInstanceId_ = copy.id();
    } catch (const std::exception &) {
        return refuse(QStringLiteral("The monitoring object could not be duplicated in the workspace."));
    }
    errorMessage_.reset();
    notify();
    return true;
}

bool OperationsCenterLayoutController::restoreUnplacedWidgetInstance(const QString &widgetInstanceId) {
    const QString id = widgetInstanceId.trimmed();
    if (!isEditable() || id.isEmpty()) return false;
    const qsizetype at = unplacedIndexOf(id);
    if (at < 0) return refuse(kNotUnplaced);
    // Copied, because the entry is removed from the list further down. That happens only after the
    // placing succeeded, so a tile that finds no place stays among the unplaced ones.
    const Item held = unplacedItems_.at(at);
    // Only the placed tiles are searched: the unplaced list holds this very tile and would always
    // match.
    if (!allowsSeveral(held.type()) && holdsType(draftItems_, held.type())) {
        return refuse(QStringLiteral("Only one %1 may be placed in this workspace.").arg(titleOf(held.type())));
    }
    try {
        draftItems_ = OperationsCenterGridEngine::placeNewItem(draftItems_, held).items();
    } catch (const OperationsCenterStateException &failure) {
        // This exception's own message is shown to the user; other failures get a fixed sentence.
        return refuse(failure.message());
    } catch (const std::exception &) {
        return refuse(QStringLiteral("The monitoring object could not be restored to the workspace."));
    }
    unplacedItems_.removeAt(at);
    selectedWidgetInstanceId_ = id;
    errorMessage_.reset();
    notify();
    return true;
}

bool OperationsCenterLayoutController::moveWidgetInstance(const QString &widgetInstanceId, int x, int y) {
    // The zero size is not used, since the flag selects a move.
    return moveOrResize(widgetInstanceId, false, x, y, 0, 0);
}

bool OperationsCenterLayoutController::resizeWidgetInstance(const QString &widgetInstanceId, int x, int y, int width,
                                                            int height) {
    return moveOrResize(widgetInstanceId, true, x, y, width, height);
}

bool OperationsCenterLayoutController::moveOrResize(const QString &widgetInstanceId, bool resize, int x, int y,
                                                    int width, int height) {
    const QString id = widgetInstanceId.trimmed();
    if (!isEditable() || id.isEmpty()) return false;
    const qsizetype at = draftIndexOf(id);
    if (at < 0) return refuse(kNotInWorkspace);
    if (draftItems_.at(at).isLocked()) {
        return refuse(resize ? QStringLiteral("This monitoring object is locked and cannot be resized.")
                             : QStringLiteral("This monitoring object is locked and cannot be moved."));
    }
    // The engine's result goes into a list of its own, so a refused move or resize leaves the
    // draft unchanged.
    QList<Item> result;
    try {
        result = resize ? OperationsCenterGridEngine::resizeItem(draftItems_, id, x, y, width, height).items()
                        : OperationsCenterGridEngine::moveItem(draftItems_, id, x, y).items();
    } catch (const OperationsCenterStateException &failure) {
        return refuse(failure.message());
    } catch (const OperationsCenterFormatException &) {
        if (resize) return refuse(QStringLiteral("That size is not supported for this monitoring object."));
        return refuse(QStringLiteral("The monitoring object could not be moved to that position."));
    } catch (const std::exception &) {
        return refuse(resize ? QStringLiteral("The monitoring object could not be resized.")
                             : QStringLiteral("The monitoring object could not be moved to that position."));
    }
    // A tile dropped back where it was changes nothing, so listeners are not told unless an old
    // error is cleared.
    if (sameItems(result, draftItems_)) return succeedQuietly();
    draftItems_ = std::move(result);
    errorMessage_.reset();
    notify();
    return true;
}

bool OperationsCenterLayoutController::toggleWidgetLock(const QString &widgetInstanceId) {
    const QString id = widgetInstanceId.trimmed();
    if (!isEditable() || id.isEmpty()) return false;
    const qsizetype at = draftIndexOf(id);
    if (at < 0) return refuse(kNotInWorkspace);
    // The tile is replaced by a copy with the opposite lock state. A locked tile has to be
    // accepted here, or it could not be unlocked again.
    draftItems_[at] = draftItems_.at(at).withLocked(!draftItems_.at(at).isLocked());
    selectedWidgetInstanceId_ = id;
    errorMessage_.reset();
    notify();
    return true;
}

bool OperationsCenterLayoutController::selectWidgetInstance(const QString &widgetInstanceId) {
    const QString id = widgetInstanceId.trimmed();
    if (!isEditable() || id.isEmpty()) return false;
    if (draftIndexOf(id) < 0) return refuse(kNotInWorkspace);
    // Must be worked out before the assignment, which would make both sides equal. With nothing
    // selected, the comparison counts as a change.
    const bool changes = selectedWidgetInstanceId_ != id;
    selectedWidgetInstanceId_ = id;
    return succeedQuietly(changes);
}

bool OperationsCenterLayoutController::updateWidgetConfiguration(const QString &widgetInstanceId,
                                                                 const OperationsCenterWidgetConfig &config) {
    const QString id = widgetInstanceId.trimmed();
    if (!isEditable() || id.isEmpty()) return false;
    // The lock is not checked: it stops moving, resizing, unplacing and removing a tile, but not
    // configuring it.
    const qsizetype at = draftIndexOf(id);
    if (at < 0) return refuse(kNotInWorkspace);
    const Item &item = draftItems_.at(at);
    // The dialogs set the station and the options; what else the tile was
    // stored with stays.
    const OperationsCenterWidgetConfig wanted(config.stationId(), config.options(), item.config().furtherKeys());
    try {
        // Only what this change sets is checked: what the tile was saved with stays.
        OperationsCenterWidgetRegistry::validateConfigurationKeys(changedConfigurationKeys(item.config(), wanted),
                                                                  item.type());
    } catch (const OperationsCenterFormatException &failure) {
        return refuse(failure.message());
    }
    // The tile becomes selected even when its configuration turns out the same; then a signal goes
    // out only for a new selection or a cleared error.
    const bool selectionChanges = selectedWidgetInstanceId_ != id;
    selectedWidgetInstanceId_ = id;
    if (sameConfiguration(item.config(), wanted)) return succeedQuietly(selectionChanges);
    // item refers to the element replaced here. The new tile is built in full before the
    // assignment, and item should not be read after it.
    draftItems_[at] = item.withConfig(wanted);
    errorMessage_.reset();
    notify();
    return true;
}

bool OperationsCenterLayoutController::unplaceWidgetInstance(const QString &widgetInstanceId) {
    const QString id = widgetInstanceId.trimmed();
    if (!isEditable() || id.isEmpty()) return false;
    const qsizetype at = draftIndexOf(id);
    if (at < 0) return refuse(kNotInWorkspace);
    if (draftItems_.at(at).isLocked()) {
        return refuse(QStringLiteral("Unlock this monitoring object before moving it to Unplaced Objects."));
    }
    // The space it leaves stays empty: nothing moves up into it.
    unplacedItems_ << draftItems_.takeAt(at);
    // The selection names a placed tile, so it goes when that tile leaves the grid; another tile's
    // selection stays.
    if (selectedWidgetInstanceId_ == id) selectedWidgetInstanceId_.reset();
    errorMessage_.reset();
    notify();
    return true;
}

bool OperationsCenterLayoutController::permanentlyRemoveWidgetInstance(const QString &widgetInstanceId) {
    const QString id = widgetInstanceId.trimmed();
    if (!isEditable() || id.isEmpty()) return false;
    const qsizetype at = draftIndexOf(id);
    if (at < 0) return refuse(kNotInWorkspace);
    if (draftItems_.at(at).isLocked()) {
        return refuse(QStringLiteral("Unlock this monitoring object before permanently removing it."));
    }
    // Gone from the draft only. The backend learns of it with the next save, and until then
    // discarding the draft brings back a tile that was saved before.
    draftItems_.removeAt(at);
    if (selectedWidgetInstanceId_ == id) selectedWidgetInstanceId_.reset();
    errorMessage_.reset();
    notify();
    return true;
}

bool OperationsCenterLayoutController::permanentlyRemoveUnplacedWidgetInstance(const QString &widgetInstanceId) {
    const QString id = widgetInstanceId.trimmed();
    if (!isEditable() || id.isEmpty()) return false;
    const qsizetype at = unplacedIndexOf(id);
    if (at < 0) return refuse(kNotUnplaced);
    // Neither lock nor selection needs a look here: unplaceWidgetInstance() takes no locked tile
    // and has already cleared the selection of the one it moved.
    unplacedItems_.removeAt(at);
    errorMessage_.reset();
    notify();
    return true;
}

QCoro::Task<bool>
OperationsCenterLayoutController::confirmLeavingWorkspace(std::function<QCoro::Task<bool>()> confirmDiscard) {
    // True means the caller may leave. The question is asked only when there is something to lose,
    // and the draft itself is not discarded here, whatever the answer. The callback is taken by
    // value, so it lives as long as the question is open.
    if (disposed_ || !hasUnsavedChanges()) co_return true;
    QPointer<OperationsCenterLayoutController> self(this);
    auto question = confirmDiscard();
    const bool discard = co_await std::move(question);
    // A workspace that went away while the question was open needs no leave.
    if (!self || disposed_) co_return true;
    co_return discard;
}

std::optional<OperationsCenterKeptDraft> OperationsCenterLayoutController::keptDraft() const {
    // A draft handed over but not opened yet goes first, so that leaving again before a load
    // succeeds does not lose it.
    if (draftToOpen_) return draftToOpen_;
    if (!hasUnsavedChanges()) return std::nullopt;
    return OperationsCenterKeptDraft{selectedLayout_, draftName_,     draftDescription_,        draftItems_,
                                     unplacedItems_,  mode_,          selectedWidgetInstanceId_};
}

void OperationsCenterLayoutController::openAfterNextLoad(OperationsCenterKeptDraft draft) {
    if (disposed_) return;
    // Only stored here; the next load to succeed opens it, even one already under way. A second
    // call before then replaces the first draft.
    draftToOpen_ = std::move(draft);
}

} // namespace tovran
