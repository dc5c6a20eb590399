#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace tovran {

// Shared drawing of the map's floating cards: all text is painted, so a
// station name from the backend can never become markup.
namespace MapCardPainting {

// A rounded card: fill and a 1-pixel outline, optionally a soft shadow under it
// (`elevation` 0 draws none).
void paintCard(QPainter &painter, const QRectF &box, const QColor &fill, const QColor &border, qreal radius,
               int elevation = 0);

// Height of `text` wrapped to `width` at a line height of `lineHeight` × the font's height.
qreal wrappedHeight(const QString &text, const QFont &font, qreal width, qreal lineHeight = 1.0);
// Draws the wrapped text from the top left; returns the height used.
qreal paintWrapped(QPainter &painter, const QPointF &topLeft, const QString &text, const QFont &font,
                   const QColor &color, qreal width, qreal lineHeight = 1.0);

// One line in the box, elided at the right when too long.
void paintLine(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, const QColor &color,
               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

qreal lineHeight(const QFont &font);

} // namespace MapCardPainting

} // namespace tovran
