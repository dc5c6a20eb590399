#include "stations_state.h"

#include "weather_model.h"

#include <algorithm>
#include <cmath>

namespace devbackend {
namespace {

constexpr qint64 kSlotSeconds = StationsState::observationMinutes * 60;

QString textOf(const Json &object, const char *key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

qint64 localDay(qint64 epochSeconds) {
    const qint64 local = epochSeconds + kCityUtcOffsetSeconds;
    return local >= 0 ? local / 86400 : (local - 86399) / 86400;
}

double round(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

Observation observationAt(const WeatherStation &station, quint64 seed, qint64 epochSeconds, double totalBefore) {
    const WeatherSample w = WeatherModel::sample(station.latitude, station.longitude, seed, epochSeconds);
    Observation o;
    o.obsTimeUtc = QDateTime::fromSecsSinceEpoch(epochSeconds, Qt::UTC);
    o.tempC = w.tempC;
    o.humidityPercent = w.humidityPercent;
    o.dewPointC = w.dewPointC;
    o.heatIndexC = w.heatIndexC;
    o.windSpeedKph = w.windSpeedKph;
    o.windGustKph = w.windGustKph;
    o.windDirectionDeg = w.windDirectionDeg;
    o.pressureHpa = w.pressureHpa;
    o.precipRateMmPerHr = w.precipRateMmPerHr;
    o.precipTotalMm = round(totalBefore + w.precipRateMmPerHr * StationsState::observationMinutes / 60.0, 2);
    o.uvIndex = w.uvIndex;
    o.solarRadiation = w.solarRadiation;
    return o;
}

} // namespace

StationsState StationsState::fromSeed(const Json &list) {
    StationsState state;
    for (const auto &item : list) {
        WeatherStation station;
        station.id = item.value("id", qint64(0));
        station.stationId = textOf(item, "station_id");
        station.stationName = textOf(item, "station_name");
        station.barangayId = item.value("barangay_id", qint64(0));
        station.latitude = item.value("latitude", 0.0);
        station.longitude = item.value("longitude", 0.0);
        station.isActive = item.value("is_active", true);
        station.provider = textOf(item, "provider");
        station.softwareType = textOf(item, "software_type");
        station.realtimeFrequencyMinutes = item.value("realtime_frequency_minutes", 5);
        station.reportingLagMinutes = item.value("reporting_lag_minutes", 0);
        state.stations.push_back(std::move(station));
    }
    return state;
}

const WeatherStation *StationsState::station(qint64 id) const {
    const auto it = std::find_if(stations.begin(), stations.end(), [&](const auto &s) { return s.id == id; });
    return it == stations.end() ? nullptr : &*it;
}

const WeatherStation *StationsState::stationByStationId(const QString &stationId) const {
    const auto it = std::find_if(stations.begin(), stations.end(), [&](const auto &s) {
        return s.stationId.compare(stationId.trimmed(), Qt::CaseInsensitive) == 0;
    });
    return it == stations.end() ? nullptr : &*it;
}

std::vector<const WeatherStation *> StationsState::activeStations() const {
    std::vector<const WeatherStation *> active;
    for (const auto &station : stations)
        if (station.isActive) active.push_back(&station);
    return active;
}

QDateTime StationsState::floorToSlot(const QDateTime &moment) {
    const qint64 seconds = moment.toSecsSinceEpoch();
    const qint64 floored = seconds - (((seconds % kSlotSeconds) + kSlotSeconds) % kSlotSeconds);
    return QDateTime::fromSecsSinceEpoch(floored, Qt::UTC);
}

QDateTime StationsState::lastPollAt(const QDateTime &now) { return floorToSlot(now); }

void StationsState::generate(const WeatherStation &station, Series &series, const QDateTime &newestSlot,
                             const QDateTime &oldestSlot) {
    const quint64 seed = WeatherModel::seedFor(station.stationId);
    qint64 from = oldestSlot.toSecsSinceEpoch();
    double total = 0;
    if (!series.observations.empty()) {
        const Observation &last = series.observations.back();
        from = last.obsTimeUtc.toSecsSinceEpoch() + kSlotSeconds;
        total = last.precipTotalMm;
        if (localDay(from) != localDay(last.obsTimeUtc.toSecsSinceEpoch())) total = 0;
    } else {
        // The first reading's daily total carries the rain since local midnight.
        const qint64 midnight = localDay(from) * 86400 - kCityUtcOffsetSeconds;
        // Rounded step by step, as the series itself accumulates, so a series built afresh and one
        // extended over time agree to the last digit.
        for (qint64 t = midnight; t < from; t += kSlotSeconds)
            total = round(total + WeatherModel::rainRate(station.latitude, station.longitude, t) *
                                      observationMinutes / 60.0,
                          2);
    }
    for (qint64 t = from; t <= newestSlot.toSecsSinceEpoch(); t += kSlotSeconds) {
        if (!series.observations.empty() && localDay(t) != localDay(t - kSlotSeconds)) total = 0;
        series.observations.push_back(observationAt(station, seed, t, total));
        total = series.observations.back().precipTotalMm;
    }
}

const std::vector<Observation> &StationsState::observations(const WeatherStation &station, const QDateTime &now) {
    const QDateTime newest = floorToSlot(now.addSecs(-qint64(station.reportingLagMinutes) * 60));
    const QDateTime oldest = floorToSlot(now).addDays(-historyDays).addSecs(kSlotSeconds);
    Series &series = series_[station.stationId];
    const bool wentBack = !series.observations.empty() && newest < series.newestSlot;
    const bool tooFarAhead = !series.observations.empty() && series.newestSlot < oldest;
    if (wentBack || tooFarAhead) series.observations.clear();
    if (newest >= oldest && (series.observations.empty() || newest > series.newestSlot))
        generate(station, series, newest, oldest);
    series.newestSlot = newest;
    auto &list = series.observations;
    list.erase(list.begin(), std::find_if(list.begin(), list.end(),
                                          [&](const Observation &o) { return o.obsTimeUtc >= oldest; }));
    return list;
}

const Observation *StationsState::latestObservation(const WeatherStation &station, const QDateTime &now) {
    const auto &list = observations(station, now);
    return list.empty() ? nullptr : &list.back();
}

std::vector<const Observation *> StationsState::observationsBetween(const WeatherStation &station,
                                                                    const QDateTime &from, const QDateTime &to,
                                                                    const QDateTime &now) {
    std::vector<const Observation *> found;
    for (const auto &observation : observations(station, now))
        if (observation.obsTimeUtc > from && observation.obsTimeUtc <= to) found.push_back(&observation);
    return found;
}

StationTelemetry StationsState::telemetry(const WeatherStation &station, const QDateTime &now) {
    StationTelemetry telemetry;
    telemetry.latest = latestObservation(station, now);
    if (!telemetry.latest) return telemetry;
    const qint64 seconds = telemetry.latest->obsTimeUtc.secsTo(now);
    telemetry.minutesSinceLastReading = std::round(seconds / 6.0) / 10.0;
    const qint64 wholeMinutes = seconds / 60;
    telemetry.status = wholeMinutes <= 15   ? TelemetryStatus::online
                       : wholeMinutes <= 60 ? TelemetryStatus::delayed
                                            : TelemetryStatus::offline;
    return telemetry;
}

QString StationsState::statusKey(TelemetryStatus status) {
    switch (status) {
    case TelemetryStatus::online: return QStringLiteral("online");
    case TelemetryStatus::delayed: return QStringLiteral("delayed");
    case TelemetryStatus::offline: return QStringLiteral("offline");
    }
    return QStringLiteral("offline");
}

QString StationsState::utcText(const QDateTime &moment) {
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

} // namespace devbackend
