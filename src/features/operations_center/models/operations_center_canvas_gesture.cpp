/*
 * Tracks a single drag or resize from its start, through pointer deltas, to a commit for the
 * workspace. Deltas add up in pixels, and each target or preview is worked out afresh from the
 * tile's committed rectangle and the whole sum. The start methods turn down locked tiles, and
 * update and finish calls act only for the tile whose trimmed id was stored at the start.
 * Finishing yields nothing when the tile's cells are unchanged.
 */
#include "features/operations_center/models/operations_center_canvas_gesture.h"

namespace tovran {

bool OperationsCenterCanvasGesture::startDrag(const OperationsCenterLayoutItem &item) {
    // Only a running resize blocks here. Starting again during a drag replaces the id and zeroes
    // the offset, so the earlier drag ends without a commit.
    if (!resizingId_.isEmpty() || item.isLocked()) return false;
    draggingId_ = item.id().trimmed();
    dragOffset_ = QPointF();
    return true;
}

bool OperationsCenterCanvasGesture::updateDrag(const OperationsCenterLayoutItem &item, QPointF delta) {
    if (draggingId_.isEmpty() || draggingId_ != item.id().trimmed()) return false;
    // Kept in unrounded pixels: rows are 90 pixels apart (78 + 12), so ten moves of 10 pixels make
    // 100 and reach one row, where rounding each move alone would give none.
    dragOffset_ += delta;
    return true;
}

std::optional<OperationsCenterDragTarget>
OperationsCenterCanvasGesture::dragTarget(const OperationsCenterCanvasGeometry &geometry,
                                          const QList<OperationsCenterLayoutItem> &items) const {
    if (draggingId_.isEmpty()) return std::nullopt;
    for (const auto &item : items) {
        if (item.id().trimmed() == draggingId_)
            return operations_center_canvas::dragTarget(geometry, items, item, dragOffset_);
    }
    // The dragged tile is not in this list; the drag state stays, but there is no target to show.
    return std::nullopt;
}

std::optional<OperationsCenterCanvasCommit>
OperationsCenterCanvasGesture::finishDrag(const OperationsCenterCanvasGeometry &geometry,
                                          const QList<OperationsCenterLayoutItem> &items,
                                          const OperationsCenterLayoutItem &item) {
    if (draggingId_.isEmpty() || draggingId_ != item.id().trimmed()) return std::nullopt;
    // Must come before cancelDrag(), which zeroes the offset the target is worked out from.
    const auto target = operations_center_canvas::dragTarget(geometry, items, item, dragOffset_);
    cancelDrag();
    if (target.x == item.x() && target.y == item.y()) return std::nullopt;
    // A blocked target goes too: the workspace refuses it and says why.
    return OperationsCenterCanvasCommit{OperationsCenterCanvasCommit::Kind::move, item.id(),
                                        {target.x, target.y, item.width(), item.height()}};
}

void OperationsCenterCanvasGesture::cancelDrag() {
    draggingId_.clear();
    dragOffset_ = QPointF();
}

bool OperationsCenterCanvasGesture::startResize(const OperationsCenterLayoutItem &item,
                                                OperationsCenterResizeCorner corner) {
    if (!draggingId_.isEmpty() || item.isLocked()) return false;
    resizingId_ = item.id().trimmed();
    corner_ = corner;
    resizeOffset_ = QPointF();
    // Starting from the committed rectangle means that finishing without an update compares equal
    // and sends nothing.
    preview_ = OperationsCenterCellRect{item.x(), item.y(), item.width(), item.height()};
    return true;
}

bool OperationsCenterCanvasGesture::updateResize(const OperationsCenterCanvasGeometry &geometry,
                                                 const QList<OperationsCenterLayoutItem> &items,
                                                 const OperationsCenterLayoutItem &item, QPointF delta) {
    if (resizingId_.isEmpty() || resizingId_ != item.id().trimmed() || !corner_) return false;
    // The offset grows even when the candidate is then turned down, so the preview follows the
    // pointer again once it asks for a free rectangle.
    resizeOffset_ += delta;
    const auto candidate = operations_center_canvas::resizeCandidate(geometry, item, *corner_, resizeOffset_);
    // Unlocked tiles make room when the resize lands; a locked one never does.
    if (!operations_center_canvas::wouldOverlapLockedWidget(items, item.id(), candidate)) preview_ = candidate;
    return true;
}

std::optional<OperationsCenterCanvasCommit>
OperationsCenterCanvasGesture::finishResize(const OperationsCenterLayoutItem &item) {
    if (resizingId_.isEmpty() || resizingId_ != item.id().trimmed()) return std::nullopt;
    const OperationsCenterCellRect committed{item.x(), item.y(), item.width(), item.height()};
    // Copied out before cancelResize() resets the preview.
    const OperationsCenterCellRect rect = preview_.value_or(committed);
    cancelResize();
    if (rect == committed) return std::nullopt;
    return OperationsCenterCanvasCommit{OperationsCenterCanvasCommit::Kind::resize, item.id(), rect};
}

void OperationsCenterCanvasGesture::cancelResize() {
    resizingId_.clear();
    corner_.reset();
    resizeOffset_ = QPointF();
    preview_.reset();
}

} // namespace tovran
