/*
 * Supplies a constant version 8 map style as JSON text, for a renderer to parse. One vector source
 * feeds every layer but the background, and each layer picks its features by source-layer name,
 * then by class filters or match expressions. Layers paint in the order listed: ground fills,
 * water and buildings first, then roads, contours and boundaries, with labels last and so on top.
 * Nothing is computed or kept between calls, so changing the look means editing the text, where
 * the order of layers matters as much as their contents.
 */
#pragma once

// A plain style for the Mapbox Streets and Terrain schemas of the shared
// real-world tiles, whose vector source is named "streets".
namespace tovran::bench {

// Returns a string literal with static lifetime, so callers must not free it. The adjacent pieces
// join into one text with no separators added, so each comma between layers must stay inside the
// quotes. The three road layers share one list of five classes: casing and major take those
// classes, minor takes the rest, so a class added to one list belongs in all three. The casing
// must stay below road-major and wider than it to show as an edge: at zoom 10 it is 2 against 1,
// at zoom 13 about 4.1 against 2.6, at zoom 16 10 against 7.
inline const char *streetsStyleText() {
    // Land use, water, buildings, roads by class, and road, point and place labels with halos.
    return "{\"version\": 8,"
           " \"sources\": {\"streets\": {\"type\": \"vector\", \"tiles\": [\"http://127.0.0.1/{z}/{x}/{y}.mvt\"], \"maxzoom\": 16}},"
           " \"layers\": ["
           "  {\"id\": \"background\", \"type\": \"background\", \"paint\": {\"background-color\": \"#f4f1ea\"}},"
           "  {\"id\": \"landcover\", \"type\": \"fill\", \"source\": \"streets\", \"source-layer\": \"landcover\","
           "   \"paint\": {\"fill-color\": [\"match\", [\"get\", \"class\"], \"wood\", \"#6a9f4a\", \"scrub\", \"#9dbb6a\","
           "   \"snow\", \"#ffffff\", \"#c5d9a0\"], \"fill-opacity\": 0.25}},"
           "  {\"id\": \"hillshade\", \"type\": \"fill\", \"source\": \"streets\", \"source-layer\": \"hillshade\","
           "   \"paint\": {\"fill-color\": [\"match\", [\"get\", \"class\"], \"shadow\", \"#2c3e66\", \"#ffffff\"],"
           "   \"fill-opacity\": [\"match\", [\"get\", \"level\"], 94, 0.14, 89, 0.12, 78, 0.1, 0.08]}},"
           "  {\"id\": \"landuse\", \"type\": \"fill\", \"source\": \"streets\", \"source-layer\": \"landuse\","
           "   \"paint\": {\"fill-color\": [\"match\", [\"get\", \"class\"], \"park\", \"#cfe6b8\", \"grass\", \"#d8e8c8\", \"#ebe4dc\"],"
           "   \"fill-opacity\": 0.8}},"
           "  {\"id\": \"water\", \"type\": \"fill\", \"source\": \"streets\", \"source-layer\": \"water\", \"paint\": {\"fill-color\": \"#a8c8e8\"}},"
           "  {\"id\": \"waterway\", \"type\": \"line\", \"source\": \"streets\", \"source-layer\": \"waterway\","
           "   \"paint\": {\"line-color\": \"#a8c8e8\", \"line-width\": [\"interpolate\", [\"linear\"], [\"zoom\"], 10, 1, 16, 3]}},"
           "  {\"id\": \"building\", \"type\": \"fill\", \"source\": \"streets\", \"source-layer\": \"building\", \"minzoom\": 13,"
           "   \"paint\": {\"fill-color\": \"#dcd6cc\", \"fill-outline-color\": \"#c8c0b4\"}},"
           "  {\"id\": \"road-casing\", \"type\": \"line\", \"source\": \"streets\", \"source-layer\": \"road\","
           "   \"filter\": [\"in\", \"class\", \"motorway\", \"trunk\", \"primary\", \"secondary\", \"tertiary\"],"
           "   \"layout\": {\"line-cap\": \"round\", \"line-join\": \"round\"},"
           "   \"paint\": {\"line-color\": \"#d0c4b0\", \"line-width\": [\"interpolate\", [\"exponential\", 1.4], [\"zoom\"], 10, 2, 16, 10]}},"
           "  {\"id\": \"road-minor\", \"type\": \"line\", \"source\": \"streets\", \"source-layer\": \"road\","
           "   \"filter\": [\"!in\", \"class\", \"motorway\", \"trunk\", \"primary\", \"secondary\", \"tertiary\"],"
           "   \"layout\": {\"line-cap\": \"round\", \"line-join\": \"round\"},"
           "   \"paint\": {\"line-color\": \"#ffffff\", \"line-width\": [\"interpolate\", [\"exponential\", 1.4], [\"zoom\"], 12, 0.8, 16, 4]}},"
           "  {\"id\": \"road-major\", \"type\": \"line\", \"source\": \"streets\", \"source-layer\": \"road\","
           "   \"filter\": [\"in\", \"class\", \"motorway\", \"trunk\", \"primary\", \"secondary\", \"tertiary\"],"
           "   \"layout\": {\"line-cap\": \"round\", \"line-join\": \"round\"},"
           "   \"paint\": {\"line-color\": [\"match\", [\"get\", \"class\"], [\"motorway\", \"trunk\"], \"#f3a76b\", \"primary\", \"#f6c87a\", \"#fbe3a6\"],"
           "   \"line-width\": [\"interpolate\", [\"exponential\", 1.4], [\"zoom\"], 10, 1, 16, 7]}},"
           "  {\"id\": \"contour\", \"type\": \"line\", \"source\": \"streets\", \"source-layer\": \"contour\","
           "   \"paint\": {\"line-color\": \"rgba(120, 90, 60, 0.35)\", \"line-width\": [\"match\", [\"get\", \"index\"], 10, 1.2, 0.6]}},"
           "  {\"id\": \"admin\", \"type\": \"line\", \"source\": \"streets\", \"source-layer\": \"admin\","
           "   \"paint\": {\"line-color\": \"#9e9cab\", \"line-width\": 1, \"line-dasharray\": [3, 2]}},"
           "  {\"id\": \"road-label\", \"type\": \"symbol\", \"source\": \"streets\", \"source-layer\": \"road_label\","
           "   \"layout\": {\"text-field\": \"{name}\", \"symbol-placement\": \"line\", \"text-font\": [\"Noto Sans Regular\"],"
           "   \"text-size\": [\"interpolate\", [\"linear\"], [\"zoom\"], 12, 10, 16, 12]},"
           "   \"paint\": {\"text-color\": \"#555555\", \"text-halo-color\": \"#ffffff\", \"text-halo-width\": 1.5}},"
           "  {\"id\": \"poi-label\", \"type\": \"symbol\", \"source\": \"streets\", \"source-layer\": \"poi_label\","
           "   \"filter\": [\"<=\", \"scalerank\", 3],"
           "   \"layout\": {\"text-field\": \"{name}\", \"text-size\": 10, \"text-max-width\": 8, \"text-anchor\": \"top\","
           "   \"text-offset\": [0, 0.4]},"
           "   \"paint\": {\"text-color\": \"#666666\", \"text-halo-color\": \"#ffffff\", \"text-halo-width\": 1}},"
           "  {\"id\": \"place-label\", \"type\": \"symbol\", \"source\": \"streets\", \"source-layer\": \"place_label\","
           "   \"layout\": {\"text-field\": \"{name}\", \"text-font\": [\"Noto Sans Bold\"], \"text-size\": 13,"
           "   \"text-transform\": \"uppercase\", \"text-max-width\": 7},"
           "   \"paint\": {\"text-color\": \"#333333\", \"text-halo-color\": \"#ffffff\", \"text-halo-width\": 2}}"
           " ]}";
}

} // namespace tovran::bench

