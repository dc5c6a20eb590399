#include "features/bdrrm/bdrrm_app.h"

#include "core/auth/auth_controller.h"
#include "shared/auth/auth_map_background_shell.h"
#include "shared/auth/auth_scope.h"
#include "shared/auth/auth_widgets.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/ui_font.h"

#include <QVBoxLayout>

namespace tovran {

BdrrmApp::BdrrmApp(QWidget *parent) : QWidget(parent) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new IconTile(QStringLiteral("health_and_safety"), 44, 24,
                                   [](const AppUiTheme &ui) { return ui.selected; }, nullptr,
                                   [](const AppUiTheme &ui) { return ui.primary; }));
    column->addSpacing(8);
    column->addWidget(new ToneLabel(QStringLiteral("BARANGAY RESPONDER"), uiFont(11, QFont::Bold),
                                    [](const AppUiTheme &ui) { return ui.primary; }));
    barangay_ = new ToneLabel(QString(), uiFont(22, QFont::Bold), [](const AppUiTheme &ui) { return ui.text; });
    barangay_->setObjectName(QStringLiteral("bdrrmBarangay"));
    barangay_->setWordWrap(true);
    column->addWidget(barangay_);
    account_ = new ToneLabel(QString(), uiFont(13), [](const AppUiTheme &ui) { return ui.textMuted; });
    account_->setWordWrap(true);
    column->addWidget(account_);
    column->addSpacing(14);
    signOut_ = new QPushButton(QStringLiteral("Sign Out"));
    signOut_->setObjectName(QStringLiteral("bdrrmSignOut"));
    signOut_->setFixedHeight(40);
    styleButton(signOut_, ButtonKind::outlined, QStringLiteral("logout"));
    connect(signOut_, &QPushButton::clicked, this, [this] {
        if (AuthController *auth = AuthScope::read(this)) auth->logout();
    });
    column->addWidget(signOut_);
    auto *panel = new AppPanel(body, QMargins(26, 24, 26, 24));
    panel->setMaximumWidth(480);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthMapBackgroundShell(panel));
}

QString BdrrmApp::barangayTitle(const AuthController *auth) {
    if (auth && auth->session()) {
        if (const auto name = auth->session()->barangayName(); name && !name->isEmpty()) return *name;
    }
    return QStringLiteral("Assigned Barangay");
}

bool BdrrmApp::event(QEvent *event) {
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) && !auth_) {
        auth_ = AuthScope::of(this, [this] { render(); });
        render();
    }
    return QWidget::event(event);
}

void BdrrmApp::render() {
    barangay_->setText(barangayTitle(auth_));
    if (auth_ && auth_->session()) {
        account_->setText(QStringLiteral("%1 · %2").arg(auth_->session()->name(), auth_->session()->email()));
    }
    signOut_->setEnabled(auth_ && !auth_->isSubmitting());
}

} // namespace tovran
