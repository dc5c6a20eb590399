#pragma once

#include "features/operations_center/models/operations_center_configuration_choices.h"
#include "features/operations_center/widgets/operations_center_configuration_dialog.h"

namespace tovran {

// Sets the optional filters of the live monitoring map (station, barangay,
// layer) and of active alerts (barangay, alert type). Saved values that the
// catalog no longer offers are dropped, each with a sentence saying so.
class OperationsCenterAuthoritativeConfigurationDialog : public OperationsCenterConfigurationDialog {
    Q_OBJECT
public:
    OperationsCenterAuthoritativeConfigurationDialog(const OperationsCenterLayoutItem &item,
                                                     OperationsCenterCatalogFetch fetch, QWidget *parent = nullptr);

    const operations_center_configuration::FilterSelections &selections() const { return selections_; }

protected:
    std::optional<QString> takeCatalog(const OperationsCenterConfigurationCatalog &catalog) override;
    void dropCatalog() override { catalog_.reset(); }
    void buildContent(QVBoxLayout *body) override;
    bool canApply() const override { return catalog_.has_value(); }
    std::optional<OperationsCenterWidgetConfig> buildResult() const override;

private:
    std::optional<OperationsCenterConfigurationCatalog> catalog_;
    operations_center_configuration::FilterSelections selections_;
};

} // namespace tovran
