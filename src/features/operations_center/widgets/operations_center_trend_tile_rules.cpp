/*
 * Settles what a trend tile says and draws: which state and message win when the trend query and
 * the live station differ, the texts of the current value row, and the history view with its chart
 * series. The functions hold no state of their own and work from what the caller passes in. The
 * history side rests on one table, trendMeasuresOf, which ties a widget type to the observation
 * fields it draws, so the series and the note about left-out points go by the same fields. The
 * current value row reads the live station through its own switch.
 */
#include "features/operations_center/widgets/operations_center_trend_tile_rules.h"

#include "features/operations_center/widgets/operations_center_station_tile_rules.h"

namespace tovran {

// The same five types have an entry in trendMeasuresOf and a case in
// operationsCenterCurrentMeasurement. A new one belongs in all three, or its tile has no series or
// no value text.
bool operationsCenterIsMeasurementType(OperationsCenterWidgetType type) {
    using T = OperationsCenterWidgetType;
    return type == T::temperature || type == T::humidity || type == T::wind || type == T::pressure ||
           type == T::rainfall;
}

OperationsCenterTrendWindow operationsCenterConfiguredTrendWindow(const OperationsCenterLayoutItem &item) {
    const Json &options = item.config().options();
    const auto found = options.find("trend_window");
    // The type test must come before get, which throws for a number or a list.
    if (found != options.end() && found->is_string()) {
        const QString text = QString::fromStdString(found->get<std::string>()).trimmed().toLower();
        // The text is already in lower case and the comparison is exact, so an API value with a
        // capital letter would never match.
        for (const auto window : operationsCenterTrendWindows())
            if (operationsCenterTrendWindowApiValue(window) == text) return window;
    }
    return OperationsCenterTrendWindow::sixHours;
}

namespace {

// One drawn measurement of a type: its label, unit, wire key and value.
struct TrendMeasure {
    QString label;
    QString unit;
    // Searched for in an observation's leftOut. A spelling that differs from the names stored
    // there still compiles and merely silences the note about left-out points.
    QLatin1String key;
    // A pointer to member, so that one loop can read a different field for each measure: windSpeed
    // for the first wind entry, windGust for the second.
    std::optional<double> OperationsCenterTrendObservation::*value;
};

QList<TrendMeasure> trendMeasuresOf(OperationsCenterWidgetType type) {
    using T = OperationsCenterWidgetType;
    using O = OperationsCenterTrendObservation;
    const QString kmh = QStringLiteral("km/h");
    switch (type) {
    case T::temperature: return {{QStringLiteral("Temperature"), QStringLiteral("°C"), QLatin1String("temp"), &O::temp}};
    case T::humidity:
        return {{QStringLiteral("Humidity"), QStringLiteral("%"), QLatin1String("humidity"), &O::humidity}};
    // The one type with two measures, and so the one that can yield the two series a legend needs.
    // The order here is the order of the series.
    case T::wind:
        return {{QStringLiteral("Wind speed"), kmh, QLatin1String("wind_speed"), &O::windSpeed},
                {QStringLiteral("Wind gust"), kmh, QLatin1String("wind_gust"), &O::windGust}};
    case T::pressure:
        return {{QStringLiteral("Pressure"), QStringLiteral("hPa"), QLatin1String("pressure"), &O::pressure}};
    case T::rainfall:
        return {{QStringLiteral("Rain rate"), QStringLiteral("mm/h"), QLatin1String("precip_rate"), &O::precipRate}};
    default: break;
    }
    // For other types the empty list carries through: no series are built and no point counts as
    // left out.
    return {};
}

// Goes by the type's own keys: a left-out "humidity" does not mark a temperature tile.
bool leavesOutPoints(OperationsCenterWidgetType type, const OperationsCenterStationTrend &trend) {
    const auto measures = trendMeasuresOf(type);
    for (const auto &observation : trend.observations) {
        for (const auto &measure : measures)
            if (observation.leftOut.contains(measure.key)) return true;
    }
    return false;
}

} // namespace

QList<OperationsCenterTrendSeries> operationsCenterTrendSeriesFor(OperationsCenterWidgetType type,
                                                                   const OperationsCenterStationTrend &trend) {
    QList<OperationsCenterTrendSeries> all;
    for (const auto &measure : trendMeasuresOf(type)) {
        OperationsCenterTrendSeries one{measure.label, measure.unit, {}};
        one.points.reserve(trend.observations.size());
        // A missing value still becomes a point, with an empty optional, so the two wind series
        // stay in step, observation by observation.
        for (const auto &observation : trend.observations)
            one.points << OperationsCenterTrendPoint{observation.observedAtUtc, observation.*measure.value,
                                                     observation.qcStatus};
        all << std::move(one);
    }
    return all;
}

// An empty code equals none of the three, so an error without an HTTP status does not speak for
// the tile.
bool operationsCenterTrendErrorSpeaksForTile(const std::optional<int> &code) {
    return code == 401 || code == 403 || code == 404;
}

// The first match wins, so the order is the rule. Without a trend, a 403 shows the trend's state
// even when a station is there, while a 500 leaves the station's live state. Without a station,
// loading is asked before the error, so a query that runs again after a 500 shows as loading.
OperationsCenterWidgetState operationsCenterTrendTileState(const OperationsCenterTrendTileFacts &facts) {
    if (facts.hasTrend) return facts.trendState;
    if (operationsCenterTrendErrorSpeaksForTile(facts.trendErrorCode)) return facts.trendState;
    if (facts.hasStation) return facts.liveState;
    if (facts.isTrendLoading) return OperationsCenterWidgetState::loading;
    if (facts.hasTrendError) return facts.trendState;
    return facts.liveState;
}

std::optional<QString> operationsCenterTrendTileMessage(const OperationsCenterTrendTileFacts &facts) {
    // Over a kept trend the refusal is the notice's to tell, not the tile's.
    if (!facts.hasTrend && operationsCenterTrendErrorSpeaksForTile(facts.trendErrorCode)) return facts.trendMessage;
    // State and message are chosen apart: with a trend present the state is the trend's, yet a
    // non-empty live message still comes before the trend's own.
    if (facts.liveMessage && !facts.liveMessage->isEmpty()) return facts.liveMessage;
    return facts.trendMessage;
}

OperationsCenterCurrentMeasurementText operationsCenterCurrentMeasurement(OperationsCenterWidgetType type,
                                                                          const OperationsCenterLiveStation &station) {
    using T = OperationsCenterWidgetType;
    const QString kmh = QStringLiteral("km/h");
    OperationsCenterCurrentMeasurementText text;
    switch (type) {
    case T::temperature:
        text.value = operationsCenterMeasurementText(station.temperature, 1, QStringLiteral("°C"));
        text.caption = QStringLiteral("Air temperature");
        break;
    case T::humidity:
        text.value = operationsCenterMeasurementText(station.humidity, 0, QStringLiteral("%"));
        text.caption = QStringLiteral("Relative humidity");
        break;
    case T::wind: {
        text.value = operationsCenterMeasurementText(station.windSpeed, 1, kmh);
        text.caption = QStringLiteral("Wind speed");
        const QString direction = station.windDirection ? operationsCenterCompassText(station.windDirection)
                                                        : QStringLiteral("Direction --");
        text.detail = QStringLiteral("Gust ") + operationsCenterMeasurementText(station.windGust, 1, kmh) +
                      QStringLiteral(" · ") + direction;
        break;
    }
    case T::pressure:
        text.value = operationsCenterMeasurementText(station.pressure, 1, QStringLiteral("hPa"));
        text.caption = QStringLiteral("Atmospheric pressure");
        break;
    case T::rainfall:
        // The caption changes with the value, so that a rate in mm/h is not read as the day's
        // total. The detail line below names both, whichever was chosen here.
        if (station.precipTotal) {
            text.value = operationsCenterMeasurementText(station.precipTotal, 1, QStringLiteral("mm"));
            text.caption = QStringLiteral("Since local midnight");
        } else {
            text.value = operationsCenterMeasurementText(station.precipRate, 1, QStringLiteral("mm/h"));
            text.caption = QStringLiteral("Current rain rate");
        }
        text.detail = QStringLiteral("Rate ") +
                      operationsCenterMeasurementText(station.precipRate, 1, QStringLiteral("mm/h")) +
                      QStringLiteral(" · Total ") +
                      operationsCenterMeasurementText(station.precipTotal, 1, QStringLiteral("mm"));
        break;
    default: break;
    }
    // Set for types outside the switch as well, though their value, caption and detail stay empty.
    text.qcAge = operationsCenterQcAgeText(station.qcStatus, station.minutesSinceLastReading);
    return text;
}

bool operationsCenterTrendContentIsCompact(QSizeF available) {
    // One short side is enough: 300 by 180 is compact, 280 by 190 is not.
    return available.height() < 190 || available.width() < 280;
}

bool operationsCenterTrendLegendShown(int seriesCount, QSizeF historySize) {
    // The limits themselves still count as room: two series at 340 by 150 get a legend.
    return seriesCount >= 2 && historySize.width() >= 340 && historySize.height() >= 150;
}

int operationsCenterTrendValueDecimals(OperationsCenterWidgetType type) {
    // Matches the current value row, which shows humidity with no decimals and the other main
    // values with one.
    return type == OperationsCenterWidgetType::humidity ? 0 : 1;
}

OperationsCenterTrendHistoryView operationsCenterTrendHistory(OperationsCenterWidgetType type,
                                                              const OperationsCenterStationTrend *trend,
                                                              bool isLoading, bool isRefreshing,
                                                              const std::optional<QString> &trendMessage) {
    const QString noObservations = QStringLiteral("No observations are available for this period.");
    OperationsCenterTrendHistoryView view;
    if (!trend) {
        // Busy follows the loading flag even when a message replaces the loading text, so the
        // spinner can stand beside that message.
        view.busy = isLoading;
        if (trendMessage && !trendMessage->isEmpty()) view.compactText = *trendMessage;
        else view.compactText = isLoading ? QStringLiteral("Loading station history...") : noObservations;
        return view;
    }
    if (trend->observations.isEmpty()) {
        view.compactText = noObservations;
        return view;
    }
    // The loop keeps the returned list alive until it ends, so its elements may be moved from.
    // Wind without observed gusts keeps one series here.
    for (auto &series : operationsCenterTrendSeriesFor(type, *trend))
        if (series.hasObservedValues()) view.series << std::move(series);
    // Observations exist, but none of this type's series has an observed value.
    if (view.series.isEmpty()) {
        view.compactText = QStringLiteral("No usable observations are available for this monitoring value.");
        return view;
    }
    view.header = operationsCenterTrendWindowApiValue(trend->window).toUpper() + QStringLiteral(" HISTORY");
    view.isRefreshing = isRefreshing;
    // Trimmed first, so that a blank message counts as none and the note below does not start with
    // a space.
    view.message = trendMessage.value_or(QString()).trimmed();
    if (leavesOutPoints(type, *trend)) {
        const QString leftOut = QStringLiteral("Some points were left out: they were not valid numbers.");
        view.message = view.message.isEmpty() ? leftOut : view.message + QLatin1Char(' ') + leftOut;
    }
    return view;
}

} // namespace tovran
