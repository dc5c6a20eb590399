#pragma once

class QHttpServer;

namespace devbackend {

// Basemap styles ("/styles/<id>"), the city's TileJSON ("/map/tiles.json"),
// its vector tiles ("/map/tiles/{z}/{x}/{y}.pbf") and raster tiles
// ("/map/raster/{z}/{x}/{y}.png").
void registerMapRoutes(QHttpServer &server);

} // namespace devbackend
