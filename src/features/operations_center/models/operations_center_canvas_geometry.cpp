/*
 * Converts between grid cells and canvas pixels, and works out where a tile would land when it is
 * dragged, resized or moved by key. A pointer offset is rounded to whole column and row steps,
 * added to the tile's stored cell and clamped to the grid and the tile's size rules. The results
 * are previews: the items passed in are never changed. rowsToShow then takes the previews into
 * account to decide how many rows the canvas needs, and the label functions put them into words.
 */
#include "features/operations_center/models/operations_center_canvas_geometry.h"

#include "features/operations_center/models/operations_center_grid_engine.h"
#include "features/operations_center/models/operations_center_widget_registry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovran {

// Gutters lie between columns, not outside them, so 11 of them are taken off before the rest is
// shared out; that number goes with a grid of twelve columns. columnWidth_ is computed from
// width_, so width_ must be declared first in the class.
OperationsCenterCanvasGeometry::OperationsCenterCanvasGeometry(int availableWidth)
    : width_(availableWidth < 0 ? minimumWidth : std::max(availableWidth, minimumWidth)),
      columnWidth_(double(width_ - 11 * gutter) / OperationsCenterGridEngine::columns) {}

// A tile also covers the gutters between its own cells: one 3 wide and 2 high measures three
// column widths plus two gutters by two row heights plus one gutter.
QRectF OperationsCenterCanvasGeometry::cellRect(int x, int y, int width, int height) const {
    return QRectF(x * columnPitch(), y * double(rowPitch), width * columnWidth_ + (width - 1) * gutter,
                  height * double(rowHeight) + (height - 1) * gutter);
}

QRectF OperationsCenterCanvasGeometry::itemRect(const OperationsCenterLayoutItem &item) const {
    return cellRect(item.x(), item.y(), item.width(), item.height());
}

// Read layouts end above this row, and a drag or a key takes a tile only a
// few rows further: their canvas fits in int with room to spare.
static_assert((qint64(OperationsCenterLayoutItem::maximumBottomRow) + 1'000'000) *
                      OperationsCenterCanvasGeometry::rowPitch <=
                  std::numeric_limits<int>::max(),
              "the canvas down to the lowest row a layout may reach must fit in int");

// Expects at least one row, which rowsToShow guarantees; zero would give minus one gutter.
int OperationsCenterCanvasGeometry::heightForRows(int rows) { return rows * rowHeight + (rows - 1) * gutter; }

// std::round rounds halves away from zero, which is what a pointer expects
// in both directions.
int OperationsCenterCanvasGeometry::columnSteps(double dx) const { return int(std::round(dx / columnPitch())); }

// Static because the row pitch, unlike the column pitch, does not depend on the canvas width.
int OperationsCenterCanvasGeometry::rowSteps(double dy) { return int(std::round(dy / rowPitch)); }

QString operationsCenterResizeCornerKeyWord(OperationsCenterResizeCorner corner) {
    switch (corner) {
    case OperationsCenterResizeCorner::topLeft: return QStringLiteral("top-left");
    case OperationsCenterResizeCorner::topRight: return QStringLiteral("top-right");
    case OperationsCenterResizeCorner::bottomLeft: return QStringLiteral("bottom-left");
    case OperationsCenterResizeCorner::bottomRight: return QStringLiteral("bottom-right");
    }
    // Reached only by a value outside the enum's named corners.
    return QString();
}

