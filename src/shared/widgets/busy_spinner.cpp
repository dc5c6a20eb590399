/*
 * Turns a three-quarter ring by a timer that runs between the show and hide events. Without a
 * background the ring is drawn directly at each paint; with one, each position is painted through
 * a kept picture that includes the background.
 */
#include "shared/widgets/busy_spinner.h"

#include "shared/theme/app_ui_theme.h"

#include <QPainter>

namespace tovran {

BusySpinner::BusySpinner(int size, QWidget *parent) : QWidget(parent) {
    setFixedSize(size, size);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The angle stays a multiple of angleStep below 360, so angle_ / angleStep is always a
        // valid index into the 45 turns. At 16 ms a step, a full turn takes about 0.72 seconds.
        angle_ = (angle_ + angleStep) % 360;
        update();
    });
}

void BusySpinner::setColor(std::optional<QColor> color) {
    if (color == color_) return;
    color_ = std::move(color);
    update();
}

void BusySpinner::setBackground(std::optional<QColor> color) {
    if (color && color->alpha() != 255) color.reset();
    if (color == background_) return;
    background_ = color;
    // Tells Qt that paintEvent covers the whole box, which is why a translucent colour was dropped
    // above.
    setAttribute(Qt::WA_OpaquePaintEvent, background_.has_value());
    update();
}

void BusySpinner::showEvent(QShowEvent *) { timer_.start(); }
void BusySpinner::hideEvent(QHideEvent *) { timer_.stop(); }

void BusySpinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Looked up only when no colour was given: the lookup walks the widget's
    // ancestors, and a spinner over a refreshing map paints sixty times a second.
    const QColor color = color_ ? *color_ : AppUiTheme::of(this).primary;
    if (!background_) {
        paintTurn(painter, color);
        return;
    }
    const std::pair<QRgb, QRgb> colors{color.rgba(), background_->rgba()};
    if (colors != lookColors_) {
        lookColors_ = colors;
        look_ = color.name(QColor::HexArgb) + background_->name(QColor::HexArgb);
    }
    turns_[size_t(angle_ / angleStep)].draw(painter, this, look_, [&](QPainter &picture) {
        // Fills the box first, keeping the promise of WA_OpaquePaintEvent.
        picture.fillRect(rect(), *background_);
        paintTurn(picture, color);
    });
}

void BusySpinner::paintTurn(QPainter &painter, const QColor &color) const {
    painter.setRenderHint(QPainter::Antialiasing);
    // A tenth of the width but at least 2: a size of 16 gives 2, a size of 40 gives 4.
    const qreal stroke = qMax(2.0, width() / 10.0);
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise when positive; the negative start
    // makes the ring turn clockwise.
    painter.drawArc(ring, -angle_ * 16, 270 * 16);
}

} // namespace tovran
