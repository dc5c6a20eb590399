#pragma once

#include "features/operations_center/models/operations_center_configuration_catalog.h"
#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/models/operations_center_widget_config.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovran {

// What the two tile configuration dialogs offer and return, decided apart
// from their widgets.
namespace operations_center_configuration {

// One entry of a station tile's station picker.
struct StationChoice {
    QString value;
    QString label;
    QString detail;

    bool operator==(const StationChoice &) const = default;
};

bool supportsTrendWindow(OperationsCenterWidgetType type);

// Every catalog station once (the first of equal trimmed IDs), plus the saved
// station when the catalog no longer lists it, ordered by ID in lower case.
QList<StationChoice> stationChoices(const QList<OperationsCenterStationOption> &stations,
                                    const std::optional<QString> &selectedStation);

std::optional<QString> initialStation(const OperationsCenterLayoutItem &item);
// The saved window in lower case, "6h" when there is none; none for a type
// without trend windows.
std::optional<QString> initialTrendWindow(const OperationsCenterLayoutItem &item);

// A loaded catalog seen by the station dialog.
struct StationCatalogCheck {
    // Set when the catalog cannot be used.
    std::optional<QString> error;
    std::optional<QString> notice;
    std::optional<QString> selectedWindow;
};
StationCatalogCheck checkStationCatalog(OperationsCenterWidgetType type, const OperationsCenterConfigurationCatalog &catalog,
                                        const std::optional<QString> &selectedWindow);

// The configuration "Apply" returns; none when the choices are incomplete.
// Every option the tile had is kept; only "trend_window" is set or removed.
std::optional<OperationsCenterWidgetConfig> applyStationConfiguration(const OperationsCenterLayoutItem &item,
                                                                      const std::optional<QString> &station,
                                                                      const std::optional<QString> &window);

// The filters of a map or alerts tile.
struct FilterSelections {
    std::optional<QString> station;
    std::optional<qint64> barangayId;
    std::optional<QString> layer;
    std::optional<QString> alertType;

    bool operator==(const FilterSelections &) const = default;
};

// A positive integer, or a text that holds one (blanks around allowed).
std::optional<qint64> optionalPositiveInt(const Json &value);
FilterSelections initialFilters(const OperationsCenterLayoutItem &item);
// Clears the saved filters the catalog no longer offers and returns one
// sentence for each, in picker order.
QStringList dropStaleFilters(OperationsCenterWidgetType type, const OperationsCenterConfigurationCatalog &catalog,
                             FilterSelections &selections);
// Built from the filters alone: nothing else of the tile's options survives.
OperationsCenterWidgetConfig applyFilterConfiguration(OperationsCenterWidgetType type, const FilterSelections &selections);

} // namespace operations_center_configuration

} // namespace tovran
