/*
 * Supplies the starting list of weather layers and a way to switch one without altering the
 * original. Both return new values, so callers share no state through them.
 */
#include "features/monitoring_map/models/weather_layer_option_model.h"

namespace tovran {

// The parameter is called enabledValue because `enabled` would hide the field. The result replaces
// the old entry in the caller's list; this object stays as it was.
WeatherLayerOptionModel WeatherLayerOptionModel::copyWith(bool enabledValue) const {
    WeatherLayerOptionModel copy = *this;
    copy.enabled = enabledValue;
    return copy;
}

QList<WeatherLayerOptionModel> WeatherLayerOptionModel::defaultLayers() {
    // The values follow the field order of the struct, and the closing false is what leaves each
    // layer switched off.
    const auto layer = [](const char *id, const char *label, const char *description, const char *icon, QRgb color) {
        return WeatherLayerOptionModel{QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(description),
                                       QString::fromUtf8(icon), QColor::fromRgba(color), false};
    };
    // The ids are keys, not just names: weatherLayerLegendContent compares against these exact
    // spellings, so renaming one here alone would lose its legend.
    return {
        layer("rainfall", "Rainfall", "Rainfall rate and accumulation layer", "water_drop", 0xFF14B8A6),
        layer("heat_index", "Heat Index", "Heat stress overlay based on apparent temperature", "thermostat",
              0xFFEF4444),
        layer("wind_direction", "Wind Direction", "Wind direction and sustained wind speed", "air", 0xFF2563EB),
        layer("temperature", "Temperature", "Actual air temperature readings", "device_thermostat", 0xFFF97316),
        layer("humidity", "Humidity", "Relative humidity percentage", "waves", 0xFF0EA5E9),
        layer("dew_point", "Dew Point", "Actual atmospheric moisture indicator", "opacity", 0xFF0891B2),
        layer("wind_gust", "Wind Gust", "Sudden peak wind speed readings", "storm", 0xFF6366F1),
        layer("pressure", "Pressure", "Mean sea level pressure monitoring", "speed", 0xFF64748B),
        layer("uv", "UV Index", "Daytime solar exposure risk", "wb_sunny", 0xFFEAB308),
        layer("station_quality", "Station Quality", "Online, delayed, offline, and QC status", "verified", 0xFF16A34A),
    };
}

} // namespace tovran
