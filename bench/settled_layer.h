#pragma once

// Waiting for a basemap layer to draw all it wants before a bench times it.
#include "core/map/vector/vector_tile_layer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace tovran::bench {

// Calls `paint` until the layer's last paint showed every tile drawn and its
// workers are idle, waiting for them between paints: a frame is only timed
// once nothing is still arriving. Gives up after a minute.
template <typename Paint>
void paintUntilSettled(VectorTileLayer &layer, Paint &&paint) {
    QElapsedTimer wait;
    wait.start();
    do {
        paint();
        if (!layer.isIdle()) {
            QEventLoop loop;
            QObject::connect(&layer, &VectorTileLayer::idle, &loop, &QEventLoop::quit);
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
        }
    } while ((!layer.lastPaintComplete() || !layer.isIdle()) && wait.elapsed() < 60000);
}

} // namespace tovran::bench
