#pragma once

#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/models/operations_center_widget_definition.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>

namespace tovran {

// Where the twelve-column grid lies in pixels for one canvas width. The
// canvas never gets narrower than `minimumWidth`; below it the host scrolls.
class OperationsCenterCanvasGeometry {
public:
    static constexpr int minimumWidth = 960;
    static constexpr int gutter = 12;
    static constexpr int rowHeight = 78;
    static constexpr int rowPitch = rowHeight + gutter;
    // While a gesture runs the canvas offers at least this many rows to drop into.
    static constexpr int gestureMinimumRows = 6;

    // `availableWidth` < 0 stands for an unbounded width.
    explicit OperationsCenterCanvasGeometry(int availableWidth);

    int width() const { return width_; }
    double columnWidth() const { return columnWidth_; }
    double columnPitch() const { return columnWidth_ + gutter; }

    QRectF cellRect(int x, int y, int width, int height) const;
    QRectF itemRect(const OperationsCenterLayoutItem &item) const;
    static int heightForRows(int rows);

    // Whole cells for a pointer movement: to the nearest cell, halves away from zero.
    int columnSteps(double dx) const;
    static int rowSteps(double dy);

private:
    int width_;
    double columnWidth_;
};

// A rectangle in grid cells.
struct OperationsCenterCellRect {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;

    bool operator==(const OperationsCenterCellRect &) const = default;
};

// The corner a resize pulls.
enum class OperationsCenterResizeCorner { topLeft, topRight, bottomLeft, bottomRight };
QString operationsCenterResizeCornerKeyWord(OperationsCenterResizeCorner corner);

// Where a dragged tile would land.
struct OperationsCenterDragTarget {
    int x = 0;
    int y = 0;
    // The target covers a locked tile; the controller will refuse the move.
    bool blocked = false;

    bool operator==(const OperationsCenterDragTarget &) const = default;
};

namespace operations_center_canvas {

// Whether `rect` covers a locked tile other than the one whose trimmed id is
// `ownId` (half-open cells).
bool wouldOverlapLockedWidget(const QList<OperationsCenterLayoutItem> &items, const QString &ownId,
                              const OperationsCenterCellRect &rect);

// The drop cell of a drag by (dx, dy) pixels: columns kept on the grid, rows
// never above the first and without a lower limit.
OperationsCenterDragTarget dragTarget(const OperationsCenterCanvasGeometry &geometry,
                                      const QList<OperationsCenterLayoutItem> &items,
                                      const OperationsCenterLayoutItem &item, QPointF offset);

// The rectangle a resize by `offset` pixels from `corner` asks for, within the
// type's limits and the grid; always measured from the committed rectangle.
OperationsCenterCellRect resizeCandidate(const OperationsCenterCanvasGeometry &geometry,
                                         const OperationsCenterLayoutItem &item, OperationsCenterResizeCorner corner,
                                         QPointF offset);

// A keyboard step of (columns, rows); none when the tile cannot go that way.
std::optional<OperationsCenterCellRect> keyboardMove(const OperationsCenterLayoutItem &item, int columns, int rows);
// A keyboard resize of the right and bottom edges by (columns, rows) within
// the type's limits; none when nothing would change.
std::optional<OperationsCenterCellRect> keyboardResize(const OperationsCenterLayoutItem &item, int columns, int rows);

// The rows the canvas shows: down to the lowest tile, the resize preview or
// the drag target, and at least `gestureMinimumRows` while a gesture runs.
int rowsToShow(const QList<OperationsCenterLayoutItem> &items, const QString &resizingId,
               const std::optional<OperationsCenterCellRect> &resizePreview, const QString &draggingId,
               const std::optional<OperationsCenterDragTarget> &dragTarget);

QString dragPreviewLabel(const OperationsCenterDragTarget &target, int width, int height);
QString resizePreviewLabel(int width, int height);

} // namespace operations_center_canvas

} // namespace tovran
