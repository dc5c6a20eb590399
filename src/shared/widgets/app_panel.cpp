/*
 * Lays out one replaceable child inside a padding and paints a rounded, bordered box behind it.
 * The layout holds the padding, so there is no second copy to keep in step. Colours left unset are
 * looked up at each paint, which is why a theme change needs no more than a repaint.
 */
#include "shared/widgets/app_panel.h"

#include "shared/theme/app_theme.h"
#include "shared/theme/app_ui_theme.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tovran {

AppPanel::AppPanel(QWidget *child, QMargins padding, QWidget *parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(padding);
    layout_->setSpacing(0);
    setChild(child);
}

void AppPanel::setChild(QWidget *child) {
    // Without this check, setting the current child again would delete the very widget being set.
    if (child_ == child) return;
    if (child_) {
        layout_->removeWidget(child_);
        // Deferred, so a child may be replaced from one of its own signal handlers. The layout
        // makes the new child a child of the panel, which then owns it.
        child_->deleteLater();
    }
    child_ = child;
    if (child) layout_->addWidget(child);
}

QMargins AppPanel::padding() const { return layout_->contentsMargins(); }

void AppPanel::setPadding(QMargins padding) { layout_->setContentsMargins(padding); }

void AppPanel::setBackgroundColor(std::optional<QColor> color) {
    backgroundColor_ = std::move(color);
    update();
}

void AppPanel::setBorderColor(std::optional<QColor> color) {
    borderColor_ = std::move(color);
    update();
}

QColor AppPanel::effectiveBackgroundColor() const {
    return backgroundColor_.value_or(AppUiTheme::of(this).panel);
}

QColor AppPanel::effectiveBorderColor() const { return borderColor_.value_or(AppUiTheme::of(this).border); }

void AppPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1-pixel line sits inside the widget's edge, centred on the half pixel.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The path runs half a pixel inside the edge, so its radius is smaller by the same half: for a
    // corner of 6 it is 5.5, and the line's outer side comes out at 6.
    const qreal radius = AppTheme::panelRadius - 0.5;
    painter.setPen(QPen(effectiveBorderColor(), 1));
    painter.setBrush(effectiveBackgroundColor());
    painter.drawRoundedRect(box, radius, radius);
}

void AppPanel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
    QWidget::changeEvent(event);
}

} // namespace tovran
