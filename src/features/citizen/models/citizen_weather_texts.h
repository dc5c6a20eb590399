#pragma once

#include "features/citizen/models/citizen_forecast_model.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tovran {

// The greeting over the dashboard: by the hour in the city and the weather now.
struct CitizenWeatherGreeting {
    QString headline;
    QString message;
    QString icon;
    std::optional<QString> badgeIcon;
    QColor accent;
    QColor background;
    QString metricIcon;
    std::optional<QString> metricText;
};

// The hour of `now` on the city's clock: the greeting follows the city's day,
// wherever the computer's clock is set.
int citizenCityHour(const QDateTime &now);

// "Good morning" and so on for an hour 0 to 23.
QString citizenTimeGreeting(int hour);
QString citizenDayPart(int hour);
bool citizenIsNight(int hour);

CitizenWeatherGreeting citizenWeatherGreeting(const std::optional<CitizenForecastModel> &forecast, int hour);

// A WMO code's name on the weather card ("Updated" without a code) and its icon.
QString citizenWeatherLabel(std::optional<int> code);
QString citizenWeatherIcon(std::optional<int> code);

// The texts of one card of the daily strip; the first card is today's.
QString citizenDayLabel(const CitizenDailyForecast &day, bool first);
QString citizenDayDate(const CitizenDailyForecast &day);
QString citizenDayTemperatures(const CitizenDailyForecast &day);
QString citizenDayRain(const CitizenDailyForecast &day);

// `value` with `decimals` decimals and `suffix`, or `missing` when there is none.
QString citizenFigure(const std::optional<double> &value, int decimals, const QString &suffix, const QString &missing);

} // namespace tovran
