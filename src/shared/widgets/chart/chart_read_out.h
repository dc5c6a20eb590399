#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QStringList>

#include <optional>

class QPainter;

namespace tovran {

// A box of `size` beside `anchor` (to its right, or its left when the right
// has no room), kept inside `bounds`.
QRectF chartReadOutRect(QPointF anchor, QSizeF size, const QRectF &bounds, qreal offset = 12);

struct ChartReadOutStyle {
    QColor background;
    QColor border;
    QColor text;
    QFont font;
    qreal radius = 4;
    qreal padding = 8;
    qreal maxWidth = 220;
};

// The size a hover read-out of these lines takes (lines wrap at the maximum width).
QSizeF chartReadOutSize(const QStringList &lines, const ChartReadOutStyle &style);
// Paints the read-out card with its lines inside `box`.
void paintChartReadOut(QPainter &painter, const QRectF &box, const QStringList &lines, const ChartReadOutStyle &style);

} // namespace tovran
