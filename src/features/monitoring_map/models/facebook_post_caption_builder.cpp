/*
 * Turns a set of station readings into the text of a public post for one map layer. build looks
 * the layer key up in layerText, which supplies the wording, the reading to compare, its unit and
 * its category function; highestStation then picks the station to quote. A key with no reading
 * behind it goes to the station status text or to a general weather text. Each path fills the same
 * five pieces, and the end of build joins them with the network summary and a fixed footer. A
 * build changes no state, so one builder can serve several layers.
 */
#include "features/monitoring_map/models/facebook_post_caption_builder.h"

#include "core/utils/app_time_formatter.h"

#include <QLocale>

#include <functional>

namespace tovran {

namespace {

using Reading = std::function<std::optional<double>(const MapStationModel &)>;
using Category = QString (*)(double);

// Wording and rules for one layer. layerText fills it by position, not by field name, so a field
// that is added or moved must take the same place in all nine initialisers; two neighbouring
// strings swapped there would still compile.
struct LayerText {
    QString title;
    QString intro;  // after "As of <time>"; %1 stands for the data source words
    // Ends with its own blank, because build puts the number straight after it.
    QString leadIn;
    Reading reading;
    // Digits after the point in the printed reading. The category is chosen from the reading
    // before this rounding.
    int decimals = 1;
    // Joined to the number with nothing in between, so a unit that needs a blank starts with one:
    // " mm/hr" gives "8.2 mm/hr" while "°C" gives "31.5°C". Empty for a reading without a unit.
    QString unit;
    QString categoryLeadIn;
    // A plain function pointer, so only a static member function of the builder fits here. Null
    // means the layer has no classes, and build then leaves out the category line together with
    // its lead-in.
    Category category = nullptr;
    // This and the next field replace the quoted reading and the usual assessment when no station
    // has a value for the layer; the advisory is used either way.
    QString noDataCondition;
    QString noDataAssessment;
    QString assessment;
    QString advisory;
};

// Shared by the temperature and humidity layers as their assessment when there is no reading.
const QString kAssessmentDefault = QStringLiteral("TOVRAN will continue monitoring available station data.");

// Finds the wording by exact, case-sensitive key. The struct is built anew on each call, and only
// for the key that matches. A key listed here must have a reading to rank stations by; the station
// status layer has none and is handled in build.
std::optional<LayerText> layerText(const QString &key) {
    if (key == QLatin1String("rainfall"))
        return LayerText{
            // A highest rate of 8.2 gives "Highest monitored rainfall rate: 8.2 mm/hr" and, on its
            // own line, "Rainfall category: Heavy Rainfall".
            QStringLiteral("VALMORANT CITY RAINFALL MONITORING UPDATE"),
            QStringLiteral(", TOVRAN Valmorant is monitoring rainfall conditions across the city using %1 from "
                           "registered weather monitoring stations."),
            QStringLiteral("Highest monitored rainfall rate: "), [](const MapStationModel &s) { return s.precipRate; },
            1, QStringLiteral(" mm/hr"), QStringLiteral("Rainfall category: "),
            &FacebookPostCaptionBuilder::rainfallCategory,
            QStringLiteral("No valid rainfall-rate reading is currently available from the monitoring stations."),
            QStringLiteral("TOVRAN will continue monitoring rainfall conditions and station reports for possible "
                           "changes."),
            QStringLiteral("Areas experiencing higher rainfall rates may have increased risk of localized flooding, "
                           "slippery roads, reduced visibility, and possible water accumulation in low-lying or "
                           "poor-drainage areas."),
            QStringLiteral("Residents are advised to monitor official updates, avoid crossing flooded roads or "
                           "waterways, secure important belongings, and prepare for possible changes in weather "
                           "conditions. Barangay responders are encouraged to monitor flood-prone and low-lying "
                           "areas.")};
    if (key == QLatin1String("heat_index"))
        return LayerText{
            // Ranks by the heat index the station itself carries. It is not worked out here from
            // temperature and humidity, so a station that has both of those but no heat index is
            // passed over.
            QStringLiteral("VALMORANT CITY HEAT INDEX MONITORING UPDATE"),
            QStringLiteral(", TOVRAN Valmorant is monitoring heat index conditions across the city using %1. Heat "
                           "index represents the apparent temperature felt by the human body when air temperature "
                           "and humidity are combined."),
            QStringLiteral("Highest monitored heat index: "), [](const MapStationModel &s) { return s.heatIndex; }, 1,
            QStringLiteral("°C"), QStringLiteral("Heat index category: "),
            &FacebookPostCaptionBuilder::heatIndexCategory,
            QStringLiteral("No valid heat-index reading is currently available from the monitoring stations."),
            QStringLiteral("TOVRAN will continue monitoring available temperature and humidity readings for "
                           "possible heat stress conditions."),
            QStringLiteral("At this level, prolonged exposure to heat may increase the risk of heat stress, heat "
                           "cramps, heat exhaustion, or other heat-related health concerns, especially among "
                           "children, older persons, outdoor workers, and individuals with existing health "
                           "conditions."),
            QStringLiteral("The public is advised to drink water regularly, avoid prolonged direct sunlight, wear "
                           "light and breathable clothing, take rest breaks when working outdoors, and stay in shaded "
                           "or well-ventilated areas. Please check on children, senior citizens, and vulnerable "
                           "family members.")};
    if (key == QLatin1String("temperature"))
        return LayerText{
            QStringLiteral("VALMORANT CITY TEMPERATURE MONITORING UPDATE"),
            QStringLiteral(", TOVRAN Valmorant is monitoring air temperature conditions across the city using %1."),
            QStringLiteral("Highest monitored temperature: "), [](const MapStationModel &s) { return s.temp; }, 1,
            QStringLiteral("°C"), QStringLiteral("Temperature condition: "),
            &FacebookPostCaptionBuilder::temperatureCategory,
            QStringLiteral("No valid temperature reading is currently available from the monitoring stations."),
            kAssessmentDefault,
            QStringLiteral("Higher air temperatures may contribute to discomfort, dehydration, and heat-related "
                           "stress, particularly during midday and afternoon hours."),
            QStringLiteral("Residents are encouraged to stay hydrated, reduce unnecessary outdoor activity during hot "
                           "periods, and ensure proper ventilation at home, workplaces, and evacuation or public "
                           "facilities.")};
    if (key == QLatin1String("humidity"))
        return LayerText{
            // The one layer printed without decimals: 82.4 becomes "82%". The percent sign cannot
            // be mistaken for a placeholder, since build calls arg on the intro only and not on
            // the condition text.
            QStringLiteral("VALMORANT CITY HUMIDITY MONITORING UPDATE"),
            QStringLiteral(", TOVRAN Valmorant is monitoring relative humidity conditions across the city using %1."),
            QStringLiteral("Highest monitored humidity: "), [](const MapStationModel &s) { return s.humidity; }, 0,
            QStringLiteral("%"), QStringLiteral("Humidity condition: "), &FacebookPostCaptionBuilder::humidityCategory,
            QStringLiteral("No valid humidity reading is currently available from the monitoring stations."),
            kAssessmentDefault,
            QStringLiteral("High humidity can make warm weather feel hotter and may increase heat stress because "
                           "sweat evaporates more slowly from the body."),
            QStringLiteral("The public is advised to remain hydrated, rest when needed, and avoid prolonged exposure "
                           "to warm and humid conditions, especially during physically demanding activities.")};
    if (key == QLatin1String("dew_point"))
        return LayerText{
            QStringLiteral("VALMORANT CITY DEW POINT MONITORING UPDATE"),
            QStringLiteral(", TOVRAN Valmorant is monitoring dew point conditions across the city using %1. Dew point "
                           "indicates the actual moisture content of the air and helps explain humid or sticky "
                           "conditions."),
            QStringLiteral("Highest monitored dew point: "), [](const MapStationModel &s) { return s.dewPoint; }, 1,
            QStringLiteral("°C"), QStringLiteral("Moisture condition: "), &FacebookPostCaptionBuilder::dewPointCategory,
            QStringLiteral("No valid dew point reading is currently available from the monitoring stations."),
            QStringLiteral("TOVRAN will continue monitoring available moisture, temperature, humidity, and heat index "
                           "readings."),
            QStringLiteral("Higher dew point values indicate more moisture in the air. This can make conditions feel "
                           "humid and may contribute to heat discomfort, especially when combined with high "
                           "temperature and high relative humidity."),
            QStringLiteral("Residents are advised to stay hydrated, rest when needed, and observe heat-safety "
                           "precautions during humid or warm conditions. Barangay responders may use this "
                           "information together with heat index and humidity readings for situational "
                           "awareness.")};
    if (key == QLatin1String("wind_direction"))
        return LayerText{
            // Stations are ranked by sustained speed although the key names the direction, because
            // a direction has no highest value. build adds the direction of the station that wins
            // as an extra line.
            QStringLiteral("VALMORANT CITY WIND MONITORING UPDATE"),
            QStringLiteral(", TOVRAN Valmorant is monitoring wind direction and sustained wind speed across the city "
                           "using %1."),
            QStringLiteral("Highest sustained wind speed: "), [](const MapStationModel &s) { return s.windSpeed; }, 1,
            QStringLiteral(" km/h"), QStringLiteral("Wind condition: "), &FacebookPostCaptionBuilder::windCategory,
            QStringLiteral("No valid sustained wind reading is currently available from the monitoring stations."),
            QStringLiteral("TOVRAN will continue monitoring available wind reports."),
            QStringLiteral("Sudden changes in wind speed and direction may affect travel, outdoor work, temporary "
                           "structures, trees, and light materials."),
            QStringLiteral("Secure lightweight outdoor materials, monitor trees and temporary structures, and take "
                           "extra caution during outdoor activities.")};
    if (key == QLatin1String("wind_gust"))
        return LayerText{
            // Ranked by gust alone, so the station quoted here can differ from the one in the wind
            // layer. Both layers share the same wind classes.
            QStringLiteral("VALMORANT CITY WIND GUST MONITORING UPDATE"),
            QStringLiteral(", TOVRAN Valmorant is monitoring sudden wind gusts across the city using %1."),
            QStringLiteral("Highest monitored wind gust: "), [](const MapStationModel &s) { return s.windGust; }, 1,
            QStringLiteral(" km/h"), QStringLiteral("Wind gust condition: "), &FacebookPostCaptionBuilder::windCategory,
            QStringLiteral("No valid wind-gust reading is currently available from the monitoring stations."),
            QStringLiteral("TOVRAN will continue monitoring available wind-gust reports."),
            QStringLiteral("Wind gusts are sudden and temporary increases in wind speed. They may cause loose "
                           "materials to move unexpectedly and may affect outdoor safety."),
            QStringLiteral("Secure loose outdoor materials, take caution near trees and temporary structures, and "
                           "avoid unnecessary exposure in open areas during strong gust conditions.")};
    if (key == QLatin1String("pressure"))
        return LayerText{
            // Pressure is quoted without a class: the empty lead-in and the null function go
            // together, and build checks only the function.
            QStringLiteral("VALMORANT CITY ATMOSPHERIC PRESSURE MONITORING UPDATE"),
            QStringLiteral(", TOVRAN Valmorant is monitoring atmospheric pressure conditions across the city using "
                           "%1."),
            QStringLiteral("Highest monitored pressure reading: "), [](const MapStationModel &s) { return s.pressure; },
            1, QStringLiteral(" hPa"), QString(), nullptr,
            QStringLiteral("No valid atmospheric-pressure reading is currently available from the monitoring "
                           "stations."),
            QStringLiteral("TOVRAN will continue monitoring available pressure and weather station reports."),
            QStringLiteral("Atmospheric pressure trends help support weather monitoring and may indicate changing "
                           "local weather patterns when assessed with rainfall, wind, temperature, and humidity "
                           "data."),
            QStringLiteral("Continue monitoring official advisories for weather changes, especially when pressure "
                           "changes are accompanied by rainfall, strong winds, or other significant conditions.")};
    if (key == QLatin1String("uv"))
        return LayerText{
            // The UV Index has no unit, so a reading of 7 prints as "7.0", followed by "UV
            // exposure level: High".
            QStringLiteral("VALMORANT CITY UV INDEX MONITORING UPDATE"),
            QStringLiteral(", TOVRAN Valmorant is monitoring UV Index conditions across the city using %1."),
            QStringLiteral("Highest monitored UV Index: "), [](const MapStationModel &s) { return s.uv; }, 1, QString(),
            QStringLiteral("UV exposure level: "), &FacebookPostCaptionBuilder::uvCategory,
            QStringLiteral("No valid UV Index reading is currently available from the monitoring stations."),
            QStringLiteral("TOVRAN will continue monitoring available UV and solar exposure reports."),
            QStringLiteral("Higher UV Index levels may increase the risk of sunburn and skin or eye irritation, "
                           "especially during prolonged direct sunlight exposure."),
            QStringLiteral("Use sun protection, seek shade when possible, wear caps or umbrellas, and limit prolonged "
                           "exposure to direct sunlight during peak daytime hours.")};
    // An empty result is not an error: it sends build on to the station status text or the general
    // one.
    return std::nullopt;
}

// Finds the station with the largest reading; null when no station has one. The pointer leads into
// the caller's list, so it must not be used after that list is changed or destroyed.
const MapStationModel *highestStation(const QList<MapStationModel> &stations, const Reading &reading) {
    const MapStationModel *best = nullptr;
    double bestValue = 0;
    for (const auto &station : stations) {
        const auto value = reading(station);
        // Stations without the reading are skipped. The test for no best yet lets the first
        // reading in whatever its sign; without it a lone temperature of -2 would lose to the
        // starting 0. The strict comparison keeps the earlier station on a tie: 30, 34, 34 picks
        // the second.
        if (value && (!best || *value > bestValue)) {
            best = &station;
            bestValue = *value;
        }
    }
    return best;
}

// Adds the neighborhood after the station name unless it is blank or only repeats the name in
// other capitals: "Riverside" in "Hilltop" gives "Riverside, Hilltop", but "Riverside" in
// "RIVERSIDE" stays "Riverside".
QString displayName(const MapStationModel &station) {
    const QString name = station.stationName.trimmed();
    const QString area = station.neighborhood.trimmed();
    if (!area.isEmpty() && area.compare(name, Qt::CaseInsensitive) != 0) return name + QStringLiteral(", ") + area;
    return name;
}

// Closes the caption whichever layer was asked for. Its paragraphs are already split by blank
// lines, like those that build joins.
const QString kFooter = QStringLiteral(
    "This advisory is generated from the TOVRAN-AWS monitoring system and is intended for public situational "
    "awareness. Conditions may vary per barangay and may change quickly.\n\n"
    "For emergencies and official advisories, please follow the City Government of Valmorant and TOVRAN Valmorant "
    "official channels.\n\n"
    "#ValmorantCity\n#TOVRAN\n#WeatherMonitoring\n#DisasterPreparedness\n#PublicAdvisory\n\n"
    "Data provided by Weather Underground.");

} // namespace

// Takes the list and the times by value and moves them in, so a caption describes the network as
// it was handed over here. Both times are needed whatever the mode, as build chooses between them.
FacebookPostCaptionBuilder::FacebookPostCaptionBuilder(QList<MapStationModel> stations, bool isLive,
                                                       QDateTime timelineTime, QDateTime now)
    : stations_(std::move(stations)), isLive_(isLive), timelineTime_(std::move(timelineTime)), now_(std::move(now)) {}

QString FacebookPostCaptionBuilder::formatDateTime(const QDateTime &time) {
    // The C locale keeps English month names and AM/PM whatever the language of the machine, to
    // match the English text around them.
    const QLocale c = QLocale::c();
    // Converted once, before the date and the time are taken, so both belong to the same city
    // moment even when the source zone is on another day. A city time of 14:05 prints as "2:05
    // PM".
    const QDateTime city = AppTimeFormatter::inCity(time);
    return c.toString(city.date(), QStringLiteral("MMMM d, yyyy")) + QStringLiteral(" at ") +
           c.toString(city.time(), QStringLiteral("h:mm AP"));
}

// Counts stations by status, ignoring capitals. "warning", "stale" and "delayed" all count as
// delayed. A status outside these names is in none of the three counts but still in the total:
// online, stale, warning, offline and one unknown word give 1 online, 2 delayed and 1 offline out
// of 5.
QString FacebookPostCaptionBuilder::stationNetworkSummary() const {
    int online = 0, delayed = 0, offline = 0;
    for (const auto &station : stations_) {
        const QString status = station.status.toLower();
        if (status == QLatin1String("online")) ++online;
        else if (status == QLatin1String("warning") || status == QLatin1String("stale") ||
                 status == QLatin1String("delayed"))
            ++delayed;
        else if (status == QLatin1String("offline")) ++offline;
    }
    return QStringLiteral("Station network status: %1 online, %2 delayed, and %3 offline out of %4 monitored "
                          "station(s).")
        .arg(online)
        .arg(delayed)
        .arg(offline)
        .arg(stations_.size());
}

// A rate of zero or less is no rain at all, not the lightest class of it.
QString FacebookPostCaptionBuilder::rainfallCategory(double v) {
    // Here each upper bound belongs to the lower class, unlike in the other scales: 2.5 is still
    // light and 2.6 is moderate. The tests must stay in rising order, because each one relies on
    // the earlier ones having failed.
    if (v <= 0) return QStringLiteral("No rainfall");
    if (v <= 2.5) return QStringLiteral("Light Rainfall");
    if (v <= 7.5) return QStringLiteral("Moderate Rainfall");
    if (v <= 15) return QStringLiteral("Heavy Rainfall");
    if (v <= 30) return QStringLiteral("Intense Rainfall");
    return QStringLiteral("Torrential Rainfall");
}

QString FacebookPostCaptionBuilder::heatIndexCategory(double v) {
    // A value on a bound goes to the higher class: 41.9 is "Extreme Caution" and 42 is "Danger".
    if (v < 27) return QStringLiteral("Not Hazardous");
    if (v < 33) return QStringLiteral("Caution");
    if (v < 42) return QStringLiteral("Extreme Caution");
    if (v < 52) return QStringLiteral("Danger");
    return QStringLiteral("Extreme Danger");
}

QString FacebookPostCaptionBuilder::temperatureCategory(double v) {
    // Bounds belong to the class above, so 32 is already "Hot" and 37 "Very hot".
    if (v < 24) return QStringLiteral("Relatively cool");
    if (v < 32) return QStringLiteral("Warm");
    if (v < 37) return QStringLiteral("Hot");
    return QStringLiteral("Very hot");
}

QString FacebookPostCaptionBuilder::humidityCategory(double v) {
    // The middle class takes both of its ends: 40 and 70 are moderate, 39.9 is low and 70.1 is
    // high.
    if (v < 40) return QStringLiteral("Low humidity");
    if (v <= 70) return QStringLiteral("Moderate humidity");
    return QStringLiteral("High humidity");
}

QString FacebookPostCaptionBuilder::dewPointCategory(double v) {
    // Each bound opens the next class: 21 is "Very humid", and from 24 up the last text applies.
    if (v < 18) return QStringLiteral("Less humid");
    if (v < 21) return QStringLiteral("Humid");
    if (v < 24) return QStringLiteral("Very humid");
    return QStringLiteral("Very moist / oppressive humidity");
}

QString FacebookPostCaptionBuilder::windCategory(double v) {
    // Serves both sustained wind and gusts, so changing a bound changes both captions. The value
    // is in km/h, as the two layers print it: 61.9 is strong and 62 is gale-force.
    if (v < 20) return QStringLiteral("Light to gentle wind");
    if (v < 40) return QStringLiteral("Moderate wind");
    if (v < 62) return QStringLiteral("Strong wind");
    if (v < 89) return QStringLiteral("Gale-force wind");
    return QStringLiteral("Severe wind condition");
}

QString FacebookPostCaptionBuilder::uvCategory(double v) {
    // Whole bounds applied to a reading that may have decimals: 7.9 is still "High", 8 is "Very
    // High" and 11 or more is "Extreme".
    if (v < 3) return QStringLiteral("Low");
    if (v < 6) return QStringLiteral("Moderate");
    if (v < 8) return QStringLiteral("High");
    if (v < 11) return QStringLiteral("Very High");
    return QStringLiteral("Extreme");
}

// Fills title, intro, condition, assessment and advisory on one of three paths, then joins them in
// a fixed order. An unknown or empty key is no failure; it gives the general weather caption.
QString FacebookPostCaptionBuilder::build(const QString &layerKey) const {
    const QString source = isLive_ ? QStringLiteral("live monitoring data") : QStringLiteral("historical monitoring data");
    // A live caption is stamped with the given now and a historical one with the timeline's
    // moment, so the time agrees with the data source words chosen just above.
    const QString time = formatDateTime(isLive_ ? now_ : timelineTime_);
    // Made before the paths split: it closes the caption on all of them and is also the monitored
    // condition where no single reading is quoted.
    const QString summary = stationNetworkSummary();

    QString title, intro, condition, assessment, advisory;
    if (const auto layer = layerText(layerKey)) {
        title = layer->title;
        // Each layer's intro holds one %1, which becomes the data source words. A new layer's
        // intro needs it too, or the text would not say whether the data is live or historical.
        intro = layer->intro.arg(source);
        advisory = layer->advisory;
        if (const auto *station = highestStation(stations_, layer->reading)) {
            // The value is present here, because highestStation returns only a station whose
            // reading has one.
            const double value = *layer->reading(*station);
            condition = layer->leadIn + QString::number(value, 'f', layer->decimals) + layer->unit +
                        QStringLiteral("\nLocation/Station: ") + displayName(*station);
            if (layer->category) condition += QLatin1Char('\n') + layer->categoryLeadIn + layer->category(value);
            // Only this layer needs a second reading from the same station. The speed can be there
            // without a direction, so that case has its own words. The test is for presence and
            // not for zero, so a direction of 0 prints as "0°".
            if (layerKey == QLatin1String("wind_direction")) {
                condition += station->windDirection
                                 ? QStringLiteral("\nWind direction: ") +
                                       QString::number(*station->windDirection, 'f', 0) + QStringLiteral("°")
                                 : QStringLiteral("\nWind direction: No valid direction reading available");
            }
            assessment = layer->assessment;
        } else {
            // No station has this reading, so nothing is quoted and the assessment makes no claim
            // about a level. Title, intro and advisory stay those of the layer.
            condition = layer->noDataCondition;
            assessment = layer->noDataAssessment;
        }
    } else if (layerKey == QLatin1String("station_quality")) {
        title = QStringLiteral("VALMORANT CITY WEATHER STATION STATUS UPDATE");
        // Has no placeholder and is used as it stands, so this caption does not name the data as
        // live or historical.
        intro = QStringLiteral(", TOVRAN Valmorant is checking the operational status of registered monitoring "
                               "stations across the city.");
        condition = summary;
        assessment = QStringLiteral("Station status helps determine the reliability and availability of near "
                                    "real-time monitoring data. Offline or delayed stations may limit visibility in "
                                    "some monitoring areas.");
        advisory = QStringLiteral("Displayed weather information should be used together with official TOVRAN "
                                  "advisories, field reports, and barangay-level observations.");
    } else {
        // The last path also takes the case where no layer is on, if the key is then empty or
        // otherwise not listed.
        title = QStringLiteral("VALMORANT CITY WEATHER MONITORING UPDATE");
        intro = QStringLiteral(", TOVRAN Valmorant is monitoring citywide weather conditions using %1 from "
                               "registered weather monitoring stations.")
                    .arg(source);
        condition = summary;
        assessment = QStringLiteral("Weather conditions may vary per barangay depending on elevation, rainfall "
                                    "movement, wind exposure, and localized weather patterns.");
        advisory = QStringLiteral("Residents are encouraged to stay informed, monitor official TOVRAN updates, and "
                                  "remain prepared for sudden changes in weather conditions.");
    }

    // The intro starts with a comma because it continues the sentence begun by the time: "As of
    // ... at 2:05 PM, TOVRAN Valmorant is monitoring ...". The three headings end in a single line
    // break, so each stays with its text while paragraphs are set apart by a blank line.
    const QStringList paragraphs{title,
                                 QStringLiteral("As of ") + time + intro,
                                 QStringLiteral("MONITORED CONDITION:\n") + condition,
                                 QStringLiteral("SITUATIONAL ASSESSMENT:\n") + assessment,
                                 QStringLiteral("PUBLIC ADVISORY:\n") + advisory,
                                 summary,
                                 kFooter.trimmed()};
    return paragraphs.join(QStringLiteral("\n\n")).trimmed();
}

} // namespace tovran
