#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tovran {

// One station of the station map as the operations center reads it. Set once
// when read.
//
// The monitoring map reads the same reply by its own, strict rules
// (MapStationModel: numbers must be numbers). The operations center keeps the
// lenient rules of its tiles on purpose: numbers may come as texts, a text
// that is no number is an absent value, and only a missing station ID fails.
// Both readings stay; neither replaces the other.
struct OperationsCenterLiveStation {
    QString stationId;
    QString stationName;
    QString neighborhood;
    std::optional<qint64> barangayId;
    std::optional<QString> barangayName;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> heatIndex;
    // Trimmed and lower-cased; "offline" when the backend sent none.
    QString status;
    // In UTC.
    std::optional<QDateTime> observedAt;
    // Kept with its fraction, so that it is rounded once where it is shown,
    // by the rule every app shows a reading's age by.
    std::optional<double> minutesSinceLastReading;
    std::optional<double> temperature;
    std::optional<double> humidity;
    std::optional<double> windSpeed;
    std::optional<double> windGust;
    std::optional<double> windDirection;
    std::optional<double> pressure;
    std::optional<double> precipRate;
    std::optional<double> precipTotal;
    std::optional<qint64> qcStatus;

    // A format failure only for a missing or blank "station_id".
    static OperationsCenterLiveStation fromJson(const Json &object);

    // "<name> — <STATION ID>", or the upper-cased ID alone when the name is
    // blank or only repeats the ID.
    QString displayName() const;
    // The trimmed, upper-cased ID that tiles look the station up by.
    QString normalizedStationId() const { return stationId.trimmed().toUpper(); }

    bool operator==(const OperationsCenterLiveStation &) const = default;
};

} // namespace tovran
