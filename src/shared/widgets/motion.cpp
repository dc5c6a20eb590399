/*
 * Builds easing curves and scales durations by one process-wide factor, which is 1.0 until set.
 */
#include "shared/widgets/motion.h"

#include <QPointF>

#include <cmath>

namespace tovran {

namespace {

qreal &scaleValue() {
    static qreal scale = 1.0;
    return scale;
}

QEasingCurve cubic(qreal x1, qreal y1, qreal x2, qreal y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

} // namespace

QEasingCurve Motion::easeIn() { return cubic(0.42, 0.0, 1.0, 1.0); }
QEasingCurve Motion::easeOut() { return cubic(0.0, 0.0, 0.58, 1.0); }
QEasingCurve Motion::easeInOut() { return cubic(0.42, 0.0, 0.58, 1.0); }
QEasingCurve Motion::easeOutCubic() { return cubic(0.215, 0.61, 0.355, 1.0); }

// With begin 0.2 and end 0.6, t = 0.4 gives the curve 0.5. The two returns also keep an empty
// interval from dividing by zero.
qreal Motion::interval(qreal t, qreal begin, qreal end, const QEasingCurve &curve) {
    if (t <= begin) return 0.0;
    if (t >= end) return 1.0;
    return curve.valueForProgress((t - begin) / (end - begin));
}

// Negative scales become 0. Durations already handed out keep their length.
void Motion::setDurationScale(qreal scale) { scaleValue() = scale < 0 ? 0 : scale; }
qreal Motion::durationScale() { return scaleValue(); }
int Motion::duration(int ms) { return int(std::lround(ms * scaleValue())); }

} // namespace tovran
