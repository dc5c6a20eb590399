/*
 * Makes, keeps and slices the five-minute readings of the stations. Reads go through
 * observations(), which settles the common start of the records, makes or extends the station's
 * series with makeReadings and returns a view cut at the newest reading that has arrived by `now`.
 * StationReadings finds times in that view by arithmetic, so a series must hold one reading per
 * slot without gaps. The start, the end and the kept series carry over between calls, so even a
 * plain read can change this state.
 */
#include "stations_state.h"

#include "weather_model.h"

#include <algorithm>
#include <cmath>

namespace devbackend {
namespace {

constexpr qint64 kSlotSeconds = StationsState::observationMinutes * 60;
constexpr qint64 kWeekSeconds = qint64(StationsState::historyDays) * 86400;
// The most history kept: beyond it the records start again a week before now.
constexpr qint64 kMaxHistorySeconds = qint64(StationsState::maxHistoryDays) * 86400;

// Counts days by the city's clock. Before the epoch, plain division would round towards zero, so
// the negative branch rounds down: local second -1 belongs to day -1, not day 0.
qint64 localDay(qint64 epochSeconds) {
    const qint64 local = epochSeconds + kCityUtcOffsetSeconds;
    return local >= 0 ? local / 86400 : (local - 86399) / 86400;
}

// `totalBefore` is the day's rain up to the previous slot. The reading adds its own five minutes
// to it: a rate of 12 mm/h adds 12 * 5 / 60 = 1 mm.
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
    o.precipTotalMm = roundTo(totalBefore + w.precipRateMmPerHr * StationsState::observationMinutes / 60.0, 2);
    o.uvIndex = w.uvIndex;
    o.solarRadiation = w.solarRadiation;
    return o;
}

// Rounds down for negative values too, where plain division rounds towards zero: -1 by 300 gives
// -1. The divisor must be positive.
qint64 floorDiv(qint64 value, qint64 divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// The readings of the slots from..to (seconds, both included). Each daily total adds the slot's
// rain to the one before, rounded step by step and reset at local midnight, so readings made in
// separate pieces agree to the last digit with readings made in one go.
std::vector<Observation> makeReadings(const WeatherStation &station, qint64 from, qint64 to,
                                      const Observation *previous) {
    std::vector<Observation> list;
    if (to < from) return list;
    list.reserve(size_t((to - from) / kSlotSeconds + 1));
    const quint64 seed = WeatherModel::seedFor(station.stationId);
    double total = 0;
    if (previous) {
        total = previous->precipTotalMm;
    } else {
        // Without the reading before, the first daily total carries the rain since local midnight.
        const qint64 midnight = localDay(from) * 86400 - kCityUtcOffsetSeconds;
        // Repeats the sum that the unmade readings would have carried, with the same rounding to
        // two decimals at each step as observationAt. A different rounding here would make series
        // joined from pieces disagree in their totals.
        for (qint64 t = midnight; t < from; t += kSlotSeconds)
            total = roundTo(total + WeatherModel::rainRate(station.latitude, station.longitude, t) *
                                      StationsState::observationMinutes / 60.0,
                          2);
    }
    for (qint64 t = from; t <= to; t += kSlotSeconds) {
        // The midnight slot opens the new day, so its own rain is the first to count. With a
        // previous reading even the first slot may need this reset; without one, the total was
        // already counted from midnight.
        if ((t != from || previous) && localDay(t) != localDay(t - kSlotSeconds)) total = 0;
        list.push_back(observationAt(station, seed, t, total));
        total = list.back().precipTotalMm;
    }
    return list;
}

qint64 slotOf(const Observation &observation) { return observation.obsTimeUtc.toSecsSinceEpoch(); }

} // namespace

// Missing fields fall back to the defaults given here, so an entry without "is_active" counts as
// active and one without a lag reports on time. The country code is not read from the list and
// keeps the struct's default.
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

// Only the requested ID is trimmed, not the stored one. The first match wins, and null means no
// such station.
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
    // The double remainder keeps the offset between 0 and 299 even before the epoch, so the result
    // never lies after the moment: 13:07:42 becomes 13:05:00, and second -1 becomes -300.
    const qint64 floored = seconds - (((seconds % kSlotSeconds) + kSlotSeconds) % kSlotSeconds);
    return QDateTime::fromSecsSinceEpoch(floored, Qt::UTC);
}

