#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace devbackend {

// The basemap style documents the stand-in backend serves, our own, in the
// OpenMapTiles schema: "bright", "liberty", "dark" and "positron".
// `baseUrl` is the server's own address; null for an unknown identifier.
nlohmann::ordered_json basemapStyle(const QString &styleId, const QString &baseUrl);
QStringList basemapStyleIds();

// TileJSON of the city's vector tiles.
nlohmann::ordered_json cityTileJson(const QString &baseUrl);

} // namespace devbackend
