#include "core/map/map_label_placement.h"

#include <algorithm>
#include <numeric>

namespace tovran {

namespace {
constexpr qreal gap = 2;

QList<QPointF> defaultLabelSpots(const QSizeF &size) {
    return {{0, 0},
            {0, size.height() + gap},
            {0, -(size.height() + gap)},
            {size.width() + gap, 0},
            {-(size.width() + gap), 0}};
}

QRectF labelBoxAt(const QPointF &centre, const QSizeF &size) {
    return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
}
} // namespace

QList<MapLabelPlacement> placeMapLabels(const QList<MapLabelCandidate> &labels, const QList<QRectF> &obstacles) {
    std::vector<qsizetype> order(size_t(labels.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return labels[a].priority > labels[b].priority; });
    QList<QRectF> taken = obstacles;
    QList<MapLabelPlacement> placed;
    for (const qsizetype index : order) {
        const MapLabelCandidate &label = labels[index];
        const QList<QPointF> spots = label.spots.isEmpty() ? defaultLabelSpots(label.size) : label.spots;
        for (const QPointF &spot : spots) {
            const QRectF box = labelBoxAt(label.anchor + spot, label.size);
            const bool free = std::none_of(taken.cbegin(), taken.cend(), [&](const QRectF &t) { return t.intersects(box); });
            if (!free) continue;
            taken.append(box);
            placed.append({label.key, spot});
            break;
        }
    }
    return placed;
}

} // namespace tovran
