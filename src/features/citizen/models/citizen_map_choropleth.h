#pragma once

#include "core/map/lat_lng.h"
#include "core/map/map_polygon.h"
#include "core/services/barangay_geo_json_service.h"
#include "features/citizen/models/citizen_map_layer_type.h"

#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace tovran {

class AuthSession;

// Where a camera focus goes: nowhere, to a point at a zoom, or around bounds.
struct CitizenMapCameraTarget {
    enum class Kind { none, moveTo, fitBounds };
    Kind kind = Kind::none;
    LatLng center;
    double zoom = 0;
    LatLngBounds bounds;
    QMarginsF padding;

    bool operator==(const CitizenMapCameraTarget &) const = default;
};

// One value label the map shows: a row placed on its boundary's centre.
struct CitizenMapLabel {
    CitizenBarangayWeatherLayer row;
    LatLng place;
    qsizetype boundaryIndex = -1;
    bool own = false;
};

// What the citizen map draws for one state of the page, and where its camera
// focuses go. Pure: the page hands in the boundaries, rows and choices, and
// shows what comes back.
class CitizenMapChoropleth {
public:
    static constexpr double cityZoom = 12.2;
    static constexpr double boundaryCentreZoom = 13.8;
    static constexpr int rankedLabels = 6;
    static constexpr double ownPriority = 999999;
    static inline const QMarginsF boundaryPadding{42, 132, 42, 190};
    // A value label's box, centred on its place unless it had to move.
    static inline const QSizeF labelBox{124, 42};
    static inline const QColor ownColor = QColor::fromRgba(0xFF1D4ED8);
    static inline const QColor noRowColor = QColor::fromRgba(0xFFCBD5E1);

    struct Scene {
        QList<BarangayMapPolygon> boundaries;
        QList<CitizenBarangayWeatherLayer> rows;
        CitizenMapLayerType layer = CitizenMapLayerType::rainfall;
        bool layersShown = true;
        // The selected row's barangay id; ids survive a refresh, rows do not.
        std::optional<qint64> selectedId;
        QString sessionBarangayName;
    };

    // Barangay names compare by this key: case, the word "barangay", the
    // abbreviations "brgy." and "brgy", blanks and punctuation all ignored.
    static QString normalizeKey(const QString &text);

    // The session's barangay name; "Valmorant City" without one.
    static QString sessionBarangayName(const AuthSession *session);

    // First match in list order, or none.
    static std::optional<qsizetype> rowForName(const QString &name, const QList<CitizenBarangayWeatherLayer> &rows);
    static std::optional<qsizetype> boundaryForName(const QString &name, const QList<BarangayMapPolygon> &boundaries);

    static QList<MapPolygon> buildLayerPolygons(const Scene &scene);
    // Up to six labels by reading, plus the citizen's own barangay in front.
    static QList<CitizenMapLabel> buildCompactReadingLabels(const Scene &scene);
    // The ranking weight of a reading; rainfall counts in tenths so that light
    // rain still ranks above none.
    static double labelPriority(CitizenMapLayerType layer, double reading);
    // Where each label's box sits from its place on the screen at this zoom
    // and bearing, or none where it is left out. Labels earlier in the list
    // (the own barangay, then the higher readings) keep their centres; one
    // that would cover an earlier one moves beside its centre or, with no
    // room there either, is not drawn at this zoom.
    static std::vector<std::optional<QPointF>> placeCompactReadingLabels(const QList<CitizenMapLabel> &labels,
                                                                          double zoom, double bearing);

    static CitizenMapCameraTarget cityFocus(const LatLng &cityCentre);
    static CitizenMapCameraTarget ownBarangayFocus(const Scene &scene, const LatLng &cityCentre);
    static CitizenMapCameraTarget boundaryFocus(const BarangayMapPolygon &boundary);
};

} // namespace tovran
