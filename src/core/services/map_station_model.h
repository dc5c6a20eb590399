#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace tovran {

// A station row of the map list whose values are of the wrong kind.
class MapStationFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One station of the map with its latest reading, read strictly.
struct MapStationModel {
    std::optional<qint64> id;
    QString stationId;
    QString stationName;
    QString neighborhood;
    double latitude = 0;
    double longitude = 0;
    // The backend's word as sent; consumers compare it in lower case.
    QString status;
    std::optional<double> precipRate;
    std::optional<double> precipTotal;
    std::optional<double> temp;
    std::optional<double> heatIndex;
    std::optional<double> dewPoint;
    std::optional<double> humidity;
    std::optional<double> windSpeed;
    std::optional<double> windGust;
    std::optional<double> windDirection;
    std::optional<double> pressure;
    std::optional<double> uv;
    std::optional<qint64> qcStatus;
    std::optional<qint64> minutesSinceLastReading;
    std::optional<QString> obsTimeUtc;

    // Throws MapStationFormatError when a value is of the wrong kind.
    static MapStationModel fromJson(const Json &object);

    bool operator==(const MapStationModel &) const = default;
};

} // namespace tovran
