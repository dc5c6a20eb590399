/*
 * Turns a station's numbers and status words into the texts of its tile. The small text functions
 * format one value each, and operationsCenterLiveStationReading combines them into a headline,
 * caption, details and footer according to the tile type. operationsCenterLiveStationView puts
 * that reading into a frame, then corrects the frame's state, message and notice in a fixed order,
 * since the later steps depend on the earlier ones. Nothing is kept between calls: the results
 * come from the arguments and the widget registry.
 */
#include "features/operations_center/widgets/operations_center_station_tile_rules.h"

#include "core/utils/reading_age.h"
#include "features/operations_center/models/operations_center_widget_registry.h"

#include <cmath>

namespace tovran {

namespace {
const QString degreeCelsius = QStringLiteral("°C");
const QString percent = QStringLiteral("%");
const QString kilometresPerHour = QStringLiteral("km/h");
const QString hectopascal = QStringLiteral("hPa");
const QString millimetresPerHour = QStringLiteral("mm/h");
const QString millimetres = QStringLiteral("mm");
} // namespace

QString operationsCenterMeasurementText(const std::optional<double> &value, int decimals, const QString &unit) {
    // NaN and infinity are treated as a missing number. The unit stays, so the tile still tells
    // what it would measure.
    if (!value || !std::isfinite(*value)) return QStringLiteral("-- ") + unit;
    return QString::number(*value, 'f', decimals) + QLatin1Char(' ') + unit;
}

QString operationsCenterCompassText(const std::optional<double> &degrees) {
    if (!degrees || !std::isfinite(*degrees)) return QStringLiteral("--");
    static const char *const sectors[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    // fmod keeps the sign of its first argument, so 360 is added before the second fmod: -90
    // becomes 270, and 450 becomes 90.
    const double normalised = std::fmod(std::fmod(*degrees, 360.0) + 360.0, 360.0);
    // Each sector is 45 degrees wide and centred on its direction, hence the shift by 22.5. For
    // 225 this gives 247.5 / 45 = 5.5, so sector 5, "SW". For 350 it gives 372.5 / 45, so sector
    // 8, which the modulo wraps back to 0, "N".
    const int sector = int(std::floor((normalised + 22.5) / 45.0)) % 8;
    return QString::fromLatin1(sectors[sector]) + QLatin1Char(' ') + QString::number(normalised, 'f', 0) +
           QStringLiteral("°");
}

QString operationsCenterStationStatusLabel(const QString &status) {
    // Case and outer spaces do not matter. A word that matches none of the cases, the empty one
    // included, is labelled "Unknown".
    const QString word = status.trimmed().toLower();
    if (word == QLatin1String("online")) return QStringLiteral("Online");
    if (word == QLatin1String("warning") || word == QLatin1String("delayed")) return QStringLiteral("Delayed");
    if (word == QLatin1String("offline")) return QStringLiteral("Offline");
    if (word == QLatin1String("stale")) return QStringLiteral("Stale");
    return QStringLiteral("Unknown");
}

QString operationsCenterQcAgeText(const std::optional<qint64> &qcStatus,
                                  const std::optional<double> &minutesSinceLastReading) {
    // An empty optional equals neither 1 nor 0, so a missing status reads "QC not checked", as
    // does any other code.
    QString text = qcStatus == 1   ? QStringLiteral("QC passed")
                   : qcStatus == 0 ? QStringLiteral("QC questionable")
                                   : QStringLiteral("QC not checked");
    // The age is left out both when no minutes are given and when wholeMinutesOfAge returns none.
    // Zero whole minutes read "<1 min ago".
    if (const auto minutes = minutesSinceLastReading ? wholeMinutesOfAge(*minutesSinceLastReading) : std::nullopt) {
        text += *minutes > 0 ? QStringLiteral(" · updated %1 min ago").arg(*minutes)
                             : QStringLiteral(" · updated <1 min ago");
    }
    return text;
}

std::optional<QString> operationsCenterConfiguredStationId(const OperationsCenterLayoutItem &item) {
    const auto &id = item.config().stationId();
    // An ID made of spaces counts as not configured, so callers need only test for none.
    if (!id || id->trimmed().isEmpty()) return std::nullopt;
    return id->trimmed();
}

OperationsCenterWidgetFrameDescription operationsCenterPendingStationFrame(OperationsCenterWidgetType type) {
    OperationsCenterWidgetFrameDescription frame;
    frame.title = OperationsCenterWidgetRegistry::resolve(type).title;
    frame.state = OperationsCenterWidgetState::empty;
    frame.subtitle = QStringLiteral("Configuration pending");
    frame.message = QStringLiteral("Configure a registered weather station to display live data.");
    return frame;
}

OperationsCenterLiveStationReading operationsCenterLiveStationReading(OperationsCenterWidgetType type,
                                                                     const OperationsCenterLiveStation &station) {
    using T = OperationsCenterWidgetType;
    OperationsCenterLiveStationReading reading;
    reading.footer = operationsCenterQcAgeText(station.qcStatus, station.minutesSinceLastReading);
    switch (type) {
    case T::stationStatus: {
        reading.primary = operationsCenterStationStatusLabel(station.status);
        reading.caption = QStringLiteral("Server-authoritative station freshness");
        const QString location = station.neighborhood.trimmed();
        if (!location.isEmpty()) reading.details << QStringLiteral("Location: ") + location;
        // The status label always has a text, "Unknown" at the least, so this tile never counts as
        // lacking a value.
        reading.hasUsableValue = true;
        break;
    }
    case T::temperature:
        reading.primary = operationsCenterMeasurementText(station.temperature, 1, degreeCelsius);
        reading.caption = QStringLiteral("Air temperature");
        reading.hasUsableValue = station.temperature.has_value();
        break;
    case T::humidity:
        reading.primary = operationsCenterMeasurementText(station.humidity, 0, percent);
        reading.caption = QStringLiteral("Relative humidity");
        reading.hasUsableValue = station.humidity.has_value();
        break;
    case T::wind:
        reading.primary = operationsCenterMeasurementText(station.windSpeed, 1, kilometresPerHour);
        reading.caption = QStringLiteral("Wind speed");
        reading.details << QStringLiteral("Direction: ") + operationsCenterCompassText(station.windDirection)
                        << QStringLiteral("Gust: ") +
                               operationsCenterMeasurementText(station.windGust, 1, kilometresPerHour);
        // Any one of the three numbers is enough. With only a gust reported the headline is "--
        // km/h", and the gust stands in the details.
        reading.hasUsableValue = station.windSpeed || station.windGust || station.windDirection;
        break;
    case T::pressure:
        reading.primary = operationsCenterMeasurementText(station.pressure, 1, hectopascal);
        reading.caption = QStringLiteral("Atmospheric pressure");
        reading.hasUsableValue = station.pressure.has_value();
        break;
    case T::rainfall:
        // The total since midnight is preferred and the rate stands in for it. With no total and a
        // rate of 2.5 the headline is "2.5 mm/h" with the rate caption. The details list both,
        // with dashes for the absent one.
        if (station.precipTotal) {
            reading.primary = operationsCenterMeasurementText(station.precipTotal, 1, millimetres);
            reading.caption = QStringLiteral("Since local midnight");
        } else {
            reading.primary = operationsCenterMeasurementText(station.precipRate, 1, millimetresPerHour);
            reading.caption = QStringLiteral("Current rainfall rate");
        }
        reading.details << QStringLiteral("Rate: ") +
                               operationsCenterMeasurementText(station.precipRate, 1, millimetresPerHour)
                        << QStringLiteral("Since local midnight: ") +
                               operationsCenterMeasurementText(station.precipTotal, 1, millimetres);
        reading.hasUsableValue = station.precipRate || station.precipTotal;
        break;
    case T::liveMonitoringMap:
    case T::activeAlerts:
        // These two types show no single station's measurement; being marked unusable turns a
        // ready view into an empty one.
        reading.primary = QStringLiteral("--");
        reading.hasUsableValue = false;
        break;
    }
    return reading;
}

OperationsCenterLiveStationView operationsCenterLiveStationView(OperationsCenterWidgetType type,
                                                               const QString &configuredStationId,
                                                               const std::optional<OperationsCenterLiveStation> &station,
                                                               OperationsCenterWidgetState state,
                                                               const std::optional<QString> &message,
                                                               const std::optional<OperationsCenterDataAge> &age) {
    OperationsCenterLiveStationView view;
    view.frame.title = OperationsCenterWidgetRegistry::resolve(type).title;
    // Without station data the configured ID names the tile, as in "Station 12".
    view.frame.subtitle = station ? station->displayName() : QStringLiteral("Station ") + configuredStationId;
    view.frame.state = state;
    view.frame.message = message;
    if (station) {
        view.reading = operationsCenterLiveStationReading(type, *station);
        // Only a ready state is changed to empty. Any other state keeps the message the caller
        // gave, even when the reading has no usable value.
        if (state == OperationsCenterWidgetState::ready && !view.reading->hasUsableValue) {
            view.frame.state = OperationsCenterWidgetState::empty;
            view.frame.message =
                QStringLiteral("The latest observation does not contain a usable value for this monitoring object.");
        }
    }
    // Asked after the correction above, so that the retry control fits the state the tile finally
    // shows.
    view.frame.hasRetry = operationsCenterStateInvitesRetry(view.frame.state);
    if (age) {
        view.frame.notice = operationsCenterNotCurrentNotice(
            QStringLiteral("station"), *age, station ? station->minutesSinceLastReading : std::nullopt);
    }
    if (view.frame.notice && view.reading && station) {
        // The footer is made again without minutes, which leaves only the QC text.
        view.reading->footer = operationsCenterQcAgeText(station->qcStatus, std::nullopt);
        if (type == OperationsCenterWidgetType::stationStatus) {
            // The old headline must be copied into the details before it is overwritten: "Online"
            // becomes the first detail, "Last known status: Online", and the headline then reads
            // "Not current".
            view.reading->details.prepend(QStringLiteral("Last known status: ") + view.reading->primary);
            view.reading->primary = QStringLiteral("Not current");
        }
    }
    return view;
}

} // namespace tovran
