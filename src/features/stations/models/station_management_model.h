#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace tovran {

// One registered weather station: a provider station ID assigned to a
// barangay, with what the backend last heard from it. Read strictly: a value
// of the wrong kind fails the whole read with a JsonFormatError. Records have
// no equality; find a station again by `id` or `stationId`.
struct StationManagementModel {
    std::optional<qint64> id;
    QString stationId;
    QString stationName;
    QString neighborhood;
    std::optional<qint64> barangayId;
    QString countryCode;
    std::optional<double> latitude;
    std::optional<double> longitude;
    QString softwareType;
    std::optional<double> realtimeFrequencyMinutes;
    // The backend's text; parse it with AppTimeFormatter when a time is needed.
    std::optional<QString> lastObsTimeUtc;
    std::optional<qint64> lastEpoch;
    std::optional<QString> lastApiPullAt;
    std::optional<QString> lastSuccessPullAt;
    bool isActive = false;

    static StationManagementModel fromJson(const Json &object);
    // All fifteen keys in declaration order, absent values as null.
    Json toJson() const;

    // The local name, or the station ID when the name is empty.
    QString displayName() const;
};

} // namespace tovran
