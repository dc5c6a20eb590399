/*
 * Slides one widget between its hidden and its resting place, and restacks siblings only when
 * their order is wrong. Target, rest place and animation ticks all end in apply, which alone sets
 * the widget's geometry, opacity, pointer input and visibility from the current progress. A rest
 * place that changes in mid-slide therefore takes effect without a restart.
 */
#include "features/monitoring_map/widgets/animated_floating.h"

#include "shared/widgets/motion.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <algorithm>

namespace tovran {

void raiseInOrder(QList<QWidget *> parts) {
    parts.removeAll(nullptr);
    if (parts.isEmpty() || !parts.first()->parentWidget()) return;
    // Only the widgets inside the parent stack: its other children (timers,
    // watchers, windows) come and go without changing what covers what.
    QList<const QObject *> stack;
    for (const QObject *child : parts.first()->parentWidget()->children())
        if (child->isWidgetType() && !static_cast<const QWidget *>(child)->isWindow()) stack.append(child);
    // Children are listed bottom to top, so the order holds when the parts are exactly the tail of
    // that list.
    if (stack.size() >= parts.size() && std::equal(parts.cbegin(), parts.cend(), stack.cend() - parts.size())) return;
    for (QWidget *part : parts) part->raise();
}

AnimatedFloating::AnimatedFloating(QWidget *child, QPointF hiddenOffset, bool shown, QObject *parent)
    : QObject(parent ? parent : child), child_(child), hiddenOffset_(hiddenOffset), shown_(shown),
      progress_(shown ? 1.0 : 0.0) {
    animation_.setEasingCurve(Motion::easeOutCubic());
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        progress_ = value.toReal();
        apply();
    });
    apply();
}

void AnimatedFloating::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    animation_.stop();
    const int duration = Motion::duration(defaultDurationMs);
    if (duration <= 0) {
        progress_ = shown ? 1.0 : 0.0;
        apply();
        return;
    }
    animation_.setDuration(duration);
    // Starting from the current progress lets a slide turned round at 0.4 go back from 0.4 without
    // a jump.
    animation_.setStartValue(progress_);
    animation_.setEndValue(shown ? 1.0 : 0.0);
    animation_.start();
    apply();
}

void AnimatedFloating::setRestGeometry(const QRect &rest) {
    rest_ = rest;
    apply();
}

void AnimatedFloating::apply() {
    if (!child_) return;
    const qreal away = 1.0 - progress_;
    // With an offset of 1.08, a width of 320 and progress 0.5, the shift is 172.8, rounded to 173.
    const QPoint shift(qRound(hiddenOffset_.x() * rest_.width() * away),
                       qRound(hiddenOffset_.y() * rest_.height() * away));
    if (rest_.isValid()) child_->setGeometry(rest_.translated(shift));
    // On its way out it is already gone for the pointer.
    child_->setAttribute(Qt::WA_TransparentForMouseEvents, !shown_);
    // Progress is also 0 as a slide in begins, so the target has to be checked too.
    if (progress_ <= 0.0 && !shown_) {
        child_->hide();
        return;
    }
    if (progress_ >= 1.0) {
        // Settled: drawn directly, without the off-screen pass of a fade.
        if (fade_) child_->setGraphicsEffect(nullptr);
    } else {
        if (!fade_) {
            fade_ = new QGraphicsOpacityEffect(child_);
            child_->setGraphicsEffect(fade_);
        }
        fade_->setOpacity(progress_);
    }
    child_->show();
}

} // namespace tovran
