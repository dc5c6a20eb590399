/*
 * Copies each given station, its barangay name if one is found, and its readings up to the moment
 * into a snapshot that keeps the input order.
 */
#include "network_snapshot.h"

#include "backend_state.h"

namespace devbackend {

NetworkSnapshot NetworkSnapshot::take(BackendState &state, const std::vector<const WeatherStation *> &stations,
                                      const QDateTime &moment) {
    NetworkSnapshot snapshot;
    snapshot.now = moment;
    snapshot.stations.reserve(stations.size());
    for (const WeatherStation *station : stations) {
        StationAtMoment entry;
        entry.station = *station;
        if (const Barangay *barangay = state.barangay(station->barangayId)) entry.barangayName = barangay->name;
        entry.readings = state.stations.observations(*station, moment);
        // Computed from the entry's own readings, not a temporary, because the telemetry keeps a
        // pointer into them.
        entry.telemetry = entry.readings.telemetry(moment);
        snapshot.stations.push_back(std::move(entry));
    }
    return snapshot;
}

NetworkSnapshot NetworkSnapshot::ofActiveStations(BackendState &state) {
    return take(state, state.stations.activeStations(), state.now());
}

} // namespace devbackend
