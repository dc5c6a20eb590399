/*
 * Draws text labels centred on map positions. Rendering text with a halo is costly, so paint
 * renders the labels into images once and then only copies those images to the screen. The images
 * match the labels by index and are made for one device pixel ratio; a new list of labels or
 * another ratio makes paint build them again.
 */
#include "core/map/label_layer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tovran {

QImage renderHaloText(const QString &text, const QFont &font, const QColor &color, const QColor &halo,
                      double haloWidth, qreal devicePixelRatio) {
    const QFontMetricsF metrics(font);
    // Room for the halo on each side, plus one unit for soft edges. A halo of 1.5 gives a margin
    // of 3.
    const double margin = std::ceil(haloWidth) + 1;
    const QStringList lines = text.split(QLatin1Char('\n'));
    double width = 0;
    for (const auto &line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    const double height = metrics.height() * double(lines.size());
    // The size is in device pixels: a text 40 wide and 20 high with margin 3 at ratio 2 needs 92
    // by 52.
    QImage image(QSize(int(std::ceil((width + 2 * margin) * devicePixelRatio)),
                       int(std::ceil((height + 2 * margin) * devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that the drawing below can work in logical units.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double lineWidth = metrics.horizontalAdvance(lines[i]);
        // Each line is centred within the widest one. addText takes the baseline, not the top,
        // hence the ascent.
        path.addText(margin + (width - lineWidth) / 2, margin + metrics.ascent() + metrics.height() * double(i), font,
                     lines[i]);
    }
    if (haloWidth > 0 && halo.alpha() > 0) {
        // A stroke is centred on the outline, so only half of its width falls outside the letters;
        // doubling it gives the requested halo.
        QPen pen(halo, haloWidth * 2);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(path, pen);
    }
    // Filled after the stroke, so the text covers the half of the halo that lies inside the
    // letters.
    painter.fillPath(path, color);
    return image;
}

LabelLayer::LabelLayer(QObject *parent) : MapLayer(Kind::labels, parent) {}

void LabelLayer::setLabels(QList<MapLabel> labels) {
    labels_ = std::move(labels);
    // Needed even when the count is unchanged: paint compares only the counts and would otherwise
    // go on showing the old texts.
    images_.clear();
    emit changed();
}

void LabelLayer::paint(QPainter &painter, const MapViewport &viewport) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (images_.size() != labels_.size() || ratio != imageRatio_) {
        images_.clear();
        for (const auto &label : std::as_const(labels_))
            images_ << renderHaloText(label.text, label.font, label.color, label.haloColor, label.haloWidth, ratio);
        imageRatio_ = ratio;
    }
    const QRectF visible(QPointF(0, 0), viewport.size());
    for (qsizetype i = 0; i < labels_.size(); ++i) {
        const QSizeF size = images_[i].deviceIndependentSize();
        const QPointF center = viewport.toScreen(labels_[i].point);
        const QRectF box(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height());
        // The whole box is tested, not the centre, so a label partly in view at an edge is still
        // drawn. Only the centre goes through the viewport's transform, so the bearing does not
        // tilt the text.
        if (box.intersects(visible)) painter.drawImage(box.topLeft(), images_[i]);
    }
}

} // namespace tovran
