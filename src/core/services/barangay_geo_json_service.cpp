/*
 * Loads barangay boundaries from GeoJSON on a worker thread and shares each load among all callers
 * that ask for the same path. load looks in the cache, starts loadFile for a new path and awaits
 * the future; loadFile passes the file's bytes to parse, which works down from the features to the
 * outer ring of each polygon. An error is carried inside LoadOutcome and thrown again to every
 * caller that awaits it.
 */
#include "core/services/barangay_geo_json_service.h"

#include "core/json/json.h"

#include <QFile>
#include <QHash>
#include <QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <exception>

namespace tovran {

namespace {

// Order matters: the first key with usable text wins, so a feature with both "name" and "ADM4_EN"
// takes its name from "name".
const char *const nameKeys[] = {
    "name",       "NAME",      "Name",      "barangay",    "BARANGAY",    "Barangay", "brgy",
    "BRGY",       "Brgy",      "adm4_en",   "ADM4_EN",     "adm4_ref",    "ADM4_REF", "adm4_name",
    "ADM4_NAME",  "name_4",    "NAME_4",    "admin4",      "ADMIN4",      "village",  "VILLAGE",
    "village_nam", "VILLAGE_NAM", "bgy_name", "BGY_NAME",  "brgy_name",   "BRGY_NAME",
};

// A null failure means that the load succeeded, and an empty polygon list is then a valid result.
struct LoadOutcome {
    QList<BarangayMapPolygon> polygons;
    std::exception_ptr failure;
};

// Run-wide: one pending or finished load per asset path, never cleared.
QHash<QString, QFuture<LoadOutcome>> &loadCache() {
    // No lock guards the hash, so load must be called from one thread. The worker function does
    // not touch it.
    static QHash<QString, QFuture<LoadOutcome>> cache;
    return cache;
}

QString featureName(const Json &properties) {
    for (const char *key : nameKeys) {
        const Json &value = jsonMember(properties, key);
        if (value.is_null()) continue;
        const QString text = jsonToText(value).trimmed();
        // Blank text does not end the search, so a later key can still supply the name.
        if (!text.isEmpty()) return text;
    }
    return QStringLiteral("Unnamed Barangay");
}

MapPolygon polygonFromRings(const Json &rings) {
    if (!rings.is_array() || rings.empty()) throw GeoJsonFormatError("A polygon has no rings.");
    // In GeoJSON the first ring is the outer boundary and further rings are holes. The holes are
    // neither kept nor checked.
    const Json &outer = rings.front();
    if (!outer.is_array()) throw GeoJsonFormatError("A polygon ring is not a list.");
    MapPolygon polygon;
    polygon.points.reserve(qsizetype(outer.size()));
    for (const auto &position : outer) {
        if (!position.is_array() || position.size() < 2 || !position[0].is_number() || !position[1].is_number())
            throw GeoJsonFormatError("A position lacks a numeric longitude or latitude.");
        // GeoJSON puts longitude first, while the point takes latitude first: [125.1, 7.9] becomes
        // latitude 7.9, longitude 125.1. Further numbers in a position, such as an altitude, are
        // ignored.
        polygon.points.append({position[1].get<double>(), position[0].get<double>()});
    }
    return polygon;
}

// Other geometry types give an empty list rather than an error, and parse then skips the feature.
QList<MapPolygon> featurePolygons(const Json &geometry) {
    const QString type = jsonToText(jsonMember(geometry, "type"));
    const Json &coordinates = jsonMember(geometry, "coordinates");
    QList<MapPolygon> polygons;
    if (type == QLatin1String("Polygon")) {
        polygons << polygonFromRings(coordinates);
    } else if (type == QLatin1String("MultiPolygon")) {
        if (!coordinates.is_array()) throw GeoJsonFormatError("A MultiPolygon has no coordinate list.");
        for (const auto &part : coordinates) polygons << polygonFromRings(part);
    }
    return polygons;
}

LoadOutcome loadFile(const QString &path) {
    LoadOutcome outcome;
    try {
        // A path that starts with "/" or ":" is used as it stands; "assets/a.geojson" is opened as
        // ":/assets/a.geojson".
        const QString filePath = path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char(':'))
                                     ? path
                                     : QStringLiteral(":/") + path;
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw GeoJsonFormatError("Unable to load asset: " + path.toStdString());
        outcome.polygons = BarangayGeoJsonService::parse(file.readAll());
    } catch (...) {
        // Storing the exception lets the cached future finish with an ordinary value, which every
        // later caller can read and rethrow.
        outcome.failure = std::current_exception();
    }
    return outcome;
}

} // namespace

