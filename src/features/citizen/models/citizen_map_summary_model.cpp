/*
 * Reads the citizen map reply into rows, keeping their order. Each level of the payload is checked
 * for its shape before it is read, and a value that cannot be read becomes a default or stays
 * absent.
 */
#include "features/citizen/models/citizen_map_summary_model.h"

namespace tovran {

namespace {

// Anything but an object reads as an empty one.
const Json &objectOrEmpty(const Json &value) {
    // Static because the function returns a reference, which must outlive the call.
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

CitizenBarangayWeatherLayer readRow(const Json &row) {
    CitizenBarangayWeatherLayer layer;
    const Json &barangay = objectOrEmpty(jsonMember(row, "barangay"));
    // An unreadable id becomes 0, so several rows can share that id.
    layer.barangay.id = jsonToInteger(jsonMember(barangay, "id")).value_or(0);
    layer.barangay.name = jsonToText(jsonMember(barangay, "name"));
    const Json &values = objectOrEmpty(jsonMember(row, "values"));
    layer.values.temperatureC = jsonToNumber(jsonMember(values, "temperature_c"));
    layer.values.heatIndexC = jsonToNumber(jsonMember(values, "heat_index_c"));
    layer.values.humidityPercent = jsonToNumber(jsonMember(values, "humidity_percent"));
    layer.values.rainfallRateMmHr = jsonToNumber(jsonMember(values, "rainfall_rate_mm_hr"));
    layer.values.rainfallTotalMm = jsonToNumber(jsonMember(values, "rainfall_total_mm"));
    layer.values.windSpeedKph = jsonToNumber(jsonMember(values, "wind_speed_kph"));
    return layer;
}

} // namespace

CitizenMapSummaryModel CitizenMapSummaryModel::fromJson(const Json &data) {
    CitizenMapSummaryModel summary;
    const Json &layers = jsonMember(data, "layers");
    if (!layers.is_array()) return summary;
    summary.layers.reserve(qsizetype(layers.size()));
    for (const Json &row : layers) {
        // Entries that are not objects are skipped, so the list can be shorter than the array and
        // its positions need not match.
        if (row.is_object()) summary.layers.append(readRow(row));
    }
    return summary;
}

} // namespace tovran
