#pragma once

#include "stations_state.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace devbackend {

class BackendState;

// One station as it stood at the snapshot's moment.
struct StationAtMoment {
    WeatherStation station;
    std::optional<QString> barangayName;
    StationReadings readings;
    StationTelemetry telemetry;  // its `latest` points into `readings`
};

// The network as it stood at one moment: copies of stations with their barangay names and the
// readings they had delivered by then. Taken on the server's thread, it is read on any thread, so a
// worker builds a whole reply from it while the server goes on answering and changing the state.
class NetworkSnapshot {
public:
    static NetworkSnapshot take(BackendState &state, const std::vector<const WeatherStation *> &stations,
                                const QDateTime &moment);
    // The active stations at the state's now.
    static NetworkSnapshot ofActiveStations(BackendState &state);

    QDateTime now;
    std::vector<StationAtMoment> stations;  // in the order given
};

} // namespace devbackend
