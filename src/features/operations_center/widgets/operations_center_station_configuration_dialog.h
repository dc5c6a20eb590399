/*
 * Declares the dialog that fills in the catalogue, content and result steps of the shared
 * configuration dialog for a station tile, and that holds the accepted catalogue next to the
 * current choice.
 */
#pragma once

#include "features/operations_center/models/operations_center_configuration_choices.h"
#include "features/operations_center/widgets/operations_center_configuration_dialog.h"

namespace tovran {

// Chooses the registered station of a station tile and, for the five
// measured quantities, its trend window.
class OperationsCenterStationConfigurationDialog : public OperationsCenterConfigurationDialog {
    Q_OBJECT
public:
    OperationsCenterStationConfigurationDialog(const OperationsCenterLayoutItem &item, OperationsCenterCatalogFetch fetch,
                                               QWidget *parent = nullptr);

    const std::optional<QString> &selectedStation() const { return station_; }
    const std::optional<QString> &selectedWindow() const { return window_; }
    QList<operations_center_configuration::StationChoice> stationChoices() const;

protected:
    // Returns the error text when the catalogue is refused, or none once it is stored.
    std::optional<QString> takeCatalog(const OperationsCenterConfigurationCatalog &catalog) override;
    // Without a catalogue stationChoices is empty and canApply is false, whatever is selected.
    void dropCatalog() override { catalog_.reset(); }
    void buildContent(QVBoxLayout *body) override;
    bool canApply() const override;
    std::optional<OperationsCenterWidgetConfig> buildResult() const override;

private:
    std::optional<OperationsCenterConfigurationCatalog> catalog_;
    std::optional<QString> station_;
    std::optional<QString> window_;
    // Made by buildContent, which hands it to the body's layout.
    QLabel *detail_ = nullptr;
};

} // namespace tovran
