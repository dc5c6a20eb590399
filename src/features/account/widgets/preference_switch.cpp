/*
 * Draws the switch and animates its thumb. A toggle starts slide_, whose values land in position_
 * and ask for a repaint; paintEvent then derives colours, thumb size and thumb place from that one
 * number, 0 for off and 1 for on. When no slide is running, the checked state is drawn instead.
 */
#include "features/account/widgets/preference_switch.h"

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/motion.h"

#include <QPainter>
#include <QPainterPath>

namespace tovran {

PreferenceSwitch::PreferenceSwitch(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    slide_.setEasingCurve(Motion::easeInOut());
    connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        position_ = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // Stopped first so that the duration and both ends are set on an idle animation. Each
        // slide covers the full way, from the old state's end to the new one.
        slide_.stop();
        slide_.setDuration(Motion::duration(150));
        slide_.setStartValue(on ? 0.0 : 1.0);
        slide_.setEndValue(on ? 1.0 : 0.0);
        // With no duration there is nothing to animate, so the end position is taken at once.
        if (slide_.duration() <= 0) {
            position_ = on ? 1.0 : 0.0;
            update();
        } else {
            slide_.start();
        }
    });
}

void PreferenceSwitch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    // Set from code with signals blocked, the switch shows its state without sliding.
    const qreal position = slide_.state() == QAbstractAnimation::Running ? position_ : (isChecked() ? 1.0 : 0.0);
    // The track keeps its 40 by 22 size and is centred in a larger widget: at width 60 it starts
    // at x = 10.
    const QRectF track = QRectF(0, 0, 40, 22).translated((width() - 40) / 2.0, (height() - 22) / 2.0);
    // Blends each channel linearly, alpha included: t = 0 gives `a`, t = 1 gives `b`.
    const auto mix = [](const QColor &a, const QColor &b, qreal t) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    };
    QColor trackColor = mix(ui.panelStrong, ui.primary, position);
    QColor borderColor = mix(ui.borderStrong, ui.primary, position);
    QColor thumbColor = mix(ui.borderStrong, ui.isDark ? QColor(0x07, 0x11, 0x1f) : QColor(Qt::white), position);
    // Fading multiplies the alpha the colours already have, so translucent theme colours stay in
    // proportion; the thumb fades less than the track.
    if (!isEnabled()) {
        trackColor.setAlphaF(trackColor.alphaF() * 0.38f);
        borderColor.setAlphaF(borderColor.alphaF() * 0.38f);
        thumbColor.setAlphaF(thumbColor.alphaF() * 0.6f);
    }
    QPainterPath path;
    // The half-pixel inset puts the 1 px outline on whole pixels. It leaves a height of 21, so a
    // radius of 10.5 makes the ends fully round.
    path.addRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), 10.5, 10.5);
    painter.fillPath(path, trackColor);
    painter.setPen(QPen(borderColor, 1));
    painter.drawPath(path);
    const qreal diameter = 12 + 4 * position;
    // The centre travels from 11 to 29 within the 40 px track while the diameter grows from 12 to
    // 16; halfway it is at 20 with a diameter of 14.
    const qreal cx = track.left() + 11 + (track.width() - 22) * position;
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumbColor);
    painter.drawEllipse(QPointF(cx, track.center().y()), diameter / 2, diameter / 2);
    // Focus is the application's shared ring's to show: an outline of the
    // track's own would draw a second ring inside it.
}

} // namespace tovran
