/*
 * Copies a map station into a registry record, with the country fixed to PH and the software type
 * left empty.
 */
#include "features/monitoring_map/pages/monitoring_map_station_details.h"

namespace tovran {

StationManagementModel stationRecordFromMap(const MapStationModel &station) {
    StationManagementModel record;
    record.id = station.id.value_or(0);
    record.stationId = station.stationId;
    record.stationName = station.stationName;
    record.neighborhood = station.neighborhood;
    record.countryCode = QStringLiteral("PH");
    record.latitude = station.latitude;
    record.longitude = station.longitude;
    record.softwareType = QString();
    record.lastObsTimeUtc = station.obsTimeUtc;
    // The case is ignored, and a status other than offline, even an empty one, counts as active.
    record.isActive = station.status.toLower() != QLatin1String("offline");
    return record;
}

} // namespace tovran
