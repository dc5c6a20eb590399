/*
 * Builds the legend shown for a weather layer from one hand-written table per layer. The switch in
 * of() picks the table, and the local helper turns each entry's label, range and colour number
 * into a Level. Nothing is computed from colorForReading, so a band limit changed there has to be
 * changed here as well or the legend and the map will disagree.
 */
#include "features/citizen/models/citizen_map_layer_guide.h"

namespace tovran {

namespace {

// The swatch is written as 0xAARRGGBB, so the leading FF is what makes it opaque; a value without
// it would have alpha 0 and be fully transparent.
CitizenMapLayerGuide::Level level(const char *label, const QString &range, quint32 swatch) {
    return {QString::fromUtf8(label), range, QColor::fromRgba(swatch)};
}

} // namespace

CitizenMapLayerGuide CitizenMapLayerGuide::of(CitizenMapLayerType layer) {
    switch (layer) {
    // Ranges are printed to one decimal while colorForReading tests the unrounded value, so 2.55
    // mm/hr is already coloured as Moderate.
    case CitizenMapLayerType::rainfall:
        return {QStringLiteral("Basis: rainfall intensity"),
                QStringLiteral("Uses the same operational rainfall intensity style as the admin map. If rate is "
                               "unavailable, the latest rainfall value is used as fallback."),
                {level("No Rain", QStringLiteral("0 mm/hr"), 0xFFCBD5E1),
                 level("Light", QStringLiteral("0.1 - 2.5"), 0xFF22C55E),
                 level("Moderate", QStringLiteral("2.6 - 7.4"), 0xFF0EA5E9),
                 level("Heavy", QStringLiteral("7.5 - 14.9"), 0xFFF59E0B),
                 level("Intense", QStringLiteral("15 - 30"), 0xFFF97316),
                 level("Torrential", QStringLiteral("> 30"), 0xFFDC2626)}};
    // Printed in whole degrees; the map puts 32.5 in Extreme Caution, because its Caution band
    // ends at exactly 32.
    case CitizenMapLayerType::heatIndex:
        return {QStringLiteral("Basis: computed heat index"),
                QStringLiteral("Shows how hot it feels based on temperature and humidity. Used for citizen heat safety "
                               "awareness."),
                {level("Not Hazardous", QStringLiteral("< 27°C"), 0xFF0EA5E9),
                 level("Caution", QStringLiteral("27 - 32°C"), 0xFFEAB308),
                 level("Extreme Caution", QStringLiteral("33 - 41°C"), 0xFFF97316),
                 level("Danger", QStringLiteral("42 - 51°C"), 0xFFDC2626),
                 level("Extreme Danger", QStringLiteral("> 51°C"), 0xFF7F1D1D)}};
    case CitizenMapLayerType::temperature:
        return {QStringLiteral("Basis: air temperature"),
                QStringLiteral("Classifies actual air temperature readings for public situational awareness."),
                {level("Cool / Mild", QStringLiteral("< 24°C"), 0xFF38BDF8),
                 level("Warm", QStringLiteral("24 - 31.9°C"), 0xFF22C55E),
                 level("Hot", QStringLiteral("32 - 36.9°C"), 0xFFF97316),
                 level("Very Hot", QStringLiteral("≥ 37°C"), 0xFFDC2626)}};
    case CitizenMapLayerType::humidity:
        return {QStringLiteral("Basis: relative humidity"),
                QStringLiteral("Shows moisture level in the air. High humidity can worsen heat discomfort."),
                {level("Dry", QStringLiteral("< 40%"), 0xFF38BDF8),
                 level("Comfort / Normal", QStringLiteral("40 - 60%"), 0xFF22C55E),
                 level("Humid", QStringLiteral("61 - 84%"), 0xFFF59E0B),
                 level("Very Humid", QStringLiteral("≥ 85%"), 0xFFF97316)}};
    // The same holds for wind: 38.5 is past the limit of 38 and takes the Strong colour.
    case CitizenMapLayerType::wind:
        return {QStringLiteral("Basis: sustained wind speed"),
                QStringLiteral("Uses wind-speed categories similar to the admin weather layer guide."),
                {level("Light Wind", QStringLiteral("< 20 kph"), 0xFF38BDF8),
                 level("Moderate / Fresh", QStringLiteral("20 - 38"), 0xFF22C55E),
                 level("Strong", QStringLiteral("39 - 61"), 0xFFFACC15),
                 level("Gale-level", QStringLiteral("62 - 88"), 0xFFF97316),
                 level("Storm-level", QStringLiteral("≥ 89"), 0xFFDC2626)}};
    }
    // Reached only by a value outside the enum, which gets a guide with empty texts and no levels.
    // Leaving out a default case lets the compiler warn when a new layer has no table.
    return {};
}

} // namespace tovran
