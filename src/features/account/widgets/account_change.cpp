/*
 * Awaits one account request and reports its outcome on the page, allowing for the page being
 * destroyed meanwhile.
 */
#include "features/account/widgets/account_change.h"

#include "core/auth/auth_controller.h"
#include "shared/auth/auth_scope.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/snack_bar_host.h"

#include <QPointer>

namespace tovran {

QCoro::Task<bool> sendAccountChange(QWidget *page, std::function<QCoro::Task<bool>(AuthController *)> send,
                                    QString successText, QString failureFallback) {
    QPointer<AuthController> auth = AuthScope::read(page);
    if (!auth) co_return false;
    QPointer<QWidget> alive(page);
    auto task = send(auth.data());
    const bool done = co_await std::move(task);
    // Both message calls below need the page. If it is gone the result is false, even when the
    // change itself went through.
    if (!alive) co_return false;
    if (done) SnackBarHost::showMessage(page, successText, SnackBarHost::successColor);
    else showAuthFailure(page, auth, failureFallback);
    co_return done;
}

} // namespace tovran
