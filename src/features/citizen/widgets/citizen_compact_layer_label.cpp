/*
 * Turns one barangay's reading into a small pill and paints it. The static builder collects icon,
 * colour and text from the layer type helpers, paint() draws them centred in the box it is given,
 * and contentKey() hashes the same four fields that equality compares. A new field that changes
 * the picture has to join the key as well.
 */
#include "features/citizen/widgets/citizen_compact_layer_label.h"

#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

namespace tovran {

namespace {
const QColor ownColor = QColor::fromRgba(0xFF1D4ED8);
constexpr qreal pillHeight = 28;
constexpr qreal iconSize = 14;
constexpr qreal dotSize = 5;
} // namespace

CitizenCompactLayerLabel CitizenCompactLayerLabel::of(CitizenMapLayerType layer,
                                                      const CitizenBarangayWeatherLayer &row, bool own) {
    return {CitizenMapLayerTypeX::icon(layer), CitizenMapLayerTypeX::colorFor(layer, row),
            CitizenMapLayerTypeX::compactValue(layer, row) + QLatin1Char(' ') +
                CitizenMapLayerTypeX::compactUnitFor(layer, row),
            own};
}

// The fixed seed makes the key depend on the content alone. Setting the lowest bit turns a hash of
// 0 into 1, and 6 into 7.
quint64 CitizenCompactLayerLabel::contentKey() const {
    const QString whole = icon + QLatin1Char('|') + QString::number(color.rgba()) + QLatin1Char('|') + text +
                          (own ? QStringLiteral("|own") : QString());
    // Zero means "no key" to the marker layer.
    return qHash(whole, 0x5eed) | 1u;
}

void CitizenCompactLayerLabel::paint(QPainter &p, const QRectF &box) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = uiFont(12, QFont::Bold);
    const QFontMetricsF metrics(font);
    const qreal chrome = 10 + iconSize + 5 + 10 + (own ? dotSize + 5 : 0);
    // The fixed parts take 39, or 49 with the dot. A text of 50 gives 89, one of 20 is raised from
    // 59 to 74, and one of 90 is cut from 129 to 116.
    const qreal width = qBound(minWidth, chrome + metrics.horizontalAdvance(text), maxWidth);
    const QRectF pill(box.center().x() - width / 2, box.center().y() - pillHeight / 2, width, pillHeight);
    const qreal radius = pillHeight / 2;

    // A soft shadow: a few widening, fading rings below the pill.
    p.setPen(Qt::NoPen);
    // Widest ring first, so the overlaps are darkest next to the pill.
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(15, 23, 42, 14));
        p.drawRoundedRect(pill.adjusted(-i * 0.7, -i * 0.3 + 1.5, i * 0.7, i * 0.7 + 1.5), radius + i, radius + i);
    }
    p.setBrush(QColor(255, 255, 255, 240));
    p.setPen(own ? QPen(ownColor, 1.8) : QPen(color, 1.2));
    p.drawRoundedRect(pill, radius, radius);

    qreal x = pill.left() + 10;
    MaterialIcon::paint(&p, QRectF(x, pill.center().y() - iconSize / 2, iconSize, iconSize), icon, color);
    x += iconSize + 5;
    const qreal textRoom = pill.right() - 10 - (own ? dotSize + 5 : 0) - x;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, textRoom);
    p.setFont(font);
    p.setPen(QColor::fromRgba(0xFF0F172A));
    p.drawText(QRectF(x, pill.top(), textRoom, pill.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (own) {
        // The dot follows the text as drawn, so it stays beside a short value in a pill held at
        // its minimum width.
        const qreal dotX = x + qMin(textRoom, metrics.horizontalAdvance(shown)) + 5;
        p.setPen(Qt::NoPen);
        p.setBrush(ownColor);
        p.drawEllipse(QRectF(dotX, pill.center().y() - dotSize / 2, dotSize, dotSize));
    }
    p.restore();
}

} // namespace tovran
