/*
 * Shows the signed-in account as a scrolling column of four cards, or a plain message when there
 * is no session. The cards are filled only in render(), which reads the session controller afresh
 * on each call and adds any preference still being saved. Signals from the cards start coroutines
 * that wait on a dialog or an account request. The page can be destroyed during such a wait, so
 * they hold a QPointer to it and check that before using the page again.
 */
#include "features/citizen/pages/citizen_profile_page.h"

#include "core/auth/auth_controller.h"
#include "features/account/widgets/account_change.h"
#include "features/citizen/widgets/citizen_card.h"
#include "features/citizen/widgets/citizen_password_change_sheet.h"
#include "features/citizen/widgets/citizen_profile_cards.h"
#include "features/citizen/widgets/citizen_profile_edit_sheet.h"
#include "shared/auth/auth_scope.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/dialog_scrim.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovran {

namespace {
constexpr int profileColumnMaxWidth = 640;
}

CitizenProfilePage::CitizenProfilePage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("citizenProfilePage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    noSession_ = new ToneLabel(QStringLiteral("No authenticated citizen session is available."), uiFont(14),
                               mutedTone());
    noSession_->setAlignment(Qt::AlignCenter);
    noSession_->setWordWrap(true);
    outer->addWidget(noSession_);

    QVBoxLayout *column = nullptr;
    // The bottom margin lets the last card scroll clear of the floating navigation bar.
    scroll_ = citizenScrollingColumn(QMargins(18, 18, 18, 116), profileColumnMaxWidth, &column);
    column->setSpacing(14);
    header_ = new CitizenProfileHeaderCard;
    info_ = new CitizenProfileInfoCard;
    preferences_ = new CitizenNotificationPreferencesCard;
    actions_ = new CitizenAccountActionsCard;
    // The casts give the braced list a single element type; four different card pointers would not
    // deduce one.
    for (QWidget *card : {static_cast<QWidget *>(header_), static_cast<QWidget *>(info_),
                          static_cast<QWidget *>(preferences_), static_cast<QWidget *>(actions_)})
        column->addWidget(card);
    column->addStretch(1);
    outer->addWidget(scroll_);

    // The returned tasks are dropped here. A QCoro task starts at once and runs on without its
    // handle, so nothing in this page cancels one.
    connect(info_, &CitizenProfileInfoCard::editRequested, this, [this] { openProfileSheet(); });
    connect(preferences_, &CitizenNotificationPreferencesCard::changeRequested, this,
            [this](const QString &key, bool value) { saveNotificationPreference(key, value); });
    connect(actions_, &CitizenAccountActionsCard::changePasswordRequested, this, [this] { openPasswordSheet(); });
    connect(actions_, &CitizenAccountActionsCard::signOutRequested, this, [this] { confirmLogout(false); });
    connect(actions_, &CitizenAccountActionsCard::signOutEverywhereRequested, this, [this] { confirmLogout(true); });
    // auth_ is still null here, so this first call shows the message and hides the cards.
    render();
}

bool CitizenProfilePage::event(QEvent *event) {
    // The session controller is found through the window the page sits in.
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) && !auth_) {
        auth_ = AuthScope::of(this, [this] { render(); });
        render();
    }
    return QWidget::event(event);
}

void CitizenProfilePage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), citizenPageColor(AppUiTheme::of(this)));
}

void CitizenProfilePage::render() {
    const bool hasSession = auth_ && auth_->session();
    noSession_->setVisible(!hasSession);
    scroll_->setVisible(hasSession);
    // The cards keep their last contents but stay hidden, and the session is not dereferenced
    // below without this check.
    if (!hasSession) return;
    const AuthSession &session = *auth_->session();
    const bool busy = auth_->isSubmitting();
    header_->setSession(session);
    info_->setSession(session);
    NotificationPreferences shown = session.notificationPreferences();
    // The unsaved flip is laid over the session's values, so a render during the save does not
    // flick the switch back. If the session says on and the citizen chose off, off is shown until
    // pending_ is cleared.
    if (pending_) shown = citizenPreferencesWith(shown, pending_->first, pending_->second);
    preferences_->setPreferences(shown, busy);
    actions_->setBusy(busy);
}

