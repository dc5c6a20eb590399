/*
 * Turns basemap names and build settings into the addresses the maps load from, and gives the city
 * centre. A free-form name is first reduced to one of four basemaps, then to the style id that is
 * appended to the style base. Overrides come before the build settings and hold until they are
 * reset.
 */
#include "core/config/map_config.h"

#include "build_settings.h"

#include <cmath>
#include <optional>

namespace tovran {

namespace {
std::optional<QString> &styleBaseOverride() {
    static std::optional<QString> value;
    return value;
}

std::optional<QString> &rasterTileOverride() {
    static std::optional<QString> value;
    return value;
}

QString withoutTrailingSlashes(QString text) {
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    return text;
}
} // namespace

// Filled during static initialisation, so code in another file that runs that early may find it
// still empty.
const QString MapConfig::publicStyleBaseUrl = QStringLiteral("https://tiles.openfreemap.org/styles");

QString MapConfig::normalizeBasemap(const QString &name) {
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("standard")) return QStringLiteral("Standard");
    if (key == QLatin1String("liberty") || key == QLatin1String("voyager")) return QStringLiteral("Liberty");
    if (key == QLatin1String("dark") || key == QLatin1String("monitoring dark")) return QStringLiteral("Dark");
    // Blank and unknown names land here, so the result is one of the four basemaps.
    return QStringLiteral("Light");
}

QString MapConfig::openFreeMapStyleId(const QString &name) {
    // Ids differ from the basemap names: "Monitoring Dark" becomes "Dark" and then "dark", but
    // "Standard" gives "bright" and "Light" gives "positron".
    const QString basemap = normalizeBasemap(name);
    if (basemap == QLatin1String("Standard")) return QStringLiteral("bright");
    if (basemap == QLatin1String("Liberty")) return QStringLiteral("liberty");
    if (basemap == QLatin1String("Dark")) return QStringLiteral("dark");
    return QStringLiteral("positron");
}

QString MapConfig::styleBaseUrlFromSetting(const QString &setting) {
    const QString trimmed = setting.trimmed();
    return withoutTrailingSlashes(trimmed.isEmpty() ? publicStyleBaseUrl : trimmed);
}

QString MapConfig::openFreeMapStyleBaseUrl() {
    // A blank override therefore gives the public endpoint, not the build setting.
    if (styleBaseOverride()) return styleBaseUrlFromSetting(*styleBaseOverride());
    return styleBaseUrlFromSetting(QStringLiteral(TOVRAN_MAP_STYLE_BASE_URL));
}

QString MapConfig::openFreeMapStyleUrl(const QString &name) {
    return openFreeMapStyleBaseUrl() + QLatin1Char('/') + openFreeMapStyleId(name);
}

QString MapConfig::rasterTileUrlTemplate() {
    // A blank override counts as well: it gives an empty template instead of the build setting.
    if (rasterTileOverride()) return rasterTileOverride()->trimmed();
    return QStringLiteral(TOVRAN_MAP_RASTER_TILE_URL).trimmed();
}

namespace {

double degreesSetting(const char *setting, double fallback) {
    bool ok = false;
    const double value = QString::fromUtf8(setting).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

} // namespace

double MapConfig::cityCenterLatitude() { return degreesSetting(TOVRAN_MAP_CITY_CENTER_LATITUDE, 14.196); }

double MapConfig::cityCenterLongitude() { return degreesSetting(TOVRAN_MAP_CITY_CENTER_LONGITUDE, 121.143); }

void MapConfig::overrideStyleBaseUrl(const QString &baseUrl) { styleBaseOverride() = baseUrl; }

void MapConfig::resetStyleBaseUrl() { styleBaseOverride().reset(); }

void MapConfig::overrideRasterTileUrlTemplate(const QString &urlTemplate) { rasterTileOverride() = urlTemplate; }

void MapConfig::resetRasterTileUrlTemplate() { rasterTileOverride().reset(); }

} // namespace tovran
