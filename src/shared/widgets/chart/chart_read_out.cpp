/*
 * Measures, places and paints a small text card beside a point on a chart. The size worked out
 * from the lines goes into the placement together with the anchor, and the resulting box is what
 * the painting fills. Measuring and painting join the lines with line breaks and wrap them with
 * the same font and padding, so a change to one needs the same change in the other.
 */
#include "shared/widgets/chart/chart_read_out.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tovran {

QRectF chartReadOutRect(QPointF anchor, QSizeF size, const QRectF &bounds, qreal offset) {
    qreal left = anchor.x() + offset;
    if (left + size.width() > bounds.right()) left = anchor.x() - offset - size.width();
    // If the bounds are narrower than the card, the upper limit falls back to the left edge,
    // because std::clamp needs its limits in ascending order; the card then sticks out on the
    // right.
    left = std::clamp(left, bounds.left(), std::max(bounds.left(), bounds.right() - size.width()));
    const qreal top = std::clamp(anchor.y() - size.height() / 2, bounds.top(),
                                 std::max(bounds.top(), bounds.bottom() - size.height()));
    return QRectF(QPointF(left, top), size);
}

namespace {
QRectF textBounds(const QStringList &lines, const ChartReadOutStyle &style) {
    const QFontMetricsF metrics(style.font);
    const qreal room = style.maxWidth - 2 * style.padding;
    return metrics.boundingRect(QRectF(0, 0, room, 10000), Qt::TextWordWrap | Qt::AlignLeft,
                                lines.join(QLatin1Char('\n')));
}
} // namespace

QSizeF chartReadOutSize(const QStringList &lines, const ChartReadOutStyle &style) {
    const QRectF text = textBounds(lines, style);
    return QSizeF(std::ceil(text.width()) + 2 * style.padding, std::ceil(text.height()) + 2 * style.padding);
}

void paintChartReadOut(QPainter &painter, const QRectF &box, const QStringList &lines, const ChartReadOutStyle &style) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(style.border, 1));
    painter.setBrush(style.background);
    // The half-pixel inset keeps the 1-wide border stroke within the box.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), style.radius, style.radius);
    painter.setFont(style.font);
    painter.setPen(style.text);
    painter.drawText(box.adjusted(style.padding, style.padding, -style.padding, -style.padding),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n')));
    painter.restore();
}

} // namespace tovran
