/*
 * Paints a picture that covers the widget and eases from a slight zoom to its natural size, with a
 * dark shade and a blue tint on top. Resizing prepares cover_, a copy of the image already scaled
 * for the largest zoom, and each animation step only stores scale_ and asks for a repaint. The
 * first show starts the animation; later shows leave it alone.
 */
#include "shared/splash/animated_map_background.h"

#include "shared/theme/splash_colors.h"
#include "shared/widgets/motion.h"

#include <QPainter>
#include <QRadialGradient>

namespace tovran {

const QString AnimatedMapBackground::defaultImagePath =
    QStringLiteral(":/assets/images/splash/valmorant_map_background.png");

namespace {
constexpr qreal startScale = 1.05;
} // namespace

AnimatedMapBackground::AnimatedMapBackground(QWidget *parent, const QString &imagePath)
    : QWidget(parent), image_(imagePath) {
    // Promises Qt that each paint covers the whole widget, so nothing is erased beforehand; the
    // picture or the plain fill must therefore reach every edge.
    setAttribute(Qt::WA_OpaquePaintEvent);
    animation_.setStartValue(startScale);
    animation_.setEndValue(1.0);
    animation_.setEasingCurve(Motion::easeOutCubic());
    animation_.setDuration(Motion::duration(durationMs));
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        scale_ = value.toReal();
        update();
    });
}

void AnimatedMapBackground::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    // An animation without length goes straight to its end state.
    if (animation_.duration() <= 0) {
        scale_ = 1.0;
        update();
    } else {
        animation_.start();
    }
}

void AnimatedMapBackground::resizeEvent(QResizeEvent *) { rebuildCover(); }

// The picture is scaled once per size, at the largest zoom; each frame only
// shrinks it slightly.
void AnimatedMapBackground::rebuildCover() {
    cover_ = QPixmap();
    // Without an image or an area cover_ stays null, and paintEvent fills with a plain colour.
    if (image_.isNull() || width() <= 0 || height() <= 0) return;
    const qreal dpr = devicePixelRatioF();
    // In device pixels: a 1920 by 1080 widget at ratio 1 needs at least 2016 by 1134.
    const QSizeF target = QSizeF(size()) * startScale * dpr;
    const QSize covered = image_.size().scaled(target.toSize(), Qt::KeepAspectRatioByExpanding);
    cover_ = image_.scaled(covered, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    cover_.setDevicePixelRatio(dpr);
}

void AnimatedMapBackground::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF area = rect();
    const QPointF centre = area.center();
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.translate(-centre);

    if (cover_.isNull()) {
        painter.fillRect(area.adjusted(-40, -40, 40, 40), SplashColors::darkNavy);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Takes the starting zoom out again: a cover 2016 wide is drawn 1920 wide, and the
        // painter's scale of 1.05 brings it back to 2016 on the first frame, so it is not enlarged
        // beyond its pixels.
        const QSizeF logical = QSizeF(cover_.size()) / cover_.devicePixelRatio() / startScale;
        const QRectF target(centre.x() - logical.width() / 2, centre.y() - logical.height() / 2, logical.width(),
                            logical.height());
        painter.drawPixmap(target, cover_, QRectF(cover_.rect()));
    }

    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    shade.setColorAt(0.0, QColor(0, 0, 0, 33));
    shade.setColorAt(0.5, QColor(0, 0, 0, 51));
    shade.setColorAt(1.0, QColor(0, 0, 0, 102));
    painter.fillRect(area, shade);

    // The radius is half the longer side; at 1920 wide that is 960, and the tint has faded out
    // about 653 pixels from the centre.
    QRadialGradient tint(centre, 0.5 * qMax(area.width(), area.height()));
    tint.setColorAt(0.0, QColor(59, 130, 246, 34));
    tint.setColorAt(0.68, QColor(59, 130, 246, 0));
    tint.setColorAt(1.0, QColor(59, 130, 246, 0));
    painter.fillRect(area, tint);
}

} // namespace tovran
