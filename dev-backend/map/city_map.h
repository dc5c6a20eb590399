#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointF>
#include <QString>
#include <QVariant>

#include <utility>

namespace devbackend {

class Random;

// One feature of the fictional city in the OpenMapTiles schema; positions
// are (longitude, latitude).
struct CityFeature {
    QString layer;
    int type = 0;  // 1 point, 2 line, 3 polygon
    QList<QList<QPointF>> parts;
    QList<std::pair<QString, QVariant>> properties;
    int minZoom = 0;
};

// One property of a feature.
inline std::pair<QString, QVariant> prop(const char *key, QVariant value) {
    return {QString::fromLatin1(key), std::move(value)};
}

// Valmorant City's map: water, land cover and use, roads, buildings,
// boundaries and places, cut into Mapbox Vector Tiles and PNG tiles.
class CityMap {
public:
    static const CityMap &instance();

    const QList<CityFeature> &features() const { return features_; }
    // Encoded vector tile; empty when nothing of the city falls in it.
    QByteArray vectorTile(int z, int x, int y) const;
    // A PNG raster tile drawn from the same data (256 pixels).
    QByteArray rasterTile(int z, int x, int y) const;

    static constexpr double centerLatitude = 14.20;
    static constexpr double centerLongitude = 121.15;
    static constexpr int maxZoom = 14;

private:
    CityMap();
    void build();
    bool addSeededBarangays();
    void addGridBarangays(Random &random);

    QList<CityFeature> features_;
    mutable QMutex mutex_;
    mutable QHash<QString, QByteArray> vectorCache_;
    mutable QHash<QString, QByteArray> rasterCache_;
};

// Cuts features into one Mapbox Vector Tile (extent 4096, a 64-unit buffer).
QByteArray encodeVectorTile(const QList<CityFeature> &features, int z, int x, int y);

} // namespace devbackend
