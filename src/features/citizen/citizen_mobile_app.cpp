#include "features/citizen/citizen_mobile_app.h"

#include "core/auth/auth_controller.h"
#include "shared/auth/auth_map_background_shell.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/auth/auth_scope.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/ui_font.h"

#include <QVBoxLayout>

namespace tovran {

CitizenMobileApp::CitizenMobileApp(QWidget *parent) : QWidget(parent) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new IconTile(QStringLiteral("person"), 44, 24, [](const AppUiTheme &ui) { return ui.selected; },
                                   nullptr, [](const AppUiTheme &ui) { return ui.primary; }));
    column->addSpacing(8);
    greeting_ = new ToneLabel(QString(), uiFont(22, QFont::Bold), [](const AppUiTheme &ui) { return ui.text; });
    greeting_->setWordWrap(true);
    column->addWidget(greeting_);
    barangay_ = new ToneLabel(QString(), uiFont(13), [](const AppUiTheme &ui) { return ui.textMuted; });
    barangay_->setObjectName(QStringLiteral("citizenBarangay"));
    barangay_->setWordWrap(true);
    column->addWidget(barangay_);
    column->addSpacing(14);
    signOut_ = new QPushButton(QStringLiteral("Sign Out"));
    signOut_->setObjectName(QStringLiteral("citizenSignOut"));
    signOut_->setFixedHeight(40);
    styleButton(signOut_, ButtonKind::outlined, QStringLiteral("logout"));
    connect(signOut_, &QPushButton::clicked, this, [this] {
        if (AuthController *auth = AuthScope::read(this)) auth->logout();
    });
    column->addWidget(signOut_);
    signOutAll_ = new QPushButton(QStringLiteral("Sign Out All Devices"));
    signOutAll_->setObjectName(QStringLiteral("citizenSignOutAll"));
    signOutAll_->setFixedHeight(40);
    styleButton(signOutAll_, ButtonKind::text, QStringLiteral("phonelink_erase"));
    connect(signOutAll_, &QPushButton::clicked, this, [this] { confirmSignOutEverywhere(); });
    column->addWidget(signOutAll_);
    auto *panel = new AppPanel(body, QMargins(26, 24, 26, 24));
    panel->setMaximumWidth(480);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthMapBackgroundShell(panel));
}

bool CitizenMobileApp::event(QEvent *event) {
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) && !auth_) {
        auth_ = AuthScope::of(this, [this] { render(); });
        render();
    }
    return QWidget::event(event);
}

void CitizenMobileApp::render() {
    if (auth_ && auth_->session()) {
        greeting_->setText(QStringLiteral("Hello, %1").arg(auth_->session()->name()));
        barangay_->setText(auth_->session()->barangayName().value_or(QStringLiteral("Valmorant City")));
    }
    const bool idle = auth_ && !auth_->isSubmitting();
    signOut_->setEnabled(idle);
    signOutAll_->setEnabled(idle);
}

QCoro::Task<void> CitizenMobileApp::confirmSignOutEverywhere() {
    QPointer<CitizenMobileApp> self(this);
    AccountConfirmDialog::Options options;
    options.title = QStringLiteral("Sign out from all devices?");
    options.text = QStringLiteral("Every active login of this account, on every device, will end.");
    options.confirmLabel = QStringLiteral("Sign Out All");
    options.confirmIcon = QStringLiteral("phonelink_erase");
    auto asking = AccountConfirmDialog::ask(this, std::move(options));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed) co_return;
    if (AuthController *auth = AuthScope::read(self)) auth->logoutAll();
}

} // namespace tovran
