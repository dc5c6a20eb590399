#include "shared/widgets/app_panel.h"

#include "shared/widgets/app_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tovran {

AppPanel::AppPanel(QWidget *child, QMargins padding, QWidget *parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), child_(child) {
    layout_->setContentsMargins(padding);
    layout_->setSpacing(0);
    if (child) layout_->addWidget(child);
}

QMargins AppPanel::padding() const { return layout_->contentsMargins(); }

void AppPanel::setBackgroundColor(std::optional<QColor> color) {
    backgroundColor_ = color;
    update();
}

void AppPanel::setBorderColor(std::optional<QColor> color) {
    borderColor_ = color;
    update();
}

QColor AppPanel::effectiveBackgroundColor() const { return backgroundColor_.value_or(AppColors::ui(this).panel); }
QColor AppPanel::effectiveBorderColor() const { return borderColor_.value_or(AppColors::ui(this).border); }

void AppPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, effectiveBackgroundColor());
    painter.setPen(QPen(effectiveBorderColor(), 1));
    painter.drawPath(path);
}

} // namespace tovran
