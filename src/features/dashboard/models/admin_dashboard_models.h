/*
 * Declares the plain structs that carry the dashboard's figures from the JSON readers to the
 * controller and the cards. Each struct has a static fromJson that returns a filled value, and the
 * larger rainfall and weather models hold smaller ones as members. An empty optional stands for no
 * value, which keeps it apart from a real zero.
 */
#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// The dashboard's read models: strict readers, a field of the wrong type
// fails the whole read (JsonFormatError).

struct DashboardSummaryModel {
    qint64 totalStations = 0;
    qint64 activeStations = 0;
    qint64 onlineStations = 0;
    qint64 warningStations = 0;
    qint64 offlineStations = 0;
    qint64 activeAlerts = 0;
    qint64 criticalAlerts = 0;
    std::optional<QString> lastSuccessPullAt{};
    QString generatedAt{};

    static DashboardSummaryModel fromJson(const Json &data);
};

struct StationHealthItemModel {
    QString stationId;
    std::optional<QString> stationName;
    QString status = QStringLiteral("offline");
    // Empty is not the same as 0, which would read as just updated.
    std::optional<double> minutesSinceLastUpdate;

    static StationHealthItemModel fromJson(const Json &object);
};

struct RainfallPeakModel {
    // Here even the id can be empty, unlike in StationHealthItemModel, so test it before use.
    std::optional<QString> stationId;
    std::optional<QString> stationName;
    std::optional<double> precipRateMmPerHr;

    static RainfallPeakModel fromJson(const Json &object);
};

struct RainfallOverviewModel {
    // Each period can lack a peak independently of the others.
    std::optional<RainfallPeakModel> lastHour;
    std::optional<RainfallPeakModel> last3Hours;
    std::optional<RainfallPeakModel> last24Hours;

    static RainfallOverviewModel fromJson(const Json &data);
};

struct ForecastDayModel {
    QString date;
    QString dayName;
    QString weatherLabel = QStringLiteral("Unknown");
    std::optional<double> tempMaxC;
    std::optional<double> tempMinC;
    std::optional<double> precipitationSumMm;

    static ForecastDayModel fromJson(const Json &object);
};

struct CurrentWeatherModel {
    QString locationName = QStringLiteral("Valmorant City");
    std::optional<double> temperatureC;
    std::optional<double> humidityPercent;
    std::optional<double> apparentTemperatureC;
    std::optional<double> rainMm;
    QString weatherLabel = QStringLiteral("Unknown");
    std::optional<double> cloudCoverPercent;
    std::optional<double> windSpeedKph;
    // In the order of the reply's `daily_forecast`; can be empty.
    QList<ForecastDayModel> dailyForecast;

    static CurrentWeatherModel fromJson(const Json &data);
};

} // namespace tovran
