/*
 * Holds the rules behind configuring a tile: what a choice starts with, whether the catalog still
 * offers it, and what configuration comes out. Station tiles go from the initial station and trend
 * window through the catalog check to applyStationConfiguration(), which keeps the tile's other
 * options. Filter tiles go from initialFilters() through dropStaleFilters(), which edits the
 * selections in place, to applyFilterConfiguration(), which builds the options anew. The functions
 * share no state; blank text counts as no choice throughout.
 */
#include "features/operations_center/models/operations_center_configuration_choices.h"

#include "features/operations_center/models/operations_center_widget_registry.h"

#include <QSet>

#include <algorithm>

namespace tovran::operations_center_configuration {

namespace {

// The same key serves the registry lookup, the reading of the saved window and the writing of the
// new one, so the three cannot drift apart.
const char *trendWindowKey = "trend_window";

std::optional<QString> trimmedOrNone(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// Reads a saved option as trimmed text. A null value and a blank text both come back as none, so
// callers need not tell them apart.
std::optional<QString> optionText(const OperationsCenterLayoutItem &item, const char *key) {
    const Json &value = jsonMember(item.config().options(), key);
    if (value.is_null()) return std::nullopt;
    return trimmedOrNone(jsonToText(value));
}

// Tells whether some option's given member equals `wanted`. Both are deduced as the same type, so
// an id is compared as a number and a text exactly, including its case.
template <typename Option, typename Value>
bool offers(const QList<Option> &options, Value Option::*member, const Value &wanted) {
    return std::any_of(options.begin(), options.end(), [&](const Option &option) { return option.*member == wanted; });
}

} // namespace

bool supportsTrendWindow(OperationsCenterWidgetType type) {
    return OperationsCenterWidgetRegistry::resolve(type).allowedConfigurationKeys.contains(
        QLatin1String(trendWindowKey));
}

// Builds the picker's list, one entry per trimmed station id. With stations "B2", "a1" and " B2 "
// and a saved "b0", the second B2 is skipped, b0 is added, and the result is a1, b0, B2.
QList<StationChoice> stationChoices(const QList<OperationsCenterStationOption> &stations,
                                    const std::optional<QString> &selectedStation) {
    QList<StationChoice> choices;
    QSet<QString> seen;
    for (const auto &station : stations) {
        const QString key = station.stationId.trimmed();
        // The first station with an id wins. Ids that differ only in case count as different and
        // both stay.
        if (key.isEmpty() || seen.contains(key)) continue;
        seen.insert(key);
        choices.append({key, station.displayLabel(), station.detailLabel()});
    }
    const QString saved = selectedStation.value_or(QString()).trimmed();
    // A saved station the catalog lacks still gets an entry, so the current selection has
    // something to match in the list.
    if (!saved.isEmpty() && !seen.contains(saved)) {
        choices.append({saved, saved + QStringLiteral(" — Current saved configuration"),
                        QStringLiteral("This station is not present in the current registered-station response.")});
    }
    // Sorted after the saved entry is added, so that entry takes its place among the others. Ids
    // equal but for case keep their earlier order. The order is by text: "s10" comes before "s9".
    std::stable_sort(choices.begin(), choices.end(), [](const StationChoice &a, const StationChoice &b) {
        return a.value.toLower() < b.value.toLower();
    });
    return choices;
}

std::optional<QString> initialStation(const OperationsCenterLayoutItem &item) {
    return trimmedOrNone(item.config().stationId().value_or(QString()));
}

std::optional<QString> initialTrendWindow(const OperationsCenterLayoutItem &item) {
    if (!supportsTrendWindow(item.type())) return std::nullopt;
    const auto saved = optionText(item, trendWindowKey);
    // Lower-cased because the catalog compares exactly: a saved "24H" has to become "24h" to be
    // found. Without a saved window the tile starts with the default.
    return saved ? saved->toLower() : OperationsCenterConfigurationCatalog::defaultTrendWindowValue;
}

StationCatalogCheck checkStationCatalog(OperationsCenterWidgetType type, const OperationsCenterConfigurationCatalog &catalog,
                                        const std::optional<QString> &selectedWindow) {
    StationCatalogCheck check;
    // For a type without trend windows the catalog is not looked at, and the check goes back as it
    // was constructed.
    if (!supportsTrendWindow(type)) return check;
    const QString fallback = OperationsCenterConfigurationCatalog::defaultTrendWindowValue;
    // The default must be offered even when the selected window is: with "24h" selected and
    // offered but "6h" missing, the result is still the error.
    if (!catalog.offersTrendWindow(fallback)) {
        check.error = QStringLiteral("The Operations Center trend-window catalog is missing the required 6-hour default.");
        return check;
    }
    check.selectedWindow = selectedWindow;
    // No selection takes the default silently; a selection that is not offered, say "48h", also
    // sets the notice. Both texts name 6 hours, so they have to change together with the default
    // value.
    if (!selectedWindow || !catalog.offersTrendWindow(*selectedWindow)) {
        if (selectedWindow) {
            check.notice =
                QStringLiteral("The saved trend window is no longer approved. The 6-hour default has been selected.");
        }
        check.selectedWindow = fallback;
    }
    return check;
}

std::optional<OperationsCenterWidgetConfig> applyStationConfiguration(const OperationsCenterLayoutItem &item,
                                                                      const std::optional<QString> &station,
                                                                      const std::optional<QString> &window) {
    const auto stationId = trimmedOrNone(station.value_or(QString()));
    // None tells the caller there is nothing to apply: a station is required for every type, and a
    // window as well where the type supports one.
    if (!stationId) return std::nullopt;
    // Works on a copy of the saved options, so keys this function does not touch are carried over
    // into the new configuration.
    Json options = item.config().options();
    if (supportsTrendWindow(item.type())) {
        const auto chosen = trimmedOrNone(window.value_or(QString()));
        if (!chosen) return std::nullopt;
        // ordered_json keeps a present key in its place.
        options[trendWindowKey] = ss(chosen->toLower());
    } else if (item.type() == OperationsCenterWidgetType::stationStatus) {
        // Removes a window left in the saved options, since this type does not support one here.
        // Erasing an absent key changes nothing.
        options.erase(trendWindowKey);
    }
    return OperationsCenterWidgetConfig(stationId, options);
}

// Reads a saved id leniently: null, zero, negative and unreadable values become none, where the
// catalog reader would throw. Text is trimmed first, so " 12 " is taken as "12".
std::optional<qint64> optionalPositiveInt(const Json &value) {
    if (value.is_null()) return std::nullopt;
    const auto number = jsonToInteger(value.is_number_integer() ? value : Json(ss(jsonToText(value).trimmed())));
    if (!number || *number <= 0) return std::nullopt;
    return number;
}

FilterSelections initialFilters(const OperationsCenterLayoutItem &item) {
    FilterSelections selections;
    selections.station = initialStation(item);
    selections.barangayId = optionalPositiveInt(jsonMember(item.config().options(), "barangay_id"));
    // Layer and alert type keep their saved case, unlike the trend window, and dropStaleFilters()
    // compares them as they stand.
    selections.layer = optionText(item, "layer");
    selections.alertType = optionText(item, "alert_type");
    return selections;
}

// Clears each selection the catalog no longer offers and returns one sentence per cleared filter,
// in the order checked. It has to run before applyFilterConfiguration(), which does not consult
// the catalog.
QStringList dropStaleFilters(OperationsCenterWidgetType type, const OperationsCenterConfigurationCatalog &catalog,
                             FilterSelections &selections) {
    const bool isMap = type == OperationsCenterWidgetType::liveMonitoringMap;
    const bool isAlerts = type == OperationsCenterWidgetType::activeAlerts;
    QStringList sentences;
    // Only the map's configuration stores a station or a layer, so for other types these are
    // neither checked nor reported.
    if (isMap && selections.station &&
        !offers(catalog.stations(), &OperationsCenterStationOption::stationId, *selections.station)) {
        sentences << QStringLiteral("The saved station is no longer registered. Applying will clear the station filter.");
        selections.station.reset();
    }
    // Checked for every type, because the barangay is written for every type.
    if (selections.barangayId &&
        !offers(catalog.barangays(), &OperationsCenterBarangayOption::id, *selections.barangayId)) {
        sentences << QStringLiteral("The saved barangay is no longer active. Applying will clear the barangay filter.");
        selections.barangayId.reset();
    }
    if (isMap && selections.layer && !offers(catalog.mapLayers(), &OperationsCenterValueOption::value, *selections.layer)) {
        sentences << QStringLiteral("The saved map layer is no longer approved. Applying will clear the layer.");
        selections.layer.reset();
    }
    if (isAlerts && selections.alertType &&
        !offers(catalog.alertTypes(), &OperationsCenterValueOption::value, *selections.alertType)) {
        sentences << QStringLiteral(
            "The saved alert type is no longer approved. Applying will clear the alert-type filter.");
        selections.alertType.reset();
    }
    return sentences;
}

OperationsCenterWidgetConfig applyFilterConfiguration(OperationsCenterWidgetType type, const FilterSelections &selections) {
    // Starts from an empty object, so a cleared filter leaves no key behind and other saved
    // options are not carried over. A map with station "S1", barangay 5 and layer "heat" gives the
    // station S1 and the options barangay_id 5 and layer "heat".
    Json options = Json::object();
    if (selections.barangayId) options["barangay_id"] = *selections.barangayId;
    if (type == OperationsCenterWidgetType::liveMonitoringMap) {
        if (const auto layer = trimmedOrNone(selections.layer.value_or(QString()))) options["layer"] = ss(*layer);
        return OperationsCenterWidgetConfig(trimmedOrNone(selections.station.value_or(QString())), options);
    }
    // Every type other than the map ends here: the station and layer selections are ignored, and
    // the configuration has no station.
    if (const auto alertType = trimmedOrNone(selections.alertType.value_or(QString())))
        options["alert_type"] = ss(*alertType);
    return OperationsCenterWidgetConfig(std::nullopt, options);
}

} // namespace tovran::operations_center_configuration
