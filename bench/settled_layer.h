#pragma once

// Waiting for a basemap layer to draw all it wants before a bench times it.
#include "core/map/vector/vector_tile_layer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <cstdio>

namespace tovran::bench {

// Calls `paint` until the layer's last paint showed every tile drawn and its
// workers are idle, waiting for them between paints: a frame is only timed
// once nothing is still arriving. Gives up after a minute, and says so: the
// frames timed after it would not be a settled view's.
template <typename Paint>
bool paintUntilSettled(VectorTileLayer &layer, Paint &&paint) {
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
    const bool settled = layer.lastPaintComplete() && layer.isIdle();
    if (!settled) std::fprintf(stderr, "The basemap did not settle: tiles in view were still being drawn after a minute.\n");
    return settled;
}

} // namespace tovran::bench
