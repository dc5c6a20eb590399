/*
 * Works out what the directory shows from a station list and a moment in time, keeping no state of
 * its own. The caller passes `now` in, so counts and rows computed with the same value judge
 * telemetry alike. The path for the rows is filtered() first and then shownSelection() on its
 * result.
 */
#include "features/stations/pages/station_directory_rules.h"

#include "features/stations/controllers/station_status_helper.h"

namespace tovran::station_directory {

Counts counts(const QList<StationManagementModel> &stations, const QDateTime &now) {
    Counts result;
    result.total = int(stations.size());
    for (const auto &station : stations) {
        // The groups overlap and need not add up to the total: an active station that is online
        // adds one to both counts, and a status other than the three tested below adds to neither
        // telemetry count.
        if (station.isActive) ++result.active;
        const QString status = StationStatusHelper::telemetryStatus(station, now);
        if (status == QLatin1String("online")) ++result.online;
        else if (status == QLatin1String("delayed") || status == QLatin1String("offline")) ++result.delayedOrOffline;
    }
    return result;
}

bool matchesSearch(const StationManagementModel &station, const QString &query) {
    if (query.isEmpty()) return true;
    // Each field is searched by itself, so a query cannot match across the end of one and the
    // start of the next.
    for (const QString *field : {&station.stationId, &station.stationName, &station.neighborhood, &station.countryCode,
                                 &station.softwareType}) {
        if (field->toLower().contains(query)) return true;
    }
    return false;
}

bool matchesFilter(const StationManagementModel &station, const QString &filter, const QDateTime &now) {
    if (filter == QLatin1String("active")) return station.isActive;
    if (filter == QLatin1String("inactive")) return !station.isActive;
    if (filter == QLatin1String("online") || filter == QLatin1String("delayed") || filter == QLatin1String("offline"))
        return StationStatusHelper::telemetryStatus(station, now) == filter;
    // "all" ends up here, as does a value that is none of the known filters: the station passes.
    return true;
}

QList<StationManagementModel> filtered(const QList<StationManagementModel> &stations, const QString &query,
                                       const QString &filter, const QDateTime &now) {
    QList<StationManagementModel> visible;
    for (const auto &station : stations)
        if (matchesSearch(station, query) && matchesFilter(station, filter, now)) visible.append(station);
    return visible;
}

std::optional<StationManagementModel> shownSelection(const QList<StationManagementModel> &visible,
                                                     const std::optional<QString> &pickedStationId) {
    if (visible.isEmpty()) return std::nullopt;
    // A picked station that the search or filter hides falls through to the first row. The
    // caller's pick is not changed, so it is found again once the station is visible.
    if (pickedStationId) {
        for (const auto &station : visible)
            if (station.stationId == *pickedStationId) return station;
    }
    return visible.first();
}

QString deleteQuestion(const StationManagementModel &station) {
    const QString name = station.stationName.isEmpty() ? station.stationId : station.stationName;
    return QStringLiteral("Are you sure you want to delete \"%1\"?").arg(name);
}

} // namespace tovran::station_directory
