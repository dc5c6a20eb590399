/*
 * Computes the tile list that results from adding, moving or resizing a tile. Each operation
 * checks its arguments first, then either searches a free place for the new tile or hands the
 * changed target to reflow, which arranges the other tiles around it. Identifiers compare trimmed
 * throughout. Arguments refused here raise argument failures, while a locked tile in the way, a
 * tile without a place or a broken result raises a state failure. Both routes check the finished
 * list for overlaps before returning it.
 */
#include "features/operations_center/models/operations_center_grid_engine.h"

#include "features/operations_center/models/operations_center_exception.h"
#include "features/operations_center/models/operations_center_widget_registry.h"

#include <algorithm>
#include <limits>

namespace tovran {

namespace {

using Item = OperationsCenterLayoutItem;
constexpr qint64 kColumns = OperationsCenterGridEngine::columns;

[[noreturn]] void argumentFailure(const char *message) {
    throw OperationsCenterArgumentException(QString::fromUtf8(message));
}

[[noreturn]] void stateFailure(const QString &message) { throw OperationsCenterStateException(message); }

// Returns the very reference it was given. Callers pass a temporary, so they must copy the result
// in the same statement, as `const QString id = ...` does.
const QString &requiredId(const QString &trimmedId) {
    if (trimmedId.isEmpty()) argumentFailure("Operations Center widget instance ID is required.");
    return trimmedId;
}

qsizetype indexOf(const QList<Item> &items, const QString &trimmedId) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).id().trimmed() == trimmedId) return i;
    }
    return -1;
}

// The preferred column (clamped into the grid) first, then every other
// column from the left.
QList<int> candidateXs(int width, int preferredX) {
    // The rightmost column at which the tile still fits. With width 4 it is 8, so a preferred
    // column of 10 becomes 8 and the order is 8, 0, 1, up to 7. The width must not exceed the
    // grid, or the clamp below would get an upper bound under its lower one.
    const int last = int(kColumns) - width;
    const int preferred = std::clamp(preferredX, 0, last);
    QList<int> xs{preferred};
    for (int x = 0; x <= last; ++x) {
        if (x != preferred) xs << x;
    }
    return xs;
}

bool fitsWithoutCollision(const Item &candidate, const QList<Item> &placed) {
    if (candidate.x() < 0 || candidate.y() < 0) return false;
    // Widened before adding, so a very large x cannot overflow and pass as small. There is no such
    // limit downward: the grid has no last row.
    if (qint64(candidate.x()) + candidate.width() > kColumns) return false;
    return std::none_of(placed.begin(), placed.end(),
                        [&](const Item &other) { return OperationsCenterGridEngine::overlaps(candidate, other); });
}

[[noreturn]] void cannotFit(const Item &item) {
    stateFailure(QStringLiteral("Operations Center widget %1 cannot fit inside the 12-column grid.").arg(item.id()));
}

// The first free place from the item's own row downward, its own column
// first on every row. Rows above 0 never fit, so a negative row starts at 0.
// The search ends at the latest on the first row below every placed item.
Item findAvailablePlacement(const Item &item, const QList<Item> &placed) {
    // Must come before candidateXs, which needs a width within the grid.
    if (item.width() > kColumns) cannotFit(item);
    const QList<int> xs = candidateXs(item.width(), item.x());
    // The row counts in 64 bits so that it can pass the int limit and be caught below, before the
    // cast to int.
    for (qint64 y = std::max(item.y(), 0);; ++y) {
        // A place this low could not be written down as a row at all.
        if (y > qint64(std::numeric_limits<int>::max()) - std::max(item.height(), 0)) cannotFit(item);
        for (const int x : xs) {
            Item candidate = item.withPosition(x, int(y));
            if (fitsWithoutCollision(candidate, placed)) return candidate;
        }
    }
}

