/*
 * Measures and draws a rounded pill with a text and an optional icon. The widget keeps label,
 * colours and icon, fixes its own size from them and hands them to the static paint(), which code
 * without a widget can call directly. Both sizeHint() and paint() take their measure from width(),
 * so the space laid out and the pill drawn agree.
 */
#include "features/alerts/widgets/alert_status_chip.h"

#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tovran {

namespace {
constexpr qreal paddingX = 9;
constexpr qreal iconSize = 13;
constexpr qreal iconGap = 5;

QFont chipFont() { return uiFont(11, QFont::Black); }
} // namespace

AlertStatusChip::AlertStatusChip(QString label, QColor foreground, QColor background, QString icon, QWidget *parent)
    : QWidget(parent) {
    set(std::move(label), foreground, background, std::move(icon));
}

void AlertStatusChip::set(QString label, QColor foreground, QColor background, QString icon) {
    label_ = std::move(label);
    foreground_ = foreground;
    background_ = background;
    icon_ = std::move(icon);
    setAccessibleName(label_);
    // sizeHint() reads label_ and icon_, so the size is fixed anew only after both are stored.
    setFixedSize(sizeHint());
    update();
}

int AlertStatusChip::width(const QString &label, const QString &icon) {
    const qreal text = QFontMetricsF(chipFont()).horizontalAdvance(label);
    // Rounded up so that a fractional text width still fits: a text 40.2 wide with an icon gives
    // 18 + 40.2 + 18 = 76.2, so 77.
    return int(std::ceil(paddingX * 2 + text + (icon.isEmpty() ? 0 : iconSize + iconGap)));
}

QSize AlertStatusChip::sizeHint() const { return QSize(width(label_, icon_), chipHeight); }

int AlertStatusChip::paint(QPainter &painter, QPointF topLeft, const QString &label, const QColor &foreground,
                           const QColor &background, const QString &icon) {
    const int w = width(label, icon);
    const QRectF box(topLeft, QSizeF(w, chipHeight));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    // The half-pixel inset centres the 1 px border on whole pixels, which keeps it sharp and
    // inside the box.
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    pill.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    painter.fillPath(pill, background);
    QColor edge = foreground;
    edge.setAlphaF(0.18);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(pill);
    qreal x = box.left() + paddingX;
    if (!icon.isEmpty()) {
        MaterialIcon::paint(&painter, QRectF(x, box.center().y() - iconSize / 2, iconSize, iconSize), icon, foreground);
        x += iconSize + iconGap;
    }
    painter.setFont(chipFont());
    painter.setPen(foreground);
    painter.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    painter.restore();
    return w;
}

void AlertStatusChip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paint(painter, QPointF(0, (height() - AlertStatusChip::chipHeight) / 2.0), label_, foreground_, background_, icon_);
}

} // namespace tovran
