#include "features/account/widgets/password_change_form.h"

#include "core/auth/auth_controller.h"
#include "shared/auth/auth_scope.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/snack_bar_host.h"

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
    connect(button_, &QPushButton::clicked, this, [this] { submit(); });
    chainEnter({current_->edit(), new_->edit(), confirmation_->edit()}, pressing(button_));
}

QCoro::Task<void> PasswordChangeForm::submit() {
    if (!check_(*this)) co_return;
    QPointer<AuthController> auth = AuthScope::read(page_);
    if (!auth) co_return;
    QPointer<PasswordChangeForm> self(this);
    auto task = auth->changePassword(current_->text(), new_->text(), confirmation_->text());
    const bool changed = co_await std::move(task);
    if (!self) co_return;
    if (changed) {
        SnackBarHost::showMessage(page_, QStringLiteral("Password changed successfully."), SnackBarHost::successColor);
        for (FormTextField *typed : {current_, new_, confirmation_}) typed->setText(QString());
        co_return;
    }
    showAuthFailure(page_, auth, failureSentence_);
}

} // namespace tovran
