/*
 * Shows the accounts waiting for a decision as a paged list of cards and runs the dialogs that
 * approve or reject them. The panel loads nothing itself: setData() stores the rows, the page
 * details and the load flags, and render() works out from them which of four pages to show and
 * whether the present cards can stay. A card only calls back into the panel, which asks through a
 * ConfirmDialog and then awaits onApprove or onReject. Refreshing and turning pages leave as
 * signals, and the list changes once setData() is called again.
 */
#include "features/users/widgets/user_approval_panel.h"

#include "core/utils/app_time_formatter.h"
#include "features/users/widgets/confirm_dialog.h"
#include "features/users/widgets/user_badges.h"
#include "shared/theme/app_text_theme.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/state_view.h"

#include <QDateTime>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {
const QColor avatarText(0x1D4ED8);
const QColor avatarFill(0xEFF6FF);
const QColor avatarBorder(0xBFDBFE);
const QColor rejectText(0xB91C1C);
const QColor rejectBorder(0xFCA5A5);
const QColor approveFill(0x15803D);

// One icon, label and value line of a card. The parent owns the returned row, and the row owns its
// three labels. Top alignment keeps the icon and the label beside the first line when a long value
// wraps.
QWidget *infoRow(const QString &icon, const QString &label, const QString &value, const AppUiTheme &ui,
                 const AppTextTheme &text, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(MaterialIcon::label(icon, 16, ui.textMuted, row), 0, Qt::AlignTop);
    auto *name = new PlainLabel(label, row);
    // The same width in every row lines the values up in one column, whatever the length of the
    // label.
    name->setFixedWidth(74);
    text.bodySmall.withColor(ui.textMuted).applyTo(name);
    layout->addWidget(name, 0, Qt::AlignTop);
    auto *shown = new PlainLabel(value, row);
    shown->setWordWrap(true);
    text.bodySmall.withWeight(QFont::DemiBold).applyTo(shown);
    layout->addWidget(shown, 1);
    return row;
}
} // namespace

// Missing or blank text gives "Not recorded". Text that cannot be parsed is shown as it came, so
// an unexpected format stays visible instead of vanishing. Anything else takes a form such as "Mar
// 4, 2025 • 2:05 PM".
QString UserApprovalCard::formatDateTime(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) return QStringLiteral("Not recorded");
    const auto parsed = AppTimeFormatter::parseApiDateTime(*text);
    if (!parsed) return *text;
    return AppTimeFormatter::format(*parsed, QStringLiteral("MMM d, yyyy \u2022 h:mm AP"));
}

// Only a bdrrm account with a barangay set is shown with a narrower scope. A bdrrm account without
// one reads "City-wide", like the other roles.
QString UserApprovalCard::scopeText(const AdminUserModel &user) {
    if (user.role == AppRole::bdrrm && user.barangay) return user.barangay->name;
    return QStringLiteral("City-wide");
}

QString UserApprovalCard::contactText(const AdminUserModel &user) {
    const QString trimmed = user.contactNumber.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("No contact number") : trimmed;
}

QString UserApprovalCard::createdByText(const AdminUserModel &user) {
    return user.createdByUser ? user.createdByUser->name : QStringLiteral("System / Unknown");
}

// The creation time stands in only when approvalRequestedAt holds no value. A blank string counts
// as a value, so it does not fall back and comes out as "Not recorded".
QString UserApprovalCard::requestedText(const AdminUserModel &user) {
    return formatDateTime(user.approvalRequestedAt ? user.approvalRequestedAt : user.createdAt);
}

