#pragma once

#include <QLineF>

#include <cmath>

namespace tovran {

// hypot as the C library finds it, which QLineF::length calls. Outlines
// measure every side of every line; glibc's arithmetic for the common case
// (Borges's correction of the plain root, without a fused multiply-add) is
// done here inline, anything else by the library.
inline double hypotOf(double x, double y) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 35) && !defined(__FP_FAST_FMA)
    x = std::abs(x);
    y = std::abs(y);
    const double ax = x < y ? y : x, ay = x < y ? x : y;
    if (!(ay > 0x1p-500 && ax < 0x1p500 && ay > ax * 0x1p-50)) return std::hypot(x, y);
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
inline double lineLength(const QLineF &line) { return hypotOf(line.dx(), line.dy()); }

// QLineF::setLength, to the bit.
inline void setLineLength(QLineF &line, double length) {
    const double old = lineLength(line);
    if (old > 0) line.setP2(QPointF(line.x1() + length * (line.dx() / old), line.y1() + length * (line.dy() / old)));
}

} // namespace tovran
