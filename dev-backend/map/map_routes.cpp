/*
 * Answers the server's GET requests for map styles, TileJSON, vector tiles and raster tiles. Style
 * and TileJSON replies are built for the scheme and authority of the incoming request. Both tile
 * routes take the rest of the path, turn it into checked tile numbers and ask the one CityMap
 * instance for the bytes; paths that do not parse get the JSON 404.
 */
#include "map/map_routes.h"

#include "map/basemap_styles.h"
#include "map/city_map.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

namespace devbackend {

namespace {

QString baseUrlOf(const QHttpServerRequest &request) {
    const QUrl url = request.url();
    return url.scheme() + QStringLiteral("://") + url.authority();
}

QHttpServerResponse json(const nlohmann::ordered_json &body) {
    return QHttpServerResponse("application/json", QByteArray::fromStdString(body.dump()));
}

QHttpServerResponse notFound() {
    return QHttpServerResponse("application/json", QByteArrayLiteral("{\"message\":\"Not found.\"}"),
                               QHttpServerResponse::StatusCode::NotFound);
}

// The zoom test comes first because the shifts need z between 0 and 22 to stay inside an int. At z
// = 2 the valid x and y are 0 to 3.
bool validTile(int z, int x, int y) { return z >= 0 && z <= 22 && x >= 0 && y >= 0 && x < (1 << z) && y < (1 << z); }

// "12/3/4.pbf" to its numbers.
bool parseTile(const QString &path, const QString &suffix, int *z, int *x, int *y) {
    if (!path.endsWith(suffix)) return false;
    const QStringList parts = path.chopped(suffix.size()).split(QLatin1Char('/'));
    if (parts.size() != 3) return false;
    // A part that is not a number leaves 0 in its output, so callers use the three numbers only
    // after a true result.
    bool okZ = false, okX = false, okY = false;
    *z = parts[0].toInt(&okZ);
    *x = parts[1].toInt(&okX);
    *y = parts[2].toInt(&okY);
    return okZ && okX && okY && validTile(*z, *x, *y);
}

} // namespace

void registerMapRoutes(QHttpServer &server) {
    server.route(QStringLiteral("/styles/<arg>"), QHttpServerRequest::Method::Get,
                 [](const QString &styleId, const QHttpServerRequest &request) {
                     const auto style = basemapStyle(styleId, baseUrlOf(request));
                     return style.is_null() ? notFound() : json(style);
                 });
    server.route(QStringLiteral("/map/tiles.json"), QHttpServerRequest::Method::Get,
                 [](const QHttpServerRequest &request) { return json(cityTileJson(baseUrlOf(request))); });
    server.route(QStringLiteral("/map/tiles/<arg>"), QHttpServerRequest::Method::Get, [](const QUrl &rest) {
        int z = 0, x = 0, y = 0;
        if (!parseTile(rest.path(), QStringLiteral(".pbf"), &z, &x, &y)) return notFound();
        if (z > CityMap::maxZoom) return notFound();
        const QByteArray tile = CityMap::instance().vectorTile(z, x, y);
        // A tile inside the zoom range with nothing in it is 204, not 404: the address is valid.
        if (tile.isEmpty()) return QHttpServerResponse(QHttpServerResponse::StatusCode::NoContent);
        return QHttpServerResponse("application/x-protobuf", tile);
    });
    server.route(QStringLiteral("/map/raster/<arg>"), QHttpServerRequest::Method::Get, [](const QUrl &rest) {
        int z = 0, x = 0, y = 0;
        if (!parseTile(rest.path(), QStringLiteral(".png"), &z, &x, &y) || z > 19) return notFound();
        return QHttpServerResponse("image/png", CityMap::instance().rasterTile(z, x, y));
    });
}

} // namespace devbackend
