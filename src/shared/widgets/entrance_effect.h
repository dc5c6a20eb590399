#pragma once

#include <QGraphicsEffect>
#include <QPointF>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

namespace tovran {

// Fades a widget and shifts where it is drawn, without moving the widget in
// its layout: the picture may slide beyond the widget's own bounds. The
// shift is a fraction of the widget's size. Once fully in place the effect
// removes itself, so the settled widget is drawn directly.
class EntranceEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    // Puts a new effect on `widget` (replacing any other effect).
    static EntranceEffect *attach(QWidget *widget);

    void setState(qreal opacity, QPointF offsetFraction);
    qreal opacity() const { return opacity_; }
    QPointF offsetFraction() const { return offset_; }

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    explicit EntranceEffect(QWidget *widget);
    QPointF shift(const QSizeF &size) const;

    QPointer<QWidget> widget_;
    qreal opacity_ = 1.0;
    QPointF offset_;
};

// One forward run over `durationMs` (scaled by Motion) that reports the
// linear progress 0..1 to `onValue`; runs once and stays at its end.
class EntranceAnimation : public QObject {
    Q_OBJECT
public:
    EntranceAnimation(int durationMs, std::function<void(qreal)> onValue, QObject *parent);
    void start();
    qreal value() const { return value_; }

private:
    QVariantAnimation animation_;
    std::function<void(qreal)> onValue_;
    qreal value_ = 0.0;
};

} // namespace tovran
