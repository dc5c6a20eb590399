/*
 * Runs the application's life inside one main window: it creates the shared controllers, checks
 * for a release, restores the saved session and swaps the root screen as those results change.
 * Control converges on render(), which both controllers' changed signals trigger and which derives
 * the root from the current state rather than from the event that arrived. The long operations are
 * coroutines, so after each wait they check that the object still exists and is not disposed
 * before touching members. Signing in again after a refused session passes through the same path,
 * with returnPlace_ carrying the user's page from the old home to the new one.
 */
#include "app/tovran_aws_app.h"

#include "core/auth/auth_controller.h"
#include "core/auth/auth_token_storage.h"
#include "core/auth/kept_work.h"
#include "core/platform/secure_store.h"
#include "shared/platform/windows/window_control.h"
#include "features/app_update/controllers/app_update_controller.h"
#include "features/app_update/pages/update_required_page.h"
#include "features/app_update/services/windows_update_installer_service.h"
#include "features/app_update/widgets/update_available_dialog.h"
#include "features/console/admin_dashboard_screen.h"
#include "features/bdrrm/bdrrm_app.h"
#include "features/citizen/citizen_mobile_app.h"
#include "features/onboarding/registration_onboarding_screen.h"
#include "shared/auth/auth_routes.h"
#include "shared/auth/auth_scope.h"
#include "shared/auth/landing_screen.h"
#include "shared/auth/login_screen.h"
#include "shared/navigation/navigator.h"
#include "shared/splash/splash_screen.h"
#include "shared/theme/app_theme_binding.h"
#include "shared/theme/app_theme_controller.h"
#include "shared/theme/app_theme_scope.h"
#include "shared/widgets/load_state.h"
#include "shared/widgets/snack_bar_host.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tovran {

const QString TovranAwsApp::installedVersion = QStringLiteral("1.0.1");

TovranAwsApp::TovranAwsApp(QWidget *window, Options options, QObject *parent)
    : QObject(parent), window_(window), options_(std::move(options)) {
    // The sign-in screens live in shared code; the citizen screen they lead to is given here.
    AuthRoutes::setRegistrationOnboardingScreen([] { return new RegistrationOnboardingScreen; });
    QPointer<TovranAwsApp> self(this);
    // The handler is held outside this object and may be called after it has gone, so it captures
    // a QPointer rather than a bare this.
    SignInAgain::setHandler([self](QWidget *) {
        if (self) self->signInAgain();
    });
    // The run-wide objects, in this order, for the whole run.
    auth_ = new AuthController(this);
    theme_ = new AppThemeController(SecureStore::shared(), this);
    update_ = new AppUpdateController(this);
    // Without a replacement in the options the Windows installer service is used. Either one is
    // given this object as parent, so a service returned by the option must not be owned
    // elsewhere.
    installer_ = options_.installerService ? options_.installerService() : new WindowsUpdateInstallerService;
    installer_->setParent(this);

    window_->setWindowTitle(applicationTitle());
    window_->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    navigator_ = new Navigator(window_);
    auto *layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator_);
    AppThemeScope::install(window_, theme_);
    AuthScope::install(window_, auth_);
    themeBinding_ = new AppThemeBinding(window_, theme_);
    SnackBarHost::install(window_);

    // Connected after the navigator and the scopes are in place, because render() puts screens
    // into the navigator. The explicit call below builds the first root, since no signal has asked
    // for one yet.
    connect(auth_, &AuthController::changed, this, &TovranAwsApp::render);
    connect(update_, &AppUpdateController::changed, this, &TovranAwsApp::render);
    render();
}

TovranAwsApp::~TovranAwsApp() {
    // Set before the controllers are disposed, so that a late signal, timer or resumed coroutine
    // finds the flag and returns instead of building screens during destruction.
    disposed_ = true;
    if (optionalDialog_) delete optionalDialog_;
    auth_->dispose();
    theme_->dispose();
    update_->dispose();
    installer_->dispose();
    // The registration is withdrawn only while it still names this window; another window
    // registered since then keeps its place.
    if (WindowControl::mainWindow() == window_) WindowControl::setMainWindow(nullptr);
}

