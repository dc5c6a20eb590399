#pragma once

#include "core/rbac/app_role.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoroTask>

#include <memory>
#include <optional>

class QWidget;

namespace tovran {

class AppThemeBinding;
class AppThemeController;
class AuthController;
class Navigator;

enum class RootScreen { splash, landing, home };

// Which screen sits at the root of the main window: the splash until the
// start-up work and its minimum time are over (and whenever the session is
// being restored), then the home of a signed-in known role, else the landing.
RootScreen rootScreenFor(bool initialized, bool restoringSession, std::optional<AppRole> signedInRole);

// The main window's start-up and root screen, kept small on purpose: the
// splash while the theme and the saved session are restored, the landing and
// sign-in screens, and a plain signed-in page with a sign-out button.
class MainWindowFlow : public QObject {
    Q_OBJECT
public:
    struct Options {
        int splashMinimumMs = 4000;
    };

    MainWindowFlow(AuthController *auth, AppThemeController *theme, Options options, QObject *parent = nullptr);
    ~MainWindowFlow() override;

    QWidget *window() const { return window_.get(); }
    Navigator *navigator() const { return navigator_; }
    RootScreen rootScreen() const { return root_; }
    bool isInitialized() const { return initialized_; }

    // Shows the window and starts the start-up sequence.
    void start();

signals:
    void rootChanged(tovran::RootScreen screen);

private:
    QCoro::Task<void> initialize();
    void finishWhenReady();
    void renderRoot();

    QPointer<AuthController> auth_;
    QPointer<AppThemeController> theme_;
    Options options_;
    std::unique_ptr<QWidget> window_;
    Navigator *navigator_;
    AppThemeBinding *themeBinding_;
    QTimer splashMinimum_;
    RootScreen root_ = RootScreen::splash;
    bool rootShown_ = false;
    bool restored_ = false;
    bool minimumElapsed_ = false;
    bool initialized_ = false;
    bool started_ = false;
};

} // namespace tovran
