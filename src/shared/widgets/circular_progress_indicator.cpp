/*
 * Draws a turning arc whose length swings, driven by a frame counter that a timer advances while
 * the widget is shown. Showing starts the timer and hiding stops it, so a hidden spinner asks for
 * no repaints and later carries on from the frame it had reached.
 */
#include "shared/widgets/circular_progress_indicator.h"

#include "shared/theme/app_ui_theme.h"

#include <QPainter>

#include <cmath>

namespace tovran {

namespace {
constexpr int kFrameMs = 16;
constexpr int kCycleFrames = 84;  // one grow-and-shrink in about 1.3 s
constexpr qreal kStrokeWidth = 4;
} // namespace

CircularProgressIndicator::CircularProgressIndicator(QWidget *parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    tick_.setInterval(kFrameMs);
    connect(&tick_, &QTimer::timeout, this, [this] {
        ++frame_;
        update();
    });
}

void CircularProgressIndicator::setColor(std::optional<QColor> color) {
    color_ = std::move(color);
    update();
}

void CircularProgressIndicator::showEvent(QShowEvent *event) {
    tick_.start();
    QWidget::showEvent(event);
}

void CircularProgressIndicator::hideEvent(QHideEvent *event) {
    tick_.stop();
    QWidget::hideEvent(event);
}

void CircularProgressIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Runs from 0 to just under 1 over a cycle; at frame 42 it is 0.5, where the sweep peaks at 20
    // + 250 = 270 degrees.
    const qreal t = static_cast<qreal>(frame_ % kCycleFrames) / kCycleFrames;
    // The arc's length swings between short and long while the whole turns.
    const qreal sweep = 20 + 250 * (0.5 - 0.5 * std::cos(2 * M_PI * t));
    const qreal rotation = std::fmod(frame_ * 5.0 + 135 * (1 - std::cos(M_PI * t)), 360.0);
    const QRectF box = QRectF(rect()).adjusted(kStrokeWidth, kStrokeWidth, -kStrokeWidth, -kStrokeWidth);
    QPen pen(color_.value_or(AppUiTheme::of(this).primary), kStrokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // drawArc takes sixteenths of a degree and counts positive angles counter-clockwise, so both
    // are negated to turn clockwise.
    painter.drawArc(box, qRound(-rotation * 16), qRound(-sweep * 16));
}

} // namespace tovran