namespace {

// The page a home shows, as its own index.
std::optional<int> homePage(QWidget *home) {
    if (auto *console = qobject_cast<AdminDashboardScreen *>(home)) return console->selectedIndex();
    if (auto *bdrrm = qobject_cast<BdrrmApp *>(home)) return int(bdrrm->current());
    if (auto *citizen = qobject_cast<CitizenMobileApp *>(home)) return citizen->selectedTab();
    return std::nullopt;
}

// What the home's page has open, for the return.
QString homeOpened(QWidget *home) {
    if (auto *bdrrm = qobject_cast<BdrrmApp *>(home)) return bdrrm->openStationId();
    return QString();
}

// The counterpart of homePage() and homeOpened(): the index is read in the terms of the same home
// type it came from. The page is selected before its station is shown, and an empty id leaves just
// the page.
void openHomePage(QWidget *home, int page, const QString &opened) {
    if (auto *console = qobject_cast<AdminDashboardScreen *>(home)) console->selectDashboardPage(page);
    else if (auto *bdrrm = qobject_cast<BdrrmApp *>(home)) {
        bdrrm->select(BdrrmDestination(page));
        if (!opened.isEmpty()) bdrrm->showStation(opened);
    } else if (auto *citizen = qobject_cast<CitizenMobileApp *>(home)) citizen->select(page);
}

} // namespace

// Remembers the place and the e-mail, signs out, then pushes the sign-in form over the landing
// screen. Both must be read before logout(), because the session is reset there and the resulting
// render() replaces the home they come from.
QCoro::Task<void> TovranAwsApp::signInAgain() {
    QPointer<TovranAwsApp> self(this);
    // AuthController ignores a logout while another action is submitting, so going on here would
    // record a return place for a sign-out that did not happen.
    if (auth_->isSubmitting()) co_return;
    // The wall's displays close with the session; the same user gets them back.
    if (auto *console = qobject_cast<AdminDashboardScreen *>(navigator_->widget(0))) console->keepDisplaysForSignIn();
    returnPlace_.reset();
    if (const auto page = homePage(navigator_->widget(0)); page && auth_->session())
        returnPlace_ = ReturnPlace{auth_->session()->id(), root_, *page, homeOpened(navigator_->widget(0))};
    const std::optional<QString> email = auth_->session() ? std::optional(auth_->session()->email()) : std::nullopt;
    // Forgets the refused token here whatever the server answers; the root
    // then falls back to the landing screen, and sign-in opens over it.
    auto signOut = auth_->logout();
    co_await std::move(signOut);
    // The form belongs only over a signed-out landing screen. If a session exists again, or the
    // root is something else such as the update page, nothing is pushed.
    if (!self || disposed_ || auth_->session() || root_ != RootScreen::landing) co_return;
    navigator_->push(email ? LoginScreen::afterSessionExpired(*email) : new LoginScreen);
}

namespace {
// Never throws: a throwing task would leave QCoro::waitFor waiting for ever,
// and the process would live on after its window has gone.
QCoro::Task<void> forgetSessionOnlyQuietly() {
    try {
        AuthTokenStorage storage;
        auto clearing = storage.clearIfSessionOnly();
        co_await std::move(clearing);
    } catch (const std::exception &error) {
        qWarning().noquote() << "The session could not be forgotten at quit:" << error.what();
    } catch (...) {
        qWarning().noquote() << "The session could not be forgotten at quit.";
    }
}
} // namespace

// Blocks the caller by running an event loop until the task ends, so it is called while Qt's event
// handling still works. It needs no instance, since the task opens its own storage.
void TovranAwsApp::endRun() { QCoro::waitFor(forgetSessionOnlyQuietly()); }

void TovranAwsApp::start() {
    // A second call does nothing, so the start-up sequence runs once. Folders of earlier updates
    // are removed before the release check, and so before this run can begin a download.
    if (started_) return;
    started_ = true;
    installer_->removeEarlierUpdateFolders();
    initializeApplication();
}