const QString BarangayGeoJsonService::assetPath = QStringLiteral("assets/geojson/valmorant_city_barangays.geojson");

QList<LatLng> BarangayMapPolygon::allPoints() const {
    QList<LatLng> points;
    for (const auto &polygon : polygons) points += polygon.points;
    return points;
}

std::optional<LatLngBounds> BarangayMapPolygon::bounds() const { return LatLngBounds::fromPoints(allPoints()); }

// A closed square with corners at 0 and 2 is stored as five points. If it starts at 0,0, its
// center comes out as 0.8, 0.8 instead of 1, 1, because that corner counts twice. No points give
// no center, which also avoids a division by zero.
std::optional<LatLng> BarangayMapPolygon::center() const {
    const auto points = allPoints();
    if (points.isEmpty()) return std::nullopt;
    double latitude = 0, longitude = 0;
    for (const auto &point : points) {
        latitude += point.latitude;
        longitude += point.longitude;
    }
    return LatLng{latitude / double(points.size()), longitude / double(points.size())};
}

QCoro::Task<QList<BarangayMapPolygon>> BarangayGeoJsonService::loadFromAsset() { return load(assetPath); }

QCoro::Task<QList<BarangayMapPolygon>> BarangayGeoJsonService::load(QString path) {
    auto &cache = loadCache();
    auto it = cache.find(path);
    // The future enters the cache before the first suspension, so a call made while the file is
    // still being read joins that load.
    if (it == cache.end()) it = cache.insert(path, QtConcurrent::run(loadFile, path));
    // The future is copied because another load may insert into the hash during the await and
    // invalidate the iterator.
    const QFuture<LoadOutcome> future = *it;
    const LoadOutcome outcome = co_await future;
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    co_return outcome.polygons;
}

QList<BarangayMapPolygon> BarangayGeoJsonService::parse(const QByteArray &text) {
    const Json document = parseJson(text);
    if (!document.is_object()) throw GeoJsonFormatError("The boundary file is not a JSON object.");
    const Json &features = jsonMember(document, "features");
    QList<BarangayMapPolygon> result;
    // Null features count as an empty file, whereas a value of another kind is an error.
    if (features.is_null()) return result;
    if (!features.is_array()) throw GeoJsonFormatError("\"features\" is not a list.");
    // One malformed feature throws and so discards the whole file, including the features already
    // read.
    for (const auto &feature : features) {
        if (!feature.is_object()) throw GeoJsonFormatError("A feature is not an object.");
        const Json &propertiesValue = jsonMember(feature, "properties");
        const Json &geometryValue = jsonMember(feature, "geometry");
        const Json properties = propertiesValue.is_null() ? Json::object() : propertiesValue;
        const Json geometry = geometryValue.is_null() ? Json::object() : geometryValue;
        if (!properties.is_object()) throw GeoJsonFormatError("A feature's properties are not an object.");
        if (!geometry.is_object()) throw GeoJsonFormatError("A feature's geometry is not an object.");
        auto polygons = featurePolygons(geometry);
        if (polygons.isEmpty()) continue;
        result.append({featureName(properties), std::move(polygons)});
    }
    // Features that share a name stay separate entries in file order. The comparison goes by
    // character code, so capital letters sort before small ones.
    std::stable_sort(result.begin(), result.end(),
                     [](const BarangayMapPolygon &a, const BarangayMapPolygon &b) { return a.name < b.name; });
    return result;
}

// Gives a key for comparing names, not for display: "  Barangay   Uno " becomes "barangay uno".
QString BarangayGeoJsonService::normalizeName(const QString &name) {
    // Unicode white space: boundary files and the backend may write a no-break
    // or em space where the other writes a plain one.
    return name.simplified().toLower();
}

} // namespace tovran
