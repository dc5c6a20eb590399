/*
 * Builds a three-field form on CitizenSheet and passes its contents to the auth controller.
 * Pressing the sheet's button calls submit(), which starts the changePassword() coroutine and
 * returns at its first suspension. The coroutine runs validate() first, so nothing is sent while a
 * field breaks a rule. The controller's answer then either closes the sheet with true or shows a
 * failure and leaves it open.
 */
#include "features/citizen/widgets/citizen_password_change_sheet.h"

#include "core/auth/auth_controller.h"
#include "features/citizen/models/citizen_sheet_field_rules.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/form_keyboard.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tovran {

namespace {
FormTextField *passwordField(const QString &label) {
    auto *field = new FormTextField(label);
    field->setLeadingIcon(QStringLiteral("lock"));
    field->enableObscureToggle();
    return field;
}

} // namespace

CitizenPasswordChangeSheet::CitizenPasswordChangeSheet(QWidget *parent)
    : CitizenSheet(QStringLiteral("Change Password"),
                   QStringLiteral("Use a strong password with uppercase, lowercase, and numbers."), 0.88,
                   QStringLiteral("Update"), QStringLiteral("lock_reset"), parent) {
    current_ = passwordField(QStringLiteral("Current password"));
    new_ = passwordField(QStringLiteral("New password"));
    confirmation_ = passwordField(QStringLiteral("Confirm new password"));
    for (FormTextField *field : {current_, new_, confirmation_}) fieldColumn()->addWidget(field);
    chainEnter({current_->edit(), new_->edit(), confirmation_->edit()}, pressing(submitButton()));
    focusOnFirstShow(this, current_->edit());
}

bool CitizenPasswordChangeSheet::validate() {
    // All three rules are worked out before any is shown, so one press refreshes each field's
    // message instead of stopping at the first error.
    const auto currentError = CitizenSheetFieldRules::currentPasswordError(current_->text());
    const auto newError = CitizenSheetFieldRules::newPasswordError(new_->text());
    const auto confirmationError = CitizenSheetFieldRules::confirmationError(new_->text(), confirmation_->text());
    showRule(current_, currentError);
    showRule(new_, newError);
    showRule(confirmation_, confirmationError);
    return !currentError && !newError && !confirmationError;
}

void CitizenPasswordChangeSheet::submit() { changePassword(); }

QCoro::Task<void> CitizenPasswordChangeSheet::changePassword() {
    if (!validate()) co_return;
    QPointer<AuthController> controller = auth();
    if (!controller) co_return;
    // The sheet may be destroyed while the request runs. The pointer then turns null, and the
    // resumed coroutine returns before it touches a member.
    QPointer<CitizenPasswordChangeSheet> self(this);
    auto task = controller->changePassword(current_->text(), new_->text(), confirmation_->text());
    const bool changed = co_await std::move(task);
    if (!self) co_return;
    if (changed)
        closeWith(true);
    else
        showFailure(QStringLiteral("Password could not be changed."));
}

} // namespace tovran
