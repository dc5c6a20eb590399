#pragma once

#include "features/admin/controllers/stations/station_registration_state.h"
#include "features/admin/desktop/widgets/stations/station_dialog_frame.h"

#include <QList>
#include <QPointer>

#include <QCoroTask>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace tovran {

class ButtonBusyIndicator;
class FormTextField;
class StationManagementController;

// Registers a provider station in two steps: Verify asks the backend what the
// provider knows of the typed ID; Save then registers the verified station to
// the chosen barangay. Ends with true after a successful registration.
class StationAddDialog : public StationDialogFrame {
    Q_OBJECT
public:
    StationAddDialog(StationManagementController *controller, QWidget *parent);
    ~StationAddDialog() override;

    static QCoro::Task<bool> show(QWidget *parent, StationManagementController *controller);

    QCoro::Task<void> verify();
    QCoro::Task<void> save();

    const StationRegistrationState &state() const { return state_; }
    FormTextField *stationIdField() const { return stationId_; }
    FormTextField *localNameField() const { return localName_; }
    QComboBox *barangayBox() const { return barangay_; }
    QPushButton *verifyButton() const { return verify_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *cancelButton() const { return cancel_; }
    QWidget *verifiedBox() const { return verifiedBox_; }
    // The texts of the error boxes shown, top to bottom.
    QStringList errorTexts() const;

private:
    enum class BarangayLoad { loading, loaded, failed };

    QCoro::Task<void> loadBarangays();
    void render();
    void rebuildVerifiedBox();
    std::optional<BarangayOptionModel> selectedBarangay() const;

    QPointer<StationManagementController> controller_;
    StationRegistrationState state_;
    BarangayLoad barangayLoad_ = BarangayLoad::loading;
    QList<BarangayOptionModel> barangays_;
    QString barangayError_;

    FormTextField *stationId_;
    FormTextField *localName_;
    QComboBox *barangay_;
    QPushButton *verify_;
    ButtonBusyIndicator *verifyBusy_;
    QVBoxLayout *errors_;
    QWidget *verifiedBox_ = nullptr;
    QPushButton *cancel_;
    QPushButton *save_;
};

// A labelled drop-down of barangays with the registry's hints.
QComboBox *stationBarangayBox(QVBoxLayout *into, QWidget *parent);
void setStationBarangayOptions(QComboBox *box, const QList<BarangayOptionModel> &options, bool loading);

} // namespace tovran
