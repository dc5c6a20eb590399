/*
 * Paints an ellipse in the theme's `selected` colour, a circle because the size is fixed and
 * square, and lets the base label draw over it.
 */
#include "shared/widgets/initials_avatar.h"

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/ui_font.h"

#include <QPainter>

namespace tovran {

InitialsAvatar::InitialsAvatar(int diameter, qreal pointSize, QWidget *parent)
    : ToneLabel(QString(), uiFont(pointSize, QFont::Bold), [](const AppUiTheme &ui) { return ui.onSelected; },
                parent) {
    setFixedSize(diameter, diameter);
    setAlignment(Qt::AlignCenter);
}

void InitialsAvatar::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppUiTheme::of(this).selected);
    painter.drawEllipse(rect());
    // Ended before the base class paints, since a widget takes one active painter at a time.
    painter.end();
    ToneLabel::paintEvent(event);
}

} // namespace tovran
