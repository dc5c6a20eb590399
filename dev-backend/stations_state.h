#pragma once

#include "backend_json.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace devbackend {

// A registered weather station of the city network.
struct WeatherStation {
    qint64 id = 0;                // the registry's own id ("weather_station_id")
    QString stationId;            // the provider's station ID, e.g. "IVALMO01"
    QString stationName;
    qint64 barangayId = 0;
    double latitude = 0;
    double longitude = 0;
    bool isActive = true;
    QString provider;
    QString softwareType;
    QString countryCode = QStringLiteral("PH");
    int realtimeFrequencyMinutes = 5;
    // How far behind "now" the station's newest reading reaches the backend: 0 for a healthy
    // station, tens of minutes for a delayed one. Past an hour the station went silent: its last
    // reading came this long before the moment the world stood (see StationsState::standAt), and
    // none has come since.
    int reportingLagMinutes = 0;
};

// One reading of a station, in the provider's metric units.
struct Observation {
    QDateTime obsTimeUtc;
    double tempC = 0;
    double humidityPercent = 0;
    double dewPointC = 0;
    double heatIndexC = 0;
    double windSpeedKph = 0;
    double windGustKph = 0;
    double windDirectionDeg = 0;
    double pressureHpa = 0;
    double precipRateMmPerHr = 0;
    double precipTotalMm = 0;  // accumulated since local midnight, as the provider reports it
    double uvIndex = 0;
    double solarRadiation = 0;
    int qcStatus = 1;
};

// The registry's telemetry rule: a reading at most 15 whole minutes old is online, at most 60
// delayed, anything older (or no reading) offline.
enum class TelemetryStatus { online, delayed, offline };

struct StationTelemetry {
    TelemetryStatus status = TelemetryStatus::offline;
    std::optional<double> minutesSinceLastReading;  // none without any reading
    const Observation *latest = nullptr;
};

// One station's readings over consecutive five-minute slots, oldest first. A series never changes
// once made: a request answered on a worker thread keeps reading the one it took while the server
// moves on to a longer one.
struct StationSeries {
    qint64 firstSlot = 0;  // seconds since the epoch of the first reading
    std::vector<Observation> observations;
};

// What one station had delivered by one moment: its week of readings, kept alive with the series
// they belong to, so it can be read on any thread for as long as it is held.
class StationReadings {
public:
    StationReadings() = default;
    StationReadings(std::shared_ptr<const StationSeries> series, std::span<const Observation> week)
        : series_(std::move(series)), week_(week) {}

    // The readings with from < time <= to, oldest first.
    std::span<const Observation> between(const QDateTime &from, const QDateTime &to) const;
    const Observation *latest() const { return week_.empty() ? nullptr : &week_.back(); }
    // The registry's telemetry of the station at `now`, the moment these readings stand at.
    StationTelemetry telemetry(const QDateTime &now) const;

    size_t size() const { return week_.size(); }
    bool empty() const { return week_.empty(); }
    const Observation &front() const { return week_.front(); }
    const Observation &back() const { return week_.back(); }
    const Observation &operator[](size_t index) const { return week_[index]; }
    auto begin() const { return week_.begin(); }
    auto end() const { return week_.end(); }

private:
    std::shared_ptr<const StationSeries> series_;
    std::span<const Observation> week_;
};

// The stations and their observation history. Observations are not stored from a seed but made
// by the weather model at the fixed five-minute instants of the clock (multiples of 300 s since the
// epoch). The records begin at the first city midnight a week before the earliest moment the server
// has stood at and run on from there: a period that has passed reads the same readings whatever
// "now" is, in every route and every format. Each station's series is made once and kept: it grows
// as the clock moves on (so a server left running keeps reporting) and reaches back when an earlier
// moment is asked for. Every read takes "now" explicitly, so tests pin it through the backend's
// clock.
class StationsState {
public:
    static constexpr int observationMinutes = 5;
    static constexpr int historyDays = 7;
    // The records never hold more than this; past it they begin again a week before now.
    static constexpr int maxHistoryDays = 40;

    static StationsState fromSeed(const Json &list);

    // A station whose reporting lag passes this went silent rather than lagging behind.
    static constexpr int silentAfterMinutes = 60;

    // The moment the world stands at: each silent station's outage began its reporting lag
    // before it and lasts from then on, whatever "now" becomes. Without a call, the first moment
    // read is taken.
    void standAt(const QDateTime &moment) { stoodAt_ = moment.toSecsSinceEpoch(); }
    // The newest five-minute instant of the station's readings that has reached the backend by `now`.
    qint64 newestSlot(const WeatherStation &station, const QDateTime &now);

    std::vector<WeatherStation> stations;  // ids never change; do not keep pointers across additions

    const WeatherStation *station(qint64 id) const;
    const WeatherStation *stationByStationId(const QString &stationId) const;  // case-insensitive
    std::vector<const WeatherStation *> activeStations() const;

    // The readings that have reached the backend by `now`, oldest first, from the start of the
    // records (at least a week back). Safe
    // to hold and read on any thread; only taking them belongs to the server's thread.
    StationReadings observations(const WeatherStation &station, const QDateTime &now);
    // The pointers below stay valid until the station's kept series next grows or starts afresh,
    // which only a read at another moment does.
    const Observation *latestObservation(const WeatherStation &station, const QDateTime &now);
    // The readings with from < time <= to, oldest first.
    std::vector<const Observation *> observationsBetween(const WeatherStation &station, const QDateTime &from,
                                                         const QDateTime &to, const QDateTime &now);
    StationTelemetry telemetry(const WeatherStation &station, const QDateTime &now);

    // The backend polls the provider every five minutes; the last poll ran at the last whole
    // five minutes before now.
    static QDateTime lastPollAt(const QDateTime &now);
    static QDateTime floorToSlot(const QDateTime &moment);

    static QString statusKey(TelemetryStatus status);  // "online", "delayed", "offline"
    static QString utcText(const QDateTime &moment);   // "2026-03-07T13:05:00Z"

private:
    // The first five-minute instant of the records for a moment: just after the city midnight a
    // week before its day, so the oldest day is a whole one.
    static qint64 historyStartFor(qint64 nowSlot);

    std::map<QString, std::shared_ptr<const StationSeries>> series_;  // by station ID
    std::optional<qint64> stoodAt_;       // seconds since the epoch
    std::optional<qint64> historyStart_;  // seconds since the epoch, the same for every station
    qint64 historyEnd_ = 0;               // the latest instant asked for
};

} // namespace devbackend