// The key is taken by value because the coroutine outlives the signal's reference to it.
QCoro::Task<void> CitizenProfilePage::saveNotificationPreference(QString key, bool value) {
    AuthController *auth = AuthScope::read(this);
    // Only one submission runs at a time. A flip that arrives during another is dropped, and
    // render() sets the switches back to the known state.
    if (!auth || !auth->session() || auth->isSubmitting()) {
        render();
        co_return;
    }
    QPointer<CitizenProfilePage> self(this);
    // Every switch goes back, not only this one: the server keeps what it is sent.
    const NotificationPreferences preferences =
        citizenPreferencesWith(auth->session()->notificationPreferences(), key, value);
    pending_ = std::make_pair(key, value);
    auto saving = sendAccountChange(
        this,
        [preferences](AuthController *controller) { return controller->updateSettings(preferences, std::nullopt); },
        QStringLiteral("Notification preference updated."),
        QStringLiteral("Notification preference could not be updated."));
    co_await std::move(saving);
    if (!self) co_return;
    // Cleared whether the save worked or failed: from here the switches show what the session
    // holds, so a change that did not reach it reverts.
    pending_.reset();
    render();
}

QCoro::Task<void> CitizenProfilePage::confirmLogout(bool everywhere) {
    QPointer<CitizenProfilePage> self(this);
    AccountConfirmDialog::Options options;
    options.title = everywhere ? QStringLiteral("Sign out from all devices?") : QStringLiteral("Sign out?");
    options.text = everywhere
                       ? QStringLiteral("This will sign out your account from this phone and all other active devices.")
                       : QStringLiteral("You will need to sign in again to access the citizen app.");
    options.confirmLabel = everywhere ? QStringLiteral("Sign out all") : QStringLiteral("Sign out");
    options.confirmIcon = QStringLiteral("logout");
    auto *question = new AccountConfirmDialog(std::move(options), this);
    DialogScrim::attach(question);
    auto asking = showModalAsync<bool>(question);
    const auto answer = co_await std::move(asking);
    // A dialog closed without an answer gives an empty optional, which counts as a refusal.
    if (!self || !answer.value_or(false)) co_return;
    // The controller is looked up only now, as the one present before the question may have gone
    // while it was open.
    AuthController *auth = AuthScope::read(self);
    if (!auth) co_return;
    // Nothing after this wait uses the page, so signing out may destroy it without a further
    // check.
    auto leaving = everywhere ? auth->logoutAll() : auth->logout();
    co_await std::move(leaving);
}

QCoro::Task<void> CitizenProfilePage::openPasswordSheet() {
    QPointer<CitizenProfilePage> self(this);
    auto task = showModalAsync<bool>(new CitizenPasswordChangeSheet(this));
    const auto closed = co_await std::move(task);
    // The message appears only when the sheet closes with true; dismissing it yields no value and
    // stays silent.
    if (self && closed.value_or(false))
        SnackBarHost::showMessage(self, QStringLiteral("Password changed successfully."), SnackBarHost::successColor);
}

QCoro::Task<void> CitizenProfilePage::openProfileSheet() {
    AuthController *auth = AuthScope::read(this);
    // The sheet is built from the session, so there must be one before it opens.
    if (!auth || !auth->session()) co_return;
    QPointer<CitizenProfilePage> self(this);
    auto task = showModalAsync<bool>(new CitizenProfileEditSheet(*auth->session(), this));
    const auto closed = co_await std::move(task);
    if (self && closed.value_or(false))
        SnackBarHost::showMessage(self, QStringLiteral("Profile updated successfully."), SnackBarHost::successColor);
}

} // namespace tovran
