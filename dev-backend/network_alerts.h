#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace devbackend {

class BackendState;
class NetworkSnapshot;

// An alert the backend raises on its own from the stations' latest readings.
struct OperationalAlert {
    QString id;        // stable for one condition of one station, e.g. "rainfall-IVALMO04"
    QString type;      // "rainfall", "heat_index", "wind", "station_offline", "station_delayed", "sensor_quality"
    QString severity;  // "critical", "warning", "watch"
    QString stationId;
    double value = 0;  // the reading that raised it (minutes of silence for station issues)
    QDateTime observedAt;
};

// The open operational alerts at the state's "now", in station order. Weather alerts use only
// readings that are still fresh (at most 60 minutes old); a silent station raises its own alert.
std::vector<OperationalAlert> operationalAlerts(const NetworkSnapshot &network);
// The same for the active stations at the state's now.
std::vector<OperationalAlert> operationalAlerts(BackendState &state);

} // namespace devbackend
