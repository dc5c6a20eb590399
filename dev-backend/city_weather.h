#pragma once

#include "backend_json.h"

namespace devbackend {

class NetworkSnapshot;

// The city's public weather: current conditions from the online stations' latest readings and a
// seven-day outlook from the weather model, starting with today (local time). One document serves
// every reader, so it carries both the dashboard's keys ("daily_forecast") and the citizen app's
// ("daily"). Built from a snapshot of the active stations.
Json valmorantForecast(const NetworkSnapshot &network);

} // namespace devbackend
