#pragma once

#include "features/citizen/models/citizen_map_summary_model.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// The weather layer that colours the citizen map. Declared in the order every
// list of layers shows them.
enum class CitizenMapLayerType { rainfall, heatIndex, temperature, humidity, wind };

// What each layer reads from a barangay row and how it writes and colours it.
namespace CitizenMapLayerTypeX {

QList<CitizenMapLayerType> all();
QString name(CitizenMapLayerType layer);
// Material icon ligature.
QString icon(CitizenMapLayerType layer);

// The row's reading for the layer. Rainfall takes the rate and falls back to
// the day's total only when the rate is absent (a rate of zero wins).
std::optional<double> reading(CitizenMapLayerType layer, const CitizenBarangayWeatherLayer &row);

// The band colour of a reading. A reading that passes no band's test (not a
// number) falls into the top band rather than looking like calm weather.
QColor colorForReading(CitizenMapLayerType layer, double reading);
// Slate grey for a row without a reading.
QColor colorFor(CitizenMapLayerType layer, const CitizenBarangayWeatherLayer &row);
inline const QColor noReadingColor = QColor::fromRgba(0xFF94A3B8);

// "--" without a reading.
QString compactValue(CitizenMapLayerType layer, const CitizenBarangayWeatherLayer &row);
QString compactUnitFor(CitizenMapLayerType layer, const CitizenBarangayWeatherLayer &row);

} // namespace CitizenMapLayerTypeX

} // namespace tovran
