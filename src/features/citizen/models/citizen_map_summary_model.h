#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// The barangay a map row belongs to. Rows meet the boundaries by name; the id
// only tells whether two rows are the same barangay (the selection survives a
// refresh that replaces the rows).
struct CitizenMapBarangay {
    qint64 id = 0;
    QString name;

    bool operator==(const CitizenMapBarangay &) const = default;
};

// The latest public figures of one barangay; a value the backend could not
// give is absent, never zero.
struct CitizenLayerValues {
    std::optional<double> temperatureC;
    std::optional<double> heatIndexC;
    std::optional<double> humidityPercent;
    std::optional<double> rainfallRateMmHr;
    std::optional<double> rainfallTotalMm;
    std::optional<double> windSpeedKph;

    bool operator==(const CitizenLayerValues &) const = default;
};

struct CitizenBarangayWeatherLayer {
    CitizenMapBarangay barangay;
    CitizenLayerValues values;

    bool operator==(const CitizenBarangayWeatherLayer &) const = default;
};

// The rows of the citizen map reply, in the reply's order.
struct CitizenMapSummaryModel {
    QList<CitizenBarangayWeatherLayer> layers;

    // Reads the payload under "data". Malformed parts degrade (no rows, id 0,
    // empty name, absent values) rather than fail: one bad row must not blank
    // the whole map.
    static CitizenMapSummaryModel fromJson(const Json &data);

    bool operator==(const CitizenMapSummaryModel &) const = default;
};

} // namespace tovran
