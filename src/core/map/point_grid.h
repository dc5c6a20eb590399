#pragma once

#include <QPointF>
#include <QRectF>

#include <vector>

namespace tovran {

// Points bucketed into a grid over their bounds, for finding those inside a
// box without looking at every one: a tap on a map of ten thousand markers,
// or the markers a tile of them holds.
class PointGrid {
public:
    PointGrid() = default;
    explicit PointGrid(std::vector<QPointF> points);

    qsizetype size() const { return qsizetype(points_.size()); }
    const QPointF &point(qsizetype index) const { return points_[size_t(index)]; }
    // The indices of the points inside `area` (edges included), in ascending order.
    void query(const QRectF &area, std::vector<int> &out) const;

private:
    std::vector<QPointF> points_;
    QRectF bounds_;
    int columns_ = 0;
    int rows_ = 0;
    double cellWidth_ = 1;
    double cellHeight_ = 1;
    // The points of cell c are items_[starts_[c] .. starts_[c + 1]), ascending.
    std::vector<int> starts_;
    std::vector<int> items_;

    int columnOf(double x) const;
    int rowOf(double y) const;
};

} // namespace tovran
