/*
 * Shows the sign-in form beside a descriptive glass panel and carries a sign-in through to its
 * end. The constructor builds the widgets, but the auth controller is looked up later, when the
 * screen gets a parent or is shown. From then on changes in the session call render, which sets
 * the busy look of the controls. A submit passes through startSubmit to handleLogin, which checks
 * both fields, awaits the controller, and then either returns to the first screen or shows the
 * error in a snack bar.
 */
#include "shared/auth/login_screen.h"

#include "core/auth/auth_controller.h"
#include "shared/widgets/form_widgets.h"
#include "shared/auth/auth_screen_frame.h"
#include "shared/auth/auth_routes.h"
#include "shared/auth/auth_scope.h"
#include "shared/auth/auth_screen_layout.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/auth/login_field_rules.h"
#include "shared/navigation/navigator.h"
#include "shared/theme/splash_colors.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/ui_font.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tovran {

using SplashColors::withAlpha;

// The ordinary way in: no expired e-mail is passed, so the form shows no notice and starts in the
// e-mail field.
LoginScreen::LoginScreen(std::optional<CitizenOnboardingSelection> selection, QWidget *parent)
    : LoginScreen(std::move(selection), std::nullopt, parent) {}

// Passing an e-mail at all is what marks the session as expired. Even an empty one brings up the
// notice and puts the focus in the password field.
LoginScreen *LoginScreen::afterSessionExpired(const QString &email, QWidget *parent) {
    return new LoginScreen(std::nullopt, email, parent);
}

LoginScreen::LoginScreen(std::optional<CitizenOnboardingSelection> selection, std::optional<QString> expiredEmail,
                         QWidget *parent)
    : QWidget(parent), selection_(std::move(selection)) {
    // buildForm has to come before render, which uses the submit button's busy state, the check
    // box and the create-account button without testing them.
    form_ = buildForm(expiredEmail);
    context_ = buildContextPanel();
    frame_ = new AuthScreenFrame(this, context_, form_,
                                 {AuthScreenLayout::loginFormWidth, AuthScreenLayout::loginRowMaxWidth,
                                  AuthScreenLayout::loginFormAloneMaxWidth},
                                 &AuthScreenLayout::loginShowsContextPanel, entranceMs);
    render();
}

// Builds the form from top to bottom and sets the members that the rest of the class relies on.
// Only notice_ depends on expiredEmail; the other controls are made in either case.
QWidget *LoginScreen::buildForm(const std::optional<QString> &expiredEmail) {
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

    if (expiredEmail) {
        // Why the user is here, in the app's notice look, over the fields.
        auto *band = new ToneBox([](const AppUiTheme &ui) { return ui.warningSurface; },
                                 [](const AppUiTheme &ui) { return ui.warning; });
        band->setObjectName(QStringLiteral("sessionExpiredNotice"));
        auto *bandRow = new QHBoxLayout(band);
        bandRow->setContentsMargins(12, 9, 12, 9);
        bandRow->setSpacing(10);
        bandRow->addWidget(new IconTile(QStringLiteral("schedule"), 20, 20, fixedTone(Qt::transparent), nullptr,
                                        [](const AppUiTheme &ui) { return ui.warning; }),
                           0, Qt::AlignTop);
        notice_ = new ToneLabel(QStringLiteral("Your session has expired. Please sign in again."),
                                uiFont(13, QFont::DemiBold), textTone());
        notice_->setWordWrap(true);
        bandRow->addWidget(notice_, 1);
        column->addWidget(band);
        column->addSpacing(18);
    }

    column->addWidget(formFieldLabel(QStringLiteral("Email address")));
    column->addSpacing(6);
    email_ = new QLineEdit;
    email_->setObjectName(QStringLiteral("emailField"));
    // Hints guide on-screen keyboards and do not check the text; that is left to LoginFieldRules
    // on submit.
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    if (expiredEmail) email_->setText(*expiredEmail);
    addLeadingIcon(email_, QStringLiteral("mail"));
    column->addWidget(email_);
    emailError_ = formErrorLabel();
    column->addWidget(emailError_);
    column->addSpacing(14);

    column->addWidget(formFieldLabel(QStringLiteral("Password")));
    column->addSpacing(6);
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("passwordField"));
    addLeadingIcon(password_, QStringLiteral("lock"));
    passwordVisibility_ = new PasswordVisibility(password_);
    column->addWidget(password_);
    passwordError_ = formErrorLabel();
    column->addWidget(passwordError_);
    column->addSpacing(12);

    // The list gives the order in which Enter moves through the fields, with the submit at its
    // end. Both fields must exist by now, as the pointers are copied into it.
    chainEnter({email_, password_}, [this] { startSubmit(); });
    // Signing in again as the same user needs only the password.
    focusOnFirstShow(this, expiredEmail ? password_ : email_);

    keepSignedIn_ = new RowCheckBox(QStringLiteral("Keep me signed in on this device"));
    keepSignedIn_->setCursor(Qt::PointingHandCursor);
    column->addWidget(keepSignedIn_);
    column->addSpacing(18);

    // Made without a caption, because ButtonBusyState below is given both of them, the idle and
    // the busy one, and render switches between them.
    submit_ = new QPushButton;
    submit_->setObjectName(QStringLiteral("submitButton"));
    submit_->setFixedHeight(40);
    styleButton(submit_, ButtonKind::filled, QStringLiteral("login"));
    submitBusy_ = new ButtonBusyState(submit_, QStringLiteral("login"), QStringLiteral("Sign in to Platform"),
                                      QStringLiteral("Signing in..."));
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

