/*
 * Draws a rounded, bordered box behind the children placed in it. The two tones are functions of
 * the theme and are resolved in each paintEvent(), so a repaint uses the colours of the theme then
 * in force.
 */
#include "features/alerts/widgets/alert_surface.h"

#include <QPainter>
#include <QPainterPath>

namespace tovran {

AlertSurface::AlertSurface(Tone fill, Tone border, QWidget *parent)
    : QWidget(parent), fill_(std::move(fill)), border_(std::move(border)) {}

void AlertSurface::setTones(Tone fill, Tone border) {
    fill_ = std::move(fill);
    border_ = std::move(border);
    update();
}

void AlertSurface::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, fill_(ui));
    painter.setPen(QPen(border_(ui), 1));
    painter.drawPath(path);
}

} // namespace tovran