// The card is a snapshot: its texts, badges and colours are worked out once, here, and there is no
// way to give it another user. The panel makes new cards when the rows change and afterwards
// touches only the two buttons, to switch them on or off.
UserApprovalCard::UserApprovalCard(const AdminUserModel &user, bool isReviewing, std::function<void()> onApprove,
                                   std::function<void()> onReject, QWidget *parent)
    : QFrame(parent) {
    AppTheme::setRole(this, AppWidgetRole::card);
    const AppUiTheme ui = AppUiTheme::of(parent ? parent : this);
    const AppTextTheme text = AppTextTheme::of(parent ? parent : this);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(15, 23, 42, ui.isDark ? 90 : 28));
    setGraphicsEffect(shadow);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(userInitialTile(user.name, 42, 16, {avatarText, avatarFill, avatarBorder}, this), 0, Qt::AlignTop);
    auto *identity = new QVBoxLayout;
    identity->setSpacing(2);
    auto *name = new PlainLabel(user.name, this);
    name->setWordWrap(true);
    // Caps a wrapping name at two lines: with a line spacing of 20 the limit is 42 pixels, the
    // last 2 being slack. A longer name is cut off there, so it cannot stretch the card.
    name->setMaximumHeight(qCeil(text.titleSmall.lineSpacing() * 2) + 2);
    text.titleSmall.withWeight(QFont::Bold).applyTo(name);
    identity->addWidget(name);
    auto *email = new PlainLabel(user.email, this);
    text.bodySmall.withColor(ui.textMuted).applyTo(email);
    email->setToolTip(user.email);
    // Lets the label become narrower than its text. Otherwise a long address would set the least
    // width of the whole card; the tooltip still holds it in full.
    email->setMinimumWidth(1);
    identity->addWidget(email);
    top->addLayout(identity, 1);
    layout->addLayout(top);

    auto *badges = new QHBoxLayout;
    badges->setSpacing(6);
    badges->addWidget(new UserRoleChip(user.role, user.displayRoleLabel(), this));
    badges->addWidget(new UserApprovalStatusBadge(user.approvalStatus, user.displayApprovalStatusLabel(), this));
    badges->addStretch(1);
    layout->addLayout(badges);

    layout->addWidget(infoRow(QStringLiteral("location_city"), QStringLiteral("Scope"), scopeText(user), ui, text, this));
    layout->addWidget(infoRow(QStringLiteral("call"), QStringLiteral("Contact"), contactText(user), ui, text, this));
    layout->addWidget(
        infoRow(QStringLiteral("person"), QStringLiteral("Created by"), createdByText(user), ui, text, this));
    layout->addWidget(
        infoRow(QStringLiteral("schedule"), QStringLiteral("Requested"), requestedText(user), ui, text, this));

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    reject_ = new QPushButton(MaterialIcon::icon(QStringLiteral("close"), 18, rejectText), QStringLiteral("Reject"), this);
    AppTheme::setRole(reject_, AppWidgetRole::outlinedButton);
    reject_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %2; }")
                               .arg(rejectText.name(), rejectBorder.name()));
    // The panel colour goes into the icon and the style sheet as a fixed value, so a later theme
    // change does not reach this button. That is why changeEvent() has the cards rebuilt.
    approve_ = new QPushButton(MaterialIcon::icon(QStringLiteral("check"), 18, ui.panel), QStringLiteral("Approve"), this);
    approve_->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; }")
                                .arg(approveFill.name(), ui.panel.name()));
    reject_->setEnabled(!isReviewing);
    approve_->setEnabled(!isReviewing);
    // Each lambda keeps its own copy of the callback, so the caller's may go away. They are called
    // without a test for being empty, so both must be set.
    connect(reject_, &QPushButton::clicked, this, [onReject] { onReject(); });
    connect(approve_, &QPushButton::clicked, this, [onApprove] { onApprove(); });
    actions->addWidget(reject_, 1);
    actions->addWidget(approve_, 1);
    layout->addLayout(actions);
}

// Only exactly 1 takes the singular; 0 reads "0 accounts require review".
QString UserApprovalPanel::reviewCountText(int total) {
    if (total == 1) return QStringLiteral("1 account requires review");
    return QStringLiteral("%1 accounts require review").arg(total);
}

