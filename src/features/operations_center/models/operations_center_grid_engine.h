#pragma once

#include "features/operations_center/models/operations_center_grid_result.h"
#include "features/operations_center/models/operations_center_layout_item.h"

#include <QList>
#include <QString>

namespace tovran {

// Where tiles stand on the twelve-column grid. Pure: every operation takes a
// list and returns a new one or throws (argument, format or state failure),
// never changing its input. Placing never moves a tile that is already there;
// moving and resizing keep locked tiles fixed (they refuse to cover one) and
// push the other tiles down to their first free place, never up.
class OperationsCenterGridEngine {
public:
    static constexpr int columns = 12;

    // The current items in their order, followed by the new item at the first
    // free place from its own position downward.
    static OperationsCenterGridResult placeNewItem(const QList<OperationsCenterLayoutItem> &items,
                                                   const OperationsCenterLayoutItem &newItem);
    // The same items in the same order, the target at (x, y), others pushed down.
    static OperationsCenterGridResult moveItem(const QList<OperationsCenterLayoutItem> &items, const QString &itemId,
                                               int x, int y);
    // As moveItem, with the target also given a new size.
    static OperationsCenterGridResult resizeItem(const QList<OperationsCenterLayoutItem> &items, const QString &itemId,
                                                 int x, int y, int width, int height);

    // Half-open cells: tiles that only share an edge do not overlap.
    static bool overlaps(const OperationsCenterLayoutItem &a, const OperationsCenterLayoutItem &b);
    static bool hasAnyOverlap(const QList<OperationsCenterLayoutItem> &items);
};

} // namespace tovran
