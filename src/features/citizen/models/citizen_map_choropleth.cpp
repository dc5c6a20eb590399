/*
 * Works out what the citizen map draws and where its camera goes, from a Scene handed in by the
 * caller. Boundaries, weather rows and the session's barangay are joined by name through
 * normalizeKey, not by id. Polygons and labels are built separately from the same scene; the
 * chosen labels are then placed for a given zoom and bearing, with list order as their priority.
 * The focus functions return a camera target and move nothing themselves.
 */
#include "features/citizen/models/citizen_map_choropleth.h"

#include "core/auth/auth_session.h"
#include "core/map/map_camera.h"
#include "core/map/map_label_placement.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tovran {

namespace {

// The colour is taken by value, so the shared constants passed in stay unchanged. Alpha runs from
// 0 to 1.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

// Reduces a name to the key used in every comparison here. "Brgy. San Jose 2" and "Barangay
// San-Jose 2" both become "sanjose2". Only a to z and 0 to 9 survive, so an accented letter is
// dropped, not replaced by its plain form.
QString CitizenMapChoropleth::normalizeKey(const QString &text) {
    QString key = text.toLower();
    key.remove(QStringLiteral("barangay"));
    key.remove(QStringLiteral("brgy."));
    key.remove(QStringLiteral("brgy"));
    QString kept;
    kept.reserve(key.size());
    for (const QChar c : key) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            kept.append(c);
    }
    return kept;
}

// Tries the session's barangay scope first, then the name in its raw barangay data, and falls back
// to the city when there is no session or neither source gives a name.
QString CitizenMapChoropleth::sessionBarangayName(const AuthSession *session) {
    if (session) {
        if (const auto scope = session->barangayScope()) return scope->name;
        if (const auto &raw = session->barangay()) {
            const Json &name = jsonMember(*raw, "name");
            if (!name.is_null()) return jsonToText(name);
        }
    }
    return QStringLiteral("Valmorant City");
}

// Scans the rows in order and returns the first match, so of two rows with the same key the later
// one is not used. The index is valid only for the list passed in.
std::optional<qsizetype> CitizenMapChoropleth::rowForName(const QString &name,
                                                          const QList<CitizenBarangayWeatherLayer> &rows) {
    const QString key = normalizeKey(name);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (normalizeKey(rows[i].barangay.name) == key) return i;
    }
    return std::nullopt;
}

// Uses the same key as rowForName, so a spelling that finds its row finds its boundary by the same
// rule.
std::optional<qsizetype> CitizenMapChoropleth::boundaryForName(const QString &name,
                                                               const QList<BarangayMapPolygon> &boundaries) {
    const QString key = normalizeKey(name);
    for (qsizetype i = 0; i < boundaries.size(); ++i) {
        if (normalizeKey(boundaries[i].name) == key) return i;
    }
    return std::nullopt;
}

QList<MapPolygon> CitizenMapChoropleth::buildLayerPolygons(const Scene &scene) {
    QList<MapPolygon> polygons;
    const QString ownKey = normalizeKey(scene.sessionBarangayName);
    // With the layers off, only the session's own barangay is outlined, and nothing is drawn when
    // its name matches no boundary.
    if (!scene.layersShown) {
        const auto own = boundaryForName(scene.sessionBarangayName, scene.boundaries);
        if (!own) return polygons;
        // The loop copies each polygon, so the styling never reaches the scene's boundaries. A
        // barangay made of several polygons gets the same style on each.
        for (MapPolygon polygon : scene.boundaries[*own].polygons) {
            polygon.fillColor = withAlpha(ownColor, 0.1);
            polygon.borderColor = ownColor;
            polygon.borderWidth = 2.3;
            polygons.append(std::move(polygon));
        }
        return polygons;
    }
    for (const BarangayMapPolygon &boundary : scene.boundaries) {
        const auto rowIndex = rowForName(boundary.name, scene.rows);
        const CitizenBarangayWeatherLayer *row = rowIndex ? &scene.rows[*rowIndex] : nullptr;
        // Selection is matched by the row's id, so a boundary without a row cannot appear
        // selected.
        const bool selected = row && scene.selectedId && row->barangay.id == *scene.selectedId;
        const bool own = normalizeKey(boundary.name) == ownKey;
        const QColor base = row ? CitizenMapLayerTypeX::colorFor(scene.layer, *row) : noRowColor;
        // Faintest without a row, strongest when selected. The citizen's own barangay gets no
        // stronger fill: unselected and with a row it has 0.28, and stands out by its border
        // alone.
        const double fillAlpha = !row ? 0.06 : selected ? 0.38 : 0.28;
        for (MapPolygon polygon : boundary.polygons) {
            polygon.fillColor = withAlpha(base, fillAlpha);
            polygon.borderColor = selected || own ? ownColor : withAlpha(base, 0.7);
            polygon.borderWidth = selected || own ? 2.4 : 1.0;
            polygons.append(std::move(polygon));
        }
    }
    return polygons;
}

double CitizenMapChoropleth::labelPriority(CitizenMapLayerType layer, double reading) {
    const double scaled = layer == CitizenMapLayerType::rainfall ? reading * 10 : reading;
    // std::round rounds halves away from zero; a value that is no number ranks last.
    return std::isfinite(scaled) ? std::round(scaled) : -HUGE_VAL;
}