QDateTime StationsState::lastPollAt(const QDateTime &now) { return floorToSlot(now); }

qint64 StationsState::historyStartFor(qint64 nowSlot) {
    // Goes to the city midnight of the slot's day, back seven days and on by one slot. For any
    // time on the 20th the records start at 00:05 on the 13th.
    return localDay(nowSlot) * 86400 - kCityUtcOffsetSeconds - kWeekSeconds + kSlotSeconds;
}

qint64 StationsState::newestSlot(const WeatherStation &station, const QDateTime &now) {
    // Unless standAt has set it, the first call for any station, silent or not, fixes this moment
    // for all of them.
    if (!stoodAt_) stoodAt_ = now.toSecsSinceEpoch();
    // A lag of up to an hour moves along with the clock: with 20 minutes of lag, 13:07 gives 12:47
    // and so the 12:45 slot.
    const qint64 lagSeconds = qint64(station.reportingLagMinutes) * 60;
    if (station.reportingLagMinutes <= silentAfterMinutes)
        return floorToSlot(now.addSecs(-lagSeconds)).toSecsSinceEpoch();
    // Before its outage began the station reported on time.
    const qint64 silentSince = floorDiv(*stoodAt_ - lagSeconds, kSlotSeconds) * kSlotSeconds;
    // The smaller value lets an earlier `now` hide readings from before the outage. With a lag of
    // 90 minutes and the world standing at 13:00, the answer stays 11:30 from then on, but asking
    // at 10:00 gives 10:00.
    return std::min(floorToSlot(now).toSecsSinceEpoch(), silentSince);
}

StationReadings StationsState::observations(const WeatherStation &station, const QDateTime &now) {
    const qint64 nowSlot = floorToSlot(now).toSecsSinceEpoch();
    const qint64 newest = newestSlot(station, now);
    const qint64 weekStart = historyStartFor(nowSlot);
    // Starts the records on the first read, or again once they would span over 40 days. The start
    // is shared, so every other station's series is brought into line at its own next read.
    if (!historyStart_ || nowSlot - *historyStart_ > kMaxHistorySeconds) {
        historyStart_ = weekStart;
        historyEnd_ = nowSlot;
    } else if (weekStart < *historyStart_) {
        // Reaching back is allowed only while the span up to the latest moment asked for stays
        // within the limit, since each station's series would have to cover it all.
        if (historyEnd_ - weekStart > kMaxHistorySeconds) {
            // Far before the records: this one answer reads a week of its own, and the kept
            // history stays as it is.
            if (newest < weekStart) return {};
            auto alone = std::make_shared<const StationSeries>(
                StationSeries{weekStart, makeReadings(station, weekStart, newest, nullptr)});
            return StationReadings(alone, std::span<const Observation>(alone->observations));
        }
        historyStart_ = weekStart;
    }
    historyEnd_ = std::max(historyEnd_, nowSlot);
    const qint64 oldest = *historyStart_;
    // A station whose outage began before the records has nothing to show, and the slot count
    // below relies on this check to stay positive.
    if (newest < oldest) return {};

    // Series are kept by station ID, so two stations must not share one.
    auto &kept = series_[station.stationId];
    const bool none = !kept || kept->observations.empty();
    const qint64 first = none ? 0 : kept->firstSlot;
    const qint64 last = none ? 0 : slotOf(kept->observations.back());
    // Nothing kept can be reused: there is no series, it ends before the records start, or it
    // begins after the newest reading wanted. Joining on in such a case could leave a gap.
    if (none || last < oldest || first > newest) {
        kept = std::make_shared<const StationSeries>(StationSeries{oldest, makeReadings(station, oldest, newest, nullptr)});
    } else if (first != oldest || newest > last) {
        // Never changed in place: whoever holds the old series keeps reading it undisturbed.
        StationSeries grown;
        grown.firstSlot = oldest;
        // Fills in the front up to the slot just before the kept readings. They join without a
        // jump, because the kept daily totals already count from local midnight.
        if (oldest < first) grown.observations = makeReadings(station, oldest, first - kSlotSeconds, nullptr);
        // When the start has moved forward, the readings before it are skipped: a start 15 minutes
        // later drops three.
        const auto keptFrom = kept->observations.begin() + (oldest > first ? (oldest - first) / kSlotSeconds : 0);
        grown.observations.insert(grown.observations.end(), keptFrom, kept->observations.end());
        if (newest > last) {
            // Passing the last kept reading carries its daily total on, so the day's sum continues
            // instead of being built again from midnight.
            const auto later = makeReadings(station, last + kSlotSeconds, newest, &kept->observations.back());
            grown.observations.insert(grown.observations.end(), later.begin(), later.end());
        }
        kept = std::make_shared<const StationSeries>(std::move(grown));
    }
    const auto &all = kept->observations;
    // The kept series now starts at `oldest` and may run past `newest` if a later moment was asked
    // for before. The cut hides those readings: from 00:05 to 00:20 leaves four.
    const auto count = size_t((newest - oldest) / kSlotSeconds + 1);
    return StationReadings(kept, std::span<const Observation>(all).first(count));
}