namespace operations_center_canvas {

namespace {

// The comparisons are strict, so tiles that merely share an edge do not overlap: a tile at column
// 0 with width 3 ends where one at column 3 begins, and 3 < 3 is false.
bool overlapsCells(const OperationsCenterCellRect &a, const OperationsCenterLayoutItem &b) {
    return a.x < b.x() + b.width() && b.x() < a.x + a.width && a.y < b.y() + b.height() && b.y() < a.y + a.height;
}

bool movesLeftEdge(OperationsCenterResizeCorner corner) {
    return corner == OperationsCenterResizeCorner::topLeft || corner == OperationsCenterResizeCorner::bottomLeft;
}

bool movesTopEdge(OperationsCenterResizeCorner corner) {
    return corner == OperationsCenterResizeCorner::topLeft || corner == OperationsCenterResizeCorner::topRight;
}

// A clamp that lets the lower bound win when the two cross, so a tile that
// already sits against the grid's edge keeps at least its minimum.
int clampTo(int value, int low, int high) { return std::max(low, std::min(value, high)); }

} // namespace

// Only locked tiles count. The tile's own entry is skipped by ID, or a locked tile would collide
// with the place it already holds.
bool wouldOverlapLockedWidget(const QList<OperationsCenterLayoutItem> &items, const QString &ownId,
                              const OperationsCenterCellRect &rect) {
    const QString own = ownId.trimmed();
    return std::any_of(items.begin(), items.end(), [&](const OperationsCenterLayoutItem &other) {
        return other.isLocked() && other.id().trimmed() != own && overlapsCells(rect, other);
    });
}

// The offset is counted from the tile's stored cell, not from the previous preview. On twelve
// columns a tile 4 wide can start at column 8 at the latest, so from column 6 three steps right
// give 9, clamped to 8.
OperationsCenterDragTarget dragTarget(const OperationsCenterCanvasGeometry &geometry,
                                      const QList<OperationsCenterLayoutItem> &items,
                                      const OperationsCenterLayoutItem &item, QPointF offset) {
    OperationsCenterDragTarget target;
    target.x = clampTo(item.x() + geometry.columnSteps(offset.x()), 0,
                       OperationsCenterGridEngine::columns - item.width());
    // There is no upper limit, as the canvas grows downwards.
    target.y = std::max(0, item.y() + OperationsCenterCanvasGeometry::rowSteps(offset.y()));
    // A blocked target keeps its cell and is just flagged; no free place is looked for.
    target.blocked =
        wouldOverlapLockedWidget(items, item.id(), {target.x, target.y, item.width(), item.height()});
    return target;
}

OperationsCenterCellRect resizeCandidate(const OperationsCenterCanvasGeometry &geometry,
                                         const OperationsCenterLayoutItem &item, OperationsCenterResizeCorner corner,
                                         QPointF offset) {
    const auto &rules = OperationsCenterWidgetRegistry::resolve(item.type()).sizeRules;
    const int columns = geometry.columnSteps(offset.x());
    const int rows = OperationsCenterCanvasGeometry::rowSteps(offset.y());
    OperationsCenterCellRect rect{item.x(), item.y(), item.width(), item.height()};
    if (movesLeftEdge(corner)) {
        // The right edge stays put while the left one moves. A tile at column 4 with width 3 ends
        // at 7: two steps left ask for width 5 and so column 2. The width at which the left edge
        // reaches column 0, here 7, is the cap, or less if the rules say so.
        rect.width = clampTo(item.width() - columns, rules.minWidth, std::min(rules.maxWidth, item.x() + item.width()));
        // Derived from the clamped width, not from the pointer, so the right edge holds still even
        // when a limit stops the resize.
        rect.x = item.x() + item.width() - rect.width;
    } else {
        rect.width = clampTo(item.width() + columns, rules.minWidth,
                             std::min(rules.maxWidth, OperationsCenterGridEngine::columns - item.x()));
    }
    // The same scheme for rows: the bottom edge stays fixed and the top cannot rise above row 0.
    if (movesTopEdge(corner)) {
        rect.height =
            clampTo(item.height() - rows, rules.minHeight, std::min(rules.maxHeight, item.y() + item.height()));
        rect.y = item.y() + item.height() - rect.height;
    } else {
        rect.height = clampTo(item.height() + rows, rules.minHeight, rules.maxHeight);
    }
    return rect;
}

// An empty result means the key changes nothing, for instance a step left from column 0. Locked
// tiles are not checked here, as they are in dragTarget.
std::optional<OperationsCenterCellRect> keyboardMove(const OperationsCenterLayoutItem &item, int columns, int rows) {
    const int x = clampTo(item.x() + columns, 0, OperationsCenterGridEngine::columns - item.width());
    const int y = std::max(0, item.y() + rows);
    if (x == item.x() && y == item.y()) return std::nullopt;
    return OperationsCenterCellRect{x, y, item.width(), item.height()};
}

// Moves the right and bottom edges only, so the tile's position stays as it is. Empty when the
// limits leave the size unchanged.
std::optional<OperationsCenterCellRect> keyboardResize(const OperationsCenterLayoutItem &item, int columns, int rows) {
    const auto &rules = OperationsCenterWidgetRegistry::resolve(item.type()).sizeRules;
    const int width = clampTo(item.width() + columns, rules.minWidth,
                              std::min(rules.maxWidth, OperationsCenterGridEngine::columns - item.x()));
    const int height = clampTo(item.height() + rows, rules.minHeight, rules.maxHeight);
    if (width == item.width() && height == item.height()) return std::nullopt;
    return OperationsCenterCellRect{item.x(), item.y(), width, height};
}

// The IDs of the tiles being resized and dragged must come in trimmed, because they are compared
// with trimmed item IDs. An empty list still gives one row.
int rowsToShow(const QList<OperationsCenterLayoutItem> &items, const QString &resizingId,
               const std::optional<OperationsCenterCellRect> &resizePreview, const QString &draggingId,
               const std::optional<OperationsCenterDragTarget> &dragTarget) {
    int rows = 1;
    for (const auto &item : items) {
        int bottom = item.y() + item.height();
        const QString id = item.id().trimmed();
        // The preview replaces the stored bottom, so shrinking the lowest tile can shorten the
        // canvas during the gesture.
        if (resizePreview && !resizingId.isEmpty() && id == resizingId) bottom = resizePreview->y + resizePreview->height;
        // A drag adds its target and keeps the old place as well: a tile 3 high at row 2 needs 5
        // rows, dragged to row 6 it needs 9, and dragged up to row 0 it still needs 5.
        if (dragTarget && !draggingId.isEmpty() && id == draggingId) rows = std::max(rows, dragTarget->y + item.height());
        rows = std::max(rows, bottom);
    }
    // Applies as soon as an ID is set, even before there is a preview.
    if (!resizingId.isEmpty() || !draggingId.isEmpty()) rows = std::max(rows, OperationsCenterCanvasGeometry::gestureMinimumRows);
    return rows;
}

QString dragPreviewLabel(const OperationsCenterDragTarget &target, int width, int height) {
    // Cells count from zero but are shown from one: column 0, row 2 reads C1 · R3.
    if (target.blocked) return QStringLiteral("BLOCKED · C%1 · R%2").arg(target.x + 1).arg(target.y + 1);
    return QStringLiteral("SNAP · C%1 · R%2 · %3×%4").arg(target.x + 1).arg(target.y + 1).arg(width).arg(height);
}

QString resizePreviewLabel(int width, int height) { return QStringLiteral("%1 × %2").arg(width).arg(height); }

} // namespace operations_center_canvas

} // namespace tovran
