#pragma once

#include <QString>

namespace tovran {

// Basemap names of the map screens and the addresses of their style documents.
class MapConfig {
public:
    static const QString publicStyleBaseUrl;

    // One of "Standard", "Liberty", "Dark" and "Light".
    static QString normalizeBasemap(const QString &name);
    static QString openFreeMapStyleId(const QString &name);
    static QString openFreeMapStyleBaseUrl();
    static QString openFreeMapStyleUrl(const QString &name);

    // The base address a style-base setting gives: the setting, trimmed and
    // without trailing slashes, or the public endpoint when it is blank.
    static QString styleBaseUrlFromSetting(const QString &setting);

    // Raster tile address template ({z}, {x}, {y}).
    static QString rasterTileUrlTemplate();

    // The city centre in degrees: where the citizen map opens and where its
    // city focus returns. A setting that is no number gives the built-in centre.
    static double cityCenterLatitude();
    static double cityCenterLongitude();

    // Points the basemaps at another style server; tests and the demo use it.
    static void overrideStyleBaseUrl(const QString &baseUrl);
    static void resetStyleBaseUrl();
    // Points raster tiles at another tile server; tests use it.
    static void overrideRasterTileUrlTemplate(const QString &urlTemplate);
    static void resetRasterTileUrlTemplate();
};

} // namespace tovran
