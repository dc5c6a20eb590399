/*
 * Turns a forecast into guidance by fixed thresholds. One function per hazard reads the current
 * weather, and for rain and wind also today's entry, and returns either one advisory or nothing.
 * citizenAdvisoriesFor gathers the results, supplies a neutral entry when there are none, and
 * sorts by severity. No state is kept, so equal forecasts give equal lists.
 */
#include "features/citizen/models/citizen_advisory_model.h"

#include "core/utils/decimal_format.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tovran {

namespace {

// Absent figures are NaN here: they satisfy no threshold.
constexpr double absent = std::numeric_limits<double>::quiet_NaN();
double figure(const std::optional<double> &value) { return value.value_or(absent); }
// Comparing NaN with >= gives false, so callers can test a missing figure without a separate check
// for it.
bool atLeast(double value, double threshold) { return value >= threshold; }

CitizenAdvisoryModel advisory(const char *code, CitizenAdvisorySeverity severity, const char *title,
                              const char *message, const char *action, QString metricLabel) {
    return {QString::fromUtf8(code),    QString::fromUtf8(title),  QString::fromUtf8(message),
            QString::fromUtf8(action), std::move(metricLabel), severity};
}

std::optional<CitizenAdvisoryModel> heatAdvisory(const CitizenCurrentWeather &current) {
    // The heat index alone: a hot but dry afternoon is no heat advisory.
    const std::optional<double> feelsLike = current.apparentTemperature;
    // Without a heat index there is no heat advisory, even when the plain temperature is known.
    if (!feelsLike) return std::nullopt;
    const QString label = formatFixed(*feelsLike, 1) + QStringLiteral("°C feels like");
    // The higher line is tested first because a value such as 43 passes both. The test uses the
    // figure itself, not the text of the label: 41.9 gives the caution and 42 gives the danger
    // advisory.
    if (*feelsLike >= 42)
        return advisory("heat-danger", CitizenAdvisorySeverity::danger, "Heat danger advisory",
                        "The current heat index may cause heat stress, especially for children, older adults, and "
                        "outdoor workers.",
                        "Drink water regularly, avoid direct sun exposure, and limit strenuous outdoor activities.",
                        label);
    if (*feelsLike >= 33)
        return advisory("heat-warning", CitizenAdvisorySeverity::warning, "Heat caution",
                        "Warm and humid conditions may feel uncomfortable during prolonged outdoor exposure.",
                        "Stay hydrated and take rest breaks when working or traveling outside.", label);
    return std::nullopt;
}

// Weighs three figures: today's chance in percent, today's total and the current amount in
// millimetres. Any one of them is enough to reach a level.
std::optional<CitizenAdvisoryModel> rainAdvisory(const CitizenCurrentWeather &current,
                                                 const CitizenDailyForecast *today) {
    // Without a daily entry both daily figures count as absent, and the current amount alone
    // decides.
    const double chance = today ? figure(today->precipitationChance) : absent;
    const double sum = today ? figure(today->precipitationSum) : absent;
    const double now = figure(current.rainOrPrecipitation());
    // The label names the first figure there is, whichever one crossed its line.
    QString label = QStringLiteral("Rain possible");
    // The order is chance, total, current amount. With a chance of 30 and a total of 25 the label
    // reads "30% rain chance", although it is the total that raises the warning.
    if (!std::isnan(chance))
        label = formatFixed(chance, 0) + QStringLiteral("% rain chance");
    else if (!std::isnan(sum))
        label = formatFixed(sum, 1) + QStringLiteral(" mm forecast");
    else if (!std::isnan(now))
        label = formatFixed(now, 1) + QStringLiteral(" mm current");
    if (atLeast(chance, 70) || atLeast(sum, 20) || atLeast(now, 10))
        return advisory("rain-warning", CitizenAdvisorySeverity::warning, "Rainfall advisory",
                        "Rainfall potential is elevated. Low-lying and flood-prone areas should stay alert.",
                        "Monitor updates, avoid crossing flooded roads, and prepare emergency contacts.", label);
    // Reached only when no figure met its warning line. A chance of 50 with a total of 5 ends here
    // as a watch, while the same chance with a total of 21 has already returned as a warning.
    if (atLeast(chance, 45) || atLeast(sum, 8) || atLeast(now, 2))
        return advisory("rain-watch", CitizenAdvisorySeverity::watch, "Rain watch",
                        "There is a possibility of rain today. Conditions may change during the day.",
                        "Bring rain protection and check updates before traveling.", label);
    return std::nullopt;
}

std::optional<CitizenAdvisoryModel> windAdvisory(const CitizenCurrentWeather &current,
                                                 const CitizenDailyForecast *today) {
    std::optional<double> wind = current.windSpeed;
    // Takes the stronger of the present wind and today's maximum, or whichever one exists. A wind
    // of 20 now with a maximum of 41 counts as 41 and gives the warning, so the label may show a
    // speed not yet reached.
    if (today && today->maxWindSpeed) wind = wind ? std::max(*wind, *today->maxWindSpeed) : today->maxWindSpeed;
    if (!wind) return std::nullopt;
    const QString label = formatFixed(*wind, 1) + QStringLiteral(" kph");
    if (*wind >= 39)
        return advisory("wind-warning", CitizenAdvisorySeverity::warning, "Strong wind advisory",
                        "Wind conditions may affect light materials, motorcycles, and outdoor activities.",
                        "Secure loose objects and take extra care while traveling.", label);
    if (*wind >= 25)
        return advisory("wind-watch", CitizenAdvisorySeverity::watch, "Wind watch",
                        "Breezy conditions may be experienced in some areas of the city.",
                        "Be mindful of light outdoor materials and roadside hazards.", label);
    return std::nullopt;
}

} // namespace

int citizenAdvisoryRank(CitizenAdvisorySeverity severity) {
    switch (severity) {
    case CitizenAdvisorySeverity::info: return 1;
    case CitizenAdvisorySeverity::watch: return 2;
    case CitizenAdvisorySeverity::warning: return 3;
    case CitizenAdvisorySeverity::danger: return 4;
    }
    // Covers a value outside the enumerators, which is ranked like info.
    return 1;
}

QList<CitizenAdvisoryModel> citizenAdvisoriesFor(const CitizenForecastModel &forecast) {
    const CitizenDailyForecast *today = forecast.today();
    QList<CitizenAdvisoryModel> advisories;
    // The braces fix the order heat, rain, wind, which the stable sort below relies on for ties.
    // The elements of such a list are const, so found is a copy and can be moved from.
    for (auto found : {heatAdvisory(forecast.current), rainAdvisory(forecast.current, today),
                       windAdvisory(forecast.current, today)}) {
        if (found) advisories.append(std::move(*found));
    }
    // Added only when no hazard reported anything, so the returned list is never empty and
    // "normal" never stands beside a real advisory.
    if (advisories.isEmpty()) {
        advisories.append(advisory(
            "normal", CitizenAdvisorySeverity::info, "No active weather advisory",
            "No major citizen weather advisory is detected from the latest forecast.",
            "Continue monitoring updates from TOVRAN and report weather-related incidents when needed.",
            QStringLiteral("Normal monitoring")));
    }
    // Stability keeps equal severities in hazard order: heat warning, rain watch, wind warning
    // becomes heat warning, wind warning, rain watch.
    std::stable_sort(advisories.begin(), advisories.end(), [](const auto &a, const auto &b) {
        return citizenAdvisoryRank(a.severity) > citizenAdvisoryRank(b.severity);
    });
    return advisories;
}

} // namespace tovran
