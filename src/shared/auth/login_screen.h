#pragma once

#include "shared/auth/citizen_onboarding_selection.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QAction;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tovran {

class AuthController;
class AuthScreenFrame;
class ButtonBusyState;
class PasswordVisibility;

// The one password sign-in screen of every role. It checks the two fields,
// hands them to the session controller and shows the outcome; where a
// signed-in user goes is the root's choice.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int entranceMs = 620;

    explicit LoginScreen(std::optional<CitizenOnboardingSelection> selection = std::nullopt,
                         QWidget *parent = nullptr);
    // Sign-in for the user whose session the backend refused: their e-mail
    // already filled in, the reason said above the form, focus in the password.
    static LoginScreen *afterSessionExpired(const QString &email, QWidget *parent = nullptr);
    ~LoginScreen() override;

    QLineEdit *emailField() const { return email_; }
    QLineEdit *passwordField() const { return password_; }
    QCheckBox *keepSignedInBox() const { return keepSignedIn_; }
    QPushButton *submitButton() const { return submit_; }
    QPushButton *createAccountButton() const { return createAccount_; }
    QAction *passwordToggle() const;
    QString emailMessage() const;
    QString passwordMessage() const;
    // The line above the form saying why the user is here; empty when hidden.
    QString noticeText() const;
    bool isPasswordHidden() const;
    bool isContextPanelShown() const;
    bool isBusy() const;

    // Checks the fields and, when both pass, signs in.
    QCoro::Task<void> handleLogin();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    LoginScreen(std::optional<CitizenOnboardingSelection> selection, std::optional<QString> expiredEmail,
                QWidget *parent);
    QWidget *buildForm(const std::optional<QString> &expiredEmail);
    QWidget *buildContextPanel();
    void connectToSession();
    void render();
    void showFieldMessages(const std::optional<QString> &email, const std::optional<QString> &password);
    void showSnackBar(const QString &text);
    void goToRegister();
    void startSubmit();

    std::optional<CitizenOnboardingSelection> selection_;
    QPointer<AuthController> auth_;
    AuthScreenFrame *frame_;
    QWidget *context_;
    QWidget *form_;
    QLabel *notice_ = nullptr;
    QLineEdit *email_;
    QLineEdit *password_;
    QLabel *emailError_;
    QLabel *passwordError_;
    PasswordVisibility *passwordVisibility_;
    QCheckBox *keepSignedIn_;
    QPushButton *submit_;
    QPushButton *createAccount_;
    ButtonBusyState *submitBusy_;
};

} // namespace tovran
