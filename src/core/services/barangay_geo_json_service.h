#pragma once

#include "core/map/lat_lng.h"
#include "core/map/map_polygon.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <stdexcept>

namespace tovran {

// One barangay boundary: its name and the outer rings of its polygons.
struct BarangayMapPolygon {
    QString name;
    QList<MapPolygon> polygons;

    QList<LatLng> allPoints() const;
    std::optional<LatLngBounds> bounds() const;
    // Plain mean of every stored point, a ring's repeated closing point included.
    std::optional<LatLng> center() const;
};

// A boundary file whose shape is not the GeoJSON the maps can read.
class GeoJsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The city's barangay boundaries, read once per run from the shipped GeoJSON.
class BarangayGeoJsonService {
public:
    static const QString assetPath;

    // Every screen gets the same load: the file is read and parsed at most once
    // per run, and a failed load stays failed.
    static QCoro::Task<QList<BarangayMapPolygon>> loadFromAsset();
    // The same for another asset path (relative paths are Qt resources, absolute ones files).
    static QCoro::Task<QList<BarangayMapPolygon>> load(QString path);

    // Parses GeoJSON text; throws GeoJsonFormatError or the JSON parser's error.
    static QList<BarangayMapPolygon> parse(const QByteArray &text);

    static QString normalizeName(const QString &name);
};

} // namespace tovran