// Locked tiles stay where they are and refuse the target; the other tiles
// keep their place when it is still free, else move down to the first free
// one, earlier tiles first.
OperationsCenterGridResult reflow(const QList<Item> &items, const Item &target, const QString &targetId) {
    // Order of precedence: the target is placed first, the locked tiles next and the movable ones
    // last, each checked against those already placed.
    QList<Item> placed{target};
    QList<Item> others;
    for (const auto &item : items) {
        if (item.id().trimmed() != targetId) others << item;
    }
    for (const auto &item : others) {
        if (!item.isLocked()) continue;
        // This tests the locked tile against the target, the grid bounds and the locked tiles
        // before it, so a saved layout with two overlapping locked tiles fails here as well.
        if (!fitsWithoutCollision(item, placed)) {
            stateFailure(
                QStringLiteral("The requested widget position conflicts with a locked Operations Center widget."));
        }
        placed << item;
    }
    // A second pass, because a movable tile listed before a locked one could otherwise take the
    // locked tile's cells.
    for (const auto &item : others) {
        if (item.isLocked()) continue;
        // With a 6x2 target at (0, 0), a 6x2 tile at (3, 0) collides. Its row is tried at columns
        // 3, 0, 1, 2, 4, 5 and 6; column 6 is free, so it lands at (6, 0) without changing rows.
        placed << (fitsWithoutCollision(item, placed) ? item : findAvailablePlacement(item, placed));
    }

    // Placement order differs from list order, so the result is rebuilt by identifier in the order
    // of the input.
    QList<Item> result;
    result.reserve(items.size());
    for (const auto &item : items) {
        const QString id = item.id().trimmed();
        if (id == targetId) {
            result << target;
            continue;
        }
        // The target heads the placed list; every other tile comes after it.
        const auto found = std::find_if(placed.begin() + 1, placed.end(),
                                        [&](const Item &other) { return other.id().trimmed() == id; });
        if (found != placed.end()) result << *found;
    }
    // Also catches duplicate identifiers: both entries resolve to the same placed tile, which
    // overlaps itself.
    if (OperationsCenterGridEngine::hasAnyOverlap(result)) {
        stateFailure(QStringLiteral("Operations Center grid reflow produced overlapping widgets."));
    }
    if (result.size() != items.size()) {
        stateFailure(QStringLiteral("Operations Center grid reflow changed the widget count."));
    }
    return OperationsCenterGridResult(std::move(result));
}

} // namespace

bool OperationsCenterGridEngine::overlaps(const Item &a, const Item &b) {
    // 64-bit values keep the sums below from overflowing. Columns 0 to 3 and a tile starting at 4
    // give 4 < 4, which is false, so neighbours do not collide.
    const qint64 ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
    return ax < bx + b.width() && bx < ax + a.width() && ay < by + b.height() && by < ay + a.height();
}

bool OperationsCenterGridEngine::hasAnyOverlap(const QList<Item> &items) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        for (qsizetype j = i + 1; j < items.size(); ++j) {
            if (overlaps(items.at(i), items.at(j))) return true;
        }
    }
    return false;
}

OperationsCenterGridResult OperationsCenterGridEngine::placeNewItem(const QList<Item> &items, const Item &newItem) {
    const QString id = requiredId(newItem.id().trimmed());
    if (indexOf(items, id) >= 0) argumentFailure("Operations Center widget instance ID already exists.");
    OperationsCenterWidgetRegistry::validateLayoutSize(newItem.type(), newItem.width(), newItem.height());
    // Tested here so that too wide a tile is an argument failure; the search would report it as a
    // state failure.
    if (newItem.width() > kColumns) {
        argumentFailure("The Operations Center widget cannot fit inside the 12-column grid.");
    }
    QList<Item> result = items;
    result << findAvailablePlacement(newItem, items);
    // Covers the whole list, so an overlap already present among the existing tiles also makes the
    // placement fail.
    if (hasAnyOverlap(result)) {
        stateFailure(QStringLiteral("Operations Center new-widget placement produced overlapping widgets."));
    }
    return OperationsCenterGridResult(std::move(result));
}

OperationsCenterGridResult OperationsCenterGridEngine::moveItem(const QList<Item> &items, const QString &itemId, int x,
                                                                int y) {
    const QString id = requiredId(itemId.trimmed());
    // Unlike a new tile, whose position is only a preference that the search adjusts, a move names
    // an exact place and is refused when it lies outside the grid.
    if (x < 0 || y < 0) argumentFailure("Operations Center grid coordinates cannot be negative.");
    const qsizetype at = indexOf(items, id);
    if (at < 0) argumentFailure("Operations Center widget instance was not found.");
    const Item &item = items.at(at);
    if (qint64(x) + item.width() > kColumns) {
        argumentFailure("The requested Operations Center widget position exceeds the 12-column grid.");
    }
    return reflow(items, item.withPosition(x, y), id);
}

OperationsCenterGridResult OperationsCenterGridEngine::resizeItem(const QList<Item> &items, const QString &itemId,
                                                                  int x, int y, int width, int height) {
    const QString id = requiredId(itemId.trimmed());
    if (width < 1 || height < 1) argumentFailure("Operations Center widget dimensions must be positive.");
    const qsizetype at = indexOf(items, id);
    if (at < 0) argumentFailure("Operations Center widget instance was not found.");
    const Item &item = items.at(at);
    // The rules of the tile's type come before the grid checks, so a size that breaks both is
    // reported by the registry.
    OperationsCenterWidgetRegistry::validateLayoutSize(item.type(), width, height);
    if (width > kColumns) argumentFailure("The requested Operations Center widget width exceeds the 12-column grid.");
    if (x < 0 || y < 0) argumentFailure("Operations Center resize coordinates cannot be negative.");
    if (qint64(x) + width > kColumns) {
        argumentFailure("The requested Operations Center widget geometry exceeds the 12-column grid.");
    }
    // Position and size change together on a copy, so resizing from the left or top edge is one
    // step and no half-changed tile is tested for collisions.
    return reflow(items, item.withPosition(x, y).withSize(width, height), id);
}

} // namespace tovran
