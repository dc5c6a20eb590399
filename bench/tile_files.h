#pragma once

// The tiles the renderer benches draw, and the clock they are timed by.
#include "core/map/tile_id.h"
#include "map/city_map.h"
#include "tools/dense_city_tile.h"
#include "tools/terrain_tile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <ctime>
#include <vector>

namespace tovran::bench {

struct TileFile {
    QString name;
    TileId id;
    QByteArray bytes;
};

// This thread's CPU time: other work on a loaded machine does not count.
inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline QString tileName(const TileId &id) { return QStringLiteral("%1-%2-%3").arg(id.z).arg(id.x).arg(id.y); }

// Every z-x-y.mvt (or .mvt.gz) of a folder, in name order.
inline std::vector<TileFile> tilesIn(const QString &folder) {
    std::vector<TileFile> tiles;
    for (const QFileInfo &info :
         QDir(folder).entryInfoList({QStringLiteral("*.mvt"), QStringLiteral("*.mvt.gz")}, QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString name = info.fileName().section(QLatin1Char('.'), 0, 0);
        const QStringList parts = name.split(QLatin1Char('-'));
        tiles.push_back({name, {parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt()}, file.readAll()});
    }
    return tiles;
}

// The stand-in's generated dense city tile.
inline TileFile generatedCityTile() {
    const devbackend::DenseCityTile generated = devbackend::denseCityTile();
    const TileId id{generated.z, generated.x, generated.y};
    return {tileName(id), id, generated.bytes};
}

// The stand-in's own city tiles around the dense tile at zoom 14 `centre`,
// from the town centre outwards.
inline std::vector<TileFile> standInCityTiles(const TileId &centre) {
    std::vector<TileFile> tiles;
    for (const int z : {12, 13, 14}) {
        const TileId id{z, centre.x >> (14 - z), centre.y >> (14 - z)};
        tiles.push_back({tileName(id), id, devbackend::CityMap::instance().vectorTile(id.z, id.x, id.y)});
    }
    return tiles;
}

inline TileFile terrainTileFile() {
    const devbackend::TerrainTile terrain = devbackend::terrainTile();
    const TileId id{terrain.z, terrain.x, terrain.y};
    return {tileName(id), id, terrain.bytes};
}

// The shared real-world tile sets' folder, or an empty text when the fixtures lack it.
inline QString realWorldTileFolder(const QString &fixtures) {
    for (const QString &candidate : {fixtures + QStringLiteral("/mvt/real-world"), fixtures + QStringLiteral("/real-world")})
        if (QDir(candidate).exists()) return candidate;
    return {};
}

inline const char *const realWorldTileSets[] = {"chicago", "sanfrancisco", "bangkok", "compressed"};

} // namespace tovran::bench
