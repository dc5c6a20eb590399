#pragma once

#include "core/services/map_station_model.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// One category of a weather layer's colour scale. Every level is one of the
// constants below; none is made at run time.
struct WeatherLayerSeverityLevel {
    const char *key;
    const char *label;
    const char *rangeLabel;
    QRgb color;

    QString keyText() const { return QString::fromUtf8(key); }
    QString labelText() const { return QString::fromUtf8(label); }
    QString rangeText() const { return QString::fromUtf8(rangeLabel); }
    QColor qColor() const { return QColor::fromRgba(color); }

    bool operator==(const WeatherLayerSeverityLevel &other) const;
};

// The level every numeric scale gives for an absent reading.
extern const WeatherLayerSeverityLevel noDataSeverityLevel;

// `color` with its opacity set to a fraction of full.
QColor withAlphaFraction(QRgb color, double fraction);

// The numeric scales share their colour rules; each scale is its own list of
// levels and a classification rule.
#define TOVRAN_NUMERIC_SEVERITY_HELPER(Name)                                                                           \
    class Name {                                                                                                       \
    public:                                                                                                            \
        static const WeatherLayerSeverityLevel &classify(std::optional<double> value);                                 \
        static QColor color(std::optional<double> value) { return classify(value).qColor(); }                          \
        static QColor mapBorderColor(std::optional<double> value);                                                     \
        static QColor mapFillColor(std::optional<double> value);                                                       \
        /* The levels in legend order, without the no-data level. */                                                  \
        static const QList<WeatherLayerSeverityLevel> &levels();                                                       \
    };

TOVRAN_NUMERIC_SEVERITY_HELPER(TemperatureSeverityHelper)
TOVRAN_NUMERIC_SEVERITY_HELPER(HumiditySeverityHelper)
TOVRAN_NUMERIC_SEVERITY_HELPER(DewPointSeverityHelper)
TOVRAN_NUMERIC_SEVERITY_HELPER(PressureSeverityHelper)
TOVRAN_NUMERIC_SEVERITY_HELPER(UvIndexSeverityHelper)
// Serves the sustained wind speed and the wind gust alike.
TOVRAN_NUMERIC_SEVERITY_HELPER(WindSpeedSeverityHelper)

#undef TOVRAN_NUMERIC_SEVERITY_HELPER

// Telemetry status first, then the provider's quality-control flag.
class StationQualitySeverityHelper {
public:
    static const WeatherLayerSeverityLevel &classify(const MapStationModel &station);
    static QColor color(const MapStationModel &station) { return classify(station).qColor(); }
    static QColor mapBorderColor(const MapStationModel &station);
    static QColor mapFillColor(const MapStationModel &station);
    // Legend order: passed, QC warning, no QC, delayed, offline.
    static const QList<WeatherLayerSeverityLevel> &levels();
};

// The heat-index classes carry their own border and fill colours.
class HeatIndexSeverityHelper {
public:
    // "not_hazardous" ... "extreme_danger", or "unknown" for an absent value.
    static QString classKey(std::optional<double> value);
    static QColor mapBorderColor(std::optional<double> value);
    static QColor mapFillColor(std::optional<double> value);
};

class RainfallSeverityHelper {
public:
    // "no_rain" for an absent or non-positive rate, then "light" ... "torrential".
    static QString classKey(std::optional<double> rate);
    static QColor mapBorderColor(std::optional<double> rate);
    static QColor mapFillColor(std::optional<double> rate);
    static QColor solidColor(double rate);
    // The six class keys from "no_rain" to "torrential".
    static const QStringList &classKeys();
};

class WindDirectionUtils {
public:
    // Into [0, 360) with a floored modulo.
    static double normalize(double degrees);
    // One of the eight points; each 45-degree sector includes its lower bound.
    static QString toCompass(double degrees);
};

} // namespace tovran
