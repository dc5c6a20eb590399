/*
 * Generates the basemap documents that a vector map client loads: a style for each of four
 * palettes and the TileJSON that describes the city's tiles. basemapStyle picks a palette, and
 * buildLayers turns it into the same list of layers for every style, differing in colours and in
 * the notation of filters and zoom functions. The style names the TileJSON address as its source,
 * and the TileJSON in turn names the tile address. Source layer names and class values have to
 * match what the tiles contain, since a filter that matches nothing simply draws nothing.
 */
#include "map/basemap_styles.h"

#include "map/city_map.h"

namespace devbackend {

namespace {

using Json = nlohmann::ordered_json;

// The palettes below fill this by position, so a colour added or moved here must be added or moved
// in all four, or the later colours shift silently to the wrong features.
struct Palette {
    const char *background, *water, *waterLine, *wood, *grass, *farmland, *residential, *commercial, *industrial,
        *park, *building, *buildingOutline, *boundary, *casing, *trunk, *primary, *secondary, *tertiary, *minor, *path,
        *label, *labelHalo, *waterLabel, *roadLabel;
    bool legacy;  // write filters and zoom functions in the legacy forms
};

const Palette bright{"#f8f4f0", "#a0c8f0", "#a0c8f0", "#cfe4b5", "#d8e8c8", "#eef0d5", "#ebe4dc", "#f2dad9", "#e8dbe8",
                     "#c8e6b0", "#dfd6cc", "#cbbfb2", "#9e9cab", "#cfc4b6", "#f9b29c", "#fcd6a4", "#f7fabf", "#ffffff",
                     "#ffffff", "#c4b8a8", "#333333", "#ffffff", "#3f6fa0", "#555555", false};
// The one palette with the legacy flag set. Its style uses "stops" functions, plain property names
// in filters and "{name}" labels where the other three use expressions.
const Palette liberty{"#f6f1e7", "#9ec7e8", "#8fbde3", "#b7d89b", "#cde8b2", "#f1efd2", "#ece3d6", "#f5d9d2", "#e3d6ea",
                      "#b5dca0", "#e3d4c2", "#c9b8a3", "#8f7f9e", "#c7b89f", "#e892a2", "#fcb68f", "#f7e7a1", "#fdfdf5",
                      "#ffffff", "#b89b7a", "#2f2f2f", "#ffffff", "#2f5f8f", "#4a4a4a", true};
const Palette dark{"#0f1419", "#1c2c3c", "#1c2c3c", "#15201a", "#17221b", "#151a16", "#181c22", "#1f1c22", "#1c1a24",
                   "#16231a", "#22272e", "#2b313a", "#596270", "#0f1419", "#4a4f59", "#3d434c", "#343a42", "#2d3239",
                   "#262b31", "#2f343b", "#a7b0ba", "#0f1419", "#5f7f9f", "#808a95", false};
const Palette positron{"#f2f3f0", "#c2d5e6", "#c2d5e6", "#e3eadc", "#e8eee1", "#eef0e8", "#ecedea", "#eeebea", "#ebeaee",
                       "#dfe8d8", "#e4e4e1", "#d9d9d6", "#b9b9c4", "#e0e0dc", "#ffffff", "#ffffff", "#ffffff", "#ffffff",
                       "#ffffff", "#d5d5d0", "#6b6b6b", "#ffffff", "#7a9bb8", "#8a8a8a", false};

// A value that grows with the zoom, held constant outside the first and last stop. With base 1 the
// growth is linear: stops 8 to 0.6 and 14 to 0.9 give 0.75 at zoom 11. A base above 1 puts more of
// the growth near the upper stop. Stops must be given in rising zoom order, which the renderer
// requires.
Json zoomRamp(const Palette &p, double base, std::initializer_list<std::pair<double, double>> stops) {
    if (p.legacy) {
        Json out{{"base", base}, {"stops", Json::array()}};
        for (const auto &[zoom, value] : stops) out["stops"].push_back({zoom, value});
        return out;
    }
    // Arrays are spelled out with Json::array because the library reads a braced list made up of
    // pairs that start with a text as an object.
    Json out = Json::array({"interpolate", Json::array({"exponential", base}), Json::array({"zoom"})});
    for (const auto &[zoom, value] : stops) {
        out.push_back(zoom);
        out.push_back(value);
    }
    return out;
}

// A filter for features whose class is one of those given. For wood and forest the legacy form is
// ["in", "class", "wood", "forest"], the other ["match", ["get", "class"], ["wood", "forest"],
// true, false].
Json classIs(const Palette &p, std::initializer_list<const char *> classes) {
    if (p.legacy) {
        Json out = Json::array({"in", "class"});
        for (const char *c : classes) out.push_back(c);
        return out;
    }
    Json list = Json::array();
    for (const char *c : classes) list.push_back(c);
    return Json::array({"match", Json::array({"get", "class"}), list, true, false});
}

// The part that the layers have in common. A null source layer leaves out both source keys, as the
// background layer needs, since it draws no tile data.
Json layer(const char *id, const char *type, const char *sourceLayer) {
    Json out{{"id", id}, {"type", type}};
    if (sourceLayer) {
        out["source"] = "openmaptiles";
        out["source-layer"] = sourceLayer;
    }
    return out;
}

// The legacy text is a token that the renderer replaces with the feature's name. The expression
// takes the English name first and falls back to the plain one when that is missing.
Json nameField(const Palette &p) {
    if (p.legacy) return "{name}";
    return Json::array({"coalesce", Json::array({"get", "name_en"}), Json::array({"get", "name"})});
}

// Builds the layers from the bottom up, since the renderer draws them in list order: ground,
// water, buildings, boundaries, roads, then labels. Moving a block changes what covers what, and
// the layer ids must stay unique within the style.
Json buildLayers(const Palette &p) {
    Json layers = Json::array();
    Json background = layer("background", "background", nullptr);
    background["paint"] = {{"background-color", p.background}};
    layers.push_back(background);

    // Farmland, grass and wood share one source layer and are told apart by class, each with a
    // colour of its own.
    Json farmland = layer("landcover-farmland", "fill", "landcover");
    farmland["filter"] = classIs(p, {"farmland"});
    farmland["paint"] = {{"fill-color", p.farmland}};
    layers.push_back(farmland);
    Json grass = layer("landcover-grass", "fill", "landcover");
    grass["filter"] = classIs(p, {"grass"});
    grass["paint"] = {{"fill-color", p.grass}, {"fill-opacity", 0.8}};
    layers.push_back(grass);
    Json wood = layer("landcover-wood", "fill", "landcover");
    wood["filter"] = classIs(p, {"wood", "forest"});
    // Woods grow from 60 to 90 percent opacity between zoom 8 and 14, so the ground colour shows
    // through less as one zooms in.
    wood["paint"] = {{"fill-color", p.wood}, {"fill-opacity", zoomRamp(p, 1, {{8, 0.6}, {14, 0.9}})}};
    layers.push_back(wood);

    Json residential = layer("landuse-residential", "fill", "landuse");
    residential["filter"] = classIs(p, {"residential", "suburb", "neighbourhood"});
    residential["paint"] = {{"fill-color", p.residential}};
    layers.push_back(residential);
    Json commercial = layer("landuse-commercial", "fill", "landuse");
    commercial["filter"] = classIs(p, {"commercial", "retail"});
    commercial["paint"] = {{"fill-color", p.commercial}};
    layers.push_back(commercial);
    Json industrial = layer("landuse-industrial", "fill", "landuse");
    industrial["filter"] = classIs(p, {"industrial"});
    industrial["paint"] = {{"fill-color", p.industrial}};
    layers.push_back(industrial);
    // Takes in schools as well as cemeteries. The palette has no colour for either, so the layer
    // borrows the grass colour and sets itself apart with an outline in the boundary colour.
    Json cemetery = layer("landuse-cemetery", "fill", "landuse");
    cemetery["filter"] = classIs(p, {"cemetery", "school"});
    cemetery["paint"] = {{"fill-color", p.grass}, {"fill-outline-color", p.boundary}};
    layers.push_back(cemetery);
    Json park = layer("park", "fill", "park");
    park["paint"] = {{"fill-color", p.park}, {"fill-opacity", 0.7}};
    layers.push_back(park);

    Json waterway = layer("waterway", "line", "waterway");
    waterway["layout"] = {{"line-cap", "round"}};
    // Written out instead of using zoomRamp, because the newer form needs an expression at its
    // stops: at zoom 14 a river is 5 wide and other waterways 1.5, and at 18 all are 14. The class
    // choice sits inside the stops since the zoom may only be read by the outermost interpolation.
    // The legacy form gives every class the river's widths.
    waterway["paint"] = {{"line-color", p.waterLine},
                         {"line-width", p.legacy ? Json{{"base", 1.3}, {"stops", {{8, 1}, {14, 5}, {18, 14}}}}
                                                 : Json::array({"interpolate", Json::array({"exponential", 1.3}),
                                                                Json::array({"zoom"}), 8,
                                                                Json::array({"match", Json::array({"get", "class"}), "river", 1, 0.5}),
                                                                14,
                                                                Json::array({"match", Json::array({"get", "class"}), "river", 5, 1.5}),
                                                                18, 14})}};
    layers.push_back(waterway);
    // After the waterway lines, so that water areas cover the lines running through them.
    Json water = layer("water", "fill", "water");
    water["paint"] = {{"fill-color", p.water}};
    layers.push_back(water);

    Json building = layer("building", "fill", "building");
    // The same zoom as the first opacity stop: buildings appear half transparent at 13, reach 0.75
    // at 14 and are solid from 15.
    building["minzoom"] = 13;
    building["paint"] = {{"fill-color", p.building},
                         {"fill-outline-color", p.buildingOutline},
                         {"fill-opacity", zoomRamp(p, 1, {{13, 0.5}, {15, 1}})}};
    layers.push_back(building);

    Json city = layer("boundary-city", "line", "boundary");
    // The level is compared as a number, so a tile that carried it as text would not match. The
    // legacy filter names the property directly, the expression has to fetch it.
    city["filter"] = p.legacy ? Json::array({"==", "admin_level", 8})
                              : Json::array({"==", Json::array({"get", "admin_level"}), 8});
    // Dashes are measured in line widths: at zoom 14 the line is 2.5 wide, so 4 and 2 make dashes
    // of 10 and gaps of 5 pixels.
    city["paint"] = {{"line-color", p.boundary}, {"line-width", zoomRamp(p, 1, {{8, 1}, {14, 2.5}})},
                     {"line-dasharray", Json::array({4, 2})}};
    layers.push_back(city);
    Json barangay = layer("boundary-barangay", "line", "boundary");
    // Hidden below zoom 11, while the city's boundary has no such limit. The finer dashes, fixed
    // width and slight transparency keep this line weaker than that one.
    barangay["minzoom"] = 11;
    barangay["filter"] = p.legacy ? Json::array({"==", "admin_level", 10})
                                  : Json::array({"==", Json::array({"get", "admin_level"}), 10});
    barangay["paint"] = {{"line-color", p.boundary}, {"line-width", 1}, {"line-dasharray", Json::array({1, 2})},
                         {"line-opacity", 0.8}};
    layers.push_back(barangay);

    // One road class with its line width at zooms 10, 14 and 18 and the zoom from which it is
    // shown.
    struct Road {
        const char *cls;
        const char *color;
        double z10, z14, z18;
        double minzoom;
    };
    // Ordered from the least to the most important class, so that where roads cross, the greater
    // one is drawn later and lies on top. Greater classes also appear earlier: trunk roads from
    // zoom 5, paths from 13.
    const Road roads[] = {{"path", p.path, 0.5, 1, 2, 13},           {"service", p.minor, 0.5, 1.5, 6, 13},
                          {"minor", p.minor, 0.5, 2, 10, 12},        {"tertiary", p.tertiary, 1, 3, 12, 10},
                          {"secondary", p.secondary, 1.2, 4, 14, 8}, {"primary", p.primary, 1.5, 5, 18, 7},
                          {"trunk", p.trunk, 2, 6, 20, 5}};
    // All casings come before the first fill. With each casing next to its own fill, a later
    // road's edge would cut across the roads it joins.
    for (const auto &road : roads) {
        if (std::string(road.cls) == "path") continue;
        // The joined text is a temporary that lasts until the end of this statement, which is
        // enough because layer() copies it into the JSON.
        Json casing = layer((std::string("road-") + road.cls + "-casing").c_str(), "line", "transportation");
        casing["minzoom"] = road.minzoom;
        casing["filter"] = classIs(p, {road.cls});
        casing["layout"] = {{"line-cap", "round"}, {"line-join", "round"}};
        // The casing is wider than the fill by 1, 2 and 4, so half of that shows on each side. A
        // trunk road at zoom 14 has a casing of 8 under a fill of 6, which leaves an edge of 1 on
        // both sides. Both ramps need the same base and zooms, or the edge would swell and shrink
        // between the stops.
        casing["paint"] = {{"line-color", p.casing},
                           {"line-width", zoomRamp(p, 1.2, {{10, road.z10 + 1}, {14, road.z14 + 2}, {18, road.z18 + 4}})}};
        layers.push_back(casing);
    }
    for (const auto &road : roads) {
        Json fill = layer((std::string("road-") + road.cls).c_str(), "line", "transportation");
        fill["minzoom"] = road.minzoom;
        fill["filter"] = classIs(p, {road.cls});
        fill["layout"] = {{"line-cap", "round"}, {"line-join", "round"}};
        fill["paint"] = {{"line-color", road.color},
                         {"line-width", zoomRamp(p, 1.2, {{10, road.z10}, {14, road.z14}, {18, road.z18}})}};
        // Paths were skipped in the casing pass, so their dashes lie straight on the ground.
        if (std::string(road.cls) == "path") fill["paint"]["line-dasharray"] = Json::array({2, 1});
        layers.push_back(fill);
    }

    // Labels start here, after all areas and lines, so that none of those covers a text. This one
    // follows the course of the waterway.
    Json waterwayName = layer("waterway-name", "symbol", "waterway");
    waterwayName["minzoom"] = 12;
    waterwayName["layout"] = {{"symbol-placement", "line"}, {"text-field", nameField(p)},
                              {"text-font", Json::array({"Noto Sans Italic"})}, {"text-size", 12},
                              {"text-letter-spacing", 0.1}};
    waterwayName["paint"] = {{"text-color", p.waterLabel}, {"text-halo-color", p.labelHalo}, {"text-halo-width", 1.2}};
    layers.push_back(waterwayName);
    Json waterName = layer("water-name", "symbol", "water_name");
    waterName["layout"] = {{"text-field", nameField(p)}, {"text-font", Json::array({"Noto Sans Italic"})},
                           {"text-size", zoomRamp(p, 1, {{8, 11}, {14, 15}})}, {"text-max-width", 6}};
    waterName["paint"] = {{"text-color", p.waterLabel}, {"text-halo-color", p.labelHalo}, {"text-halo-width", 1.2}};
    layers.push_back(waterName);
    Json roadName = layer("road-name", "symbol", "transportation_name");
    roadName["minzoom"] = 12;
    // Names run along the road and repeat about every 300 pixels, so a long road stays labelled
    // while the map is moved.
    roadName["layout"] = {{"symbol-placement", "line"}, {"text-field", nameField(p)},
                          {"text-font", Json::array({"Noto Sans Regular"})},
                          {"text-size", zoomRamp(p, 1, {{12, 10}, {16, 13}})}, {"symbol-spacing", 300}};
    roadName["paint"] = {{"text-color", p.roadLabel}, {"text-halo-color", p.labelHalo}, {"text-halo-width", 1.5}};
    layers.push_back(roadName);
    Json poi = layer("poi", "symbol", "poi");
    poi["minzoom"] = 14;
    // Anchored at its top edge and moved down by 0.4 of the text size, about 4 pixels at size 11,
    // so the name hangs just below its point.
    poi["layout"] = {{"text-field", nameField(p)}, {"text-font", Json::array({"Noto Sans Regular"})},
                     {"text-size", 11}, {"text-anchor", "top"}, {"text-offset", Json::array({0, 0.4})},
                     {"text-max-width", 8}};
    poi["paint"] = {{"text-color", p.roadLabel}, {"text-halo-color", p.labelHalo}, {"text-halo-width", 1}};
    layers.push_back(poi);
    Json places = layer("place-barangay", "symbol", "place");
    places["minzoom"] = 10;
    // These classes and the ones of the city label below share no value, so a place is not
    // labelled twice from the same source layer.
    places["filter"] = classIs(p, {"suburb", "village", "neighbourhood", "hamlet"});
    places["layout"] = {{"text-field", nameField(p)}, {"text-font", Json::array({"Noto Sans Regular"})},
                        {"text-size", zoomRamp(p, 1.2, {{10, 10}, {15, 14}})}, {"text-transform", "uppercase"},
                        {"text-letter-spacing", 0.1}, {"text-max-width", 7}};
    places["paint"] = {{"text-color", p.label}, {"text-halo-color", p.labelHalo}, {"text-halo-width", 1.5}};
    layers.push_back(places);
    Json cityLabel = layer("place-city", "symbol", "place");
    cityLabel["filter"] = classIs(p, {"city", "town"});
    // Grows from 12 at zoom 6 to 18 at zoom 12. This is the last layer, so the city's name is
    // drawn above everything else.
    cityLabel["layout"] = {{"text-field", nameField(p)}, {"text-font", Json::array({"Noto Sans Bold"})},
                           {"text-size", zoomRamp(p, 1.2, {{6, 12}, {12, 18}})}, {"text-max-width", 8}};
    cityLabel["paint"] = {{"text-color", p.label}, {"text-halo-color", p.labelHalo}, {"text-halo-width", 2}};
    layers.push_back(cityLabel);
    return layers;
}

} // namespace

// These ids have to match the ones basemapStyle compares with; an id listed here alone would get
// null from it.
QStringList basemapStyleIds() {
    return {QStringLiteral("bright"), QStringLiteral("liberty"), QStringLiteral("dark"), QStringLiteral("positron")};
}

// Ids are compared with case, and an unknown one gives a JSON null that the caller has to check
// for.
Json basemapStyle(const QString &styleId, const QString &baseUrl) {
    const Palette *palette = styleId == QLatin1String("bright")     ? &bright
                             : styleId == QLatin1String("liberty")  ? &liberty
                             : styleId == QLatin1String("dark")     ? &dark
                             : styleId == QLatin1String("positron") ? &positron
                                                                    : nullptr;
    if (!palette) return nullptr;
    // The base address is joined to "/map/tiles.json" as it stands, so it must come without a
    // slash at its end.
    Json style{{"version", 8},
               {"name", ("Valmorant " + styleId).toStdString()},
               {"center", Json::array({CityMap::centerLongitude, CityMap::centerLatitude})},
               {"zoom", 12},
               {"sources",
                {{"openmaptiles", {{"type", "vector"}, {"url", (baseUrl + QStringLiteral("/map/tiles.json")).toStdString()}}}}},
               {"layers", buildLayers(*palette)}};
    return style;
}

Json cityTileJson(const QString &baseUrl) {
    Json layers = Json::array();
    // These are the source layers that buildLayers draws from. A new one there belongs in this
    // list too, as clients read it to learn what the tiles hold.
    for (const char *id : {"water", "waterway", "landcover", "landuse", "park", "transportation", "transportation_name",
                           "building", "boundary", "place", "poi", "water_name"})
        layers.push_back({{"id", id}, {"fields", Json::object()}});
    // The placeholders for zoom, column and row stay in the tile address for the client to fill
    // in. Above the highest zoom, clients enlarge the last tiles instead of asking for more, so
    // the styles can still widen roads up to zoom 18. The bounds run west, south, east, north and
    // are not symmetric: 0.2 degrees to either side, 0.15 to the south and 0.17 to the north.
    return {{"tilejson", "3.0.0"},
            {"name", "Valmorant City"},
            {"tiles", Json::array({(baseUrl + QStringLiteral("/map/tiles/{z}/{x}/{y}.pbf")).toStdString()})},
            {"minzoom", 0},
            {"maxzoom", CityMap::maxZoom},
            {"bounds", Json::array({CityMap::centerLongitude - 0.2, CityMap::centerLatitude - 0.15,
                                    CityMap::centerLongitude + 0.2, CityMap::centerLatitude + 0.17})},
            {"center", Json::array({CityMap::centerLongitude, CityMap::centerLatitude, 12})},
            {"vector_layers", layers}};
}

} // namespace devbackend
