#pragma once

#include "app/root_screen_rules.h"
#include "features/app_update/widgets/update_available_dialog.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace tovran {

class AppThemeBinding;
class AppThemeController;
class AppUpdateController;
class AuthController;
class Navigator;
class UpdateRequiredPage;
class WindowsUpdateInstallerService;

struct TovranAwsAppOptions {
    int splashMinimumMs = 4000;
    // Builds the office users' home; the console by default.
    std::function<QWidget *()> adminHome;
    // Replaces the installer service (tests give one that never exits).
    std::function<WindowsUpdateInstallerService *()> installerService;
};

// The main application: owns the run-wide controllers, runs the start-up
// sequence behind the splash, and keeps the one right screen at the root of
// the main window as the release check and the session change.
class TovranAwsApp : public QObject {
    Q_OBJECT
public:
    using Options = TovranAwsAppOptions;

    static const QString installedVersion;
    static constexpr int installedBuild = 2;
    // The main window's title whenever the console's operations mode is not on.
    static QString applicationTitle();

    // `window` is the main window; the app fills it and owns nothing above it.
    explicit TovranAwsApp(QWidget *window, Options options = Options(), QObject *parent = nullptr);
    ~TovranAwsApp() override;

    void start();
    // At quit: forgets a session the user chose not to keep. Returns whatever
    // the store does, also when it fails.
    static void endRun();

    AuthController *authController() const { return auth_; }
    AppThemeController *themeController() const { return theme_; }
    AppUpdateController *updateController() const { return update_; }
    WindowsUpdateInstallerService *installerService() const { return installer_; }
    Navigator *navigator() const { return navigator_; }
    RootScreen rootScreen() const { return root_; }
    bool isInitialized() const { return isInitialized_; }
    bool isInstallingUpdate() const { return isInstallingUpdate_; }
    UpdateAvailableDialog *optionalUpdateDialog() const { return optionalDialog_; }

    // The re-check of the mandatory-update page ("Check again").
    QCoro::Task<void> retryUpdateCheck();
    QCoro::Task<void> startUpdateInstallation();
    // After the backend refused the session: signs out and opens sign-in.
    QCoro::Task<void> signInAgain();

signals:
    void rootChanged(tovran::RootScreen screen);

private:
    QCoro::Task<void> initializeApplication();
    QCoro::Task<void> restoreSession(bool atStartup);
    void finishInitialization();
    void render();
    QWidget *buildRootScreen(RootScreen screen);
    void scheduleOptionalUpdateDialog();
    void showOptionalUpdateDialog();
    void showUpdateMessage(const QString &text);
    void refreshUpdatePage();

    QPointer<QWidget> window_;
    Options options_;
    AuthController *auth_;
    AppThemeController *theme_;
    AppUpdateController *update_;
    WindowsUpdateInstallerService *installer_;
    Navigator *navigator_;
    AppThemeBinding *themeBinding_;
    QPointer<UpdateRequiredPage> updatePage_;
    QPointer<UpdateAvailableDialog> optionalDialog_;

    RootScreen root_ = RootScreen::splash;
    bool rootBuilt_ = false;
    bool started_ = false;
    bool disposed_ = false;
    bool isInitialized_ = false;
    bool authInitialized_ = false;
    bool optionalUpdateDialogShown_ = false;
    bool isInstallingUpdate_ = false;
    std::optional<double> updateProgress_;
    std::optional<QString> updateMessage_;
    // Where the user was when the backend refused the session: after signing
    // in again as the same user, the home opens there again.
    struct ReturnPlace {
        qint64 userId = 0;
        RootScreen screen = RootScreen::landing;
        int page = 0;
        // What the page had open (the responder's station sheet), by key.
        QString opened;
    };
    std::optional<ReturnPlace> returnPlace_;
};

} // namespace tovran
