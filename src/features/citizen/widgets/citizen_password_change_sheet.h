#pragma once

#include "features/citizen/widgets/citizen_sheet.h"

#include <QCoroTask>

namespace tovran {

class FormTextField;

// Changes the signed-in citizen's password: the current one, the new one and
// its confirmation, checked here before the session controller sends them.
class CitizenPasswordChangeSheet : public CitizenSheet {
    Q_OBJECT
public:
    explicit CitizenPasswordChangeSheet(QWidget *parent);

    FormTextField *currentField() const { return current_; }
    FormTextField *newField() const { return new_; }
    FormTextField *confirmationField() const { return confirmation_; }

    // Shows each field's message; true when every field passes.
    bool validate();

protected:
    void submit() override;

private:
    QCoro::Task<void> changePassword();

    FormTextField *current_;
    FormTextField *new_;
    FormTextField *confirmation_;
};

} // namespace tovran
