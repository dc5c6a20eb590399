#pragma once

#include "backend_json.h"

namespace devbackend {

class BackendState;

// The city's public weather: current conditions from the online stations' latest readings and a
// seven-day outlook from the weather model, starting with today (local time). One document serves
// every reader, so it carries both the dashboard's keys ("daily_forecast") and the citizen app's
// ("daily").
Json valmorantForecast(BackendState &state);

} // namespace devbackend
