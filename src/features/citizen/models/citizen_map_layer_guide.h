#pragma once

#include "features/citizen/models/citizen_map_layer_type.h"

#include <QColor>
#include <QList>
#include <QString>

namespace tovran {

// What the guide panel says about a layer: its basis, a description and its
// levels with their ranges. The swatches are the map's colours, except that
// the guide's green is a lighter one that reads better as a small square.
struct CitizenMapLayerGuide {
    struct Level {
        QString label;
        QString range;
        QColor swatch;
    };

    QString basis;
    QString description;
    QList<Level> levels;

    static CitizenMapLayerGuide of(CitizenMapLayerType layer);
};

} // namespace tovran
