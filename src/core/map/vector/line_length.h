#pragma once

#include <QLineF>

#include <cmath>

// Each of these is small and found at nearly every corner of every outline,
// where a call costs a good part of it: inline even where the compiler has
// stopped inlining in a large unit.
#if defined(__GNUC__)
#define TOVRAN_LINE_INLINE __attribute__((always_inline)) inline
#else
#define TOVRAN_LINE_INLINE inline
#endif

namespace tovran {

// hypot as the C library finds it, which QLineF::length calls. Outlines
// measure every side of every line; glibc's arithmetic for the common case
// (Borges's correction of the plain root, without a fused multiply-add) is
// done here inline, anything else by the library.
TOVRAN_LINE_INLINE double hypotOf(double x, double y) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 35) && !defined(__FP_FAST_FMA)
    x = std::abs(x);
    y = std::abs(y);
    const double ax = x < y ? y : x, ay = x < y ? x : y;
    if (!(ay > 0x1p-500 && ax < 0x1p500 && ay > ax * 0x1p-50)) {
        // A level or upright side, a tile's most common after slanted ones,
        // is as long as its one leg (a leg not a number is itself the answer).
        if (ay == 0) return ax;
        return std::hypot(x, y);
    }
    double h = std::sqrt(ax * ax + ay * ay), t1, t2;
    if (h <= 2 * ay) {
        const double delta = h - ay;
        t1 = ax * (2 * delta - ax);
        t2 = (delta - 2 * (ax - ay)) * delta;
    } else {
        const double delta = h - ax;
        t1 = 2 * delta * (ax - 2 * ay);
        t2 = (4 * delta - ay) * ay + delta * delta;
    }
    return h - (t1 + t2) / (2 * h);
#else
    return std::hypot(x, y);
#endif
}

// QLineF::length, to the bit.
TOVRAN_LINE_INLINE double lineLength(const QLineF &line) { return hypotOf(line.dx(), line.dy()); }

// QLineF::setLength, to the bit.
TOVRAN_LINE_INLINE void setLineLength(QLineF &line, double length) {
    const double old = lineLength(line);
    if (old > 0) line.setP2(QPointF(line.x1() + length * (line.dx() / old), line.y1() + length * (line.dy() / old)));
}

// QLineF::intersects, to the bit: whether and where the lines through `p`
// and `q` meet, within both segments or beyond. Parallel lines (and sums
// that overflow) do not meet, and leave `point` as it was. Inline, as an
// outline asks at nearly every corner, mostly without the point.
TOVRAN_LINE_INLINE QLineF::IntersectionType lineIntersection(const QLineF &p, const QLineF &q, QPointF *point = nullptr) {
    const double ax = p.x2() - p.x1(), ay = p.y2() - p.y1();
    const double bx = q.x1() - q.x2(), by = q.y1() - q.y2();
    const double cx = p.x1() - q.x1(), cy = p.y1() - q.y1();
    const double denominator = ay * bx - ax * by;
    if (denominator == 0 || !std::isfinite(denominator)) return QLineF::NoIntersection;
    const double reciprocal = 1 / denominator;
    // How far along `p` they meet, then along `q`, in parts of each.
    const double alongP = (by * cx - bx * cy) * reciprocal;
    if (point) *point = QPointF(p.x1() + ax * alongP, p.y1() + ay * alongP);
    if (alongP < 0 || alongP > 1) return QLineF::UnboundedIntersection;
    const double alongQ = (ax * cy - ay * cx) * reciprocal;
    if (alongQ < 0 || alongQ > 1) return QLineF::UnboundedIntersection;
    return QLineF::BoundedIntersection;
}

} // namespace tovran

#undef TOVRAN_LINE_INLINE
