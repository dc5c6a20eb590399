#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tovran {

// One station of the responder's barangay as GET "/stations/map" lists it.
// Read tolerantly: numbers may come as texts and a missing reading leaves the
// value absent rather than failing the whole list.
struct BdrrmStationModel {
    QString stationId;
    QString stationName;
    QString neighborhood;
    double latitude = 0;
    double longitude = 0;
    QString status = QStringLiteral("offline");
    std::optional<double> temperature;
    std::optional<double> heatIndex;
    std::optional<double> humidity;
    std::optional<double> precipitationRate;
    std::optional<double> precipitationTotal;
    std::optional<double> windSpeed;
    std::optional<double> windGust;
    std::optional<double> pressure;
    std::optional<qint64> qcStatus;
    // Kept as the server gave it, fraction and all: the age is rounded only
    // when shown, once the time since the list arrived is added.
    std::optional<double> minutesSinceLastReading;

    static BdrrmStationModel fromJson(const Json &json);

    // "Online", "Delayed", "Offline" or "Unknown".
    QString statusLabel() const;
    // Only a station placed on both axes gets a marker and counts for the camera.
    bool hasCoordinates() const { return latitude != 0 && longitude != 0; }

    // "QC Passed", "QC Questionable" or "QC Not Checked".
    static QString qualityLabel(std::optional<qint64> qc);
    // "--" when absent, else one decimal and the unit ("27.0°C", "1012.0 hPa").
    static QString formatValue(std::optional<double> value, const QString &unit);

    // "Latest reading: 7 minute(s) ago": the age the list gave when it
    // arrived at `receivedAt`, grown by the time since, so that a list the
    // page could not refresh does not pass for a current one; in whole
    // minutes by the rule every app's ages follow. Empty without an age.
    QString latestReadingText(const QDateTime &receivedAt, const QDateTime &now) const;

    bool operator==(const BdrrmStationModel &) const = default;
};

} // namespace tovran
