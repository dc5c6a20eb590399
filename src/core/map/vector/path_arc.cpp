#include "core/map/vector/path_arc.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

// The arc as QPainterPath::arcTo works it out: cut at the quarters of the
// ellipse; within a quarter, where an angle falls on the quarter's curve is
// found by a few steps of Newton's method, and the curve is split there.
// The arithmetic and its order are Qt's, so the points are its to the bit.

namespace tovran {

namespace {

// Where the quarter curve reaches `angle` degrees (0 to 90) along it, 0 to 1.
double curveTimeAt(double angle) {
    if (qFuzzyIsNull(angle)) return 0;
    if (qFuzzyCompare(angle, 90.0)) return 1;
    constexpr double k = kQuarterCircle;
    const double radians = qDegreesToRadians(angle);
    const double cosAngle = std::cos(radians), sinAngle = std::sin(radians);
    // The time whose x is the cosine, then from there the one whose y is the sine.
    double tc = angle / 90;
    for (int step = 0; step < 2; ++step)
        tc -= ((((2 - 3 * k) * tc + 3 * (k - 1)) * tc) * tc + 1 - cosAngle) / (((6 - 9 * k) * tc + 6 * (k - 1)) * tc);
    double ts = tc;
    for (int step = 0; step < 2; ++step)
        ts -= ((((3 * k - 2) * ts - 6 * k + 3) * ts + 3 * k) * ts - sinAngle) / (((9 * k - 6) * ts + 12 * k - 6) * ts + 3 * k);
    return 0.5 * (tc + ts);
}

struct Curve {
    QPointF p1, p2, p3, p4;

    // Keeps the part after `t`; returns the part before it. Inline, where
    // the part before is often dropped and left unworked.
    [[gnu::always_inline]] inline Curve splitLeft(double t) {
        const auto towards = [t](double from, double to) { return from + t * (to - from); };
        Curve left;
        left.p1 = p1;
        left.p2 = QPointF(towards(p1.x(), p2.x()), towards(p1.y(), p2.y()));
        const QPointF middle(towards(p2.x(), p3.x()), towards(p2.y(), p3.y()));
        p3 = QPointF(towards(p3.x(), p4.x()), towards(p3.y(), p4.y()));
        p2 = QPointF(towards(middle.x(), p3.x()), towards(middle.y(), p3.y()));
        left.p3 = QPointF(towards(left.p2.x(), middle.x()), towards(left.p2.y(), middle.y()));
        left.p4 = p1 = QPointF(towards(left.p3.x(), p2.x()), towards(left.p3.y(), p2.y()));
        return left;
    }
    [[gnu::always_inline]] inline Curve between(double t0, double t1) const {
        if (t0 == 0 && t1 == 1) return *this;
        Curve rest = *this;
        rest.splitLeft(t0);
        return rest.splitLeft((t1 - t0) / (1 - t0));
    }
};

// The point at `angle` on the ellipse, kept in this unit so that an arc reaches
// its end without a call through the library's table.
inline QPointF arcPoint(const QRectF &rect, double angle) {
    const double theta = angle - 360 * std::floor(angle / 360);
    double t = theta / 90;
    const int quadrant = int(t);
    t = curveTimeAt(90 * (t - quadrant));
    if (quadrant & 1) t = 1 - t;
    const double rest = 1. - t;
    double b = rest * rest, c = t * t;
    const double d = c * t, a = b * rest;
    b *= 3. * t;
    c *= 3. * rest;
    QPointF p(a + b + c * kQuarterCircle, d + c + b * kQuarterCircle);
    if (quadrant == 1 || quadrant == 2) p.rx() = -p.x();
    if (quadrant == 0 || quadrant == 1) p.ry() = -p.y();
    return rect.center() + QPointF(rect.width() / 2 * p.x(), rect.height() / 2 * p.y());
}

} // namespace

QPointF pathArcPoint(const QRectF &rect, double angle) { return arcPoint(rect, angle); }

int pathArc(const QRectF &rect, double start, double sweep, PathArc &out) {
    // Tested inline: the library's test is a call, and every call in here
    // costs the caller's registers too.
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
        !std::isfinite(rect.height()) || !std::isfinite(start) || !std::isfinite(sweep) || rect.isNull())
        return 0;
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const double w2 = w / 2, w2k = w2 * kQuarterCircle, h2 = h / 2, h2k = h2 * kQuarterCircle;
    // The four quarters, clockwise from three o'clock.
    const QPointF points[13] = {{x + w, y + h2},
                                {x + w, y + h2 + h2k}, {x + w2 + w2k, y + h}, {x + w2, y + h},
                                {x + w2 - w2k, y + h}, {x, y + h2 + h2k}, {x, y + h2},
                                {x, y + h2 - h2k}, {x + w2 - w2k, y}, {x + w2, y},
                                {x + w2 + w2k, y}, {x + w, y + h2 - h2k}, {x + w, y + h2}};
    int count = 0;
    sweep = std::clamp(sweep, -360.0, 360.0);
    if (start == 0.0 && (sweep == 360.0 || sweep == -360.0)) {
        if (sweep > 0)
            for (int i = 11; i >= 0; --i) out[size_t(count++)] = points[i];
        else
            for (int i = 1; i <= 12; ++i) out[size_t(count++)] = points[i];
        return 4;
    }
    int startSegment = int(std::floor(start / 90));
    int endSegment = int(std::floor((start + sweep) / 90));
    double startT = (start - startSegment * 90) / 90;
    double endT = (start + sweep - endSegment * 90) / 90;
    const int delta = sweep > 0 ? 1 : -1;
    if (delta < 0) {
        startT = 1 - startT;
        endT = 1 - endT;
    }
    // No empty curve at either end.
    if (qFuzzyIsNull(startT - 1.0)) {
        startT = 0;
        startSegment += delta;
    }
    if (qFuzzyIsNull(endT)) {
        endT = 1;
        endSegment -= delta;
    }
    startT = curveTimeAt(startT * 90);
    endT = curveTimeAt(endT * 90);
    const bool splitAtStart = !qFuzzyIsNull(startT), splitAtEnd = !qFuzzyIsNull(endT - 1.0);
    const int end = endSegment + delta;
    if (startSegment == end) return 0;
    if (startSegment == endSegment && qFuzzyCompare(startT, endT)) return 0;
    for (int i = startSegment; i != end; i += delta) {
        const int j = 3 * (3 - ((i % 4) + 4) % 4);
        Curve curve = delta > 0 ? Curve{points[j + 3], points[j + 2], points[j + 1], points[j]}
                                : Curve{points[j], points[j + 1], points[j + 2], points[j + 3]};
        if (i == startSegment) {
            if (i == endSegment && splitAtEnd) curve = curve.between(startT, endT);
            else if (splitAtStart) curve = curve.between(startT, 1);
        } else if (i == endSegment && splitAtEnd) {
            curve = curve.between(0, endT);
        }
        out[size_t(count++)] = curve.p2;
        out[size_t(count++)] = curve.p3;
        out[size_t(count++)] = curve.p4;
    }
    out[size_t(count - 1)] = arcPoint(rect, start + sweep);
    return count / 3;
}

} // namespace tovran
