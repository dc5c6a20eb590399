#pragma once

#include <cmath>

#include <QDateTime>
#include <QString>

namespace devbackend {

// A value rounded to a number of decimals, as the station reports it.
inline double roundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Valmorant City keeps Philippine time all year: UTC+8, no daylight saving.
constexpr int kCityUtcOffsetSeconds = 8 * 3600;
constexpr double kCityCentreLatitude = 14.196;
constexpr double kCityCentreLongitude = 121.143;

// Conditions at one place and moment.
struct WeatherSample {
    double tempC = 0;
    double humidityPercent = 0;
    double dewPointC = 0;
    double heatIndexC = 0;
    double windSpeedKph = 0;
    double windGustKph = 0;
    double windDirectionDeg = 0;
    double pressureHpa = 0;
    double precipRateMmPerHr = 0;
    double uvIndex = 0;
    double solarRadiation = 0;
    double cloudCoverPercent = 0;
};

// Synthetic but plausible tropical weather over the city: a daily temperature cycle, sea-breeze
// winds, and showers that drift across the city as rain cells. It is a pure function of place and
// moment (the same inputs always give the same values), so observations, forecasts and every later
// read agree with each other whatever order they are asked in.
class WeatherModel {
public:
    // `siteSeed` gives each station its own small, steady offsets (a hilltop runs cooler and windier).
    static WeatherSample sample(double latitude, double longitude, quint64 siteSeed, qint64 epochSeconds);
    static double rainRate(double latitude, double longitude, qint64 epochSeconds);
    // A stable seed for a station ID (qHash is randomised per process).
    static quint64 seedFor(const QString &text);
};

// The WMO weather code and label that describe a rain rate and cloud cover.
struct WeatherCode {
    int code = 0;
    QString label;
};
WeatherCode weatherCodeFor(double rainRateMmPerHr, double cloudCoverPercent);
WeatherCode dailyWeatherCodeFor(double precipitationSumMm, double maxRainRateMmPerHr, double meanCloudCoverPercent);

} // namespace devbackend
