/*
 * Runs the main window from start-up to shutdown and swaps the screen at its root. The constructor
 * builds the window, installs what the screens look up through it, and shows the splash. After
 * start(), initialize() restores the session and reads the theme while a timer counts the minimum
 * splash time; both ends meet in finishWhenReady(), which opens the way past the splash once. From
 * then on each change the auth controller signals goes through renderRoot(), which replaces the
 * screen only when rootScreenFor() gives a different answer.
 */
#include "app/main_window_flow.h"

#include "core/auth/auth_controller.h"
#include "core/platform/windows/window_control.h"
#include "shared/auth/auth_map_background_shell.h"
#include "shared/auth/auth_scope.h"
#include "shared/auth/auth_widgets.h"
#include "shared/auth/landing_screen.h"
#include "shared/navigation/navigator.h"
#include "shared/splash/splash_screen.h"
#include "shared/theme/app_theme_binding.h"
#include "shared/theme/app_theme_controller.h"
#include "shared/theme/app_theme_scope.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/ui_font.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tovran {

RootScreen rootScreenFor(bool initialized, bool restoringSession, std::optional<AppRole> signedInRole) {
    if (!initialized || restoringSession) return RootScreen::splash;
    if (!signedInRole || *signedInRole == AppRole::unknown) return RootScreen::landing;
    return RootScreen::home;
}

namespace {

// Stands in for the role homes (console, responder and citizen apps) until
// they land: who is signed in, and a way out.
class SignedInPlaceholder : public QWidget {
public:
    SignedInPlaceholder() {
        setObjectName(QStringLiteral("signedInPlaceholder"));
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(new IconTile(QStringLiteral("verified_user"), 42, 22,
                                       [](const AppUiTheme &ui) { return ui.selected; }, nullptr,
                                       [](const AppUiTheme &ui) { return ui.primary; }));
        column->addSpacing(8);
        title_ = new ToneLabel(QString(), uiFont(20, QFont::Bold), [](const AppUiTheme &ui) { return ui.text; });
        title_->setWordWrap(true);
        column->addWidget(title_);
        detail_ = new ToneLabel(QString(), uiFont(13), [](const AppUiTheme &ui) { return ui.textMuted; });
        detail_->setWordWrap(true);
        column->addWidget(detail_);
        column->addSpacing(12);
        signOut_ = new QPushButton(QStringLiteral("Sign out"));
        signOut_->setObjectName(QStringLiteral("signOutButton"));
        signOut_->setFixedHeight(40);
        styleButton(signOut_, ButtonKind::outlined, QStringLiteral("logout"));
        connect(signOut_, &QPushButton::clicked, this, [this] {
            if (AuthController *auth = AuthScope::read(this)) auth->logout();
        });
        column->addWidget(signOut_);
        auto *panel = new AppPanel(body, QMargins(24, 22, 24, 22));
        panel->setMaximumWidth(460);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AuthMapBackgroundShell(panel));
    }

protected:
    // The page is created without a parent, so the auth scope can't be reached from the
    // constructor. The lookup waits for the first reparenting or show, and the auth_ check keeps
    // it from subscribing again once a controller is found.
    bool event(QEvent *event) override {
        if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) && !auth_) {
            auth_ = AuthScope::of(this, [this] { render(); });
            render();
        }
        return QWidget::event(event);
    }

private:
    void render() {
        // With no session the labels keep their last text.
        if (!auth_ || !auth_->session()) return;
        const AuthSession &session = *auth_->session();
        title_->setText(QStringLiteral("Signed in as %1").arg(session.name()));
        // The session's own role label wins; the general name of its role fills in when that label
        // is empty.
        const QString role = session.roleLabel().isEmpty() ? appRoleLabel(session.appRole()) : session.roleLabel();
        detail_->setText(QStringLiteral("%1 · %2").arg(session.email(), role));
        signOut_->setEnabled(!auth_->isSubmitting());
    }

    QPointer<AuthController> auth_;
    ToneLabel *title_;
    ToneLabel *detail_;
    QPushButton *signOut_;
};

} // namespace

