#pragma once

#include "features/integrations/models/third_party_integration_status.h"
#include "shared/widgets/value_dialog.h"

#include <QPointer>

#include <QCoroTask>

#include <functional>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tovran {

class ApiManagementController;
class ButtonBusyIndicator;
class FormFailureNote;
class FormTextField;
class ToneLabel;

// Tests a candidate credential of one integration and, in its update form,
// activates that same credential after a passed test and an explicit
// confirmation. Any edit of the text after a passed test withdraws the
// activation. The credential is never shown in clear, and the field is
// emptied whenever the dialog goes away, also when its user leaves it to
// sign in again: a secret is not held anywhere beyond the field, so only the
// form (which integration, which step) is kept and the credential is pasted
// again. Closes with true only after an activation.
class CredentialManagementDialog : public ValueDialog {
    Q_OBJECT
public:
    CredentialManagementDialog(ApiManagementController *controller, ThirdPartyIntegrationStatus integration,
                               bool allowActivation, QWidget *parent);
    ~CredentialManagementDialog() override;

    QCoro::Task<void> test();
    QCoro::Task<void> activate();

    QLineEdit *credentialField() const;
    QPushButton *testButton() const { return test_; }
    QPushButton *activateButton() const { return activate_; }
    QPushButton *cancelButton() const { return cancel_; }
    QCheckBox *confirmationBox() const { return confirm_; }
    QWidget *confirmationRow() const { return confirmationRow_; }
    QString errorText() const;    // empty while none is shown
    FormFailureNote *failureNote() const;
    QString successText() const;  // empty while none is shown
    bool testPassed() const { return testPassed_; }
    // Keeps the form (not the credential) when its user leaves it to sign in again.
    void setKeepForm(std::function<void()> keep) { keep_ = std::move(keep); }
    // What the failure note adds while the session is refused.
    static QString credentialNotKeptText();

    void done(int result) override;

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void render();
    void credentialChanged();
    bool pendingBelongsHere() const;
    void emptyCredential();
    void fitToWindow();

    QPointer<ApiManagementController> controller_;
    ThirdPartyIntegrationStatus integration_;
    bool allowActivation_;
    bool testPassed_ = false;
    bool confirmed_ = false;
    bool closed_ = false;
    bool fitted_ = false;

    QWidget *content_ = nullptr;
    QBoxLayout *actions_ = nullptr;
    FormTextField *credential_ = nullptr;
    FormFailureNote *failure_ = nullptr;
    std::function<void()> keep_;
    QWidget *successBox_ = nullptr;
    ToneLabel *successLabel_ = nullptr;
    QWidget *confirmationRow_ = nullptr;
    QList<QObject *> confirmationTexts_;
    QCheckBox *confirm_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *test_ = nullptr;
    QPushButton *activate_ = nullptr;
    ButtonBusyIndicator *testBusy_ = nullptr;
    ButtonBusyIndicator *activateBusy_ = nullptr;
};

} // namespace tovran
