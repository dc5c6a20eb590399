/*
 * Paints a tile of the map's control column by hand, from shadow and card to icon and label, with
 * the theme's colours looked up at each paint. The base button handles the clicks and holds the
 * label as its text. Whether the tile looks on is a separate flag: a click leaves it alone, and
 * setActive changes it.
 */
#include "features/citizen/widgets/citizen_map_control_button.h"

#include "features/citizen/widgets/citizen_map_colors.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QPainter>

namespace tovran {

CitizenMapControlButton::CitizenMapControlButton(const QString &icon, const QString &label, QWidget *parent)
    : QAbstractButton(parent), icon_(icon) {
    setText(label);
    setAccessibleName(label);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void CitizenMapControlButton::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    update();
}

void CitizenMapControlButton::setIconName(const QString &icon) {
    if (icon == icon_) return;
    icon_ = icon;
    update();
}

void CitizenMapControlButton::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(this);
    const QColor accent = citizenMapAccent(ui);
    const QColor ink = active_ ? accent : ui.text;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, ui.isDark ? 70 : 28));
    p.drawRoundedRect(box.translated(0, 1.5), 14, 14);
    p.setBrush(isDown() ? ui.panelMuted : ui.panelRaised);
    // An active tile gets a thicker, half-transparent accent border in place of the theme's.
    p.setPen(QPen(active_ ? QColor(accent.red(), accent.green(), accent.blue(), 110) : ui.border, active_ ? 1.4 : 1));
    p.drawRoundedRect(box, 14, 14);
    // In the 56-pixel tall tile the box starts at 1, so the icon spans 9 to 31 and the label below
    // it 33 to 49.
    MaterialIcon::paint(&p, QRectF(box.center().x() - 11, box.top() + 8, 22, 22), icon_, ink);
    p.setFont(uiFont(11, active_ ? QFont::Bold : QFont::DemiBold));
    p.setPen(ink);
    p.drawText(QRectF(box.left(), box.top() + 32, box.width(), 16), Qt::AlignHCenter | Qt::AlignVCenter, text());
}

} // namespace tovran
