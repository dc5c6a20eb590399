/*
 * Turns a weather layer and a barangay row into what the map and its controls show: a name, an
 * icon, a reading, a colour, a short text and a unit. The reading() function is the one place that
 * picks the value for a layer, and both colorFor and compactValue go through it, so colour and
 * text describe the same figure. The unit is chosen separately and has to follow the same choice.
 * Nothing here keeps state between calls.
 */
#include "features/citizen/models/citizen_map_layer_type.h"

namespace tovran::CitizenMapLayerTypeX {

namespace {

QColor argb(quint32 value) { return QColor::fromRgba(value); }

// Digits after the point: none for humidity and wind, one for the other layers.
int decimals(CitizenMapLayerType layer) {
    return layer == CitizenMapLayerType::humidity || layer == CitizenMapLayerType::wind ? 0 : 1;
}

} // namespace

// Written out by hand, so a new enumerator does not appear in this list until it is added here.
QList<CitizenMapLayerType> all() {
    return {CitizenMapLayerType::rainfall, CitizenMapLayerType::heatIndex, CitizenMapLayerType::temperature,
            CitizenMapLayerType::humidity, CitizenMapLayerType::wind};
}

QString name(CitizenMapLayerType layer) {
    switch (layer) {
    case CitizenMapLayerType::rainfall: return QStringLiteral("Rainfall");
    case CitizenMapLayerType::heatIndex: return QStringLiteral("Heat Index");
    case CitizenMapLayerType::temperature: return QStringLiteral("Temperature");
    case CitizenMapLayerType::humidity: return QStringLiteral("Humidity");
    case CitizenMapLayerType::wind: return QStringLiteral("Wind");
    }
    return {};
}

QString icon(CitizenMapLayerType layer) {
    switch (layer) {
    case CitizenMapLayerType::rainfall: return QStringLiteral("water_drop");
    case CitizenMapLayerType::heatIndex: return QStringLiteral("device_thermostat");
    case CitizenMapLayerType::temperature: return QStringLiteral("thermostat");
    case CitizenMapLayerType::humidity: return QStringLiteral("opacity");
    case CitizenMapLayerType::wind: return QStringLiteral("air");
    }
    return {};
}

std::optional<double> reading(CitizenMapLayerType layer, const CitizenBarangayWeatherLayer &row) {
    const CitizenLayerValues &v = row.values;
    switch (layer) {
    // Tests whether the rate is present, not whether it is above zero: a rate of 0 with a total of
    // 12 reads as 0, while an absent rate reads as 12.
    case CitizenMapLayerType::rainfall: return v.rainfallRateMmHr ? v.rainfallRateMmHr : v.rainfallTotalMm;
    case CitizenMapLayerType::heatIndex: return v.heatIndexC;
    case CitizenMapLayerType::temperature: return v.temperatureC;
    case CitizenMapLayerType::humidity: return v.humidityPercent;
    case CitizenMapLayerType::wind: return v.windSpeedKph;
    }
    return std::nullopt;
}

// The bounds mix strict and non-strict comparisons on purpose: they follow
// the public advisory categories (a heat index of 32 is still "Caution").
QColor colorForReading(CitizenMapLayerType layer, double r) {
    switch (layer) {
    case CitizenMapLayerType::rainfall:
        // In each layer the tests run from the lowest band up, and each relies on the earlier ones
        // having failed, so their order matters. A rate of 7.4 stops at the third test, while 7.45
        // goes on to the fourth.
        if (r <= 0) return argb(0xFFCBD5E1);
        if (r <= 2.5) return argb(0xFF16A34A);
        if (r <= 7.4) return argb(0xFF0EA5E9);
        if (r <= 14.9) return argb(0xFFF59E0B);
        if (r <= 30) return argb(0xFFF97316);
        return argb(0xFFDC2626);
    case CitizenMapLayerType::heatIndex:
        if (r < 27) return argb(0xFF0EA5E9);
        if (r <= 32) return argb(0xFFEAB308);
        if (r <= 41) return argb(0xFFF97316);
        if (r <= 51) return argb(0xFFDC2626);
        return argb(0xFF7F1D1D);
    case CitizenMapLayerType::temperature:
        if (r < 24) return argb(0xFF38BDF8);
        if (r < 32) return argb(0xFF16A34A);
        if (r < 37) return argb(0xFFF97316);
        return argb(0xFFDC2626);
    case CitizenMapLayerType::humidity:
        if (r < 40) return argb(0xFF38BDF8);
        if (r <= 60) return argb(0xFF16A34A);
        // Strict here, unlike the test before it: 84.9 stays in this band and 85 goes to the top
        // one.
        if (r < 85) return argb(0xFFF59E0B);
        return argb(0xFFF97316);
    case CitizenMapLayerType::wind:
        if (r < 20) return argb(0xFF38BDF8);
        if (r <= 38) return argb(0xFF16A34A);
        if (r <= 61) return argb(0xFFFACC15);
        if (r <= 88) return argb(0xFFF97316);
        return argb(0xFFDC2626);
    }
    return noReadingColor;
}

QColor colorFor(CitizenMapLayerType layer, const CitizenBarangayWeatherLayer &row) {
    const auto value = reading(layer, row);
    // Absence is settled before any band is tested, so a missing reading never takes the colour of
    // a zero.
    return value ? colorForReading(layer, *value) : noReadingColor;
}

QString compactValue(CitizenMapLayerType layer, const CitizenBarangayWeatherLayer &row) {
    const auto value = reading(layer, row);
    if (!value) return QStringLiteral("--");
    // Rounding affects the text only; the colour uses the full value, so 2.54 mm/hr shows as 2.5
    // but has the colour of the band above 2.5.
    QString text = QString::number(*value, 'f', decimals(layer));
    // A small negative reading rounds to "-0" or "-0.0"; a sign on zero reads as an error.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 1 - text.count(QLatin1Char('.')))
        text.remove(0, 1);
    // For -0.04 the text is "-0.0": its two zeros equal the four characters less the sign and the
    // point, so the sign goes. "-0.5" has one zero against two and keeps its sign.
    return text;
}

QString compactUnitFor(CitizenMapLayerType layer, const CitizenBarangayWeatherLayer &row) {
    switch (layer) {
    case CitizenMapLayerType::rainfall:
        // Must stay the same presence test as in reading(), or a daily total would be labelled as
        // an hourly rate.
        return row.values.rainfallRateMmHr ? QStringLiteral("mm/hr") : QStringLiteral("mm");
    case CitizenMapLayerType::heatIndex:
    case CitizenMapLayerType::temperature: return QStringLiteral("°C");
    case CitizenMapLayerType::humidity: return QStringLiteral("%");
    case CitizenMapLayerType::wind: return QStringLiteral("kph");
    }
    return {};
}

} // namespace tovran::CitizenMapLayerTypeX
