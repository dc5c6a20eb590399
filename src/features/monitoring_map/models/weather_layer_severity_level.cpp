/*
 * Sorts weather readings into named severity levels and gives the map colours that go with them.
 * Six numeric scales share one path: a table of bands is searched upward, the level found supplies
 * the colour, and the same table yields the legend rows. Station quality is chosen from status and
 * QC flag instead, while heat index and rainfall first become a class key that is then looked up
 * in a colour table. The tables stay fixed after they are built, so the returned references remain
 * valid between calls. Compass names for wind bearings are worked out at the end.
 */
#include "features/monitoring_map/models/weather_layer_severity_level.h"

#include <QStringList>

#include <cmath>
#include <cstring>

namespace tovran {

namespace {

using Level = WeatherLayerSeverityLevel;

// A bound of a numeric scale: the level applies while the test holds.
struct SeverityBand {
    // `below` leaves the bound itself to the next band, while `atMost` keeps it. `otherwise`
    // ignores the bound, which is why the tables give 0 there.
    enum Test { below, atMost, otherwise } test;
    double bound;
    Level level;
};

bool holds(const SeverityBand &band, double value) {
    switch (band.test) {
    case SeverityBand::below: return value < band.bound;
    case SeverityBand::atMost: return value <= band.bound;
    case SeverityBand::otherwise: return true;
    }
    // Reached only if `test` holds a value outside the enum; it then acts like `otherwise`.
    return true;
}

// Lowest band upward; the first that holds wins and the last takes the rest.
const Level &classifyBands(const QList<SeverityBand> &bands, std::optional<double> value) {
    // Must come before the loop, which reads the value without checking it.
    if (!value) return noDataSeverityLevel;
    // The result refers into `bands`, so the list has to outlive the call. The callers pass
    // function statics, which do.
    for (const SeverityBand &band : bands)
        if (holds(band, *value)) return band.level;
    // The list must not be empty. The six tables here end in `otherwise`, so the loop has already
    // returned for them.
    return bands.constLast().level;
}

// Keeps the band order, so legend rows run from the lowest band to the highest.
QList<Level> levelsOf(const QList<SeverityBand> &bands) {
    QList<Level> levels;
    for (const SeverityBand &band : bands) levels.append(band.level);
    return levels;
}

QColor numericBorder(const Level &level, bool present) {
    return present ? withAlphaFraction(level.color, 0.95) : withAlphaFraction(noDataSeverityLevel.color, 0.45);
}

// Much fainter than the border, so that what lies beneath the fill stays visible.
QColor numericFill(const Level &level, bool present) {
    return present ? withAlphaFraction(level.color, 0.24) : withAlphaFraction(noDataSeverityLevel.color, 0.10);
}

// Bounds and range texts are separate values and must be changed together. The upper bound is
// exclusive: 31.9 is warm and 32 is hot.
const QList<SeverityBand> &temperatureBands() {
    static const QList<SeverityBand> bands{
        {SeverityBand::below, 24, {"mild", "Cool / Mild", "< 24°C", 0xFF38BDF8}},
        {SeverityBand::below, 32, {"warm", "Warm", "24 - 31.9°C", 0xFF22C55E}},
        {SeverityBand::below, 37, {"hot", "Hot", "32 - 36.9°C", 0xFFF97316}},
        {SeverityBand::otherwise, 0, {"very_hot", "Very Hot", "≥ 37°C", 0xFFDC2626}},
    };
    return bands;
}

// Mixes both tests so that 40 and 60 are both moderate. A fraction above an inclusive bound moves
// up: 60.5 is high, though its text starts at 61.
const QList<SeverityBand> &humidityBands() {
    static const QList<SeverityBand> bands{
        {SeverityBand::below, 40, {"low", "Low Humidity", "< 40%", 0xFFFACC15}},
        {SeverityBand::atMost, 60, {"moderate", "Moderate", "40 - 60%", 0xFF22C55E}},
        {SeverityBand::atMost, 75, {"high", "High", "61 - 75%", 0xFF0EA5E9}},
        {SeverityBand::otherwise, 0, {"very_high", "Very High", "> 75%", 0xFF2563EB}},
    };
    return bands;
}

// All bounds are exclusive, so 21 is very humid and 24 is oppressive.
const QList<SeverityBand> &dewPointBands() {
    static const QList<SeverityBand> bands{
        {SeverityBand::below, 18, {"less_humid", "Less Humid", "< 18°C", 0xFF38BDF8}},
        {SeverityBand::below, 21, {"humid", "Humid", "18 - 20.9°C", 0xFF22C55E}},
        {SeverityBand::below, 24, {"very_humid", "Very Humid", "21 - 23.9°C", 0xFFF97316}},
        {SeverityBand::otherwise, 0, {"oppressive", "Oppressive Moisture", "≥ 24°C", 0xFFDC2626}},
    };
    return bands;
}

// The colours do not run from harmless to severe as on the temperature scale: red marks the lowest
// band, and green sits in the middle, from 1010 up to but not including 1020.
const QList<SeverityBand> &pressureBands() {
    static const QList<SeverityBand> bands{
        {SeverityBand::below, 1000, {"very_low", "Very Low Pressure", "< 1000 mb", 0xFFDC2626}},
        {SeverityBand::below, 1010, {"low", "Low Pressure", "1000 - 1009.9 mb", 0xFFF97316}},
        {SeverityBand::below, 1020, {"near_normal", "Near Normal", "1010 - 1019.9 mb", 0xFF22C55E}},
        {SeverityBand::below, 1030, {"high", "High Pressure", "1020 - 1029.9 mb", 0xFF38BDF8}},
        {SeverityBand::otherwise, 0, {"very_high", "Very High Pressure", "≥ 1030 mb", 0xFF6366F1}},
    };
    return bands;
}

// Bounds are inclusive, to suit an index usually given in whole numbers: 2 is low and 3 is
// moderate.
const QList<SeverityBand> &uvBands() {
    static const QList<SeverityBand> bands{
        {SeverityBand::atMost, 2, {"low", "Low", "0 - 2", 0xFF22C55E}},
        {SeverityBand::atMost, 5, {"moderate", "Moderate", "3 - 5", 0xFFFACC15}},
        {SeverityBand::atMost, 7, {"high", "High", "6 - 7", 0xFFF97316}},
        {SeverityBand::atMost, 10, {"very_high", "Very High", "8 - 10", 0xFFDC2626}},
        {SeverityBand::otherwise, 0, {"extreme", "Extreme", "≥ 11", 0xFF7C3AED}},
    };
    return bands;
}

// Only the first bound is exclusive, so 20 is moderate, and so is 38. Values are taken as kph;
// nothing here converts units.
const QList<SeverityBand> &windBands() {
    static const QList<SeverityBand> bands{
        {SeverityBand::below, 20, {"light", "Light Wind", "< 20 kph", 0xFF38BDF8}},
        {SeverityBand::atMost, 38, {"moderate", "Moderate / Fresh", "20 - 38 kph", 0xFF22C55E}},
        {SeverityBand::atMost, 61, {"strong", "Strong", "39 - 61 kph", 0xFFFACC15}},
        {SeverityBand::atMost, 88, {"gale", "Gale-level", "62 - 88 kph", 0xFFF97316}},
        {SeverityBand::otherwise, 0, {"storm", "Storm-level", "≥ 89 kph", 0xFFDC2626}},
    };
    return bands;
}

// These five levels live at namespace scope because classify returns references to them. Their
// range texts describe conditions, since no numeric bound applies.
const Level qualityDelayed{"delayed", "Delayed", "Station stale / delayed", 0xFFF97316};
const Level qualityOffline{"offline", "Offline", "No recent data", 0xFFDC2626};
const Level qualityQcWarning{"qc_warning", "QC Warning", "qcStatus = 0", 0xFFFACC15};
const Level qualityPassed{"online_qc_passed", "Online / QC Passed", "Online and qcStatus = 1", 0xFF16A34A};
const Level qualityNoQc{"no_qc", "No QC / Unknown QC", "qcStatus = -1 or null", 0xFF64748B};

// One row of a key-based palette. Colours are written as alpha, red, green, blue, so the first
// byte sets the opacity.
struct ClassColours {
    const char *key;
    QRgb border;
    QRgb fill;
    // Read only for rainfall; the heat index rows leave it at 0.
    QRgb solid;
};

// The first entry is the fallback of the lookup.
const ClassColours heatIndexColours[] = {
    {"unknown", 0xFF1565C0, 0x1A1565C0, 0},
    {"not_hazardous", 0xFF0EA5E9, 0x6638BDF8, 0},
    {"caution", 0xFFEAB308, 0x66FACC15, 0},
    {"extreme_caution", 0xFFF97316, 0x66FB923C, 0},
    {"danger", 0xFFDC2626, 0x66EF4444, 0},
    {"extreme_danger", 0xFF7F1D1D, 0x66B91C1C, 0},
};

// Wet classes fill at 0x99, which is 153 of 255 or 60%, while dry areas get 0x1A, about 10%, for
// both border and fill. As with heat index, the first row is the fallback and must stay first.
const ClassColours rainfallColours[] = {
    {"no_rain", 0x1A94A3B8, 0x1A94A3B8, 0xFFCBD5E1},
    {"light", 0xFF0EA5E9, 0x9938BDF8, 0xFF38BDF8},
    {"moderate", 0xFF16A34A, 0x9922C55E, 0xFF22C55E},
    {"heavy", 0xFFEAB308, 0x99FACC15, 0xFFFACC15},
    {"intense", 0xFFEA580C, 0x99F97316, 0xFFF97316},
    {"torrential", 0xFFB91C1C, 0x99DC2626, 0xFFDC2626},
};

// The array length is deduced from the argument, so a row can be added without updating a count.
template <size_t N>
const ClassColours &coloursOf(const ClassColours (&table)[N], const QString &key) {
    for (const ClassColours &entry : table)
        if (key == QLatin1String(entry.key)) return entry;
    return table[0];
}

} // namespace

// Compares the characters, not the pointers, because equal texts may be stored at different
// addresses. strcmp needs real strings, so none of the three may be null.
bool WeatherLayerSeverityLevel::operator==(const WeatherLayerSeverityLevel &other) const {
    return std::strcmp(key, other.key) == 0 && std::strcmp(label, other.label) == 0 &&
           std::strcmp(rangeLabel, other.rangeLabel) == 0 && color == other.color;
}

// Its colour is also the grey that numericBorder and numericFill use for a missing reading.
const WeatherLayerSeverityLevel noDataSeverityLevel{"no_data", "No Data", "--", 0xFF94A3B8};

// Replaces whatever alpha the colour carried. The fraction must lie between 0 and 1; 0.24 gives
// about 61 of 255.
QColor withAlphaFraction(QRgb color, double fraction) {
    QColor result = QColor::fromRgba(color);
    result.setAlphaF(float(fraction));
    return result;
}

// Writes the same four members for each numeric helper. `bandsOf` is the name of a table function,
// and classification, colours and legend all go through it, so they cannot drift apart. levels()
// copies the table's levels once and then returns the same list.
#define TOVRAN_NUMERIC_SEVERITY_HELPER_IMPL(Name, bandsOf)                                                             \
    const WeatherLayerSeverityLevel &Name::classify(std::optional<double> value) {                                     \
        return classifyBands(bandsOf(), value);                                                                        \
    }                                                                                                                  \
    QColor Name::mapBorderColor(std::optional<double> value) {                                                         \
        return numericBorder(classify(value), value.has_value());                                                      \
    }                                                                                                                  \
    QColor Name::mapFillColor(std::optional<double> value) { return numericFill(classify(value), value.has_value()); } \
    const QList<WeatherLayerSeverityLevel> &Name::levels() {                                                           \
        static const QList<WeatherLayerSeverityLevel> list = levelsOf(bandsOf());                                      \
        return list;                                                                                                   \
    }

// Each line ties a helper to its table. A temperature of 34, for example, falls in the hot band,
// so its border is that band's orange at 0.95 and its fill the same orange at 0.24.
TOVRAN_NUMERIC_SEVERITY_HELPER_IMPL(TemperatureSeverityHelper, temperatureBands)
TOVRAN_NUMERIC_SEVERITY_HELPER_IMPL(HumiditySeverityHelper, humidityBands)
TOVRAN_NUMERIC_SEVERITY_HELPER_IMPL(DewPointSeverityHelper, dewPointBands)
TOVRAN_NUMERIC_SEVERITY_HELPER_IMPL(PressureSeverityHelper, pressureBands)
TOVRAN_NUMERIC_SEVERITY_HELPER_IMPL(UvIndexSeverityHelper, uvBands)
TOVRAN_NUMERIC_SEVERITY_HELPER_IMPL(WindSpeedSeverityHelper, windBands)

#undef TOVRAN_NUMERIC_SEVERITY_HELPER_IMPL

const WeatherLayerSeverityLevel &StationQualitySeverityHelper::classify(const MapStationModel &station) {
    // The telemetry status outranks the QC flag: an offline station's last
    // passed check says nothing about now.
    const QString status = station.status.toLower();
    // Two status words share one level.
    if (status == QLatin1String("warning") || status == QLatin1String("stale")) return qualityDelayed;
    if (status == QLatin1String("offline")) return qualityOffline;
    // Reached by any status not caught above, "online" included. A flag of -1 equals neither 0 nor
    // 1 and so ends at qualityNoQc.
    if (station.qcStatus == 0) return qualityQcWarning;
    if (station.qcStatus == 1) return qualityPassed;
    return qualityNoQc;
}

// Needs no faint variant for missing data, unlike numericBorder, because every station has a
// level.
QColor StationQualitySeverityHelper::mapBorderColor(const MapStationModel &station) {
    return withAlphaFraction(classify(station).color, 0.95);
}

// Uses the same opacity as a numeric layer with a reading, so switching layers keeps the fill
// strength.
QColor StationQualitySeverityHelper::mapFillColor(const MapStationModel &station) {
    return withAlphaFraction(classify(station).color, 0.24);
}

// The display order differs from the order of the tests in classify, so rearranging these rows
// does not affect which level a station gets.
const QList<WeatherLayerSeverityLevel> &StationQualitySeverityHelper::levels() {
    static const QList<WeatherLayerSeverityLevel> list{qualityPassed, qualityQcWarning, qualityNoQc, qualityDelayed,
                                                       qualityOffline};
    return list;
}

// The tests run upward, so each needs only its upper bound. Just the first is exclusive: 27 and 32
// are caution, 32.1 is extreme caution. The keys must match those in heatIndexColours, or the
// lookup falls back to "unknown".
QString HeatIndexSeverityHelper::classKey(std::optional<double> value) {
    if (!value) return QStringLiteral("unknown");
    const double v = *value;
    if (v < 27) return QStringLiteral("not_hazardous");
    if (v <= 32) return QStringLiteral("caution");
    if (v <= 41) return QStringLiteral("extreme_caution");
    if (v <= 51) return QStringLiteral("danger");
    return QStringLiteral("extreme_danger");
}

// A value of 30 becomes "caution" and takes that row's yellow border.
QColor HeatIndexSeverityHelper::mapBorderColor(std::optional<double> value) {
    return QColor::fromRgba(coloursOf(heatIndexColours, classKey(value)).border);
}

// Known classes fill at 0x66, which is 40%, and a missing value at about 10%.
QColor HeatIndexSeverityHelper::mapFillColor(std::optional<double> value) {
    return QColor::fromRgba(coloursOf(heatIndexColours, classKey(value)).fill);
}

// A missing rate counts as dry, unlike a missing heat index, which has a key of its own. Upper
// bounds are inclusive: 7.4 is moderate and 7.5 is heavy.
QString RainfallSeverityHelper::classKey(std::optional<double> rate) {
    if (!rate || *rate <= 0) return QStringLiteral("no_rain");
    const double v = *rate;
    if (v <= 2.5) return QStringLiteral("light");
    if (v <= 7.4) return QStringLiteral("moderate");
    if (v <= 14.9) return QStringLiteral("heavy");
    if (v <= 30) return QStringLiteral("intense");
    return QStringLiteral("torrential");
}

QColor RainfallSeverityHelper::mapBorderColor(std::optional<double> rate) {
    return QColor::fromRgba(coloursOf(rainfallColours, classKey(rate)).border);
}

QColor RainfallSeverityHelper::mapFillColor(std::optional<double> rate) {
    return QColor::fromRgba(coloursOf(rainfallColours, classKey(rate)).fill);
}

// Takes a plain number, so the caller decides what a missing rate means. A rate of 0 gives the
// opaque grey of "no_rain".
QColor RainfallSeverityHelper::solidColor(double rate) {
    return QColor::fromRgba(coloursOf(rainfallColours, classKey(rate)).solid);
}

// Runs from dry to heaviest, with the spellings that classKey returns and RainfallCoverage::add
// tests; a new class has to be added in all of them.
const QStringList &RainfallSeverityHelper::classKeys() {
    static const QStringList keys{QStringLiteral("no_rain"), QStringLiteral("light"),   QStringLiteral("moderate"),
                                  QStringLiteral("heavy"),   QStringLiteral("intense"), QStringLiteral("torrential")};
    return keys;
}

// Brings a bearing into 0 up to but not including 360. floor rounds down even below zero: -90 /
// 360 gives -1, and -90 + 360 is 270. Cutting toward zero would leave it negative.
double WindDirectionUtils::normalize(double degrees) {
    const double floored = degrees - 360.0 * std::floor(degrees / 360.0);
    // Rounding can land a tiny negative bearing on 360 itself.
    return floored >= 360.0 ? 0.0 : floored;
}

// North spans the wrap at 0, so it is tested first. That leaves 22.5 up to 337.5, where the sector
// runs from 1 to 7. For 100, 77.5 / 45 is about 1.7, floored to 1, so the sector is 2, "E".
QString WindDirectionUtils::toCompass(double degrees) {
    static const char *const points[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const double d = normalize(degrees);
    if (d >= 337.5 || d < 22.5) return QStringLiteral("N");
    // Sectors of 45 degrees starting at 22.5; each includes its lower bound.
    const int sector = 1 + int(std::floor((d - 22.5) / 45.0));
    // "N" fills slot 0 so that the sector number can serve directly as the index.
    return QString::fromLatin1(points[sector]);
}

} // namespace tovran
