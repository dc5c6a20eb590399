#include "shared/widgets/app_panel.h"

#include "shared/widgets/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace tovran {

AppPanel::AppPanel(int padding, QWidget *parent) : QWidget(parent) {
    setContentsMargins(padding, padding, padding, padding);
}

void AppPanel::setBackgroundColor(std::optional<QColor> color) {
    background_ = color;
    update();
}

void AppPanel::setBorderColor(std::optional<QColor> color) {
    border_ = color;
    update();
}

QColor AppPanel::backgroundColor() const { return background_.value_or(AppColors::ui(this).panel); }
QColor AppPanel::borderColor() const { return border_.value_or(AppColors::ui(this).border); }

void AppPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, backgroundColor());
    painter.setPen(QPen(borderColor(), 1));
    painter.drawPath(path);
}

} // namespace tovran
