/*
 * Shows the signed-in account in cards, or a short note when there is no session, with the two
 * kept as sides of one stack. The constructor builds all the widgets once, and render() then only
 * picks the side and fills the labels from the session. event() looks up the auth controller once
 * the page has a place in the widget tree, and hands over a callback that renders again. signOut()
 * asks first, then logs out, sharing signingOut_ with render() so that the button is disabled and
 * the spinner shown meanwhile.
 */
#include "features/bdrrm/pages/bdrrm_my_account_page.h"

#include "core/auth/auth_controller.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "features/bdrrm/pages/bdrrm_page_scope.h"
#include "features/bdrrm/widgets/bdrrm_page_blocks.h"
#include "shared/auth/auth_scope.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/initials_avatar.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"
#include "shared/widgets/form_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tovran {

namespace {

// Lays out icon, caption and value for one line of the account card. The caller makes the value
// label and keeps the pointer, so render() can change the text later without knowing the row.
QWidget *infoRow(const QString &icon, const QString &label, ToneLabel *value) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(14);
    layout->addWidget(new IconTile(icon, 22, 22, fixedTone(Qt::transparent), nullptr,
                                   [](const AppUiTheme &ui) { return ui.primary; }),
                      0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ToneLabel(label, uiFont(12), mutedTone()));
    // This name is the key valueOf() searches by, so the "Email" caption gives "row:Email". The
    // prefix here and there must stay the same, and captions must differ within the page.
    value->setObjectName(QStringLiteral("row:") + label);
    value->setWordWrap(true);
    texts->addWidget(value);
    layout->addLayout(texts, 1);
    return row;
}

// A hairline in the theme's border colour, so it follows light and dark.
QWidget *divider() {
    auto *line = new ToneBox([](const AppUiTheme &ui) { return ui.border; }, nullptr);
    line->setFixedHeight(1);
    return line;
}

} // namespace

BdrrmMyAccountPage::BdrrmMyAccountPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bdrrmMyAccountPage"));
    stack_ = new QStackedWidget;
    noSession_ = new QWidget;
    auto *noLayout = new QVBoxLayout(noSession_);
    noLayout->addWidget(new ToneLabel(QStringLiteral("No authenticated BDRRM session is available."), uiFont(14),
                                      mutedTone()),
                        0, Qt::AlignCenter);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 24);
    column->setSpacing(16);
    column->addWidget(new BdrrmPageHeader(QStringLiteral("account_circle"), QStringLiteral("My Account"),
                                          QStringLiteral("Account identity, role, barangay assignment, and session controls.")));

    auto *identity = new QWidget;
    auto *identityColumn = new QVBoxLayout(identity);
    identityColumn->setSpacing(8);
    initials_ = new InitialsAvatar(84, 84 * 0.36);
    initials_->setObjectName(QStringLiteral("accountInitials"));
    identityColumn->addWidget(initials_, 0, Qt::AlignHCenter);
    name_ = new ToneLabel(QString(), uiFont(20, QFont::Bold), textTone());
    name_->setAlignment(Qt::AlignCenter);
    name_->setWordWrap(true);
    identityColumn->addWidget(name_);
    role_ = new ToneLabel(QString(), uiFont(13), mutedTone());
    role_->setAlignment(Qt::AlignCenter);
    identityColumn->addWidget(role_);
    column->addWidget(new BdrrmSectionCard(identity));

    auto *info = new QWidget;
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    infoColumn->setSpacing(0);
    email_ = new ToneLabel(QString(), uiFont(14, QFont::DemiBold), textTone());
    barangay_ = new ToneLabel(QString(), uiFont(14, QFont::DemiBold), textTone());
    roleRow_ = new ToneLabel(QString(), uiFont(14, QFont::DemiBold), textTone());
    infoColumn->addWidget(infoRow(QStringLiteral("email"), QStringLiteral("Email"), email_));
    infoColumn->addWidget(divider());
    infoColumn->addWidget(infoRow(QStringLiteral("location_city"), QStringLiteral("Assigned Barangay"), barangay_));
    infoColumn->addWidget(divider());
    infoColumn->addWidget(infoRow(QStringLiteral("shield"), QStringLiteral("Operational Role"), roleRow_));
    column->addWidget(new BdrrmSectionCard(info, QStringLiteral("Account Information"), QString(), QStringLiteral("badge")));

    auto *session = new QWidget;
    auto *sessionColumn = new QVBoxLayout(session);
    sessionColumn->setContentsMargins(0, 0, 0, 0);
    signOut_ = new QPushButton(QStringLiteral("Sign Out"));
    signOut_->setObjectName(QStringLiteral("bdrrmSignOut"));
    signOut_->setFixedHeight(44);
    styleButton(signOut_, ButtonKind::outlined, QStringLiteral("logout"));
    // The spinner is a child of the button but in no layout, so render() has to place it by hand.
    signOutSpinner_ = new BusySpinner(18, signOut_);
    signOutSpinner_->hide();
    // signOut() is a coroutine that goes on after its task object is dropped here, so the click
    // handler returns while the dialog is still open.
    connect(signOut_, &QPushButton::clicked, this, [this] {
        auto task = signOut();
        Q_UNUSED(task);
    });
    sessionColumn->addWidget(signOut_);
    column->addWidget(new BdrrmSectionCard(session, QStringLiteral("Session"), QString(), QStringLiteral("security")));
    column->addStretch();

    content_ = bdrrmScrollingPage(content);
    stack_->addWidget(noSession_);
    stack_->addWidget(content_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    // auth_ is still null here, so a new page starts on the no-session side until event() finds a
    // controller.
    render();
}

