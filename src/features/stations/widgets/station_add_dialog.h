#pragma once

#include "features/stations/controllers/station_registration_state.h"
#include "features/stations/widgets/station_form_dialog.h"

#include <QList>
#include <QPointer>

#include <QCoroTask>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tovran {

class ButtonBusyIndicator;
class FormTextField;
class StationManagementController;

// Registers a provider station in two steps: Verify asks the backend what the
// provider knows of the typed ID; Save then registers the verified station to
// the chosen barangay. Ends with true after a successful registration.
class StationAddDialog : public StationFormDialog {
    Q_OBJECT
public:
    // What was typed, kept while the user signs in again.
    struct Draft {
        QString stationId;
        QString localName;
        std::optional<qint64> barangayId;
        // It had been verified: the verification does not outlive the session it was made in.
        bool wasVerified = false;
    };

    StationAddDialog(StationManagementController *controller, QWidget *parent,
                     std::optional<Draft> draft = std::nullopt);
    ~StationAddDialog() override;

    // `keep` receives what was typed when a refused session sends the user to sign in again.
    static QCoro::Task<bool> show(QWidget *parent, StationManagementController *controller,
                                  std::optional<Draft> draft = std::nullopt, std::function<void(Draft)> keep = {});
    Draft draft() const;

    QCoro::Task<void> verify();
    QCoro::Task<void> save();

    const StationRegistrationState &state() const { return state_; }
    FormTextField *stationIdField() const { return stationId_; }
    FormTextField *localNameField() const { return localName_; }
    QPushButton *verifyButton() const { return verify_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *cancelButton() const { return cancel_; }
    QWidget *verifiedBox() const { return verifiedBox_; }

private:
    void render() override;
    void rebuildVerifiedBox();

    StationRegistrationState state_;

    FormTextField *stationId_;
    FormTextField *localName_;
    QPushButton *verify_;
    ButtonBusyIndicator *verifyBusy_;
    QLabel *verifyAgain_;
    bool needsVerifyAgain_ = false;
    QWidget *verifiedBox_ = nullptr;
    QPushButton *cancel_;
    QPushButton *save_;
};

} // namespace tovran