// Fixed text and pictures only: nothing here is kept in a member or changes with the session.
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

    addGlassHeading(column, QStringLiteral("Secure access to local weather operations."),
                    QStringLiteral("Use your authorized account to enter the monitoring workspace appropriate to "
                                   "your assigned role."));
    column->addSpacing(24);

    // The security graphic: a shield and what it stands for.
    column->addWidget(glassGraphic(QStringLiteral("verified_user"), 52, QStringLiteral("Role-based system access"),
                                   QStringLiteral("Authentication is verified by the TOVRAN backend. Permissions and "
                                                  "barangay scope are applied after sign-in.")));
    column->addSpacing(20);

    column->addWidget(glassContextRow(QStringLiteral("admin_panel_settings"), QStringLiteral("TOVRAN administrators and staff"),
                                  QStringLiteral("Citywide operational tools according to assigned permissions.")));
    column->addSpacing(14);
    column->addWidget(glassContextRow(QStringLiteral("location_city"), QStringLiteral("BDRRM users"),
                                  QStringLiteral("Barangay-scoped monitoring and authorized response tools.")));
    column->addSpacing(14);
    column->addWidget(glassContextRow(QStringLiteral("person"), QStringLiteral("Citizen accounts"),
                                  QStringLiteral("Public weather information, advisories, and citizen services.")));
    // Takes up spare height at the bottom, so the rows above stay together at the top when the
    // panel is taller than its content.
    column->addStretch(1);
    return panel;
}

// Qt sends ParentChange when the screen is put into another widget, which is the first chance to
// find a session scope above a screen created without a parent. The event still goes on to
// QWidget.
bool LoginScreen::event(QEvent *event) {
    if (event->type() == QEvent::ParentChange) connectToSession();
    return QWidget::event(event);
}

void LoginScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A second try for a screen whose parent change found no controller; once one has been found
    // the call does nothing.
    connectToSession();
    // The field icons follow the window's colours.
    refreshFieldIcons(email_);
    refreshFieldIcons(password_);
    passwordVisibility_->refresh();
    frame_->startEntrance();
}

// Returns at once when a controller is already held, so that later shows and parent changes don't
// register the render callback again. A lookup that gives null leaves auth_ empty, and the next
// event tries again.
void LoginScreen::connectToSession() {
    if (auth_) return;
    auth_ = AuthScope::of(this, [this] { render(); });
    // The callback reports changes, so the present state has to be drawn once by hand: a sign-in
    // may already be running.
    render();
}

// With no controller yet the screen counts as idle.
bool LoginScreen::isBusy() const { return auth_ && auth_->isSubmitting(); }

