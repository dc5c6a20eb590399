#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QVariantAnimation>

class QGraphicsOpacityEffect;
class QWidget;

namespace tovran {

// Puts the parts, children of one parent, on top of its stack in this order
// (later ones above). Raising a part repaints it, and the map under it, even
// when its place does not change: an order that holds already is left alone.
void raiseInOrder(QList<QWidget *> parts);

// Slides and fades one floating part of the map in and out over its resting
// place. The hidden offset is a fraction of the part's own size, so (1.08, 0)
// puts a panel just beyond its own width to the right. While it is on its way
// out, and once out, the part takes no pointer input: a click meant for the
// map beneath reaches the map.
class AnimatedFloating : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultDurationMs = 260;

    AnimatedFloating(QWidget *child, QPointF hiddenOffset, bool shown, QObject *parent = nullptr);

    // Starts the slide towards shown or hidden (no-op when already heading there).
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    // Where the part rests when fully shown; the page sets it on every layout.
    void setRestGeometry(const QRect &rest);
    QRect restGeometry() const { return rest_; }
    // 0 fully hidden … 1 fully shown.
    qreal progress() const { return progress_; }
    bool isAnimating() const { return animation_.state() == QAbstractAnimation::Running; }
    QWidget *child() const { return child_; }

private:
    void apply();

    QPointer<QWidget> child_;
    QPointF hiddenOffset_;
    bool shown_;
    qreal progress_;
    QRect rest_;
    QVariantAnimation animation_;
    QPointer<QGraphicsOpacityEffect> fade_;
};

} // namespace tovran
