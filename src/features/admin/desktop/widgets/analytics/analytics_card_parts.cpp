/*
 * Sizes and paints the small controls of the analytics cards: a text line with a tooltip for cut
 * text, a selectable chip and a round icon button, plus a helper that raises a colour's contrast.
 * The two buttons look the theme up on every paint instead of storing colours. The chip keeps
 * hover and selection as flags, and each change asks for a repaint.
 */
#include "features/admin/desktop/widgets/analytics/analytics_card_parts.h"

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QFontMetricsF>

#include <cmath>
#include <QPainter>
#include <QPainterPath>

namespace tovran {

namespace {
// Relative luminance as WCAG defines it: each sRGB channel is linearised before weighting, so
// black gives 0 and white gives 1.
qreal luminance(const QColor &color) {
    const auto channel = [](qreal c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// The lighter colour is always the numerator, so the argument order does not matter. Equal colours
// give 1, black and white give 1.05 / 0.05 = 21.
qreal contrast(const QColor &a, const QColor &b) {
    const qreal la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

QColor readableOn(QColor color, const QColor &background) {
    const bool darken = luminance(background) > 0.5;
    // The step limit guarantees an end: lighter() scales the HSV value, so pure black, for
    // example, stays black however often it is applied.
    for (int step = 0; step < 20 && contrast(color, background) < 4.5; ++step)
        color = darken ? color.darker(110) : color.lighter(110);
    return color;
}

AnalyticsLine::AnalyticsLine(const QString &text, qreal size, int weight, DashboardColor color, QWidget *parent)
    : DashboardText(text, size, weight, std::move(color), parent) {
    setExpanding(true);
}

void AnalyticsLine::setLineText(const QString &text) {
    setText(text);
    updateToolTip();
}

void AnalyticsLine::resizeEvent(QResizeEvent *event) {
    DashboardText::resizeEvent(event);
    updateToolTip();
}

void AnalyticsLine::updateToolTip() {
    // Measures the full text against the whole widget width, which is why both a new text and a
    // resize come through here. An empty tooltip removes an earlier one once the text fits.
    const bool cut = QFontMetricsF(textFont()).horizontalAdvance(text()) > width();
    setToolTip(cut ? text() : QString());
}

AnalyticsChip::AnalyticsChip(const QString &text, QWidget *parent) : QAbstractButton(parent) {
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(uiFont(12.5, QFont::DemiBold));
}

void AnalyticsChip::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize AnalyticsChip::sizeHint() const {
    // Leaves 14 px on either side of the text. The cast drops the fraction, so an advance of 50.7
    // gives a width of 78.
    return {int(QFontMetricsF(font()).horizontalAdvance(text())) + 28, 32};
}

void AnalyticsChip::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AnalyticsChip::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AnalyticsChip::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres a 1 px outline on whole pixels and keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    QColor fill = selected_ ? ui.selected : ui.panel;
    if (hovered_ && !selected_) fill = ui.panelRaised;
    painter.fillPath(shape, fill);
    // Focus wins over selection here, so a selected chip still shows a focus ring.
    painter.setPen(QPen(hasFocus() ? ui.primary : selected_ ? ui.selected : ui.borderStrong, hasFocus() ? 2 : 1));
    painter.drawPath(shape);
    painter.setPen(selected_ ? ui.onSelected : ui.text);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

AnalyticsIconButton::AnalyticsIconButton(const QString &icon, const QString &toolTip, QWidget *parent)
    : QToolButton(parent), icon_(icon) {
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(36, 36);
    // Makes Qt repaint on enter and leave; the underMouse() test in paintEvent depends on that.
    setAttribute(Qt::WA_Hover);
}

void AnalyticsIconButton::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui.panelStrong);
        painter.drawEllipse(box);
    }
    if (hasFocus()) {
        painter.setPen(QPen(ui.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box);
    }
    // An offset of 8 centres the 20 px icon in the fixed 36 px button: (36 - 20) / 2.
    MaterialIcon::paint(&painter, QRectF(8, 8, 20, 20), icon_, ui.textMuted);
}

} // namespace tovran
