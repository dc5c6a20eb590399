#include "shared/auth/login_screen.h"

#include "core/auth/auth_controller.h"
#include "shared/auth/auth_map_background_shell.h"
#include "shared/auth/auth_routes.h"
#include "shared/auth/auth_scope.h"
#include "shared/auth/auth_screen_layout.h"
#include "shared/auth/auth_widgets.h"
#include "shared/auth/login_field_rules.h"
#include "shared/navigation/navigator.h"
#include "shared/splash/splash_colors.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/entrance_effect.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/ui_font.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace tovran {

using SplashColors::withAlpha;

namespace {

const QColor glassText = QColor(0xf8, 0xfa, 0xfc);

Tone textTone() {
    return [](const AppUiTheme &ui) { return ui.text; };
}
Tone mutedTone() {
    return [](const AppUiTheme &ui) { return ui.textMuted; };
}

QLabel *fieldLabel(const QString &text) {
    return new ToneLabel(text, uiFont(12.5, QFont::DemiBold), textTone());
}

QLabel *errorLabel() {
    auto *label = new ToneLabel(QString(), uiFont(12), [](const AppUiTheme &ui) { return ui.danger; });
    label->setWordWrap(true);
    label->hide();
    return label;
}

// The window's style sheet sizes icon buttons for toolbars; the field's own
// icon buttons stay bare.
void keepFieldIconsBare(QLineEdit *field) {
    field->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; min-width: 0px; min-height: 0px;"
                                        " border: none; background: transparent; }"));
}

QAction *leadingIcon(QLineEdit *field, const QString &icon) {
    keepFieldIconsBare(field);
    auto *action = new QAction(field);
    field->addAction(action, QLineEdit::LeadingPosition);
    action->setIcon(MaterialIcon::icon(icon, 18, AppUiTheme::light().textMuted));
    action->setProperty("iconName", icon);
    return action;
}

// The whole row flips the flag, not only the box and its text.
class RowCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

// A one-line row of the context panel: icon, title, description.
QWidget *contextItem(const QString &icon, const QString &title, const QString &description) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new IconTile(icon, 34, 18, fixedTone(withAlpha(Qt::white, 0.08)),
                                   fixedTone(withAlpha(Qt::white, 0.16)), fixedTone(SplashColors::lightCyan)),
                      0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ToneLabel(title, uiFont(13.5, QFont::Bold), fixedTone(glassText)));
    auto *line = new ToneLabel(description, uiFont(12.5), fixedTone(withAlpha(glassText, 0.70)));
    line->setWordWrap(true);
    texts->addWidget(line);
    layout->addLayout(texts, 1);
    return row;
}

// A small circular arc, turned by `step`, for the busy button.
QIcon spinnerIcon(int step, const QColor &color) {
    QIcon icon;
    for (qreal dpr : {1.0, 2.0}) {
        QPixmap pixmap(QSize(16, 16) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(QRectF(2, 2, 12, 12), -step * 30 * 16, 270 * 16);
        painter.end();
        icon.addPixmap(pixmap, QIcon::Normal);
        icon.addPixmap(pixmap, QIcon::Disabled);
    }
    return icon;
}

} // namespace

