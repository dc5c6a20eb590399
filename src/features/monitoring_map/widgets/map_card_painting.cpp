/*
 * Paints rounded cards with an optional shadow, and wrapped or single-line text. Measuring and
 * painting wrapped text share layOut(), so wrappedHeight() and paintWrapped() agree on line breaks
 * and height for the same arguments. Shadows come from a cache kept per thread.
 */
#include "features/monitoring_map/widgets/map_card_painting.h"

#include "shared/widgets/soft_shadow.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tovran::MapCardPainting {

namespace {

// Cards are repainted far more often than they change size (a spinner turning
// inside a chip repaints the chip), and blurring a shadow costs more than the
// rest of the card: shadows are kept by shape, up to a few megabytes.
const QImage &cardShadow(const QRectF &shape, const QSizeF &size, qreal radius, int elevation, qreal blur,
                         qreal ratio) {
    // The cost of an entry is its size in bytes, so the limit is 4 MiB per thread. The returned
    // reference holds until a later call on the same thread evicts or overwrites the image, so
    // draw it before asking for another.
    thread_local QCache<QString, QImage> shadows(4 * 1024 * 1024);
    thread_local QImage uncached;
    // The blur is not part of the key because paintCard() derives it from the elevation, which is.
    const QString key = QStringLiteral("%1:%2:%3:%4:%5")
                            .arg(size.width(), 0, 'g', 10)
                            .arg(size.height(), 0, 'g', 10)
                            .arg(radius, 0, 'g', 10)
                            .arg(elevation)
                            .arg(ratio, 0, 'g', 10);
    if (const QImage *kept = shadows.object(key)) return *kept;
    QImage image = softShadowImage(shape.translated(0, elevation), radius, QColor(15, 23, 42, 40), blur, ratio);
    const qsizetype bytes = std::max<qsizetype>(1, image.sizeInBytes());
    // QCache deletes an object that costs more than its limit as soon as it is inserted, and the
    // lookup below would then give null. Such an image is held in the single uncached slot
    // instead.
    if (bytes > shadows.maxCost()) {
        uncached = std::move(image);
        return uncached;
    }
    shadows.insert(key, new QImage(std::move(image)), bytes);
    return *shadows.object(key);
}

template <typename Visit>
qreal layOut(const QString &text, const QFont &font, qreal width, qreal lineHeightFactor, Visit visit) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const qreal step = QFontMetricsF(font).height() * lineHeightFactor;
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Extra leading is shared above and below the glyphs.
        line.setPosition(QPointF(0, y + (step - line.height()) / 2));
        y += step;
    }
    layout.endLayout();
    visit(layout);
    return y;
}
} // namespace

void paintCard(QPainter &painter, const QRectF &box, const QColor &fill, const QColor &border, qreal radius,
               int elevation) {
    // Half a pixel in, so the 1-pixel outline falls on whole pixels inside the box.
    const QRectF shape = box.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (elevation > 0) {
        const qreal blur = 2.0 + 2.0 * elevation;
        const QImage shadow = cardShadow(shape, box.size(), radius, elevation, blur, painter.device()->devicePixelRatioF());
        // Drawn before the fill, which covers its middle. At elevation 1 the blur is 4, so the
        // image starts 4 to the left of the card and 3 above it.
        painter.drawImage(path.boundingRect().topLeft() - QPointF(blur, blur - elevation), shadow);
    }
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
    painter.restore();
}

qreal wrappedHeight(const QString &text, const QFont &font, qreal width, qreal lineHeightFactor) {
    return layOut(text, font, width, lineHeightFactor, [](QTextLayout &) {});
}

qreal paintWrapped(QPainter &painter, const QPointF &topLeft, const QString &text, const QFont &font,
                   const QColor &color, qreal width, qreal lineHeightFactor) {
    return layOut(text, font, width, lineHeightFactor, [&](QTextLayout &layout) {
        painter.save();
        painter.setPen(color);
        layout.draw(&painter, topLeft);
        painter.restore();
    });
}

void paintLine(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, const QColor &color,
               Qt::Alignment alignment) {
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width());
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, int(alignment | Qt::TextSingleLine), shown);
    painter.restore();
}

// Rounded up, so a box of this height does not cut a fraction off the line.
qreal lineHeight(const QFont &font) { return std::ceil(QFontMetricsF(font).height()); }

} // namespace tovran::MapCardPainting
