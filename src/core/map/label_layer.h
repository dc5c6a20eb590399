#pragma once

#include "core/map/map_layer.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace tovran {

// A text centred on a position, with an optional halo.
struct MapLabel {
    LatLng point;
    QString text;
    QFont font;
    QColor color = Qt::black;
    QColor haloColor = Qt::white;
    double haloWidth = 1.5;
};

class LabelLayer : public MapLayer {
    Q_OBJECT
public:
    explicit LabelLayer(QObject *parent = nullptr);

    void setLabels(QList<MapLabel> labels);
    const QList<MapLabel> &labels() const { return labels_; }

    void paint(QPainter &painter, const MapViewport &viewport) override;

private:
    QList<MapLabel> labels_;
    // Each label drawn once with its halo; blitted afterwards.
    QList<QImage> images_;
    qreal imageRatio_ = 0;
};

// Draws a text with a halo into a transparent image of the given pixel ratio.
QImage renderHaloText(const QString &text, const QFont &font, const QColor &color, const QColor &halo,
                      double haloWidth, qreal devicePixelRatio);

} // namespace tovran
