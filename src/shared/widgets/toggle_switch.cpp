/*
 * Paints the switch anew from the checked and enabled state and the current theme, keeping no
 * drawing state of its own.
 */
#include "shared/widgets/toggle_switch.h"

#include "shared/theme/app_ui_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace tovran {

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    // At the fixed 40 by 22 size the track is 38 by 16, from x 1 to 39. The thumb is then 12 wide
    // with a gap of 2 all round: it starts at x 3 when off and at 39 - 2 - 12 = 25 when on.
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    QPainterPath path;
    path.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(path, isChecked() ? ui.primary : ui.panelStrong);
    painter.setPen(QPen(isChecked() ? ui.primary : ui.borderStrong, 1));
    painter.drawPath(path);
    const qreal diameter = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - diameter : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? ui.panel : ui.textMuted);
    painter.drawEllipse(QRectF(x, track.top() + 2, diameter, diameter));
}

} // namespace tovran