const Observation *StationsState::latestObservation(const WeatherStation &station, const QDateTime &now) {
    return observations(station, now).latest();
}

std::vector<const Observation *> StationsState::observationsBetween(const WeatherStation &station,
                                                                    const QDateTime &from, const QDateTime &to,
                                                                    const QDateTime &now) {
    std::vector<const Observation *> found;
    for (const auto &observation : observations(station, now).between(from, to)) found.push_back(&observation);
    return found;
}

StationTelemetry StationsState::telemetry(const WeatherStation &station, const QDateTime &now) {
    return observations(station, now).telemetry(now);
}

std::span<const Observation> StationReadings::between(const QDateTime &from, const QDateTime &to) const {
    if (week_.empty()) return {};
    // The readings lie five minutes apart without gaps, so their positions follow from the times.
    constexpr qint64 slotMs = kSlotSeconds * 1000;
    const qint64 firstMs = week_.front().obsTimeUtc.toMSecsSinceEpoch();
    // Adding one after rounding down leaves out a reading exactly at `from`, while `to` is
    // included. With the first reading at 00:05, the span from 00:10 to 00:20 gives positions 2
    // and 3, which are 00:15 and 00:20.
    const qint64 lo = std::max<qint64>(floorDiv(from.toMSecsSinceEpoch() - firstMs, slotMs) + 1, 0);
    const qint64 hi = std::min<qint64>(floorDiv(to.toMSecsSinceEpoch() - firstMs, slotMs), qint64(week_.size()) - 1);
    // True when the window lies outside the readings or falls between two slots; the subtraction
    // below would otherwise go wrong.
    if (lo > hi) return {};
    return week_.subspan(size_t(lo), size_t(hi - lo + 1));
}

StationTelemetry StationReadings::telemetry(const QDateTime &now) const {
    StationTelemetry telemetry;
    telemetry.latest = latest();
    // Without a reading the defaults stand: offline, no minutes and a null pointer.
    if (!telemetry.latest) return telemetry;
    const qint64 seconds = telemetry.latest->obsTimeUtc.secsTo(now);
    // Rounds to a tenth of a minute: 130 seconds give 21.67, rounded to 22, so 2.2.
    telemetry.minutesSinceLastReading = std::round(seconds / 6.0) / 10.0;
    // The status uses the seconds cut to whole minutes, not the rounded figure: 15 min 59 s is
    // still online, and 16 min is delayed.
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
    // Reached only by a value outside the enum, which then reads as offline.
    return QStringLiteral("offline");
}

QString StationsState::utcText(const QDateTime &moment) {
    // The quoted Z is plain text, so the conversion to UTC before it is what makes it true.
    // Fractions of a second are dropped.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

} // namespace devbackend
