#pragma once

#include "features/stations/models/station_management_model.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace tovran {

// The registry's telemetry rule: a disabled station is "inactive" whatever it
// last sent; otherwise its last observation decides, in whole minutes:
// at most 15 "online", at most 60 "delayed", older or none "offline".
// Every operation reads the clock unless given "now".
class StationStatusHelper {
public:
    static QString telemetryStatus(const StationManagementModel &station);
    static QString telemetryStatus(const StationManagementModel &station, const QDateTime &now);

    static QString telemetryLabel(const StationManagementModel &station);
    static QColor telemetryColor(const StationManagementModel &station);
    static QColor telemetryBgColor(const StationManagementModel &station);

    // The same mapping for a status already worked out.
    static QString labelFor(const QString &status);
    static QColor colorFor(const QString &status);
    static QColor bgColorFor(const QString &status);
    // A darker shade of the status colour that stays readable as text on its
    // pale background.
    static QColor textColorFor(const QString &status);
};

} // namespace tovran
