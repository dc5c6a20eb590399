/*
 * Paints a widget faded and shifted while it enters, and times that entrance. setState stores the
 * opacity and offset, boundingRectFor widens the painted area to match, and draw paints a picture
 * of the widget there. EntranceAnimation does not know the effect: it only hands its progress to a
 * callback.
 */
#include "shared/widgets/entrance_effect.h"

#include "shared/widgets/motion.h"

#include <QPainter>
#include <QWidget>

namespace tovran {

EntranceEffect::EntranceEffect(QWidget *widget) : QGraphicsEffect(widget), widget_(widget) {}

EntranceEffect *EntranceEffect::attach(QWidget *widget) {
    auto *effect = new EntranceEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

void EntranceEffect::setState(qreal opacity, QPointF offsetFraction) {
    opacity_ = qBound(0.0, opacity, 1.0);
    offset_ = offsetFraction;
    if (opacity_ >= 1.0 && offset_.isNull() && widget_) {
        // Deletes this effect.
        widget_->setGraphicsEffect(nullptr);
        // No member may be touched any more, and a caller's plain pointer to the effect dangles
        // from here on.
        return;
    }
    updateBoundingRect();
    update();
}

QPointF EntranceEffect::shift(const QSizeF &size) const {
    return QPointF(offset_.x() * size.width(), offset_.y() * size.height());
}

QRectF EntranceEffect::boundingRectFor(const QRectF &rect) const {
    return rect.united(rect.translated(shift(rect.size())));
}

void EntranceEffect::draw(QPainter *painter) {
    if (opacity_ <= 0.0) return;
    QPoint origin;
    const QPixmap picture = sourcePixmap(Qt::DeviceCoordinates, &origin, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (picture.isNull()) return;
    const QPointF moved = shift(sourceBoundingRect(Qt::LogicalCoordinates).size());
    painter->save();
    const QTransform world = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(opacity_);
    // The picture is already in device pixels, hence the reset transform. Subtracting the mapped
    // origin keeps the scale but drops the translation: a shift of 20 at scale 2 moves it 40.
    painter->drawPixmap(QPointF(origin) + world.map(moved) - world.map(QPointF(0, 0)), picture);
    painter->restore();
}

EntranceAnimation::EntranceAnimation(int durationMs, std::function<void(qreal)> onValue, QObject *parent)
    : QObject(parent), onValue_(std::move(onValue)) {
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(Motion::duration(durationMs));
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        value_ = value.toReal();
        onValue_(value_);
    });
}

void EntranceAnimation::start() {
    // With no duration the end is reported at once, before start returns.
    if (animation_.duration() <= 0) {
        value_ = 1.0;
        onValue_(1.0);
        return;
    }
    onValue_(0.0);
    animation_.start();
}

} // namespace tovran
