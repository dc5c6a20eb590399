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
    QString level;     // the band within the measure, e.g. "torrential" or "extreme_caution"; empty for station issues
    QString stationId;
    double value = 0;  // the reading that raised it (minutes of silence for station issues)
    QDateTime observedAt;
};

// The open operational alerts at the snapshot's moment, in station order. They follow the
// monitoring map's alert policy measure for measure, so the dashboard, the alert center and the
// map tell one story: a silent (offline) station is critical, a delayed one a warning, a
// questionable reading a warning, and rain rate, heat index and gust raise watches, warnings and
// critical alerts by the same bands. Where the map names only the network's highest station, the
// backend raises one alert per station, so its most severe alert of a measure is the map's. A
// silent station's last reading is hours or days old and raises no weather alert.
std::vector<OperationalAlert> operationalAlerts(const NetworkSnapshot &network);
// The same for the active stations at the state's now.
std::vector<OperationalAlert> operationalAlerts(BackendState &state);

} // namespace devbackend
