#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace tovran {

// One weather layer of the monitoring map; `icon` is a Material icon name.
struct WeatherLayerOptionModel {
    QString id;
    QString label;
    QString description;
    QString icon;
    QColor color;
    bool enabled = false;

    WeatherLayerOptionModel copyWith(bool enabled) const;

    // The ten layers in their fixed order, all disabled.
    static QList<WeatherLayerOptionModel> defaultLayers();

    bool operator==(const WeatherLayerOptionModel &) const = default;
};

} // namespace tovran
