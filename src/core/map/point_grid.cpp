/*
 * Sorts a fixed set of points into a uniform grid once, at construction, and answers box queries
 * from it. Point indices lie cell by cell in one array, with a table of where each cell starts.
 * Queries find their cells with the same clamped mapping that placed the points, so both sides
 * must keep using it.
 */
#include "core/map/point_grid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tovran {

PointGrid::PointGrid(std::vector<QPointF> points) : points_(std::move(points)) {
    if (points_.empty()) return;
    double left = points_.front().x(), right = left, top = points_.front().y(), bottom = top;
    for (const QPointF &p : points_) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    bounds_ = QRectF(QPointF(left, top), QPointF(right, bottom));
    // About two points a cell when they spread evenly.
    const int side = std::clamp(int(std::sqrt(double(points_.size()) / 2)), 1, 512);
    columns_ = rows_ = side;
    // Points in one vertical line have no width; a cell width of 1 avoids dividing by zero and
    // puts them all in column 0.
    cellWidth_ = bounds_.width() > 0 ? bounds_.width() / side : 1;
    cellHeight_ = bounds_.height() > 0 ? bounds_.height() / side : 1;
    std::vector<int> cellOf(points_.size());
    starts_.assign(size_t(columns_ * rows_ + 1), 0);
    for (size_t i = 0; i < points_.size(); ++i) {
        cellOf[i] = rowOf(points_[i].y()) * columns_ + columnOf(points_[i].x());
        // Counted one slot up, so that the running sum turns counts 2, 0, 3 into starts 0, 2, 2,
        // 5.
        ++starts_[size_t(cellOf[i]) + 1];
    }
    std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
    items_.resize(points_.size());
    std::vector<int> next(starts_.begin(), starts_.end() - 1);
    // Filling in index order keeps each cell's items ascending.
    for (size_t i = 0; i < points_.size(); ++i) items_[size_t(next[size_t(cellOf[i])]++)] = int(i);
}

int PointGrid::columnOf(double x) const {
    // A point on the right edge works out as column `columns_`; the clamp brings it back into the
    // last one.
    return std::clamp(int(std::floor((x - bounds_.left()) / cellWidth_)), 0, columns_ - 1);
}

int PointGrid::rowOf(double y) const { return std::clamp(int(std::floor((y - bounds_.top()) / cellHeight_)), 0, rows_ - 1); }

void PointGrid::query(const QRectF &area, std::vector<int> &out) const {
    out.clear();
    // Strict comparisons let a box that only touches the bounds through, since edges count as
    // inside.
    if (points_.empty() || area.right() < bounds_.left() || area.left() > bounds_.right() ||
        area.bottom() < bounds_.top() || area.top() > bounds_.bottom())
        return;
    const auto inside = [&area](const QPointF &p) {
        return p.x() >= area.left() && p.x() <= area.right() && p.y() >= area.top() && p.y() <= area.bottom();
    };
    // A box over all of them (a whole network in view) needs no cells.
    if (area.left() <= bounds_.left() && area.right() >= bounds_.right() && area.top() <= bounds_.top() &&
        area.bottom() >= bounds_.bottom()) {
        out.resize(points_.size());
        std::iota(out.begin(), out.end(), 0);
        return;
    }
    const int c0 = columnOf(area.left()), c1 = columnOf(area.right());
    const int r0 = rowOf(area.top()), r1 = rowOf(area.bottom());
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const int cell = r * columns_ + c;
            // Cells wholly inside the box take all their points unchecked.
            const bool whole = c > c0 && c < c1 && r > r0 && r < r1;
            for (int k = starts_[size_t(cell)]; k < starts_[size_t(cell) + 1]; ++k)
                if (whole || inside(points_[size_t(items_[size_t(k)])])) out.push_back(items_[size_t(k)]);
        }
    }
    // Cells are visited row by row, which mixes the indices.
    std::sort(out.begin(), out.end());
}

} // namespace tovran