// Picks which barangays get a value label. A boundary takes part only if it has a row, a centre
// and a reading for the layer; the candidates are ranked, cut to rankedLabels, and the citizen's
// own is added if it is not among them.
QList<CitizenMapLabel> CitizenMapChoropleth::buildCompactReadingLabels(const Scene &scene) {
    QList<CitizenMapLabel> labels;
    if (!scene.layersShown || scene.rows.isEmpty()) return labels;
    const QString ownKey = normalizeKey(scene.sessionBarangayName);
    struct Candidate {
        CitizenMapLabel label;
        double priority = 0;
    };
    QList<Candidate> candidates;
    for (qsizetype i = 0; i < scene.boundaries.size(); ++i) {
        const BarangayMapPolygon &boundary = scene.boundaries[i];
        const auto rowIndex = rowForName(boundary.name, scene.rows);
        if (!rowIndex) continue;
        const auto centre = boundary.center();
        if (!centre) continue;
        const CitizenBarangayWeatherLayer &row = scene.rows[*rowIndex];
        const auto reading = CitizenMapLayerTypeX::reading(scene.layer, row);
        if (!reading) continue;
        const bool own = normalizeKey(row.barangay.name) == ownKey;
        // The own barangay is ranked by a fixed priority instead of its reading, so a low value
        // does not lower its place.
        candidates.append({{row, *centre, i, own}, own ? ownPriority : labelPriority(scene.layer, *reading)});
    }
    // Equal priorities keep the order of the boundaries, so the same scene gives the same labels
    // each time.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.priority > b.priority; });
    // Must follow the sort, since the cut drops whatever stands at the end.
    if (candidates.size() > rankedLabels) candidates.resize(rankedLabels);
    bool ownKept = false;
    for (const Candidate &candidate : candidates) {
        labels.append(candidate.label);
        ownKept = ownKept || candidate.label.own;
    }
    if (!ownKept) {
        // The citizen's own barangay is always labelled, with "--" when it has no reading.
        const auto rowIndex = rowForName(scene.sessionBarangayName, scene.rows);
        const auto boundaryIndex = boundaryForName(scene.sessionBarangayName, scene.boundaries);
        if (rowIndex && boundaryIndex) {
            // Added at the front because placement favours earlier labels. The list can then hold
            // one more than rankedLabels.
            if (const auto centre = scene.boundaries[*boundaryIndex].center())
                labels.prepend({scene.rows[*rowIndex], *centre, *boundaryIndex, true});
        }
    }
    return labels;
}

// Earlier labels get the higher priority: three labels are passed with 3, 2 and 1. Both the
// projected points and the result depend on zoom and bearing, so a change in either calls for a
// new placement.
std::vector<std::optional<QPointF>>
CitizenMapChoropleth::placeCompactReadingLabels(const QList<CitizenMapLabel> &labels, double zoom, double bearing) {
    // Labels stay upright while the map turns, so they meet as the screen
    // shows them: turned, but without the pan, which moves all alike. A pan
    // therefore never moves or hides a label.
    const QTransform turned = QTransform().rotate(-bearing);
    // Only straight above or below: set sideways, a value lands over the
    // neighbouring barangay and reads as its own.
    const double step = labelBox.height() + 2;
    // The offsets are listed as on the place itself, then below, then above, as y grows downwards
    // on screen. The step is the box height plus 2, so a shifted label clears an unshifted one at
    // the same point.
    const QList<QPointF> spots{{0, 0}, {0, step}, {0, -step}};
    QList<MapLabelCandidate> candidates;
    candidates.reserve(labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i)
        candidates.append({QString(), turned.map(WebMercator::project(labels[i].place, zoom)), labelBox,
                           double(labels.size() - i), spots});
    return placeMapLabelOffsets(candidates, {});
}

CitizenMapCameraTarget CitizenMapChoropleth::cityFocus(const LatLng &cityCentre) {
    CitizenMapCameraTarget target;
    target.kind = CitizenMapCameraTarget::Kind::moveTo;
    target.center = cityCentre;
    target.zoom = cityZoom;
    return target;
}

// Prefers the extent of the shape, which fits the zoom to its size; a centre alone gets a fixed
// zoom. With neither, the target is returned with its default values.
CitizenMapCameraTarget CitizenMapChoropleth::boundaryFocus(const BarangayMapPolygon &boundary) {
    CitizenMapCameraTarget target;
    if (const auto bounds = boundary.bounds()) {
        target.kind = CitizenMapCameraTarget::Kind::fitBounds;
        target.bounds = *bounds;
        target.padding = boundaryPadding;
    } else if (const auto centre = boundary.center()) {
        target.kind = CitizenMapCameraTarget::Kind::moveTo;
        target.center = *centre;
        target.zoom = boundaryCentreZoom;
    }
    return target;
}

CitizenMapCameraTarget CitizenMapChoropleth::ownBarangayFocus(const Scene &scene, const LatLng &cityCentre) {
    const auto own = boundaryForName(scene.sessionBarangayName, scene.boundaries);
    // Covers a session whose name matches no boundary, such as one that fell back to the city's
    // name when no boundary bears it.
    if (!own) return cityFocus(cityCentre);
    return boundaryFocus(scene.boundaries[*own]);
}

} // namespace tovran
