/*
 * Declares the registration screen and the accessors through which its fields, messages and state
 * can be read from outside. The loader, the session and the onboarding selection feed the form,
 * while the barangay to be sent is kept apart from the one onboarding supplied. The widgets are
 * created once, in the constructor, and afterwards only shown, hidden, enabled or refilled.
 */
#pragma once

#include "core/services/barangay_list_loader.h"
#include "shared/auth/citizen_onboarding_selection.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tovran {

class AuthController;
class AuthScreenFrame;
class ButtonBusyState;
class ConfirmationBox;
class ElidedLabel;
class PasswordVisibility;

// The citizen registration form, opened with the barangay chosen during
// onboarding. A successful registration signs the citizen in; where they go
// then is the root's choice.
class RegisterScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int entranceMs = 620;

    // What the barangay area shows; the three exclude one another.
    enum class BarangayField { loading, failed, dropDown };

    explicit RegisterScreen(CitizenOnboardingSelection selection, QWidget *parent = nullptr);
    ~RegisterScreen() override;

    // The choice as onboarding gave it. It does not follow the drop-down; selectedBarangay() does.
    const CitizenOnboardingSelection &selection() const { return selection_; }
    QLineEdit *nameField() const { return name_; }
    QLineEdit *emailField() const { return email_; }
    QLineEdit *mobileField() const { return mobile_; }
    QComboBox *barangayDropDown() const { return barangay_; }
    QLineEdit *passwordField() const { return password_; }
    QLineEdit *confirmationField() const { return confirmation_; }
    QAction *passwordToggle() const;
    QAction *confirmationToggle() const;
    QCheckBox *residencyBox() const;
    QPushButton *submitButton() const { return submit_; }
    QPushButton *signInButton() const { return signIn_; }
    // Exists in every state, though it is seen only when the list has failed to load.
    QPushButton *retryButton() const { return retry_; }

    BarangayField barangayField() const;
    QString barangayErrorText() const;
    // Refers to the loader's own list, so copy what has to outlive a reload.
    const QList<CitizenBarangayOption> &barangays() const { return barangayList_->barangays(); }
    // The barangay a registration would send; empty until the list holds the onboarding choice or
    // the user picks one.
    const std::optional<CitizenBarangayOption> &selectedBarangay() const { return selected_; }
    bool isContextPanelShown() const;
    bool isBusy() const;

    // The messages shown under the fields, empty where there is none.
    QString nameMessage() const;
    QString emailMessage() const;
    QString mobileMessage() const;
    QString barangayMessage() const;
    QString passwordMessage() const;
    QString confirmationMessage() const;

    // The first option with `id`, in list order.
    static std::optional<CitizenBarangayOption> findBarangayById(const QList<CitizenBarangayOption> &list, qint64 id);

    // Runs from the constructor and from Retry. A successful load that contains the onboarding
    // barangay selects it again, over an earlier pick.
    QCoro::Task<void> loadBarangays();
    // Checks the form and, when it passes, registers.
    QCoro::Task<void> handleRegister();

protected:
    // Watches for a change of parent, which can bring a session within reach.
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildForm();
    QWidget *buildBarangayField();
    QWidget *buildContextPanel();
    QLineEdit *addTextField(QBoxLayout *column, const QString &label, const QString &icon, const QString &objectName,
                            QLabel **error);
    void connectToSession();
    void render();
    void renderBarangays();
    // `index` is a row of the drop-down; one outside the list is ignored.
    void selectBarangay(int index);
    // `about`: the field the message concerns, which it leaves uncovered.
    void showSnackBar(const QString &text, const QWidget *about = nullptr);
    void startRegister();
    void goToLogin();

    CitizenOnboardingSelection selection_;
    // Null until a session is found, and again once that controller is destroyed, so test it
    // before use.
    QPointer<AuthController> auth_;
    // A child of this screen, which deletes it; the destructor calls dispose() on it first.
    BarangayListLoader *barangayList_;
    std::optional<CitizenBarangayOption> selected_;
    // Set first thing in the destructor; a coroutine that resumes then has to stop even though its
    // pointer to the screen is not yet null.
    bool disposed_ = false;

    // The widget pointers from here on have no initial value and are set while the constructor
    // runs, so a new build step must not read one before it is created. Their parents in the
    // widget tree own them.
    AuthScreenFrame *frame_;
    QWidget *context_;
    QWidget *form_;
    QLineEdit *name_;
    QLineEdit *email_;
    QLineEdit *mobile_;
    QLineEdit *password_;
    QLineEdit *confirmation_;
    QLabel *nameError_;
    QLabel *emailError_;
    QLabel *mobileError_;
    QLabel *passwordError_;
    QLabel *confirmationError_;
    // This row, barangayFailed_ and barangayDropDownField_ share one place; renderBarangays()
    // keeps exactly one of them visible.
    QWidget *barangayLoading_;
    QWidget *barangayFailed_;
    ElidedLabel *barangayFailureText_;
    QPushButton *retry_;
    QWidget *barangayDropDownField_;
    QComboBox *barangay_;
    QLabel *barangayError_;
    PasswordVisibility *passwordVisibility_;
    PasswordVisibility *confirmationVisibility_;
    ConfirmationBox *residency_;
    QPushButton *submit_;
    ButtonBusyState *submitBusy_;
    QPushButton *signIn_;
};

} // namespace tovran
