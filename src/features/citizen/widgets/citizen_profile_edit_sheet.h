#pragma once

#include "core/auth/auth_session.h"
#include "features/citizen/widgets/citizen_sheet.h"

#include <QCoroTask>

namespace tovran {

class FormTextField;

// Changes the citizen's name, e-mail address and contact number, confirmed
// with the current password. It starts from the session it was opened with;
// later changes of the session do not refill it.
class CitizenProfileEditSheet : public CitizenSheet {
    Q_OBJECT
public:
    CitizenProfileEditSheet(const AuthSession &session, QWidget *parent);

    FormTextField *nameField() const { return name_; }
    FormTextField *emailField() const { return email_; }
    FormTextField *contactField() const { return contact_; }
    FormTextField *passwordField() const { return password_; }

    bool validate();

protected:
    void submit() override;

private:
    QCoro::Task<void> saveProfile();

    FormTextField *name_;
    FormTextField *email_;
    FormTextField *contact_;
    FormTextField *password_;
};

} // namespace tovran