UserApprovalPanel::UserApprovalPanel(QWidget *parent) : QFrame(parent) {
    AppTheme::setRole(this, AppWidgetRole::card);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(14, 12, 10, 12);
    headerLayout->setSpacing(10);
    tileIcon_ = new PlainLabel(header);
    tileIcon_->setFixedSize(36, 36);
    tileIcon_->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(tileIcon_);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    title_ = new PlainLabel(QStringLiteral("Pending Approvals"), header);
    count_ = new PlainLabel(header);
    titles->addWidget(title_);
    titles->addWidget(count_);
    headerLayout->addLayout(titles, 1);
    refresh_ = new QToolButton(header);
    refresh_->setToolTip(QStringLiteral("Refresh approvals"));
    connect(refresh_, &QToolButton::clicked, this, &UserApprovalPanel::refreshRequested);
    headerLayout->addWidget(refresh_);
    refreshSpinner_ = new BusySpinner(18, header);
    refreshSpinner_->hide();
    headerLayout->addWidget(refreshSpinner_);
    layout->addWidget(header);

    auto *divider = new QFrame(this);
    AppTheme::setRole(divider, AppWidgetRole::divider);
    layout->addWidget(divider);
    notCurrent_ = new NotCurrentStrip(this);
    connect(notCurrent_, &NotCurrentStrip::actionTriggered, this, &UserApprovalPanel::refreshRequested);
    layout->addWidget(notCurrent_);

    // The pages are added in the order loading, empty, list, failed. showContent() uses the number
    // of a Content value as the page index, so a page added or moved here needs the same change in
    // that enum.
    content_ = new QStackedWidget(this);
    auto *loading = new StateView(content_);
    loading->showLoading(QString());
    content_->addWidget(loading);

    auto *empty = new StateView(content_);
    empty->setObjectName(QStringLiteral("approvalsEmpty"));
    empty->setIconTone([](const AppUiTheme &ui) { return ui.success; });
    empty->setState(StateView::Kind::empty, QStringLiteral("Approval queue clear"),
                    QStringLiteral("New TOVRAN Staff and BDRRM accounts will appear here."), QString(),
                    QStringLiteral("task_alt"));
    content_->addWidget(empty);

    auto *scroll = new QScrollArea(content_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget(scroll);
    list_->setAutoFillBackground(false);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(12, 12, 12, 12);
    listLayout_->setSpacing(12);
    // This stretch stays the last item and pushes the cards to the top. render() inserts in front
    // of it.
    listLayout_->addStretch(1);
    scroll->setWidget(list_);
    scroll->viewport()->setAutoFillBackground(false);
    content_->addWidget(scroll);
    failed_ = new StateView(content_);
    failed_->setObjectName(QStringLiteral("approvalsFailed"));
    connect(failed_, &StateView::actionTriggered, this, &UserApprovalPanel::refreshRequested);
    content_->addWidget(failed_);
    layout->addWidget(content_, 1);

    footer_ = new QWidget(this);
    // The style sheet set in applyColors() selects the footer by this name, which keeps its top
    // border off the labels and buttons inside.
    footer_->setObjectName(QStringLiteral("approvalFooter"));
    auto *footerLayout = new QHBoxLayout(footer_);
    footerLayout->setContentsMargins(14, 6, 8, 6);
    footerLayout->setSpacing(4);
    range_ = new PlainLabel(footer_);
    footerLayout->addWidget(range_, 1);
    pageLabel_ = new PlainLabel(footer_);
    footerLayout->addWidget(pageLabel_);
    previous_ = new QToolButton(footer_);
    previous_->setToolTip(QStringLiteral("Previous approval page"));
    connect(previous_, &QToolButton::clicked, this, &UserApprovalPanel::previousPageRequested);
    footerLayout->addWidget(previous_);
    next_ = new QToolButton(footer_);
    next_->setToolTip(QStringLiteral("Next approval page"));
    connect(next_, &QToolButton::clicked, this, &UserApprovalPanel::nextPageRequested);
    footerLayout->addWidget(next_);
    layout->addWidget(footer_);

    // Both calls use nearly every widget made above, so they have to come last. Before the first
    // setData() the panel draws itself from its members' initial values.
    applyColors();
    render();
}

// Replaces the whole state at once, so the caller passes every value each time, even the unchanged
// ones. Passing equal rows again is cheap: render() then keeps the cards and updates what
// surrounds them.
void UserApprovalPanel::setData(QList<AdminUserModel> users, AdminUsersPaginationMeta meta, bool isLoading,
                                bool isReviewing, bool hasLoaded, std::optional<QString> loadFailure) {
    users_ = std::move(users);
    meta_ = meta;
    isLoading_ = isLoading;
    isReviewing_ = isReviewing;
    hasLoaded_ = hasLoaded;
    loadFailure_ = std::move(loadFailure);
    render();
}

void UserApprovalPanel::changeEvent(QEvent *event) {
    QFrame::changeEvent(event);
    // A palette change can arrive while the constructor is still running; until the footer exists
    // it goes to the base class only.
    if (event->type() == QEvent::PaletteChange && footer_) {
        applyColors();
        // The cards hold the old colours.
        restyle_ = true;
        render();
    }
}

// Colours the header and the footer, whose icons and style sheets hold fixed colour values and
// must be made anew for each theme. The cards are left out, as they read the theme when they are
// built.
void UserApprovalPanel::applyColors() {
    const AppUiTheme ui = AppUiTheme::of(this);
    const AppTextTheme text = AppTextTheme::of(this);
    tileIcon_->setPixmap(MaterialIcon::pixmap(QStringLiteral("verified_user"), 20, ui.primary));
    tileIcon_->setStyleSheet(QStringLiteral("QLabel { background-color: %1; border-radius: 6px; }")
                                 .arg(ui.panelMuted.name()));
    text.titleMedium.withWeight(QFont::Bold).applyTo(title_);
    text.bodySmall.withColor(ui.textMuted).applyTo(count_);
    refresh_->setIcon(MaterialIcon::icon(QStringLiteral("refresh"), 20, ui.textMuted));
    text.bodySmall.withColor(ui.textMuted).applyTo(range_);
    text.bodySmall.withColor(ui.textMuted).applyTo(pageLabel_);
    previous_->setIcon(MaterialIcon::icon(QStringLiteral("chevron_left"), 20, ui.text));
    next_->setIcon(MaterialIcon::icon(QStringLiteral("chevron_right"), 20, ui.text));
    footer_->setStyleSheet(QStringLiteral("QWidget#approvalFooter { border-top: 1px solid %1; }").arg(ui.border.name()));
}

// Brings every widget in line with the stored state and may be called at any time after
// construction. It first settles whether the cards stay, then picks the page, and last updates the
// footer, which happens on each path.
void UserApprovalPanel::render() {
    const LoadPresentation shown = presentLoad(loadFacts(isLoading_, hasLoaded_, loadFailure_));
    count_->setText(hasLoaded_ ? reviewCountText(meta_.total) : countText(std::nullopt));
    notCurrent_->showFor(shown);
    refresh_->setVisible(!isLoading_);
    refresh_->setEnabled(!isLoading_);
    refreshSpinner_->setVisible(isLoading_);

    // The cards stay while the rows they show do: a card rebuilt under the
    // focus would drop it, and a decision that failed keeps its button.
    const bool listed = shown.kind != LoadPresentation::Kind::failed && !users_.isEmpty();
    // The cards stay only if there are rows to list, these equal the rows the cards were built
    // from, and no recolouring is due. Then only the buttons change: all are off while a decision
    // is being carried out and on again after it.
    if (listed && cardsShow_ == users_ && !restyle_) {
        for (UserApprovalCard *card : std::as_const(cards_)) {
            card->approveButton()->setEnabled(!isReviewing_);
            card->rejectButton()->setEnabled(!isReviewing_);
        }
        showContent(Content::list);
    } else {
        for (UserApprovalCard *card : std::as_const(cards_)) {
            // deleteLater() acts once control is back in the event loop, so a card is not
            // destroyed while a click on its own button is still being handled. Hiding it now
            // keeps the old card from showing beside the new ones until then.
            card->hide();
            card->deleteLater();
        }
        cards_.clear();
        cardsShow_.reset();
    }
    // Cleared only after the test above has read it, so one theme change causes one rebuild.
    restyle_ = false;
    // The order of the cases matters. Cards that are still here were kept above and need nothing
    // more. A failed load comes before the loading and empty cases, so that it is not mistaken for
    // a clear queue. Loading shows only without rows: a refresh with rows at hand leaves the list
    // up.
    if (!cards_.isEmpty()) {
        // Kept as they were.
    } else if (shown.kind == LoadPresentation::Kind::failed) {
        failed_->showFailure(shown, QStringLiteral("Approvals could not be loaded"));
        showContent(Content::failed);
    } else if ((isLoading_ || !hasLoaded_) && users_.isEmpty()) {
        showContent(Content::loading);
    } else if (users_.isEmpty()) {
        showContent(Content::empty);
    } else {
        // The callbacks hold a guarded pointer and a copy of the user, not a reference into
        // users_, which the next setData() replaces.
        QPointer<UserApprovalPanel> self(this);
        for (const AdminUserModel &user : std::as_const(users_)) {
            auto *card = new UserApprovalCard(
                user, isReviewing_, [self, user] { if (self) self->confirmApprove(user); },
                [self, user] { if (self) self->showRejectDialog(user); }, list_);
            // The place just before the stretch: with the stretch alone the count is 1 and the
            // first card goes to 0, the second to 1, so the cards keep the order of users_.
            listLayout_->insertWidget(listLayout_->count() - 1, card);
            cards_ << card;
        }
        cardsShow_ = users_;
        showContent(Content::list);
    }

    footer_->setVisible(meta_.total > 0);
    range_->setText(meta_.rangeLabel());
    pageLabel_->setText(QStringLiteral("%1/%2").arg(meta_.currentPage).arg(meta_.lastPage));
    // Pages count from 1. On page 1 of 3 the label reads "1/3", with "previous" off and "next" on.
    // While loading both are off, so no further page can be asked for until the present load ends.
    previous_->setEnabled(meta_.currentPage >= 2 && !isLoading_);
    next_->setEnabled(meta_.currentPage < meta_.lastPage && !isLoading_);
}

// Switches to the page and fades it in, but only on a real change. Showing the same page again
// does nothing visible, and the very first page appears at once, since there is nothing to fade
// from.
void UserApprovalPanel::showContent(Content content) {
    content_->setCurrentIndex(static_cast<int>(content));
    if (shown_ == content) return;
    const bool first = !shown_;
    shown_ = content;
    if (first) return;
    // Cross-fade in the new content.
    QWidget *page = content_->currentWidget();
    // The page owns the effect and the effect owns the animation. If the page is shown again
    // during its fade, setting the new effect deletes the old one with its animation, so the
    // earlier fade cannot finish later and remove the new effect. Once done, the effect is taken
    // off and the page paints directly again.
    auto *effect = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(Motion::duration(180));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// The user is taken by value because the coroutine outlives the call: the card that started it may
// be deleted while the question is open, and this copy lives on in the coroutine.
QCoro::Task<void> UserApprovalPanel::confirmApprove(AdminUserModel user) {
    QPointer<UserApprovalPanel> self(this);
    auto *dialog = new ConfirmDialog(QStringLiteral("Approve account?"), QStringLiteral("Approve"),
                                     QStringLiteral("check"), std::nullopt, this);
    dialog->addText(QStringLiteral("Approve %1 as %2? The account can sign in after approval when it is active.")
                        .arg(user.name, user.displayRoleLabel()));
    auto answering = showModalAsync<bool>(dialog);
    const std::optional<bool> answer = co_await std::move(answering);
    // The panel may be gone after the wait, so self is tested before any member is used. Comparing
    // with true stops both a "no" and a dismissed dialog, which gives no value at all.
    if (!self || answer != true || !self->onApprove) co_return;
    auto approving = self->onApprove(user);
    co_await std::move(approving);
}

// Follows the same course as confirmApprove(), with an optional note added to the body. The user
// is again a copy, and after the first wait the panel is reached only through self.
QCoro::Task<void> UserApprovalPanel::showRejectDialog(AdminUserModel user) {
    QPointer<UserApprovalPanel> self(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    auto *dialog = new ConfirmDialog(QStringLiteral("Reject account?"), QStringLiteral("Reject"),
                                     QStringLiteral("close"), ui.danger, this);
    dialog->setFixedWidth(430);
    dialog->addText(QStringLiteral("Reject %1 as %2? The account will not be permitted to sign in.")
                        .arg(user.name, user.displayRoleLabel()));
    auto *label = new PlainLabel(QStringLiteral("Reason / note"), dialog);
    AppTextTheme::of(this).labelMedium.withColor(ui.textMuted).applyTo(label);
    dialog->body()->addWidget(label);
    auto *reason = new QPlainTextEdit(dialog);
    reason->setObjectName(QStringLiteral("rejectionReason"));
    reason->setPlaceholderText(QStringLiteral("Add an optional administrative reason."));
    // Tab moves on to the buttons, as from any other field.
    reason->setTabChangesFocus(true);
    const int lineHeight = reason->fontMetrics().lineSpacing();
    // Room for three to five lines plus 24 pixels: a line height of 16 gives 72 to 104. Longer
    // notes scroll inside the field.
    reason->setMinimumHeight(lineHeight * 3 + 24);
    reason->setMaximumHeight(lineHeight * 5 + 24);
    dialog->body()->addWidget(reason);
    auto *counter = new PlainLabel(QStringLiteral("0/%1").arg(reasonMaxLength), dialog);
    counter->setAlignment(Qt::AlignRight);
    AppTextTheme::of(this).bodySmall.withColor(ui.textMuted).applyTo(counter);
    dialog->body()->addWidget(counter);
    // The limit holds while typing: what goes beyond it is never taken in.
    connect(reason, &QPlainTextEdit::textChanged, dialog, [reason, counter] {
        QString text = reason->toPlainText();
        if (text.size() > reasonMaxLength) {
            text.truncate(reasonMaxLength);
            // setPlainText() would emit textChanged again and run this handler inside itself, so
            // signals are held back for the rest of this block. It also puts the cursor at the
            // start, hence the move to the end. With a limit of 10, a pasted text of 14 is cut to
            // 10 and the counter reads "10/10".
            const QSignalBlocker blocker(reason);
            reason->setPlainText(text);
            reason->moveCursor(QTextCursor::End);
        }
        counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(reasonMaxLength));
    });
    // "Cancel" answers nothing here; only "Reject" carries the reason.
    QString reasonText;
    // The note is copied while its field still exists, so nothing after the wait has to touch the
    // dialog or its widgets. The reference stays good because reasonText lives in the coroutine,
    // which is suspended meanwhile.
    connect(dialog, &ValueDialog::accepted, dialog, [&reasonText, reason] { reasonText = reason->toPlainText().trimmed(); });
    auto answering = showModalAsync<bool>(dialog);
    const std::optional<bool> answer = co_await std::move(answering);
    if (!self || answer != true || !self->onReject) co_return;
    // A note that is empty once trimmed is passed on as no value, so onReject never receives an
    // empty string as a reason.
    std::optional<QString> rejectionReason;
    if (!reasonText.isEmpty()) rejectionReason = reasonText;
    auto rejecting = self->onReject(user, rejectionReason);
    co_await std::move(rejecting);
}

} // namespace tovran