LoginScreen::LoginScreen(std::optional<CitizenOnboardingSelection> selection, QWidget *parent)
    : QWidget(parent), selection_(std::move(selection)) {
    form_ = buildForm();
    context_ = buildContextPanel();
    content_ = new QWidget;
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    shell_ = new AuthMapBackgroundShell(content_, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(shell_);
    connect(shell_, &AuthMapBackgroundShell::availableWidthChanged, this, &LoginScreen::applyLayout);
    applyLayout(AuthMapBackgroundShell::availableWidthFor(width()));

    spinner_.setInterval(80);
    connect(&spinner_, &QTimer::timeout, this, &LoginScreen::updateSpinner);

    entranceEffect_ = EntranceEffect::attach(content_);
    entrance_ = new EntranceAnimation(
        entranceMs,
        [this](qreal t) {
            if (!entranceEffect_) return;
            const qreal slide = 1.0 - Motion::easeOutCubic().valueForProgress(t);
            entranceEffect_->setState(Motion::easeOut().valueForProgress(t), QPointF(0.025 * slide, 0.02 * slide));
        },
        this);
    entranceEffect_->setState(0.0, QPointF(0.025, 0.02));
    render();
}

QWidget *LoginScreen::buildForm() {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->addWidget(new IconTile(QStringLiteral("lock_person"), 42, 22,
                                   [](const AppUiTheme &ui) { return ui.selected; },
                                   [](const AppUiTheme &ui) { return withAlpha(ui.primary, 0.25); },
                                   [](const AppUiTheme &ui) { return ui.primary; }));
    header->addStretch(1);
    PillLabel::Style pill;
    pill.fill = [](const AppUiTheme &ui) { return ui.panelMuted; };
    pill.border = [](const AppUiTheme &ui) { return ui.border; };
    pill.foreground = [](const AppUiTheme &ui) { return ui.primary; };
    pill.fontSize = 10.5;
    pill.fontWeight = QFont::Bold;
    pill.letterSpacing = 1.0;
    pill.height = 26;
    header->addWidget(new PillLabel(QString(), QStringLiteral("AUTHORIZED ACCESS"), pill), 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(18);

    column->addWidget(new ToneLabel(QStringLiteral("Sign in"), uiFont(24, QFont::Bold), textTone()));
    column->addSpacing(4);
    auto *subtitle = new ToneLabel(QStringLiteral("Enter your TOVRAN-AWS account credentials."), uiFont(13), mutedTone());
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    column->addSpacing(20);

    column->addWidget(fieldLabel(QStringLiteral("Email address")));
    column->addSpacing(6);
    email_ = new QLineEdit;
    email_->setObjectName(QStringLiteral("emailField"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    leadingIcon(email_, QStringLiteral("mail"));
    column->addWidget(email_);
    emailError_ = errorLabel();
    column->addWidget(emailError_);
    column->addSpacing(14);

    column->addWidget(fieldLabel(QStringLiteral("Password")));
    column->addSpacing(6);
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("passwordField"));
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    leadingIcon(password_, QStringLiteral("lock"));
    toggle_ = new QAction(password_);
    password_->addAction(toggle_, QLineEdit::TrailingPosition);
    connect(toggle_, &QAction::triggered, this, [this] { setPasswordHidden(!passwordHidden_); });
    column->addWidget(password_);
    passwordError_ = errorLabel();
    column->addWidget(passwordError_);
    column->addSpacing(12);
    setPasswordHidden(true);

    connect(email_, &QLineEdit::returnPressed, password_, qOverload<>(&QWidget::setFocus));
    connect(password_, &QLineEdit::returnPressed, this, &LoginScreen::startSubmit);

    keepSignedIn_ = new RowCheckBox(QStringLiteral("Keep me signed in on this device"));
    keepSignedIn_->setCursor(Qt::PointingHandCursor);
    column->addWidget(keepSignedIn_);
    column->addSpacing(18);

    submit_ = new QPushButton(QStringLiteral("Sign in to Platform"));
    submit_->setObjectName(QStringLiteral("submitButton"));
    submit_->setFixedHeight(40);
    styleButton(submit_, ButtonKind::filled, QStringLiteral("login"));
    connect(submit_, &QPushButton::clicked, this, &LoginScreen::startSubmit);
    column->addWidget(submit_);
    column->addSpacing(16);

    auto *strip = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                              [](const AppUiTheme &ui) { return ui.border; });
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(12, 6, 6, 6);
    stripRow->setSpacing(10);
    stripRow->addWidget(new IconTile(QStringLiteral("person_add"), 20, 18, nullptr, nullptr,
                                     [](const AppUiTheme &ui) { return ui.textMuted; }));
    stripRow->addWidget(new ToneLabel(QStringLiteral("Need a citizen account?"), uiFont(12.5, QFont::Medium),
                                      mutedTone()),
                        1);
    createAccount_ = new QPushButton(QStringLiteral("Create account"));
    createAccount_->setObjectName(QStringLiteral("createAccountButton"));
    styleButton(createAccount_, ButtonKind::text);
    connect(createAccount_, &QPushButton::clicked, this, &LoginScreen::goToRegister);
    stripRow->addWidget(createAccount_);
    column->addWidget(strip);
    return new AppPanel(body, QMargins(24, 22, 24, 22));
}

QWidget *LoginScreen::buildContextPanel() {
    auto *panel = new GlassPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(28, 26, 28, 28);
    column->setSpacing(0);

    auto *badgeRow = new QHBoxLayout;
    badgeRow->addWidget(new PillLabel(QStringLiteral("shield"), QStringLiteral("SECURE TOVRAN ACCESS"), glassBadgeStyle()));
    badgeRow->addStretch(1);
    column->addLayout(badgeRow);
    column->addSpacing(22);

    auto *heading = new ToneLabel(QStringLiteral("Secure access to local weather operations."),
                                  uiFont(32, QFont::ExtraBold), fixedTone(glassText));
    heading->setWordWrap(true);
    column->addWidget(heading);
    column->addSpacing(12);
    auto *text = new ToneLabel(QStringLiteral("Use your authorized account to enter the monitoring workspace "
                                              "appropriate to your assigned role."),
                               uiFont(14.5), fixedTone(withAlpha(glassText, 0.76)));
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(24);

    // The security graphic: a shield and what it stands for.
    auto *graphic = new ToneBox(fixedTone(withAlpha(QColor(0x0a, 0x1b, 0x36), 0.55)),
                                fixedTone(withAlpha(Qt::white, 0.14)));
    auto *graphicRow = new QHBoxLayout(graphic);
    graphicRow->setContentsMargins(16, 16, 16, 16);
    graphicRow->setSpacing(14);
    graphicRow->addWidget(new IconTile(QStringLiteral("verified_user"), 52, 28,
                                       fixedTone(withAlpha(QColor(0x3b, 0x82, 0xf6), 0.22)),
                                       fixedTone(withAlpha(SplashColors::lightBlue, 0.40)),
                                       fixedTone(SplashColors::lightCyan)),
                          0, Qt::AlignTop);
    auto *graphicTexts = new QVBoxLayout;
    graphicTexts->setSpacing(4);
    graphicTexts->addWidget(
        new ToneLabel(QStringLiteral("Role-based system access"), uiFont(15, QFont::Bold), fixedTone(glassText)));
    auto *graphicText = new ToneLabel(QStringLiteral("Authentication is verified by the TOVRAN backend. Permissions "
                                                     "and barangay scope are applied after sign-in."),
                                      uiFont(12.5), fixedTone(withAlpha(glassText, 0.72)));
    graphicText->setWordWrap(true);
    graphicTexts->addWidget(graphicText);
    graphicRow->addLayout(graphicTexts, 1);
    column->addWidget(graphic);
    column->addSpacing(20);

    column->addWidget(contextItem(QStringLiteral("admin_panel_settings"), QStringLiteral("TOVRAN administrators and staff"),
                                  QStringLiteral("Citywide operational tools according to assigned permissions.")));
    column->addSpacing(14);
    column->addWidget(contextItem(QStringLiteral("location_city"), QStringLiteral("BDRRM users"),
                                  QStringLiteral("Barangay-scoped monitoring and authorized response tools.")));
    column->addSpacing(14);
    column->addWidget(contextItem(QStringLiteral("person"), QStringLiteral("Citizen accounts"),
                                  QStringLiteral("Public weather information, advisories, and citizen services.")));
    column->addStretch(1);
    return panel;
}

void LoginScreen::applyLayout(int availableWidth) {
    const bool wide = AuthScreenLayout::loginShowsContextPanel(availableWidth);
    if (layoutSet_ && wide == twoColumns_) return;
    layoutSet_ = true;
    twoColumns_ = wide;
    delete layout_;
    if (wide) {
        layout_ = new QHBoxLayout(content_);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(24);
        layout_->addWidget(context_, 1);
        layout_->addWidget(form_, 0, Qt::AlignVCenter);
        form_->setFixedWidth(AuthScreenLayout::loginFormWidth);
        context_->show();
        content_->setMaximumWidth(AuthScreenLayout::loginRowMaxWidth);
    } else {
        layout_ = new QVBoxLayout(content_);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->addWidget(form_);
        form_->setMinimumWidth(0);
        form_->setMaximumWidth(QWIDGETSIZE_MAX);
        context_->hide();
        content_->setMaximumWidth(AuthScreenLayout::loginFormAloneMaxWidth);
    }
    content_->updateGeometry();
}

bool LoginScreen::event(QEvent *event) {
    if (event->type() == QEvent::ParentChange) connectToSession();
    return QWidget::event(event);
}

void LoginScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    connectToSession();
    // The field icons follow the window's colours.
    const QColor muted = AppUiTheme::of(this).textMuted;
    for (QLineEdit *field : {email_, password_}) {
        for (QAction *action : field->actions()) {
            const QString icon = action->property("iconName").toString();
            if (!icon.isEmpty()) action->setIcon(MaterialIcon::icon(icon, 18, muted));
        }
    }
    setPasswordHidden(passwordHidden_);
    if (!started_) {
        started_ = true;
        entrance_->start();
    }
}

void LoginScreen::connectToSession() {
    if (auth_) return;
    auth_ = AuthScope::of(this, [this] { render(); });
    render();
}

bool LoginScreen::isBusy() const { return auth_ && auth_->isSubmitting(); }

void LoginScreen::render() {
    const bool busy = isBusy();
    submit_->setEnabled(!busy);
    keepSignedIn_->setEnabled(!busy);
    createAccount_->setEnabled(!busy);
    if (busy) {
        submit_->setText(QStringLiteral("Signing in..."));
        submit_->setProperty("busyIcon", true);
        if (!spinner_.isActive()) {
            spinnerStep_ = 0;
            spinner_.start();
        }
        updateSpinner();
    } else {
        spinner_.stop();
        submit_->setText(QStringLiteral("Sign in to Platform"));
        if (submit_->property("busyIcon").toBool()) {
            submit_->setProperty("busyIcon", false);
            submit_->setIcon(MaterialIcon::icon(QStringLiteral("login"), 18, buttonTextColor(ButtonKind::filled, submit_)));
            submit_->setIconSize(QSize(18, 18));
        }
    }
}

void LoginScreen::updateSpinner() {
    const AppUiTheme ui = AppUiTheme::of(this);
    QColor color = ui.text;
    color.setAlphaF(0.6f);
    submit_->setIcon(spinnerIcon(spinnerStep_++, color));
    submit_->setIconSize(QSize(16, 16));
}

void LoginScreen::setPasswordHidden(bool hidden) {
    passwordHidden_ = hidden;
    password_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    const QColor muted = AppUiTheme::of(this).textMuted;
    toggle_->setIcon(MaterialIcon::icon(hidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off"), 18,
                                        muted));
    toggle_->setToolTip(hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    toggle_->setText(toggle_->toolTip());
}

QString LoginScreen::emailMessage() const { return emailError_->isHidden() ? QString() : emailError_->text(); }
QString LoginScreen::passwordMessage() const {
    return passwordError_->isHidden() ? QString() : passwordError_->text();
}

void LoginScreen::showFieldMessages(const std::optional<QString> &email, const std::optional<QString> &password) {
    const std::pair<QLabel *, const std::optional<QString> *> rows[] = {{emailError_, &email},
                                                                       {passwordError_, &password}};
    for (const auto &[label, message] : rows) {
        label->setText(message->value_or(QString()));
        label->setVisible(message->has_value());
        if (message->has_value()) label->setContentsMargins(2, 5, 0, 0);
    }
    AppTheme::setFieldError(email_, email.has_value());
    AppTheme::setFieldError(password_, password.has_value());
}

void LoginScreen::startSubmit() {
    // Enter in the password field and the button alike start nothing while a
    // sign-in runs.
    if (isBusy()) return;
    handleLogin();
}

QCoro::Task<void> LoginScreen::handleLogin() {
    AuthController *auth = AuthScope::read(this);
    if (!auth || auth->isSubmitting()) co_return;
    // Messages appear only on submit and stay until the next one.
    const auto emailProblem = LoginFieldRules::emailError(email_->text());
    const auto passwordProblem = LoginFieldRules::passwordError(password_->text());
    showFieldMessages(emailProblem, passwordProblem);
    if (emailProblem || passwordProblem) co_return;

    QPointer<LoginScreen> self(this);
    // The e-mail goes as typed: the session service trims it. The task is
    // named before awaiting: GCC 12 mishandles temporaries inside co_await.
    QString email = email_->text();
    QString password = password_->text();
    auto signIn = auth->login(std::move(email), std::move(password), keepSignedIn_->isChecked());
    const bool signedIn = co_await std::move(signIn);
    // A screen that was closed meanwhile neither navigates nor reports.
    if (!self) co_return;
    Navigator *navigator = Navigator::of(self);
    if (!navigator) co_return;
    if (signedIn) {
        navigator->popToFirst();
        co_return;
    }
    const AuthController *current = AuthScope::read(self);
    QString message = current && current->errorMessage() ? *current->errorMessage() : QString();
    if (message.trimmed().isEmpty()) message = QStringLiteral("Unable to sign in.");
    self->showSnackBar(message);
}

void LoginScreen::showSnackBar(const QString &text) { SnackBarHost::showMessage(this, text); }

void LoginScreen::goToRegister() {
    Navigator *navigator = Navigator::of(this);
    if (!navigator) return;
    if (selection_ && selection_->isValid()) {
        // Sign-in and registration take each other's place instead of piling up.
        navigator->replace(AuthRoutes::registerScreen(*selection_));
    } else {
        navigator->push(AuthRoutes::registrationOnboardingScreen());
    }
}

} // namespace tovran
