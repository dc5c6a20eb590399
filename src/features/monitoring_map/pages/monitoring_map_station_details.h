#pragma once

#include "core/services/map_station_model.h"
#include "features/stations/models/station_management_model.h"

namespace tovran {

// The registry record the station details dialog is opened with, made from a
// map station: what the map knows of it, an id of 0 when it has none, and
// active unless the map reports it offline.
StationManagementModel stationRecordFromMap(const MapStationModel &station);

} // namespace tovran