// The navigator takes the window as parent, so window_ has to stay declared before navigator_ in
// the class. The scopes go in before the first renderRoot(), because the screens find their
// controllers through the window.
MainWindowFlow::MainWindowFlow(AuthController *auth, AppThemeController *theme, Options options, QObject *parent)
    : QObject(parent), auth_(auth), theme_(theme), options_(options), window_(std::make_unique<QWidget>()),
      navigator_(new Navigator(window_.get())) {
    window_->setWindowTitle(QStringLiteral("TOVRAN AWS"));
    window_->setMinimumSize(520, 340);
    window_->resize(1280, 800);
    auto *layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator_);
    AuthScope::install(window_.get(), auth);
    if (theme) AppThemeScope::install(window_.get(), theme);
    themeBinding_ = new AppThemeBinding(window_.get(), theme);
    SnackBarHost::install(window_.get());
    WindowControl::setMainWindow(window_.get());

    splashMinimum_.setSingleShot(true);
    connect(&splashMinimum_, &QTimer::timeout, this, [this] {
        minimumElapsed_ = true;
        finishWhenReady();
    });
    if (auth) connect(auth, &AuthController::changed, this, &MainWindowFlow::renderRoot);
    renderRoot();
}

MainWindowFlow::~MainWindowFlow() {
    // Cleared only while this window is still the registered one, so a window registered later is
    // left alone. This runs before window_ is destroyed, so no dangling pointer stays behind.
    if (WindowControl::mainWindow() == window_.get()) WindowControl::setMainWindow(nullptr);
}

void MainWindowFlow::start() {
    window_->show();
    if (started_) return;
    started_ = true;
    initialize();
}

QCoro::Task<void> MainWindowFlow::initialize() {
    // The flow may be deleted while this coroutine is suspended, so self is checked after the
    // awaits before any member is touched.
    QPointer<MainWindowFlow> self(this);
    // Started before any waiting, so the two times overlap: with the default 4000 ms, a restore of
    // 1500 ms leaves the splash at 4000 ms, and one of 6000 ms leaves it at 6000 ms.
    splashMinimum_.start(options_.splashMinimumMs);
    // The theme is read while the session is restored; the splash waits for both.
    std::optional<QCoro::Task<void>> themeRead;
    if (theme_) themeRead.emplace(theme_->initialize());
    if (auth_) {
        try {
            auto restore = auth_->initializeAtStartup();
            co_await std::move(restore);
        } catch (...) {
            // Only a store that cannot forget a refused token gets here; the
            // session is gone either way and the start-up must go on.
        }
    }
    if (!self) co_return;
    if (themeRead) co_await std::move(*themeRead);
    if (!self) co_return;
    restored_ = true;
    finishWhenReady();
}

void MainWindowFlow::finishWhenReady() {
    // Called once by the timer and once by initialize(), in either order; the first call returns
    // here and the second goes on.
    if (initialized_ || !restored_ || !minimumElapsed_) return;
    initialized_ = true;
    renderRoot();
}

void MainWindowFlow::renderRoot() {
    std::optional<AppRole> role;
    if (auth_ && auth_->session()) role = auth_->session()->appRole();
    // Once start-up is over, a later session restore brings the splash back until it ends.
    const bool restoring = initialized_ && auth_ && auth_->isInitializing();
    const RootScreen next = rootScreenFor(initialized_, restoring, role);
    // root_ already starts as splash, so without rootShown_ the first splash would be skipped as
    // unchanged. Keeping an unchanged screen also saves its state when the controller signals a
    // change, such as text typed on the landing screen.
    if (rootShown_ && next == root_) return;
    rootShown_ = true;
    root_ = next;
    switch (next) {
    case RootScreen::splash: navigator_->setRoot(new SplashScreen); break;
    case RootScreen::landing: navigator_->setRoot(new LandingScreen); break;
    case RootScreen::home: navigator_->setRoot(new SignedInPlaceholder); break;
    }
    // Sent after root_ is updated, so a slot reading rootScreen() sees the new value. The first
    // one fires inside the constructor, before outside code can connect.
    emit rootChanged(next);
}

} // namespace tovran
