#pragma once

#include <QEasingCurve>

namespace tovran {

// The easing curves and durations of the application's animations. Tests
// scale every duration down (to zero: animations jump to their end).
class Motion {
public:
    static QEasingCurve easeIn();
    static QEasingCurve easeOut();
    static QEasingCurve easeInOut();
    static QEasingCurve easeOutCubic();

    // `t` in 0..1 of a whole run, mapped through `curve` inside [begin, end]:
    // 0 before begin, 1 after end.
    static qreal interval(qreal t, qreal begin, qreal end, const QEasingCurve &curve);

    static void setDurationScale(qreal scale);
    static qreal durationScale();
    static int duration(int ms);
};

} // namespace tovran