bool BdrrmMyAccountPage::event(QEvent *event) {
    // ParentChange reaches only the widget that was moved, not its descendants, so Show gives a
    // second chance when an ancestor was attached later. The lookup repeats until auth_ is set,
    // and starts again if the controller is destroyed, since the QPointer then turns null.
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) && !auth_) {
        auth_ = AuthScope::of(this, [this] { render(); });
        render();
    }
    return QWidget::event(event);
}

bool BdrrmMyAccountPage::isShowingNoSession() const { return stack_->currentWidget() == noSession_; }
QString BdrrmMyAccountPage::initialsShown() const { return initials_->text(); }

// Searches the whole tree below the page for the name infoRow() gave the label: "Assigned
// Barangay" finds "row:Assigned Barangay". An unknown caption returns an empty string, the same as
// a row with no text.
QString BdrrmMyAccountPage::valueOf(const QString &rowLabel) const {
    const auto *label = findChild<QLabel *>(QStringLiteral("row:") + rowLabel);
    return label ? label->text() : QString();
}

void BdrrmMyAccountPage::render() {
    // The pointer leads into the session the controller holds, so it is used within this call only
    // and never stored.
    const AuthSession *session = auth_ && auth_->session() ? &*auth_->session() : nullptr;
    if (!session) {
        // The labels and the button are left as they were on the hidden side; the next render with
        // a session sets them all again before anyone reads them there.
        stack_->setCurrentWidget(noSession_);
        return;
    }
    stack_->setCurrentWidget(content_);
    initials_->setText(bdrrmInitials(session->name()));
    name_->setText(session->name());
    role_->setText(session->roleLabel());
    email_->setText(session->email());
    barangay_->setText(bdrrmBarangayName(auth_).value_or(QStringLiteral("Not assigned")));
    roleRow_->setText(session->roleLabel());
    signOut_->setEnabled(!signingOut_);
    signOutSpinner_->setVisible(signingOut_);
    // Centres the 18 pixel spinner in the button's height: with 44 pixels, y is (44 - 18) / 2 =
    // 13.
    signOutSpinner_->move(16, (signOut_->height() - 18) / 2);
}

// Runs in three steps: confirm, log out, restore the button. The page can be destroyed at either
// co_await, so self is checked after each one before a member is touched.
QCoro::Task<void> BdrrmMyAccountPage::signOut() {
    if (signingOut_) co_return;
    QPointer<BdrrmMyAccountPage> self(this);
    AccountConfirmDialog::Options options;
    options.title = QStringLiteral("Sign out?");
    options.text = QStringLiteral("You will need to sign in again to access BDRRM operations.");
    options.confirmLabel = QStringLiteral("Sign Out");
    options.confirmIcon = QStringLiteral("logout");
    auto ask = AccountConfirmDialog::ask(this, std::move(options));
    const bool yes = co_await std::move(ask);
    if (!yes || !self) co_return;
    // Checked again because signingOut_ is set only after the confirmation. Two calls can both
    // pass the first check and both wait on a dialog; the one confirmed second stops here while
    // the first is logging out.
    if (signingOut_) co_return;
    signingOut_ = true;
    render();
    // Read afresh after the wait. With no controller the logout is skipped and the button simply
    // becomes usable again.
    AuthController *auth = AuthScope::read(this);
    try {
        if (auth) {
            auto logout = auth->logout();
            co_await std::move(logout);
        }
    } catch (...) {
        // A failed logout must free the button too, or signingOut_ would block every later try.
        // The exception then goes on to whoever awaits the task.
        if (self) {
            self->signingOut_ = false;
            self->render();
        }
        throw;
    }
    if (!self) co_return;
    signingOut_ = false;
    render();
}

} // namespace tovran
