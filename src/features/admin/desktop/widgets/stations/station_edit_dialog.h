/*
 * Declares a form that holds its own copy of one station, with its progress in a few fields: how
 * far the barangay load has got, whether a save is running and the current error text. Loading and
 * saving are coroutines, and the accessors expose the controls and the saving state.
 */
#pragma once

#include "features/admin/desktop/widgets/stations/station_dialog_frame.h"
#include "features/admin/models/stations/barangay_option_model.h"
#include "features/admin/models/stations/station_management_model.h"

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
class StationEditDialog : public StationDialogFrame {
    Q_OBJECT
public:
    StationEditDialog(StationManagementController *controller, StationManagementModel station, QWidget *parent);

    // The station is taken by value, so the coroutine keeps its own copy while suspended; the
    // parent and the controller are plain pointers that it does not own.
    static QCoro::Task<bool> show(QWidget *parent, StationManagementController *controller,
                                  StationManagementModel station);

    QCoro::Task<void> save();

    FormTextField *nameField() const { return name_; }
    QComboBox *barangayBox() const { return barangay_; }
    QLabel *barangayError() const { return barangayError_; }
    ToggleSwitch *activeSwitch() const { return active_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *cancelButton() const { return cancel_; }
    bool isSaving() const { return saving_; }
    QStringList errorTexts() const;

private:
    // Three states instead of a flag, so that a failed load can be told from one that returned no
    // barangays.
    enum class BarangayLoad { loading, loaded, failed };

    QCoro::Task<void> loadAvailableBarangays();
    void render();

    // Becomes null when the controller is destroyed, which code resuming after a co_await can
    // test.
    QPointer<StationManagementController> controller_;
    StationManagementModel station_;
    BarangayLoad barangayLoad_ = BarangayLoad::loading;
    QList<BarangayOptionModel> barangays_;
    QString barangayLoadError_;
    bool saving_ = false;
    std::optional<QString> errorText_;

    FormTextField *name_;
    QComboBox *barangay_;
    QLabel *barangayError_;
    ToggleSwitch *active_;
    QVBoxLayout *errors_;
    QPushButton *cancel_;
    QPushButton *save_;
};

} // namespace tovran
