/*
 * Turns forecast figures into the words, icons and colours the citizen reads. The main path takes
 * an hour of the day and an optional forecast, derives the rain amount and the felt temperature,
 * and walks a chain of conditions in which the first match gives the whole greeting. The remaining
 * functions write the label and icon for a weather code and the texts of one forecast day. Figures
 * that are absent lead to a fallback text or to the next condition, never to an invented number.
 */
#include "features/citizen/models/citizen_weather_texts.h"

#include "core/utils/app_time_formatter.h"
#include "core/utils/decimal_format.h"

#include <QDate>
#include <QLocale>

#include <algorithm>

namespace tovran {

namespace {

// These four tests cover separate sets of codes, so at most one holds. An absent code fails all
// four, and so does a code outside their ranges, such as 71.
bool isThunderstorm(std::optional<int> code) { return code && *code >= 95; }
bool isRain(std::optional<int> code) { return code && ((*code >= 51 && *code <= 67) || (*code >= 80 && *code <= 82)); }
bool isCloudy(std::optional<int> code) { return code && (*code == 2 || *code == 3 || *code == 45 || *code == 48); }
bool isClear(std::optional<int> code) { return code && (*code == 0 || *code == 1); }

QString rainNowText(double rainNow) { return formatFixed(rainNow, 1) + QStringLiteral(" mm rain now"); }

std::optional<QDate> isoDate(const QString &text) {
    const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (date.isValid()) return date;
    // A full timestamp names its day too.
    const QDateTime moment = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    // Takes the day as the timestamp states it, with no conversion to the city's time.
    if (moment.isValid()) return moment.date();
    return std::nullopt;
}

// A fixed locale keeps day and month names in English whatever language the system uses.
const QLocale &usEnglish() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

// The hour functions below expect this value, 0 to 23 in the city's time, rather than the hour of
// the device's own zone.
int citizenCityHour(const QDateTime &now) { return AppTimeFormatter::inCity(now).time().hour(); }

// Hours 21 to 23 and 0 to 4 match no range and get the last text.
QString citizenTimeGreeting(int hour) {
    if (hour >= 5 && hour <= 11) return QStringLiteral("Good morning");
    if (hour >= 12 && hour <= 16) return QStringLiteral("Good afternoon");
    if (hour >= 17 && hour <= 20) return QStringLiteral("Good evening");
    return QStringLiteral("Stay safe tonight");
}

// Uses the same limits as citizenTimeGreeting. Change them together, since citizenWeatherGreeting
// draws on both for its titles.
QString citizenDayPart(int hour) {
    if (hour >= 5 && hour <= 11) return QStringLiteral("morning");
    if (hour >= 12 && hour <= 16) return QStringLiteral("afternoon");
    if (hour >= 17 && hour <= 20) return QStringLiteral("evening");
    return QStringLiteral("tonight");
}

// Night begins at 18, inside the evening range of the greeting texts: a clear sky at 18 gives
// "Good evening" with the dark icon and colours.
bool citizenIsNight(int hour) { return hour < 5 || hour >= 18; }

// The order of the conditions is their priority: storm, rain, heat, wind, then cloud or clear sky.
// Moving a block changes which message wins when several apply; at 43 degrees with 8 mm of rain
// the citizen gets the rain watch, not the heat warning.
CitizenWeatherGreeting citizenWeatherGreeting(const std::optional<CitizenForecastModel> &forecast, int hour) {
    const QString time = citizenTimeGreeting(hour);
    const QString part = citizenDayPart(hour);
    const bool night = citizenIsNight(hour);
    const QColor blue = QColor::fromRgba(0xFF1D4ED8);
    const QColor paleBlue = QColor::fromRgba(0xFFE0F2FE);
    // Has to come before any use of the forecast, which is dereferenced right after this block.
    if (!forecast) {
        return {time + QStringLiteral("!"),
                QStringLiteral("Real-time public weather guidance for Valmorant citizens."),
                QStringLiteral("cloud_done"), std::nullopt, blue, paleBlue, QString(), std::nullopt};
    }
    const CitizenCurrentWeather &now = forecast->current;
    const std::optional<int> code = now.weatherCode;
    // Ends as the larger of the two amounts when both are present, the one that is present
    // otherwise, and 0 when neither is. Rain of 1.2 with precipitation of 3.0 gives 3.0, enough
    // for the rainy greeting.
    double rainNow = 0;
    if (now.rain && now.precipitation)
        rainNow = std::max(*now.rain, *now.precipitation);
    else if (now.rain)
        rainNow = *now.rain;
    else if (now.precipitation)
        rainNow = *now.precipitation;
    // The greeting falls back to the temperature; the heat advisory does not.
    const std::optional<double> feelsLike = now.apparentTemperature ? now.apparentTemperature : now.temperature;
    const std::optional<double> wind = now.windSpeed;
    const QString waterDrop = QStringLiteral("water_drop");

    // Tested before the amounts, so a storm code with 20 mm still gives the storm title and the
    // rain appears only as its metric.
    if (isThunderstorm(code)) {
        std::optional<QString> metric;
        // Shows the first figure available, in the order rain, wind, humidity. With none of them
        // the metric stays empty.
        if (rainNow > 0)
            metric = rainNowText(rainNow);
        else if (wind)
            metric = formatFixed(*wind, 1) + QStringLiteral(" km/h wind");
        else if (now.humidity)
            metric = formatFixed(*now.humidity, 0) + QStringLiteral("% humidity");
        return {QStringLiteral("Stormy ") + part + QStringLiteral(" — stay alert"),
                QStringLiteral("Thunderstorm conditions may affect travel and outdoor activity. Monitor official "
                               "advisories and avoid exposed areas."),
                QStringLiteral("thunderstorm"), std::nullopt, QColor::fromRgba(0xFF7C3AED),
                QColor::fromRgba(0xFFF3E8FF), QStringLiteral("bolt"), metric};
    }
    // The rain limits run from high to low, so each test needs only its lower bound: 9.0 mm fails
    // this one and stops at 7.5.
    if (rainNow >= 15) {
        return {QStringLiteral("Intense rain warning"),
                QStringLiteral("Rainfall may quickly affect low-lying and poor-drainage areas. Avoid flood-prone "
                               "roads and monitor advisories."),
                QStringLiteral("flood"), std::nullopt, QColor::fromRgba(0xFFDC2626), QColor::fromRgba(0xFFFEE2E2),
                waterDrop, rainNowText(rainNow)};
    }
    if (rainNow >= 7.5) {
        return {QStringLiteral("Heavy rain watch"),
                QStringLiteral("Heavy rainfall is being monitored. Bring rain protection and be careful near "
                               "waterways and drainage-sensitive roads."),
                waterDrop, std::nullopt, QColor::fromRgba(0xFFF59E0B), QColor::fromRgba(0xFFFEF3C7), waterDrop,
                rainNowText(rainNow)};
    }
    // Either the amount or the code is enough. A rain code with an amount of 0 still lands here,
    // which is why the metric has a text without a number, while 1.0 mm without a rain code goes
    // on to the heat, wind and sky tests.
    if (rainNow >= 2.5 || isRain(code)) {
        return {QStringLiteral("Rainy ") + part,
                QStringLiteral("Rain is possible or already being observed. Bring rain protection and allow extra "
                               "travel time."),
                QStringLiteral("grain"), std::nullopt, blue, QColor::fromRgba(0xFFDBEAFE), waterDrop,
                rainNow > 0 ? rainNowText(rainNow) : QStringLiteral("Rain conditions detected")};
    }
    // Must stay ahead of the test for 33, which a reading of 42 or more would also pass.
    if (feelsLike && *feelsLike >= 42) {
        return {QStringLiteral("Danger heat index"),
                QStringLiteral("Heat stress risk is high. Drink water, rest in shaded areas, and check on children "
                               "and older adults."),
                QStringLiteral("thermostat"), std::nullopt, QColor::fromRgba(0xFFDC2626), QColor::fromRgba(0xFFFEE2E2),
                QStringLiteral("thermostat"),
                QStringLiteral("Feels like ") + formatFixed(*feelsLike, 1) + QStringLiteral("°C")};
    }
    if (feelsLike && *feelsLike >= 33) {
        return {QStringLiteral("Warm ") + part,
                QStringLiteral("Heat may feel uncomfortable during prolonged outdoor exposure. Stay hydrated and take "
                               "breaks."),
                QStringLiteral("wb_sunny"), std::nullopt, QColor::fromRgba(0xFFEA580C), QColor::fromRgba(0xFFFFEDD5),
                QStringLiteral("thermostat"),
                QStringLiteral("Feels like ") + formatFixed(*feelsLike, 1) + QStringLiteral("°C")};
    }
    // Reached only when neither storm, rain nor heat applied; an absent wind speed skips it.
    if (wind && *wind >= 40) {
        return {QStringLiteral("Windy ") + part,
                QStringLiteral("Breezy to windy conditions may affect outdoor activities. Secure light materials when "
                               "needed."),
                QStringLiteral("air"), std::nullopt, QColor::fromRgba(0xFF0891B2), QColor::fromRgba(0xFFCFFAFE),
                QStringLiteral("air"), formatFixed(*wind, 1) + QStringLiteral(" km/h wind")};
    }
    // From here on the hour changes more than the words: at night the icon or its companion and
    // the colours switch to the dark set.
    if (isCloudy(code)) {
        return {QStringLiteral("Cloudy ") + part,
                QStringLiteral("Weather is generally cloudy. Keep checking the dashboard for updates and advisories."),
                QStringLiteral("cloud"),
                night ? std::optional<QString>(QStringLiteral("nightlight")) : std::nullopt,
                night ? QColor::fromRgba(0xFF334155) : blue, night ? QColor::fromRgba(0xFFE2E8F0) : paleBlue,
                QString(), std::nullopt};
    }
    if (isClear(code)) {
        return {time + QStringLiteral(", Valmorant!"),
                QStringLiteral("Weather looks generally fair. Stay prepared and keep monitoring official advisories."),
                night ? QStringLiteral("dark_mode") : QStringLiteral("wb_sunny"), std::nullopt,
                night ? QColor::fromRgba(0xFF334155) : QColor::fromRgba(0xFFF59E0B),
                night ? QColor::fromRgba(0xFFE2E8F0) : QColor::fromRgba(0xFFFEF3C7), QString(), std::nullopt};
    }
    // Left for an absent code, or one in none of the four groups, when no amount, heat or wind
    // limit was reached.
    return {time + QStringLiteral("!"),
            QStringLiteral("Real-time public weather guidance for Valmorant citizens. Check alerts before traveling."),
            QStringLiteral("cloud_done"), std::nullopt, blue, paleBlue, QString(), std::nullopt};
}

// Gives a code its short label by ranges of its own, which differ from the greeting's groups: code
// 1 reads "Cloudy" here but counts as clear there. A code between the ranges, such as 70, gets the
// neutral "Weather".
QString citizenWeatherLabel(std::optional<int> code) {
    if (!code) return QStringLiteral("Updated");
    const int c = *code;
    if (c == 0) return QStringLiteral("Clear");
    if (c >= 1 && c <= 3) return QStringLiteral("Cloudy");
    if (c == 45 || c == 48) return QStringLiteral("Fog");
    if (c >= 51 && c <= 67) return QStringLiteral("Rain");
    if (c >= 80 && c <= 82) return QStringLiteral("Showers");
    if (c >= 95) return QStringLiteral("Storm");
    return QStringLiteral("Weather");
}

// Follows the same ranges as citizenWeatherLabel, so a range changed in one needs the same change
// in the other to keep icon and label matched.
QString citizenWeatherIcon(std::optional<int> code) {
    if (!code) return QStringLiteral("cloud_queue");
    const int c = *code;
    if (c == 0) return QStringLiteral("wb_sunny");
    if (c >= 1 && c <= 3) return QStringLiteral("cloud_queue");
    if (c == 45 || c == 48) return QStringLiteral("foggy");
    if (c >= 51 && c <= 67) return QStringLiteral("grain");
    if (c >= 80 && c <= 82) return QStringLiteral("thunderstorm");
    if (c >= 95) return QStringLiteral("bolt");
    return QStringLiteral("cloud");
}

// The caller says which day is first; its date is not read or compared with the current day.
QString citizenDayLabel(const CitizenDailyForecast &day, bool first) {
    if (first) return QStringLiteral("Today");
    const auto date = isoDate(day.date);
    return date ? usEnglish().toString(*date, QStringLiteral("ddd")) : QStringLiteral("Day");
}

QString citizenDayDate(const CitizenDailyForecast &day) {
    const auto date = isoDate(day.date);
    // A date that cannot be read is shown as it arrived instead of being hidden.
    return date ? usEnglish().toString(*date, QStringLiteral("MMM d")) : day.date;
}

// Each side falls back on its own, so a day with a maximum of 31 and no minimum reads "31° / --°".
QString citizenDayTemperatures(const CitizenDailyForecast &day) {
    const QString degree = QStringLiteral("°");
    return citizenFigure(day.maxTemperature, 0, degree, QStringLiteral("--°")) + QStringLiteral(" / ") +
           citizenFigure(day.minTemperature, 0, degree, QStringLiteral("--°"));
}

QString citizenDayRain(const CitizenDailyForecast &day) {
    // The chance wins whenever it is present, even at zero: 0 with a sum of 4.2 shows "0%", and
    // the sum is used only without a chance.
    if (day.precipitationChance) return formatFixed(*day.precipitationChance, 0) + QStringLiteral("%");
    if (day.precipitationSum) return formatFixed(*day.precipitationSum, 1) + QStringLiteral(" mm");
    return QStringLiteral("--");
}

// The suffix is added only to a real value, so a caller that wants a unit on the missing text has
// to include it there, as citizenDayTemperatures does.
QString citizenFigure(const std::optional<double> &value, int decimals, const QString &suffix,
                      const QString &missing) {
    return value ? formatFixed(*value, decimals) + suffix : missing;
}

} // namespace tovran
