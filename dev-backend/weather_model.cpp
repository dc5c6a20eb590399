/*
 * Computes weather from arithmetic alone, with no stored state. Time is cut into blocks and noise
 * knots whose numbers are hashed into repeatable random values, which become rain cells and slow
 * drifts. A sample starts with the rain rate, derives cloud from the same cells, and then lets
 * both feed temperature, humidity, wind, pressure and sunlight, so the order of those steps
 * matters. The last two functions turn rain and cloud figures into weather codes.
 */
#include "weather_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace devbackend {
namespace {

constexpr double kKmPerDegLat = 110.57;
// A degree of longitude shrinks with the cosine of the latitude, to about 107.9 km here. Using the
// city centre's value throughout treats the area as flat.
const double kKmPerDegLon = 111.32 * std::cos(kCityCentreLatitude * std::numbers::pi / 180.0);

// Rain cells are drawn per three-hour block; a cell starts within its block and lasts at most
// 3 hours, so a moment is reached by cells of its own block and the two before it.
constexpr qint64 kRainBlockSeconds = 3 * 3600;

// Relies on unsigned arithmetic wrapping at 64 bits. Neighbouring inputs, such as consecutive
// block numbers, come out unrelated. Changing a constant changes the weather at every moment.
quint64 mix(quint64 value) {
    // splitmix64 finaliser
    value += 0x9E3779B97F4A7C15ULL;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

// A uniform value in [0, 1) for the pair.
double unit(quint64 a, quint64 b) {
    // Keeps the top 53 bits and divides by 2^53, which a double holds exactly, so the result
    // cannot round up to 1. Hashing a first means that swapping a and b gives another value.
    return static_cast<double>(mix(mix(a) ^ (b * 0xD6E8FEB86659FD93ULL)) >> 11) / 9007199254740992.0;
}

// Smooth noise in [-1, 1] that changes over `periodSeconds`.
double smoothNoise(quint64 channel, qint64 epochSeconds, qint64 periodSeconds) {
    const double position = static_cast<double>(epochSeconds) / static_cast<double>(periodSeconds);
    // floor rather than a plain cast keeps knots in order for times before 1970.
    const qint64 knot = static_cast<qint64>(std::floor(position));
    const double fraction = position - static_cast<double>(knot);
    // The cosine easing is flat at both knots, so the curve has no corners. With a period of 3600,
    // second 5400 is position 1.5 and lands midway between the values of knots 1 and 2.
    const double eased = (1 - std::cos(fraction * std::numbers::pi)) / 2;
    const double a = unit(channel, static_cast<quint64>(knot));
    const double b = unit(channel, static_cast<quint64>(knot + 1));
    return (a + (b - a) * eased) * 2 - 1;
}

double localHour(qint64 epochSeconds) {
    const qint64 local = epochSeconds + kCityUtcOffsetSeconds;
    // The second remainder keeps times before 1970 positive. 61200 seconds, 17:00 UTC, becomes
    // 90000 local and then 3600, hour 1.0.
    const qint64 secondOfDay = ((local % 86400) + 86400) % 86400;
    return static_cast<double>(secondOfDay) / 3600.0;
}

// Positions are kilometres east and north of the city centre. When exists is false the other
// fields are just defaults.
struct RainCell {
    bool exists = false;
    qint64 startSeconds = 0;
    double durationSeconds = 0;
    double peakMmPerHr = 0;
    double startEastKm = 0;
    double startNorthKm = 0;
    double eastKmPerHour = 0;
    double northKmPerHour = 0;
    double radiusKm = 0;
};

// Each property uses its own second argument to unit, 1 to 9. Reusing one would tie two properties
// together. The block number alone decides the cell, so repeated calls rebuild the same one.
RainCell rainCell(qint64 block) {
    const auto b = static_cast<quint64>(block);
    RainCell cell;
    const qint64 blockStart = block * kRainBlockSeconds;
    // Afternoon convection: showers are likelier when the block starts between noon and 6 pm.
    const double hour = localHour(blockStart);
    // Blocks start at 2, 5, 8, 11, 14, 17, 20 and 23 local time, so the window catches those at 14
    // and 17.
    const double chance = (hour >= 11.5 && hour < 18.5) ? 0.5 : 0.14;
    if (unit(b, 1) >= chance) return cell;
    cell.exists = true;
    // A start within 150 minutes and a life under 180 put the end less than 330 minutes after the
    // block opens. That fits the three blocks, 540 minutes, which forEachCell looks at; longer
    // values must still fit.
    cell.startSeconds = blockStart + static_cast<qint64>(unit(b, 2) * 150 * 60);
    cell.durationSeconds = (35 + unit(b, 3) * 145) * 60;
    // Mostly light showers, now and then a downpour.
    cell.peakMmPerHr = 2 + 58 * std::pow(unit(b, 4), 2.4);
    cell.startEastKm = (unit(b, 5) * 2 - 1) * 9;
    cell.startNorthKm = (unit(b, 6) * 2 - 1) * 8;
    // The angle is counted from east towards north, not as a compass bearing, which is why cosine
    // gives the eastward part.
    const double heading = unit(b, 7) * 2 * std::numbers::pi;
    const double speed = 6 + unit(b, 8) * 18;
    cell.eastKmPerHour = std::cos(heading) * speed;
    cell.northKmPerHour = std::sin(heading) * speed;
    cell.radiusKm = 2.5 + unit(b, 9) * 4.5;
    return cell;
}

// The share of a cell's strength at a place and moment, before its peak rate.
double cellInfluence(const RainCell &cell, double eastKm, double northKm, qint64 epochSeconds, double reach) {
    const double elapsed = static_cast<double>(epochSeconds - cell.startSeconds);
    // Must come before the power below: outside the cell's life the sine can be negative, and a
    // negative base with exponent 1.5 gives NaN. It also stops a cell that does not exist from
    // dividing by its zero duration.
    if (!cell.exists || elapsed < 0 || elapsed > cell.durationSeconds) return 0;
    // Rises from 0 to 1 at half life and falls again; a quarter of the way through it is about
    // 0.59.
    const double envelope = std::pow(std::sin(std::numbers::pi * elapsed / cell.durationSeconds), 1.5);
    const double hours = elapsed / 3600.0;
    const double dx = eastKm - (cell.startEastKm + cell.eastKmPerHour * hours);
    const double dy = northKm - (cell.startNorthKm + cell.northKmPerHour * hours);
    // A larger reach widens the same cell. One radius from the centre the distance factor is 0.61
    // with reach 1 and 0.95 with reach 3.
    const double radius = cell.radiusKm * reach;
    return envelope * std::exp(-(dx * dx + dy * dy) / (2 * radius * radius));
}

template <typename Visit>
void forEachCell(qint64 epochSeconds, Visit visit) {
    const qint64 block = static_cast<qint64>(std::floor(static_cast<double>(epochSeconds) / kRainBlockSeconds));
    // Blocks without a shower are visited too; cellInfluence returns 0 for them.
    for (qint64 b = block - 2; b <= block; ++b) visit(rainCell(b));
}

double dewPoint(double tempC, double humidityPercent) {
    const double a = 17.62, b = 243.12;
    // The floor of 1 percent keeps the logarithm finite when humidity is 0.
    const double gamma = std::log(std::max(humidityPercent, 1.0) / 100.0) + a * tempC / (b + tempC);
    return b * gamma / (a - gamma);
}

// The US National Weather Service heat index (Rothfusz regression with its adjustments).
double heatIndex(double tempC, double humidityPercent) {
    const double t = tempC * 9 / 5 + 32;
    const double rh = humidityPercent;
    // The simple formula comes first, in Fahrenheit, and the full regression replaces it only when
    // its average with the temperature reaches 80.
    double hi = 0.5 * (t + 61.0 + (t - 68.0) * 1.2 + rh * 0.094);
    if ((hi + t) / 2 >= 80) {
        hi = -42.379 + 2.04901523 * t + 10.14333127 * rh - 0.22475541 * t * rh - 0.00683783 * t * t -
             0.05481717 * rh * rh + 0.00122874 * t * t * rh + 0.00085282 * t * rh * rh - 0.00000199 * t * t * rh * rh;
        // The temperature limits also keep the square root's argument from going negative, since t
        // is then within 17 of 95.
        if (rh < 13 && t >= 80 && t <= 112) hi -= (13 - rh) / 4 * std::sqrt((17 - std::abs(t - 95)) / 17);
        else if (rh > 85 && t >= 80 && t <= 87) hi += (rh - 85) / 10 * (87 - t) / 5;
    }
    return (hi - 32) * 5 / 9;
}

} // namespace

quint64 WeatherModel::seedFor(const QString &text) {
    quint64 hash = 1469598103934665603ULL;  // FNV-1a
    for (const char byte : text.toUtf8()) {
        // The cast avoids sign extension: a byte above 127 in a signed char would otherwise flip
        // the upper bits of the hash.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

double WeatherModel::rainRate(double latitude, double longitude, qint64 epochSeconds) {
    const double eastKm = (longitude - kCityCentreLongitude) * kKmPerDegLon;
    const double northKm = (latitude - kCityCentreLatitude) * kKmPerDegLat;
    double rate = 0;
    forEachCell(epochSeconds, [&](const RainCell &cell) {
        rate += cell.peakMmPerHr * cellInfluence(cell, eastKm, northKm, epochSeconds, 1.0);
    });
    // A cell's bell shape never quite reaches zero, so without this cut-off distant showers would
    // leave traces of rain. weatherCodeFor counts any rate above 0 as drizzle.
    return rate < 0.15 ? 0.0 : roundTo(rate, 2);
}

WeatherSample WeatherModel::sample(double latitude, double longitude, quint64 siteSeed, qint64 epochSeconds) {
    const double eastKm = (longitude - kCityCentreLongitude) * kKmPerDegLon;
    const double northKm = (latitude - kCityCentreLatitude) * kKmPerDegLat;
    const double hour = localHour(epochSeconds);
    // Steady offsets taken from the site's seed: up to 0.8 degrees either way, a wind factor from
    // 0.8 to 1.25, and up to 12 degrees of turn.
    const double siteWarmth = (unit(siteSeed, 11) * 2 - 1) * 0.8;
    const double siteWind = 0.8 + unit(siteSeed, 12) * 0.45;
    const double siteVeer = (unit(siteSeed, 13) * 2 - 1) * 12;

    WeatherSample s;
    s.precipRateMmPerHr = rainRate(latitude, longitude, epochSeconds);
    double overcast = 0;  // how much of the sky nearby cells cover, 0 to 1
    forEachCell(epochSeconds, [&](const RainCell &cell) {
        // Three times the rain's reach, so the sky clouds over before a shower arrives and stays
        // grey after it passes.
        overcast += cellInfluence(cell, eastKm, northKm, epochSeconds, 3.0);
    });
    overcast = std::min(overcast, 1.0);
    const double clouds = 32 + 22 * smoothNoise(21, epochSeconds, 5 * 3600) + 68 * overcast;
    s.cloudCoverPercent = std::clamp(roundTo(clouds, 0), 0.0, 100.0);

    const double dailyMean = 28.2 + 1.3 * smoothNoise(22, epochSeconds, 86400);
    // Peaks at 14:30 and is lowest at 2:30.
    const double cycle = std::cos(2 * std::numbers::pi * (hour - 14.5) / 24);
    // Rain at 10 mm/h under full cloud cools by 3 + 1.5 = 4.5 degrees. The rain part is capped at
    // 4.5.
    const double cooling = std::min(4.5, 0.3 * s.precipRateMmPerHr) + 0.015 * s.cloudCoverPercent;
    const double temp =
        dailyMean + siteWarmth + 3.9 * cycle - cooling + 0.3 * smoothNoise(siteSeed, epochSeconds, 1800);
    s.tempC = roundTo(temp, 1);
    const double humidity = 74 - 3.3 * (temp - 28.2) + std::min(18.0, 1.4 * s.precipRateMmPerHr) +
                            2 * smoothNoise(siteSeed + 1, epochSeconds, 3600);
    s.humidityPercent = std::clamp(roundTo(humidity, 0), 40.0, 99.0);
    // Uses the rounded temperature and humidity, so the derived values agree with the figures
    // reported beside them.
    s.dewPointC = roundTo(dewPoint(s.tempC, s.humidityPercent), 1);
    s.heatIndexC = roundTo(std::max(heatIndex(s.tempC, s.humidityPercent), s.tempC), 1);

    // Zero until 9:00, strongest at 15:00 and zero again from 21:00.
    const double seaBreeze = std::max(0.0, std::sin(std::numbers::pi * (hour - 9) / 12));
    const double wind = (6 + 7 * seaBreeze + 2.5 * smoothNoise(23, epochSeconds, 4 * 3600)) * siteWind +
                        std::min(22.0, 0.55 * s.precipRateMmPerHr);
    s.windSpeedKph = roundTo(std::max(0.0, wind), 1);
    // The factor stays between 1.2 and 1.5, so a gust is not reported below the wind speed.
    s.windGustKph = roundTo(s.windSpeedKph * (1.35 + 0.15 * smoothNoise(siteSeed + 2, epochSeconds, 1800)) +
                              0.45 * s.precipRateMmPerHr,
                          1);
    const double direction = 65 + 45 * smoothNoise(24, epochSeconds, 86400) + siteVeer;
    s.windDirectionDeg = std::fmod(std::round(direction) + 360, 360);
    // Two pressure waves a day, with highs at 10:00 and 22:00 and lows at 4:00 and 16:00.
    s.pressureHpa = roundTo(1008.6 + 1.1 * std::cos(2 * std::numbers::pi * (hour - 10) / 12) +
                              1.4 * smoothNoise(25, epochSeconds, 86400) - 0.04 * s.precipRateMmPerHr,
                          1);

    // The hour test keeps the sine positive, as a fractional power of a negative number would be
    // NaN.
    const double daylight = (hour > 6 && hour < 18) ? std::pow(std::sin(std::numbers::pi * (hour - 6) / 12), 1.3) : 0;
    // Full cloud still lets a quarter of the light through. At noon with 40 percent cloud the
    // factor is 0.7, giving 686 for radiation and a UV index of 8.
    const double clearSky = 1 - 0.75 * s.cloudCoverPercent / 100;
    s.uvIndex = std::round(11.5 * daylight * clearSky);
    s.solarRadiation = roundTo(980 * daylight * clearSky, 1);
    return s;
}

// The order of the tests carries the meaning: thresholds fall from the heaviest rain down, and
// cloud cover counts only once the rate is 0.
WeatherCode weatherCodeFor(double rainRateMmPerHr, double cloudCoverPercent) {
    if (rainRateMmPerHr >= 30) return {95, QStringLiteral("Thunderstorm")};
    if (rainRateMmPerHr >= 7.5) return {65, QStringLiteral("Heavy rain")};
    if (rainRateMmPerHr >= 2.5) return {63, QStringLiteral("Moderate rain")};
    if (rainRateMmPerHr >= 0.5) return {61, QStringLiteral("Light rain")};
    if (rainRateMmPerHr > 0) return {51, QStringLiteral("Light drizzle")};
    if (cloudCoverPercent < 20) return {0, QStringLiteral("Clear sky")};
    if (cloudCoverPercent < 45) return {1, QStringLiteral("Mainly clear")};
    if (cloudCoverPercent < 75) return {2, QStringLiteral("Partly cloudy")};
    return {3, QStringLiteral("Overcast")};
}

// The peak rate decides only the thunderstorm; the other rain codes follow the day's total. A day
// with a 12 mm/h peak and 6 mm in total gets 63. Totals up to 0.1 mm count as dry.
WeatherCode dailyWeatherCodeFor(double precipitationSumMm, double maxRainRateMmPerHr, double meanCloudCoverPercent) {
    if (maxRainRateMmPerHr >= 30) return {95, QStringLiteral("Thunderstorm")};
    if (precipitationSumMm >= 15) return {65, QStringLiteral("Heavy rain")};
    if (precipitationSumMm >= 5) return {63, QStringLiteral("Moderate rain")};
    if (precipitationSumMm >= 1) return {61, QStringLiteral("Light rain")};
    if (precipitationSumMm > 0.1) return {51, QStringLiteral("Light drizzle")};
    if (meanCloudCoverPercent < 20) return {0, QStringLiteral("Clear sky")};
    if (meanCloudCoverPercent < 40) return {1, QStringLiteral("Mainly clear")};
    if (meanCloudCoverPercent < 70) return {2, QStringLiteral("Partly cloudy")};
    return {3, QStringLiteral("Overcast")};
}

} // namespace devbackend
