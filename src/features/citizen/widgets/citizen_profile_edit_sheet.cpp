/*
 * Fills a form from the session it is given and sends the edited values, with the current
 * password, to the auth controller. The session is read only in the constructor, and after that
 * the fields hold the state. submit() starts saveProfile(), which stops if validate() finds an
 * error and otherwise waits for the controller. A true answer closes the sheet with true, and a
 * false one leaves it open with a failure message.
 */
#include "features/citizen/widgets/citizen_profile_edit_sheet.h"

#include "core/auth/auth_controller.h"
#include "features/citizen/models/citizen_sheet_field_rules.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/form_keyboard.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tovran {

namespace {
FormTextField *textField(const QString &label, const QString &icon, const QString &text) {
    auto *field = new FormTextField(label);
    field->setLeadingIcon(icon);
    field->setText(text);
    return field;
}

} // namespace

CitizenProfileEditSheet::CitizenProfileEditSheet(const AuthSession &session, QWidget *parent)
    : CitizenSheet(QStringLiteral("Edit Profile"),
                   QStringLiteral("Update your citizen account information. Enter your current password to confirm "
                                  "the change."),
                   0.90, QStringLiteral("Save"), QStringLiteral("save"), parent) {
    name_ = textField(QStringLiteral("Full name"), QStringLiteral("person"), session.name());
    email_ = textField(QStringLiteral("Email address"), QStringLiteral("mail"), session.email());
    // The hints only ask an on-screen keyboard for a fitting layout. What was typed is checked in
    // validate().
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    contact_ = textField(QStringLiteral("Contact number"), QStringLiteral("phone"), session.contactNumber());
    contact_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Always starts empty, since the citizen has to type it to confirm the change.
    password_ = textField(QStringLiteral("Current password"), QStringLiteral("lock"), QString());
    password_->enableObscureToggle();
    for (FormTextField *field : {name_, email_, contact_, password_}) fieldColumn()->addWidget(field);
    chainEnter({name_->edit(), email_->edit(), contact_->edit(), password_->edit()}, pressing(submitButton()));
    focusOnFirstShow(this, name_->edit());
}

bool CitizenProfileEditSheet::validate() {
    // Every rule runs before any message is set, so all the faulty fields are marked in one pass.
    const auto nameError = CitizenSheetFieldRules::nameError(name_->text());
    const auto emailError = CitizenSheetFieldRules::emailError(email_->text());
    const auto contactError = CitizenSheetFieldRules::contactNumberError(contact_->text());
    const auto passwordError = CitizenSheetFieldRules::currentPasswordError(password_->text());
    showRule(name_, nameError);
    showRule(email_, emailError);
    showRule(contact_, contactError);
    showRule(password_, passwordError);
    return !nameError && !emailError && !contactError && !passwordError;
}

void CitizenProfileEditSheet::submit() { saveProfile(); }

QCoro::Task<void> CitizenProfileEditSheet::saveProfile() {
    if (!validate()) co_return;
    QPointer<AuthController> controller = auth();
    if (!controller) co_return;
    // Turns null if the sheet is destroyed during the wait, which the check after co_await relies
    // on.
    QPointer<CitizenProfileEditSheet> self(this);
    // The arguments go in as contact number, password, e-mail, name, which is not the order of the
    // fields on screen. They are all texts, so a swapped pair would still compile.
    auto task = controller->updateProfile(contact_->text(), password_->text(), email_->text(), name_->text());
    const bool saved = co_await std::move(task);
    if (!self) co_return;
    if (saved)
        closeWith(true);
    else
        showFailure(QStringLiteral("Profile could not be updated."));
}

} // namespace tovran
