/*
 * Paints a flat, square icon button by hand, so its hover, pressed, focused and disabled looks
 * come from the window's theme instead of the platform's style. The setters just store the icon
 * and its tone; the tone is turned into a colour at each paint, which is how a theme change takes
 * effect. A free function gives the same kind of themed icon without a button.
 */
#include "features/operations_center/widgets/operations_center_icon_button.h"

#include "shared/widgets/material_icon.h"

#include <QPainter>

namespace tovran {

OperationsCenterIconButton::OperationsCenterIconButton(const QString &icon, Tone iconTone, int size, int iconSize,
                                                       QWidget *parent)
    : QToolButton(parent), icon_(icon), iconTone_(std::move(iconTone)), iconSize_(iconSize) {
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setProperty("ownFocusIndicator", true);
}

void OperationsCenterIconButton::setIcon(const QString &icon, Tone iconTone) {
    icon_ = icon;
    iconTone_ = std::move(iconTone);
    update();
}

void OperationsCenterIconButton::setLabel(const QString &text) {
    setToolTip(text);
    setAccessibleName(text);
}

void OperationsCenterIconButton::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel in on each side: the 2 px focus ring is centred on this edge and would otherwise
    // be cut by the widget's bounds.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isEnabled() && (isDown() || underMouse())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui.panelStrong);
        painter.drawRoundedRect(box, 6, 6);
    }
    if (hasFocus()) {
        painter.setPen(QPen(ui.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 6, 6);
    }
    // An empty tone is allowed and gives the muted text colour.
    QColor color = iconTone_ ? iconTone_(ui) : ui.textMuted;
    if (!isEnabled()) color.setAlphaF(0.38);
    // A 30 px button with a 17 px icon leaves 6.5 px on each side.
    const qreal inset = (width() - iconSize_) / 2.0;
    MaterialIcon::paint(&painter, QRectF(inset, (height() - iconSize_) / 2.0, iconSize_, iconSize_), icon_, color);
}

QWidget *operationsCenterIcon(const QString &icon, int size, Tone tone, QWidget *parent) {
    auto *tile = new IconTile(icon, size, size, fixedTone(Qt::transparent), fixedTone(Qt::transparent), std::move(tone),
                              parent);
    tile->setFixedSize(size, size);
    return tile;
}

} // namespace tovran
