/*
 * Turns a list of stations into the texts and colour rows of the legend cards, and holds small
 * rules for rainfall coverage and station tiles. A layer id picks a branch with fixed texts; the
 * stations supply only the count, and the severity helpers supply the rows, so a legend lists the
 * same levels the helpers classify with. Heat index and rainfall take another route, through their
 * own counters and range tables. Those two tables are the only state kept between calls: built on
 * first use, then only read.
 */
#include "features/monitoring_map/models/weather_layer_legend_content.h"

namespace tovran {

namespace {

// The test is a template parameter so that each caller can pass its own lambda. An empty list
// gives 0.
template <typename Present>
int countWhere(const QList<MapStationModel> &stations, Present present) {
    int count = 0;
    for (const auto &station : stations)
        if (present(station)) ++count;
    return count;
}

// The braces follow the field order of the struct, where countText comes before subtitle, while
// the parameters take the subtitle first. Both are strings, so a swap would still compile. The
// suffix must start with a space: 3 and " station(s) with UV data" give "3 station(s) with UV
// data".
WeatherLayerLegendContent content(const char *title, const char *subtitle, const char *suffix, int count,
                                  const char *note, const QList<WeatherLayerSeverityLevel> &levels) {
    return {QString::fromUtf8(title), QString::number(count) + QString::fromUtf8(suffix), QString::fromUtf8(subtitle),
            QString::fromUtf8(note), levels};
}

} // namespace

std::optional<WeatherLayerLegendContent> weatherLayerLegendContent(const QString &layerId,
                                                                   const QList<MapStationModel> &stations) {
    // Takes a pointer to an optional member and counts the stations where it is filled. Presence
    // is what matters, so a reading of 0 still counts.
    const auto has = [&stations](auto member) {
        return countWhere(stations, [member](const MapStationModel &s) { return (s.*member).has_value(); });
    };
    if (layerId == QLatin1String("temperature"))
        return content("Temperature Layer", "Operational Temperature Categories", " station(s) with temperature data",
                       has(&MapStationModel::temp),
                       "Used for quick monitoring of measured air temperature. Heat-health risk should still be "
                       "interpreted using the Heat Index layer.",
                       TemperatureSeverityHelper::levels());
    if (layerId == QLatin1String("humidity"))
        return content("Humidity Layer", "Relative Humidity Categories", " station(s) with humidity data",
                       has(&MapStationModel::humidity),
                       "Shows how saturated the air is relative to the current temperature. High humidity can make "
                       "warm conditions feel more uncomfortable.",
                       HumiditySeverityHelper::levels());
    if (layerId == QLatin1String("dew_point"))
        return content("Dew Point Layer", "Moisture Comfort Categories", " station(s) with dew point data",
                       has(&MapStationModel::dewPoint),
                       "Dew point indicates actual moisture content in the air. Higher dew point values mean more "
                       "humid or sticky conditions.",
                       DewPointSeverityHelper::levels());
    // Direction or speed alone is enough to count a station, so this branch needs its own test
    // instead of `has`. The rows are speed bands because the arrows are coloured by speed;
    // wind_gust below shows the same ones.
    if (layerId == QLatin1String("wind_direction"))
        return content("Wind Direction Layer", "Direction arrows with wind-speed color", " station(s) with wind data",
                       countWhere(stations,
                                  [](const MapStationModel &s) { return s.windDirection || s.windSpeed; }),
                       "Arrow direction shows wind bearing. Arrow and barangay colors use sustained wind speed bands "
                       "for operational screening.",
                       WindSpeedSeverityHelper::levels());
    if (layerId == QLatin1String("wind_gust"))
        return content("Wind Gust Layer", "Peak Gust Operational Categories", " station(s) with gust data",
                       has(&MapStationModel::windGust),
                       "Uses Beaufort-style wind speed bands as an operational guide for sudden peak wind gust "
                       "readings.",
                       WindSpeedSeverityHelper::levels());
    if (layerId == QLatin1String("pressure"))
        return content("Pressure Layer", "Atmospheric Pressure Categories", " station(s) with pressure data",
                       has(&MapStationModel::pressure),
                       "Used as an atmospheric tendency indicator. Low or high pressure alone is not an instant "
                       "hazard warning.",
                       PressureSeverityHelper::levels());
    if (layerId == QLatin1String("uv"))
        return content("UV Index Layer", "UV Index Exposure Categories", " station(s) with UV data",
                       has(&MapStationModel::uv),
                       "Used for daytime solar exposure monitoring. Higher UV values require stronger sun-safety "
                       "precautions.",
                       UvIndexSeverityHelper::levels());
    // Counts the whole list without a presence test, because
    // StationQualitySeverityHelper::classify gives a level even to a station without a QC result.
    if (layerId == QLatin1String("station_quality"))
        return content("Station Quality Layer", "Telemetry and QC Status", " station(s) evaluated",
                       int(stations.size()),
                       "Combines station online/delayed/offline status with Weather Company quality-control status "
                       "when available.",
                       StationQualitySeverityHelper::levels());
    // Ids are compared exactly, including case, so "Humidity" ends here just as "rainfall" does.
    // Callers must check the result before reading it.
    return std::nullopt;
}

// A station with both readings counts once. A temperature of 0 counts too, since its presence is
// tested and not its size.
int heatIndexStationCount(const QList<MapStationModel> &stations) {
    return countWhere(stations, [](const MapStationModel &s) { return s.heatIndex || s.temp; });
}

// Either signal is enough: a rate of 0 with a total of 3.2 counts, so a station stays in the count
// after its rain has stopped.
int rainSignalStationCount(const QList<MapStationModel> &stations) {
    return countWhere(stations,
                      [](const MapStationModel &s) { return s.precipRate.value_or(0) > 0 || s.precipTotal.value_or(0) > 0; });
}

// These texts repeat the bounds of HeatIndexSeverityHelper::classKey by hand, so change both
// together. The printed ranges are whole numbers while the class takes fractions: 32.4 is already
// extreme caution. A missing reading has no row.
const QList<LegendRange> &heatIndexLegendRanges() {
    static const QList<LegendRange> ranges{
        {0xFF38BDF8, QStringLiteral("Not Hazardous"), QStringLiteral("< 27°C")},
        {0xFFFACC15, QStringLiteral("Caution"), QStringLiteral("27 - 32°C")},
        {0xFFFB923C, QStringLiteral("Extreme Caution"), QStringLiteral("33 - 41°C")},
        {0xFFEF4444, QStringLiteral("Danger"), QStringLiteral("42 - 51°C")},
        {0xFF7F1D1D, QStringLiteral("Extreme Danger"), QStringLiteral("≥ 52°C")},
    };
    return ranges;
}

// The colours equal the solid colours of the same classes in RainfallSeverityHelper, and the
// ranges restate its bounds; keep them in step. Dry areas have no row here.
const QList<LegendRange> &rainfallLegendRanges() {
    static const QList<LegendRange> ranges{
        {0xFF38BDF8, QStringLiteral("Light"), QStringLiteral("0.01 - 2.5 mm/hr")},
        {0xFF22C55E, QStringLiteral("Moderate"), QStringLiteral("2.6 - 7.4 mm/hr")},
        {0xFFFACC15, QStringLiteral("Heavy"), QStringLiteral("7.5 - 14.9 mm/hr")},
        {0xFFF97316, QStringLiteral("Intense"), QStringLiteral("15 - 30 mm/hr")},
        {0xFFDC2626, QStringLiteral("Torrential"), QStringLiteral("> 30 mm/hr")},
    };
    return ranges;
}

// Expects the keys of RainfallSeverityHelper::classKey. "no_rain" has no test of its own: it and
// any unknown key fall to the last branch, which keeps the six counts equal to the total.
void RainfallCoverage::add(const QString &classKey) {
    ++total;
    if (classKey == QLatin1String("light")) ++light;
    else if (classKey == QLatin1String("moderate")) ++moderate;
    else if (classKey == QLatin1String("heavy")) ++heavy;
    else if (classKey == QLatin1String("intense")) ++intense;
    else if (classKey == QLatin1String("torrential")) ++torrential;
    else ++noRain;
}

// The zero test comes before the division, and the casts prevent integer division: 3 of 8 gives
// "37.5%". Each share is rounded by itself, so three shares of 1 in 3 show 33.3% each and add up
// to 99.9%.
QString coverageShareText(int count, int total) {
    const double share = total == 0 ? 0.0 : double(count) / double(total) * 100.0;
    return QString::number(share, 'f', 1) + QLatin1Char('%');
}

// A name of only spaces counts as missing and gives way to the station id, which is returned
// untrimmed.
QString stationDisplayName(const MapStationModel &station) {
    const QString name = station.stationName.trimmed();
    return name.isEmpty() ? station.stationId : name;
}

// Falls back to the id like stationDisplayName, so a station with neither name nor neighborhood
// shows its id twice.
QString stationSubtitle(const MapStationModel &station) {
    const QString neighborhood = station.neighborhood.trimmed();
    return neighborhood.isEmpty() ? station.stationId : neighborhood;
}

// Case is ignored but spaces are not. Any other word, "stale" included, gets the blue fallback.
QColor stationTileStatusColor(const QString &status) {
    const QString word = status.toLower();
    if (word == QLatin1String("online")) return QColor::fromRgba(0xFF16A34A);
    if (word == QLatin1String("warning")) return QColor::fromRgba(0xFFF59E0B);
    if (word == QLatin1String("offline")) return QColor::fromRgba(0xFFDC2626);
    return QColor::fromRgba(0xFF2563EB);
}

// The pale partner of stationTileStatusColor. Both must test the same words, or a tile would mix
// two statuses. These colours are opaque, not see-through versions of the strong ones.
QColor stationTileStatusSoftColor(const QString &status) {
    const QString word = status.toLower();
    if (word == QLatin1String("online")) return QColor::fromRgba(0xFFDCFCE7);
    if (word == QLatin1String("warning")) return QColor::fromRgba(0xFFFEF3C7);
    if (word == QLatin1String("offline")) return QColor::fromRgba(0xFFFEE2E2);
    return QColor::fromRgba(0xFFDBEAFE);
}

} // namespace tovran
