/*
 * Draws a thin rounded track, filled up to a fraction or crossed by a moving segment. The mode
 * lives in the base class's range: equal ends mean indeterminate, 0 to steps a known fraction.
 * setFraction() and the show and hide events start or stop a timer that merely asks for repaints;
 * the segment's place comes from the elapsed clock.
 */
#include "features/app_update/widgets/update_progress_bar.h"

#include "shared/theme/app_ui_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tovran {

namespace {

constexpr int barHeight = 6;

} // namespace

UpdateProgressBar::UpdateProgressBar(QWidget *parent) : QProgressBar(parent) {
    setTextVisible(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setRange(0, 0);
    sweep_.setInterval(16);
    connect(&sweep_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void UpdateProgressBar::setFraction(std::optional<double> fraction) {
    // NaN counts as unknown, because rounding it gives no usable value.
    if (!fraction || std::isnan(*fraction)) {
        setRange(0, 0);
        setValue(0);
    } else {
        setRange(0, steps);
        // With 1000 steps, 0.4567 gives 457, while 1.7 is first cut to 1 and gives 1000.
        setValue(int(std::lround(qBound(0.0, *fraction, 1.0) * steps)));
    }
    updateSweep();
    update();
}

QSize UpdateProgressBar::sizeHint() const { return QSize(200, barHeight); }

QSize UpdateProgressBar::minimumSizeHint() const { return QSize(24, barHeight); }

void UpdateProgressBar::showEvent(QShowEvent *event) {
    QProgressBar::showEvent(event);
    updateSweep();
}

void UpdateProgressBar::hideEvent(QHideEvent *event) {
    QProgressBar::hideEvent(event);
    updateSweep();
}

void UpdateProgressBar::updateSweep() {
    const bool run = isIndeterminate() && isVisible();
    // A sweep already under way keeps its clock, so repeated calls without a fraction don't throw
    // the segment back to the left.
    if (run && !sweep_.isActive()) {
        clock_.start();
        sweep_.start();
    } else if (!run) {
        sweep_.stop();
    }
}

void UpdateProgressBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    const QRectF track(0, (height() - barHeight) / 2.0, width(), barHeight);
    const qreal radius = barHeight / 2.0;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, ui.selected);
    painter.setClipPath(trackPath);

    QRectF bar = track;
    if (isIndeterminate()) {
        // A segment of 40% of the track enters at the left and leaves at the right.
        const qreal phase = clock_.isValid() ? qreal(clock_.elapsed() % sweepMs) / sweepMs : 0.0;
        const qreal segment = track.width() * 0.4;
        // On a 200 px track the segment is 80 wide, and its left edge runs from -80 through 60 at
        // half time towards 200. setLeft() also alters the width, so the width is set afterwards.
        bar.setLeft(track.left() - segment + phase * (track.width() + segment));
        bar.setWidth(segment);
    } else {
        bar.setWidth(track.width() * (value() - minimum()) / qMax(1, maximum() - minimum()));
    }
    if (bar.width() <= 0) return;
    QPainterPath barPath;
    barPath.addRoundedRect(bar, radius, radius);
    painter.fillPath(barPath, ui.primary);
}

} // namespace tovran
