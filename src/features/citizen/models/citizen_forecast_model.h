#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tovran {

// A forecast reply whose "location" or "current" is neither an object nor
// null: the document is not the one the app reads, so it is refused whole.
class CitizenForecastFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the forecast is for; the app names the city by its own fixed texts.
struct CitizenForecastLocation {
    QString province = QStringLiteral("Ardelune");
    QString country = QStringLiteral("Philippines");

    static CitizenForecastLocation fromJson(const Json &object);
};

// The weather now. Every figure may be missing; a malformed one counts as missing.
struct CitizenCurrentWeather {
    std::optional<double> temperature;
    std::optional<double> humidity;
    std::optional<double> apparentTemperature;
    std::optional<double> precipitation;
    std::optional<double> rain;
    std::optional<int> weatherCode;
    std::optional<double> cloudCover;
    std::optional<double> windSpeed;

    // Rain, else precipitation: what the advisories and the weather card use.
    std::optional<double> rainOrPrecipitation() const { return rain ? rain : precipitation; }

    static CitizenCurrentWeather fromJson(const Json &object);
};

// One day of the forecast; the first of the list is today.
struct CitizenDailyForecast {
    QString date;
    std::optional<int> weatherCode;
    std::optional<double> maxTemperature;
    std::optional<double> minTemperature;
    std::optional<double> precipitationSum;
    std::optional<double> precipitationChance;
    std::optional<double> maxWindSpeed;

    static CitizenDailyForecast fromJson(const Json &object);
};

// The city's public forecast as the citizen app shows it.
struct CitizenForecastModel {
    CitizenForecastLocation location;
    CitizenCurrentWeather current;
    QList<CitizenDailyForecast> daily;

    const CitizenDailyForecast *today() const { return daily.isEmpty() ? nullptr : &daily.first(); }

    // Bad figures never fail the read; only a "location" or "current" of the
    // wrong kind does, with CitizenForecastFormatError.
    static CitizenForecastModel fromJson(const Json &object);
};

// The forecast's number rule: a JSON number, or a text holding a decimal
// number; anything else is no value.
std::optional<double> citizenForecastNumber(const Json &object, const char *key);
// A WMO code: a JSON integer, or a text holding a whole number. 3.0 is no code.
std::optional<int> citizenWeatherCode(const Json &object, const char *key);

} // namespace tovran
