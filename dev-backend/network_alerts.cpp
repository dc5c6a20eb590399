/*
 * Turns a snapshot of the stations into a flat list of alerts. Each station is first judged by its
 * telemetry status; an offline one yields a single alert and nothing more. For the others the
 * latest reading is checked for quality and then held against the rain, heat and wind bands, so
 * one station can raise several alerts. The overload taking the state only builds the snapshot
 * first.
 */
#include "network_alerts.h"

#include "backend_state.h"
#include "network_snapshot.h"

namespace devbackend {
namespace {

struct Band {
    double atLeast;
    const char *severity;
    const char *level;
};

// Highest first; a value takes the first band it reaches.
constexpr Band kRainfall[] = {
    {30, "critical", "torrential"}, {15, "critical", "intense"}, {7.5, "warning", "heavy"}, {2.5, "watch", "moderate"}};
constexpr Band kHeatIndex[] = {{52, "critical", "extreme_danger"},
                               {42, "critical", "danger"},
                               {33, "warning", "extreme_caution"},
                               {27, "watch", "caution"}};
constexpr Band kWindGust[] = {{89, "critical", "storm"}, {62, "warning", "gale"}, {40, "watch", "strong"}};

template <size_t N>
const Band *bandOf(const Band (&bands)[N], double value) {
    // The first match wins, so this relies on the tables being sorted from high to low. Rain at 16
    // mm/h misses 30 and reaches 15, giving "critical" and "intense"; 2.4 reaches no band and
    // gives null, which raises no alert.
    for (const auto &band : bands)
        if (value >= band.atLeast) return &band;
    return nullptr;
}

} // namespace

std::vector<OperationalAlert> operationalAlerts(BackendState &state) {
    return operationalAlerts(NetworkSnapshot::ofActiveStations(state));
}

std::vector<OperationalAlert> operationalAlerts(const NetworkSnapshot &network) {
    std::vector<OperationalAlert> alerts;
    const auto raise = [&](const char *type, const char *severity, const char *level, const WeatherStation &station,
                           double value, const QDateTime &at) {
        alerts.push_back({QStringLiteral("%1-%2").arg(QLatin1String(type), station.stationId), QLatin1String(type),
                          QLatin1String(severity), QLatin1String(level), station.stationId, value, at});
    };
    for (const StationAtMoment &entry : network.stations) {
        const WeatherStation &station = entry.station;
        const StationTelemetry &telemetry = entry.telemetry;
        if (telemetry.status == TelemetryStatus::offline) {
            // A station without any reading still gets its alert, with value 0 and an invalid
            // QDateTime.
            raise("station_offline", "critical", "", station, telemetry.minutesSinceLastReading.value_or(0),
                  telemetry.latest ? telemetry.latest->obsTimeUtc : QDateTime());
            // The code below dereferences the latest reading, which an offline station may not
            // have.
            continue;
        }
        if (telemetry.status == TelemetryStatus::delayed)
            raise("station_delayed", "warning", "", station, *telemetry.minutesSinceLastReading,
                  telemetry.latest->obsTimeUtc);
        const Observation &reading = *telemetry.latest;
        // The provider marks a questionable reading with 0 (1 passed, -1 not checked).
        if (reading.qcStatus == 0) raise("sensor_quality", "warning", "", station, reading.qcStatus, reading.obsTimeUtc);
        const auto measure = [&](const char *type, const auto &bands, double value) {
            if (const Band *band = bandOf(bands, value))
                raise(type, band->severity, band->level, station, value, reading.obsTimeUtc);
        };
        measure("rainfall", kRainfall, reading.precipRateMmPerHr);
        measure("heat_index", kHeatIndex, reading.heatIndexC);
        measure("wind", kWindGust, reading.windGustKph);
    }
    return alerts;
}

} // namespace devbackend
