#pragma once

#include <QPointF>
#include <QRectF>

#include <array>

namespace tovran {

// The control points of the bezier curve Qt lays along a quarter circle, as a
// share of the radius.
constexpr double kQuarterCircle = 0.5522847498;

// The curves of an arc, three points each (two control points, then the
// end): a whole turn starting within a quarter touches five quarters.
using PathArc = std::array<QPointF, 15>;

// The curves QPainterPath::arcTo lays along the ellipse in `rect` for `sweep`
// degrees from `start` (counterclockwise for a positive sweep, as Qt's angles
// go), point for point, without a path: Qt's stroker joins lines with these
// arcs. Returns how many curves; none for an empty rectangle or arc.
int pathArc(const QRectF &rect, double start, double sweep, PathArc &out);

// The point at `angle` degrees on the ellipse in `rect` where those curves
// start or end.
QPointF pathArcPoint(const QRectF &rect, double angle);

} // namespace tovran
