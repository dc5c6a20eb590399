/*
 * Paints a filled circle across a fixed square widget and centres an icon on it, looking up the
 * theme's colours at each paint.
 */
#include "features/app_update/widgets/update_badge.h"

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"

#include <QPainter>

namespace tovran {

UpdateBadge::UpdateBadge(int diameter, int iconSize, QWidget *parent) : QWidget(parent), iconSize_(iconSize) {
    setFixedSize(diameter, diameter);
}

void UpdateBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui.selected);
    painter.drawEllipse(QRectF(rect()));
    // Dividing by 2.0 keeps half pixels: a 45 px badge with a 24 px icon starts it at 10.5.
    const QRectF icon((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
    MaterialIcon::paint(&painter, icon, QStringLiteral("system_update"), ui.onSelected);
}

} // namespace tovran
