#include "network_alerts.h"

#include "backend_state.h"
#include "network_snapshot.h"

namespace devbackend {
namespace {

struct Threshold {
    double atLeast;
    const char *severity;
};

// Rain rates after the public rainfall warning levels; heat index after the danger and extreme
// danger bands; gusts after gale and storm force.
constexpr Threshold kRainfall[] = {{30, "critical"}, {15, "warning"}, {7.5, "watch"}};
constexpr Threshold kHeatIndex[] = {{52, "critical"}, {42, "warning"}};
constexpr Threshold kWindGust[] = {{89, "critical"}, {62, "warning"}};

template <size_t N>
const char *severityOf(const Threshold (&levels)[N], double value) {
    for (const auto &level : levels)
        if (value >= level.atLeast) return level.severity;
    return nullptr;
}

} // namespace

std::vector<OperationalAlert> operationalAlerts(BackendState &state) {
    return operationalAlerts(NetworkSnapshot::ofActiveStations(state));
}

std::vector<OperationalAlert> operationalAlerts(const NetworkSnapshot &network) {
    std::vector<OperationalAlert> alerts;
    const auto raise = [&](const char *type, const char *severity, const WeatherStation &station, double value,
                           const QDateTime &at) {
        alerts.push_back({QStringLiteral("%1-%2").arg(QLatin1String(type), station.stationId),
                          QLatin1String(type), QLatin1String(severity), station.stationId, value, at});
    };
    for (const StationAtMoment &entry : network.stations) {
        const WeatherStation *station = &entry.station;
        const StationTelemetry &telemetry = entry.telemetry;
        if (telemetry.status == TelemetryStatus::offline) {
            raise("station_offline", "warning", *station, telemetry.minutesSinceLastReading.value_or(0),
                  telemetry.latest ? telemetry.latest->obsTimeUtc : QDateTime());
            continue;
        }
        if (telemetry.status == TelemetryStatus::delayed)
            raise("station_delayed", "watch", *station, *telemetry.minutesSinceLastReading,
                  telemetry.latest->obsTimeUtc);
        const Observation &reading = *telemetry.latest;
        // The provider marks a reading that failed its checks; its values are not trusted below.
        if (reading.qcStatus <= 0) {
            raise("sensor_quality", "watch", *station, reading.qcStatus, reading.obsTimeUtc);
            continue;
        }
        if (const char *severity = severityOf(kRainfall, reading.precipRateMmPerHr))
            raise("rainfall", severity, *station, reading.precipRateMmPerHr, reading.obsTimeUtc);
        if (const char *severity = severityOf(kHeatIndex, reading.heatIndexC))
            raise("heat_index", severity, *station, reading.heatIndexC, reading.obsTimeUtc);
        if (const char *severity = severityOf(kWindGust, reading.windGustKph))
            raise("wind", severity, *station, reading.windGustKph, reading.obsTimeUtc);
    }
    return alerts;
}

} // namespace devbackend