// Brings the controls in line with the session and can be called at any time after construction.
// The two text fields stay editable while busy; that does not touch the running sign-in, which
// works on copies of their texts.
void LoginScreen::render() {
    const bool busy = isBusy();
    submitBusy_->setBusy(busy);
    keepSignedIn_->setEnabled(!busy);
    createAccount_->setEnabled(!busy);
}

LoginScreen::~LoginScreen() = default;

QAction *LoginScreen::passwordToggle() const { return passwordVisibility_->action(); }
bool LoginScreen::isPasswordHidden() const { return passwordVisibility_->isHidden(); }
bool LoginScreen::isContextPanelShown() const { return frame_->isContextPanelShown(); }

// notice_ exists only on a screen opened after an expired session; otherwise the result is an
// empty string.
QString LoginScreen::noticeText() const { return notice_ ? notice_->text() : QString(); }

// A hidden label may still hold an old text, so that is not reported. isHidden asks about the
// label itself, whereas isVisible would also be false while the whole screen is not yet shown.
QString LoginScreen::emailMessage() const { return emailError_->isHidden() ? QString() : emailError_->text(); }
QString LoginScreen::passwordMessage() const {
    return passwordError_->isHidden() ? QString() : passwordError_->text();
}

// Both fields are updated together, so a field that now passes gets an empty optional in place of
// its earlier message.
void LoginScreen::showFieldMessages(const std::optional<QString> &email, const std::optional<QString> &password) {
    showFieldMessage(emailError_, email_, email);
    showFieldMessage(passwordError_, password_, password);
}

void LoginScreen::startSubmit() {
    // Enter in the password field and the button alike start nothing while a
    // sign-in runs.
    if (isBusy()) return;
    // The returned task is dropped on purpose: a QCoro task starts running at once and goes on
    // after its handle is gone.
    handleLogin();
}

// Runs one sign-in attempt. Up to the co_await it is an ordinary call; after it the event loop has
// run in between, so the screen, its navigator and the controller are all looked up afresh.
QCoro::Task<void> LoginScreen::handleLogin() {
    AuthController *auth = AuthScope::read(this);
    // Repeats the busy test on the controller just read, because isBusy answers false as long as
    // auth_ is empty.
    if (!auth || auth->isSubmitting()) co_return;
    // Messages appear only on submit and stay until the next one.
    const auto emailProblem = LoginFieldRules::emailError(email_->text());
    // Both rules run before either result is acted on, so that one submit shows both messages.
    // With "ana" and an empty password each field gets its own, and no request is sent.
    const auto passwordProblem = LoginFieldRules::passwordError(password_->text());
    showFieldMessages(emailProblem, passwordProblem);
    if (emailProblem || passwordProblem) co_return;

    // The screen can be deleted while the sign-in is awaited. This pointer then turns null,
    // whereas this would dangle, so the code after the await goes through self.
    QPointer<LoginScreen> self(this);
    // The e-mail goes as typed: the session service trims it. The task is
    // named before awaiting: GCC 12 mishandles temporaries inside co_await.
    QString email = email_->text();
    // The texts and the check box are read before the await, so later edits do not affect this
    // attempt.
    QString password = password_->text();
    auto signIn = auth->login(std::move(email), std::move(password), keepSignedIn_->isChecked());
    const bool signedIn = co_await std::move(signIn);
    // A screen that was closed meanwhile neither navigates nor reports.
    if (!self) co_return;
    Navigator *navigator = Navigator::of(self);
    if (!navigator) co_return;
    if (signedIn) {
        // Returning to the first screen takes this one off the stack, so nothing after it may use
        // the screen.
        navigator->popToFirst();
        co_return;
    }
    // Read again, not reused from before the await, since the earlier pointer is not guarded the
    // way self is.
    const AuthController *current = AuthScope::read(self);
    QString message = current && current->errorMessage() ? *current->errorMessage() : QString();
    // Covers three cases: no controller, no message, and a message of blanks only. A message with
    // real text is shown as it came, without trimming.
    if (message.trimmed().isEmpty()) message = QStringLiteral("Unable to sign in.");
    self->showSnackBar(message);
}

void LoginScreen::showSnackBar(const QString &text) { SnackBarHost::showMessage(this, text); }

// With a valid selection the registration screen replaces this one. With none, or an invalid one,
// onboarding is pushed on top, so this screen stays beneath it on the stack.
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
