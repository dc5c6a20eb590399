#pragma once

#include "features/stations/widgets/station_form_dialog.h"
#include "core/services/barangay_option_model.h"
#include "features/stations/models/station_management_model.h"

#include <QList>
#include <QPointer>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tovran {

class FormTextField;
class StationManagementController;
class ToggleSwitch;

// Changes a registered station's local name, its barangay and whether it is
// active. The barangay starts unchosen, whatever the station's current one,
// so saving always confirms it. Ends with true after a successful save.
class StationEditDialog : public StationFormDialog {
    Q_OBJECT
public:
    StationEditDialog(StationManagementController *controller, StationManagementModel station, QWidget *parent);

    // `keep` receives the station as edited when a refused session sends the user to sign in again.
    static QCoro::Task<bool> show(QWidget *parent, StationManagementController *controller,
                                  StationManagementModel station,
                                  std::function<void(StationManagementModel)> keep = {});
    // The station as the form has it now.
    StationManagementModel edited() const;

    QCoro::Task<void> save();

    FormTextField *nameField() const { return name_; }
    QLabel *barangayError() const { return barangayError_; }
    ToggleSwitch *activeSwitch() const { return active_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *cancelButton() const { return cancel_; }
    bool isSaving() const { return saving_; }

private:
    void render() override;

    StationManagementModel station_;
    bool saving_ = false;
    std::optional<QString> errorText_;

    FormTextField *name_;
    QLabel *barangayError_;
    ToggleSwitch *active_;
    QPushButton *cancel_;
    QPushButton *save_;
};

} // namespace tovran
