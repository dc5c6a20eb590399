#pragma once

#include "core/map/lat_lng.h"
#include "core/services/barangay_geo_json_service.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovran {

// A chosen barangay counts only when it has a non-blank character: a name of
// blanks is no choice at all.
bool hasBarangaySelection(const std::optional<QString> &chosen);

// "Barangay: <name>" with a choice, else "Select Barangay".
QString barangayButtonLabel(const std::optional<QString> &chosen);

// Whether the picker's entry `name` is the chosen barangay, compared in the
// normalised form (trimmed, lower case, one blank between words).
bool isBarangaySelected(const std::optional<QString> &chosen, const QString &name);

// The picker's list: the barangay names sorted by plain ordinal comparison
// (capitals before small letters), kept when their normalised name contains
// the normalised search text; all of them for a blank search.
QStringList filterBarangays(const QList<BarangayMapPolygon> &boundaries, const QString &search);

// The boundary of the chosen barangay: the first whose normalised name equals
// the normalised choice; none without a choice or a match.
std::optional<BarangayMapPolygon> findSelectedBarangay(const QList<BarangayMapPolygon> &boundaries,
                                                       const std::optional<QString> &chosen);

// Where the camera goes when a barangay is chosen, cleared, or the city focus
// turns on: the chosen barangay with 58 pixels around it, else the whole city
// with 32; none while no boundary has a point.
struct BarangayCameraTarget {
    LatLngBounds bounds;
    double padding = 0;
};
std::optional<BarangayCameraTarget> barangayCameraTarget(const QList<BarangayMapPolygon> &boundaries,
                                                         const std::optional<QString> &chosen);

// The bounding box of every point of every barangay.
std::optional<LatLngBounds> cityBoundaryBounds(const QList<BarangayMapPolygon> &boundaries);

} // namespace tovran
