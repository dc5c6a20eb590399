/*
 * Matches a chosen barangay name against the loaded boundaries and turns the result into button
 * text, a picker list or a camera box. The functions keep no state; the choice and the boundaries
 * come in as arguments. A blank choice is turned away before it is compared with a name, and
 * matching uses the normalised form while the labels and the list keep the original letters.
 */
#include "features/monitoring_map/models/barangay_focus_rules.h"

#include <algorithm>

namespace tovran {

bool hasBarangaySelection(const std::optional<QString> &chosen) { return chosen && !chosen->trimmed().isEmpty(); }

QString barangayButtonLabel(const std::optional<QString> &chosen) {
    if (!hasBarangaySelection(chosen)) return QStringLiteral("Select Barangay");
    return QStringLiteral("Barangay: ") + chosen->trimmed();
}

bool isBarangaySelected(const std::optional<QString> &chosen, const QString &name) {
    if (!hasBarangaySelection(chosen)) return false;
    return BarangayGeoJsonService::normalizeName(*chosen) == BarangayGeoJsonService::normalizeName(name);
}

QStringList filterBarangays(const QList<BarangayMapPolygon> &boundaries, const QString &search) {
    QStringList names;
    names.reserve(boundaries.size());
    for (const auto &barangay : boundaries) names << barangay.name;
    // Ordinal on purpose: the same order on every machine, whatever its locale.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a < b; });
    const QString query = BarangayGeoJsonService::normalizeName(search);
    // Tested after normalising, so a search of blanks returns the whole sorted list.
    if (query.isEmpty()) return names;
    QStringList kept;
    for (const QString &name : names)
        if (BarangayGeoJsonService::normalizeName(name).contains(query)) kept << name;
    return kept;
}

std::optional<BarangayMapPolygon> findSelectedBarangay(const QList<BarangayMapPolygon> &boundaries,
                                                       const std::optional<QString> &chosen) {
    if (!hasBarangaySelection(chosen)) return std::nullopt;
    const QString wanted = BarangayGeoJsonService::normalizeName(*chosen);
    for (const auto &barangay : boundaries)
        if (BarangayGeoJsonService::normalizeName(barangay.name) == wanted) return barangay;
    return std::nullopt;
}

std::optional<LatLngBounds> cityBoundaryBounds(const QList<BarangayMapPolygon> &boundaries) {
    std::optional<LatLngBounds> bounds;
    for (const auto &barangay : boundaries) {
        // A barangay without bounds is skipped and the first one with bounds starts the box, so
        // the result stays empty when none has a point.
        if (const auto own = barangay.bounds()) {
            if (bounds) bounds->extend(*own);
            else bounds = own;
        }
    }
    return bounds;
}

std::optional<BarangayCameraTarget> barangayCameraTarget(const QList<BarangayMapPolygon> &boundaries,
                                                         const std::optional<QString> &chosen) {
    // A name that matches nothing, or a match without bounds, falls through to the city view.
    if (const auto selected = findSelectedBarangay(boundaries, chosen))
        if (const auto bounds = selected->bounds()) return BarangayCameraTarget{*bounds, 58};
    if (const auto city = cityBoundaryBounds(boundaries)) return BarangayCameraTarget{*city, 32};
    return std::nullopt;
}

} // namespace tovran
