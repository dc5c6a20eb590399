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
class FormFailureNote;
struct FormFailure;
class PublicBarangayApiService;
class ToggleSwitch;

// The modal form that creates or edits an account. It checks its fields when
// submitted, hands the payload to the submit action it was given and closes
// with true once that saved the account; a failed save leaves it open with
// everything as typed, the server's messages under their fields and the
// failure above the buttons. "Cancel" and the close button answer false.
class AdminUserFormDialog : public CardDialog {
    Q_OBJECT
public:
    // Completes with the saved account, or none when the save did not happen;
    // throws the failure the form is to show (an ApiException's sentence and
    // field messages).
    using SubmitAction = std::function<QCoro::Task<std::optional<AdminUserModel>>(AdminUserUpsertPayload)>;
    // Keeps what the form holds while its user signs in again.
    using KeepForm = std::function<void(const AdminUserFormState &)>;

    static AdminUserFormDialog *create(SubmitAction submit, QWidget *parent);
    static AdminUserFormDialog *edit(bool isCurrentUser, SubmitAction submit, const AdminUserModel &user,
                                     QWidget *parent);
    // The form again as it was kept, passwords included.
    static AdminUserFormDialog *reopen(AdminUserFormState state, SubmitAction submit, QWidget *parent);
    ~AdminUserFormDialog() override;

    void setKeepForm(KeepForm keep) { keep_ = std::move(keep); }
    // The failure shown above the buttons ("" when none).
    QString failureText() const;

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
    void showFailure(const FormFailure &failure);
    void focusFirstError();
    void fitToWindow();

    AdminUserFormState state_;
    SubmitAction submit_;
    KeepForm keep_;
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
    FormFailureNote *failure_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *submitButton_ = nullptr;
    BusySpinner *submitSpinner_ = nullptr;
};

} // namespace tovran
