#pragma once

#include "features/users/controllers/admin_user_form_state.h"
#include "shared/widgets/card_dialog.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace tovran {

class BusySpinner;
class PublicBarangayApiService;
class ToggleSwitch;

// The modal form that creates or edits an account. It checks its fields when
// submitted, hands the payload to the submit action it was given and closes
// with true once that saved the account; a failed save leaves it open with
// everything as typed. "Cancel" and the close button answer false.
class AdminUserFormDialog : public CardDialog {
    Q_OBJECT
public:
    // Completes with the saved account, or none when the save did not happen.
    using SubmitAction = std::function<QCoro::Task<std::optional<AdminUserModel>>(AdminUserUpsertPayload)>;

    static AdminUserFormDialog *create(SubmitAction submit, QWidget *parent);
    static AdminUserFormDialog *edit(bool isCurrentUser, SubmitAction submit, const AdminUserModel &user,
                                     QWidget *parent);
    ~AdminUserFormDialog() override;

    // A dialog that is not dismissible ignores Escape; its buttons still close it.
    void setDismissible(bool dismissible) { dismissible_ = dismissible; }

    const AdminUserFormState &formState() const { return state_; }
    bool isSubmitting() const { return submitting_; }

    QCoro::Task<void> submit();
    QCoro::Task<void> loadBarangays();

    void done(int result) override;

protected:
    void reject() override;
    void showEvent(QShowEvent *event) override;

private:
    AdminUserFormDialog(AdminUserFormState state, SubmitAction submit, QWidget *parent);

    void build();
    void render();
    void readTexts();
    void showErrors();
    void fitToWindow();

    AdminUserFormState state_;
    SubmitAction submit_;
    PublicBarangayApiService *service_;
    bool submitting_ = false;
    bool dismissible_ = true;
    bool closed_ = false;
    std::optional<AdminUserFormErrors> errors_;

    QWidget *panel_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QToolButton *close_ = nullptr;
    QLineEdit *name_ = nullptr;
    QLineEdit *email_ = nullptr;
    QLineEdit *contact_ = nullptr;
    QLineEdit *password_ = nullptr;
    QLineEdit *confirmation_ = nullptr;
    QAction *passwordEye_ = nullptr;
    QAction *confirmationEye_ = nullptr;
    QLabel *nameError_ = nullptr;
    QLabel *emailError_ = nullptr;
    QLabel *contactError_ = nullptr;
    QLabel *passwordError_ = nullptr;
    QLabel *confirmationError_ = nullptr;
    QComboBox *role_ = nullptr;
    QLabel *currentUserNote_ = nullptr;
    QWidget *barangaySection_ = nullptr;
    QStackedWidget *barangayStates_ = nullptr;
    QLabel *barangayErrorText_ = nullptr;
    QComboBox *barangay_ = nullptr;
    QLabel *barangayError_ = nullptr;
    QLabel *activeIcon_ = nullptr;
    QLabel *activeText_ = nullptr;
    ToggleSwitch *active_ = nullptr;
    QWidget *approvalBanner_ = nullptr;
    QLabel *approvalBannerText_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *submitButton_ = nullptr;
    BusySpinner *submitSpinner_ = nullptr;
};

} // namespace tovran
