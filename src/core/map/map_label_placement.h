#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace tovran {

// A text or chip drawn near a point of the map, in pixels of one zoom.
struct MapLabelCandidate {
    QString key;
    QPointF anchor;
    QSizeF size;
    // Placed first when higher; equal ones keep their order in the list.
    double priority = 0;
    // Where its centre may go from the anchor, most wanted first. Empty: on
    // the anchor, else just below, above, right or left of it.
    QList<QPointF> spots;
};

struct MapLabelPlacement {
    QString key;
    QPointF offset;  // of the label's centre from its anchor
    bool operator==(const MapLabelPlacement &) const = default;
};

// Labels never print over each other or over what must stay readable (the
// obstacles: station dots and names). Each label, most important first, takes
// its first spot that overlaps nothing already placed; one that fits nowhere
// is left out, so what is dropped is always the least important.
QList<MapLabelPlacement> placeMapLabels(const QList<MapLabelCandidate> &labels, const QList<QRectF> &obstacles);
// The same placement as each label's offset, in the labels' order, or none
// where it was left out: what a placement of thousands needs, without a key
// to write for each.
std::vector<std::optional<QPointF>> placeMapLabelOffsets(const QList<MapLabelCandidate> &labels,
                                                         const QList<QRectF> &obstacles);

} // namespace tovran
