#include "core/map/map_label_placement.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace tovran {

namespace {
constexpr qreal gap = 2;

QList<QPointF> defaultLabelSpots(const QSizeF &size) {
    return {{0, 0},
            {0, size.height() + gap},
            {0, -(size.height() + gap)},
            {size.width() + gap, 0},
            {-(size.width() + gap), 0}};
}

QRectF labelBoxAt(const QPointF &centre, const QSizeF &size) {
    return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
}

// The boxes already taken, bucketed by square cells, so that a label looks
// only at those near it: a network of tens of thousands of stations has as
// many dots and cards, and every one of them would be looked at for each spot.
class TakenBoxes {
public:
    void add(const QRectF &box) {
        const int index = int(boxes_.size());
        boxes_.push_back(box);
        if (!spanCells(box, [&](quint64 cell) { cells_[cell].push_back(index); })) wide_.push_back(index);
    }

    bool hits(const QRectF &box) const {
        const auto hit = [&](int index) { return boxes_[size_t(index)].intersects(box); };
        if (std::any_of(wide_.cbegin(), wide_.cend(), hit)) return true;
        bool found = false;
        const bool spanned = spanCells(box, [&](quint64 cell) {
            if (found) return;
            const auto it = cells_.find(cell);
            if (it != cells_.end()) found = std::any_of(it->second.cbegin(), it->second.cend(), hit);
        });
        if (spanned) return found;
        return std::any_of(boxes_.cbegin(), boxes_.cend(), [&](const QRectF &taken) { return taken.intersects(box); });
    }

private:
    static constexpr double cellSize = 64;
    // A box over more cells than this (or beyond any cell's reach) is looked
    // at on its own, for every label.
    static constexpr double mostCells = 64;

    // Calls `visit` with each cell the box reaches, or returns false without
    // a call where it reaches too many.
    template <typename Visit> static bool spanCells(const QRectF &box, Visit &&visit) {
        const double left = std::floor(box.left() / cellSize), right = std::floor(box.right() / cellSize);
        const double top = std::floor(box.top() / cellSize), bottom = std::floor(box.bottom() / cellSize);
        // Written so that a box of no finite extent fails too.
        if (!((right - left + 1) * (bottom - top + 1) <= mostCells && std::abs(left) < 1e9 && std::abs(top) < 1e9))
            return false;
        for (double row = top; row <= bottom; ++row)
            for (double column = left; column <= right; ++column)
                visit((quint64(quint32(qint32(column))) << 32) | quint32(qint32(row)));
        return true;
    }

    std::vector<QRectF> boxes_;
    std::vector<int> wide_;
    std::unordered_map<quint64, std::vector<int>> cells_;
};
} // namespace

std::vector<std::optional<QPointF>> placeMapLabelOffsets(const QList<MapLabelCandidate> &labels,
                                                         const QList<QRectF> &obstacles) {
    std::vector<qsizetype> order(size_t(labels.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return labels[a].priority > labels[b].priority; });
    TakenBoxes taken;
    for (const QRectF &obstacle : obstacles) taken.add(obstacle);
    std::vector<std::optional<QPointF>> offsets(size_t(labels.size()));
    for (const qsizetype index : order) {
        const MapLabelCandidate &label = labels[index];
        const QList<QPointF> spots = label.spots.isEmpty() ? defaultLabelSpots(label.size) : label.spots;
        for (const QPointF &spot : spots) {
            const QRectF box = labelBoxAt(label.anchor + spot, label.size);
            if (taken.hits(box)) continue;
            taken.add(box);
            offsets[size_t(index)] = spot;
            break;
        }
    }
    return offsets;
}

QList<MapLabelPlacement> placeMapLabels(const QList<MapLabelCandidate> &labels, const QList<QRectF> &obstacles) {
    const auto offsets = placeMapLabelOffsets(labels, obstacles);
    std::vector<qsizetype> order(size_t(labels.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return labels[a].priority > labels[b].priority; });
    QList<MapLabelPlacement> placed;
    for (const qsizetype index : order)
        if (const auto &offset = offsets[size_t(index)]) placed.append({labels[index].key, *offset});
    return placed;
}

} // namespace tovran
