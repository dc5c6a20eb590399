/*
 * Builds the three password fields and their button, then runs the change: the page's check, the
 * request through sendAccountChange, and clearing on success. A click and the Enter chain both
 * lead to the same button, and so to submit().
 */
#include "features/account/widgets/password_change_form.h"

#include "core/auth/auth_controller.h"
#include "features/account/widgets/account_change.h"
#include "shared/widgets/form_keyboard.h"

#include <QPushButton>

namespace tovran {

PasswordChangeForm::PasswordChangeForm(QWidget *page, const Style &style, Check check)
    : QObject(page), page_(page), check_(std::move(check)), failureSentence_(style.failureSentence) {
    const auto field = [&](const QString &label) {
        auto *made = new FormTextField(label);
        if (style.lockIcons) made->setLeadingIcon(QStringLiteral("lock"));
        made->enableObscureToggle();
        return made;
    };
    // The always hidden field is built apart because the `field` helper gives each field an eye
    // toggle.
    if (style.currentAlwaysHidden) {
        current_ = new FormTextField(QStringLiteral("Current Password"));
        if (style.lockIcons) current_->setLeadingIcon(QStringLiteral("lock"));
        current_->setAlwaysObscured();
    } else {
        current_ = field(QStringLiteral("Current Password"));
    }
    new_ = field(QStringLiteral("New Password"));
    confirmation_ = field(QStringLiteral("Confirm New Password"));
    button_ = new QPushButton(QStringLiteral("Change Password"));
    styleToneButton(button_, ButtonKind::filled, style.buttonIcon, style.buttonTones);
    // The task is dropped on purpose; the coroutine keeps running without it.
    connect(button_, &QPushButton::clicked, this, [this] { submit(); });
    chainEnter({current_->edit(), new_->edit(), confirmation_->edit()}, pressing(button_));
}

QCoro::Task<void> PasswordChangeForm::submit() {
    if (!check_(*this)) co_return;
    QPointer<PasswordChangeForm> self(this);
    // The texts are copied into the closure now, so typing during the request does not alter what
    // is sent.
    auto change = sendAccountChange(
        page_,
        [current = current_->text(), next = new_->text(), confirmation = confirmation_->text()](AuthController *auth) {
            return auth->changePassword(current, next, confirmation);
        },
        QStringLiteral("Password changed successfully."), failureSentence_);
    const bool changed = co_await std::move(change);
    // The form may have died with its page while waiting. After a failure the typed text stays for
    // another try.
    if (!self || !changed) co_return;
    for (FormTextField *typed : {current_, new_, confirmation_}) typed->setText(QString());
}

} // namespace tovran
