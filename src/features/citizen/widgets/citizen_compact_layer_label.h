#pragma once

#include "features/citizen/models/citizen_map_layer_type.h"

#include <QColor>
#include <QString>

class QPainter;
class QRectF;

namespace tovran {

// The small value pill a barangay carries on the map: the layer's icon in the
// reading's colour and the reading with its unit; no name, so that it stays
// small enough to sit inside a barangay.
struct CitizenCompactLayerLabel {
    QString icon;
    QColor color;
    QString text;
    bool own = false;

    static constexpr qreal minWidth = 74;
    static constexpr qreal maxWidth = 116;

    static CitizenCompactLayerLabel of(CitizenMapLayerType layer, const CitizenBarangayWeatherLayer &row, bool own);
    // Drawn centred in `box` (the marker's 124 × 42 box).
    void paint(QPainter &painter, const QRectF &box) const;
    // Labels that look the same share one picture.
    quint64 contentKey() const;

    bool operator==(const CitizenCompactLayerLabel &) const = default;
};

} // namespace tovran