// Starts the theme read without waiting, awaits the release check and then the session, and
// collects the theme last. A QCoro task begins running when it is called, which is what makes the
// theme read overlap the checks.
QCoro::Task<void> TovranAwsApp::initializeApplication() {
    QPointer<TovranAwsApp> self(this);
    // The theme read and the minimum splash time run alongside the checks.
    QElapsedTimer splashClock;
    splashClock.start();
    auto themeRead = theme_->initialize();

    auto check = update_->checkForRelease();
    co_await std::move(check);
    if (!self || disposed_) co_return;
    // A mandatory update leaves the session unrestored, and authInitialized_ stays false.
    // retryUpdateCheck() looks at that flag and restores the session once the update is no longer
    // required.
    if (update_->status() != AppUpdateStatus::updateRequired) {
        auto restore = restoreSession(true);
        co_await std::move(restore);
        if (!self || disposed_) co_return;
    }
    co_await std::move(themeRead);
    if (!self || disposed_) co_return;
    // The rest of the minimum splash time is a timer of this object, not a
    // suspended coroutine: it goes with the application if that closes first.
    const qint64 remainingMs = options_.splashMinimumMs - splashClock.elapsed();
    if (remainingMs > 0) {
        QTimer::singleShot(remainingMs, this, &TovranAwsApp::finishInitialization);
    } else {
        finishInitialization();
    }
}

void TovranAwsApp::finishInitialization() {
    if (disposed_ || isInitialized_) return;
    isInitialized_ = true;
    render();
}

// At start-up the controller first drops a session that was meant to last one run, then restores
// what is left. authInitialized_ is set even after an exception, so a failed restore counts as
// done and is not repeated by the update page.
QCoro::Task<void> TovranAwsApp::restoreSession(bool atStartup) {
    QPointer<TovranAwsApp> self(this);
    try {
        auto restore = atStartup ? auth_->initializeAtStartup() : auth_->initialize();
        co_await std::move(restore);
    } catch (...) {
        // Only a store that could not forget a refused token gets here. The
        // session is gone either way; the start must go on to the landing.
    }
    if (!self || disposed_) co_return;
    authInitialized_ = true;
}

// Safe to call repeatedly: the root is rebuilt only when the chosen screen differs from the
// present one, so a change that leaves the choice alone keeps the widget and what the user has
// open in it.
void TovranAwsApp::render() {
    if (disposed_ || !window_) return;
    // Work kept across signing in again belongs to the user who left it.
    if (const auto &session = auth_->session()) KeptWork::keepOnlyFor(session->id());
    const RootScreen next = chooseRootScreen(
        RootScreenInputs::from(isInitialized_, update_->status(), update_->release().has_value(), *auth_));
    if (next == RootScreen::updateRequired && update_->release()) {
        if (updatePage_) updatePage_->setRelease(*update_->release());
    }
    // root_ starts as splash, so comparing alone would build nothing when the first choice is the
    // splash; rootBuilt_ forces that first build.
    if (!rootBuilt_ || next != root_) {
        rootBuilt_ = true;
        root_ = next;
        // The console's operations mode retitles the window; whatever shows
        // after it (the landing once signed out) carries the application's own.
        if (next != RootScreen::adminConsole) window_->setWindowTitle(applicationTitle());
        QWidget *screen = buildRootScreen(next);
        navigator_->setRoot(screen);
        // The landing screen is no home, so the return place outlives the sign-out. The first home
        // after it uses it up whether or not it matches: if user 7 left page 3 and user 8 signs
        // in, the place is dropped and user 7 does not get it later.
        if (returnPlace_ && homePage(screen)) {
            // Only the user who was sent to sign in again returns to their page.
            if (returnPlace_->screen == next && auth_->session() && auth_->session()->id() == returnPlace_->userId)
                openHomePage(screen, returnPlace_->page, returnPlace_->opened);
            returnPlace_.reset();
        }
        emit rootChanged(next);
    }
    // Follows the rebuild so that a newly made update page receives the current progress and
    // message in the same pass.
    refreshUpdatePage();
    if (next != RootScreen::splash && next != RootScreen::updateRequired &&
        update_->status() == AppUpdateStatus::updateAvailable) {
        scheduleOptionalUpdateDialog();
    }
}

QString TovranAwsApp::applicationTitle() { return QStringLiteral("TOVRAN AWS"); }

QWidget *TovranAwsApp::buildRootScreen(RootScreen screen) {
    switch (screen) {
    case RootScreen::splash: return new SplashScreen;
    case RootScreen::updateRequired: {
        auto *page = new UpdateRequiredPage(*update_->release(), installedVersion, installedBuild);
        connect(page, &UpdateRequiredPage::updateRequested, this, [this] { startUpdateInstallation(); });
        connect(page, &UpdateRequiredPage::retryRequested, this, [this] { retryUpdateCheck(); });
        updatePage_ = page;
        return page;
    }
    case RootScreen::landing: return new LandingScreen;
    case RootScreen::adminConsole: return options_.adminHome ? options_.adminHome() : new AdminDashboardScreen;
    case RootScreen::bdrrmApp: return new BdrrmApp;
    case RootScreen::citizenApp: return new CitizenMobileApp;
    }
    return new LandingScreen;
}

void TovranAwsApp::refreshUpdatePage() {
    if (!updatePage_) return;
    // The message of an installation or re-check made here takes precedence; the controller's own
    // error is shown only when there is none. Download progress calls this directly, without a
    // full render().
    std::optional<QString> message = updateMessage_;
    if (!message) message = update_->errorMessage();
    updatePage_->setState(isInstallingUpdate_, updateProgress_, message);
}

void TovranAwsApp::scheduleOptionalUpdateDialog() {
    if (optionalUpdateDialogShown_ || isInstallingUpdate_) return;
    if (update_->status() != AppUpdateStatus::updateAvailable || !update_->release()) return;
    // Set before the timer fires, so several renderings in one turn of the event loop queue a
    // single dialog. It stays set once the dialog has opened, which keeps the offer to once per
    // run.
    optionalUpdateDialogShown_ = true;
    // Opened after the current rendering, never during it.
    QTimer::singleShot(0, this, &TovranAwsApp::showOptionalUpdateDialog);
}

void TovranAwsApp::showOptionalUpdateDialog() {
    if (disposed_) return;
    if (!window_ || !window_->isVisible() || !update_->release()) {
        // Nowhere to show it yet: a later rendering schedules it again.
        optionalUpdateDialogShown_ = false;
        return;
    }
    auto *dialog = new UpdateAvailableDialog(*update_->release(), installedVersion, installedBuild, window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    optionalDialog_ = dialog;
    connect(dialog, &UpdateAvailableDialog::updateRequested, this, [this] { startUpdateInstallation(); });
    dialog->open();
}

// Shared by the mandatory page and the optional dialog. isInstallingUpdate_ turns a second request
// away while one is running, and after success it stays set because the application is about to
// exit.
QCoro::Task<void> TovranAwsApp::startUpdateInstallation() {
    if (isInstallingUpdate_ || !update_->release()) co_return;
    QPointer<TovranAwsApp> self(this);
    // Copied because the controller may replace its release while the download is waiting.
    const AppReleaseModel release = *update_->release();
    isInstallingUpdate_ = true;
    updateProgress_.reset();
    updateMessage_.reset();
    render();
    if (update_->status() != AppUpdateStatus::updateRequired) {
        showUpdateMessage(QStringLiteral("Downloading and verifying the application update..."));
    }
    std::exception_ptr failure;
    try {
        // The progress callback can arrive after the application object has gone, so it checks its
        // own guard; the coroutine's checks after the await do not cover it.
        auto download = installer_->downloadVerifyAndLaunch(release, [self](std::optional<double> fraction) {
            if (!self || self->disposed_) return;
            self->updateProgress_ = fraction;
            self->refreshUpdatePage();
        });
        co_await std::move(download);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_) co_return;
    if (!failure) {
        installer_->exitApplication();
        co_return;
    }
    const QString sentence = updateInstallFailureSentence(failure);
    // The flag is cleared before rendering so that the page leaves its installing state and the
    // user can try again.
    isInstallingUpdate_ = false;
    updateMessage_ = sentence;
    render();
    showUpdateMessage(sentence);
}

QCoro::Task<void> TovranAwsApp::retryUpdateCheck() {
    if (isInstallingUpdate_) co_return;
    QPointer<TovranAwsApp> self(this);
    updateMessage_.reset();
    updateProgress_.reset();
    render();
    auto check = update_->checkForRelease();
    co_await std::move(check);
    if (!self || disposed_) co_return;
    // Still mandatory: the check's error, if there is one, becomes the page's message and the
    // session stays unrestored. Otherwise the session is restored first if start-up skipped it,
    // and the final render() chooses the root with both results known.
    if (update_->status() == AppUpdateStatus::updateRequired) {
        updateMessage_ = update_->errorMessage();
        render();
        co_return;
    }
    if (!authInitialized_) {
        auto restore = restoreSession(true);
        co_await std::move(restore);
        if (!self || disposed_) co_return;
    }
    render();
}

void TovranAwsApp::showUpdateMessage(const QString &text) {
    if (window_) SnackBarHost::showMessage(window_, text);
}

} // namespace tovran
