#pragma once

#include "shared/platform/windows/window_control.h"

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tovran {

using CloseRequestHandler = std::function<QCoro::Task<void>()>;

class WindowsWindowService;

// Turns the close button into a close request and snaps the window back to
// maximised while a close-request handler is installed.
class OperationsCenterWindowListener : public WindowListener {
public:
    OperationsCenterWindowListener(CloseRequestHandler handler, std::function<QCoro::Task<void>()> reMaximize);

    void onWindowClose() override;
    void onWindowUnmaximize() override;

    bool isHandlingClose() const { return *handlingClose_; }

private:
    CloseRequestHandler handler_;
    std::function<QCoro::Task<void>()> reMaximize_;
    // Shared with the running callbacks so a listener dropped mid-request is safe.
    std::shared_ptr<bool> handlingClose_ = std::make_shared<bool>(false);
    std::shared_ptr<bool> reMaximizing_ = std::make_shared<bool>(false);
};

// The one place where the application changes its main window's state.
class WindowsWindowService {
public:
    explicit WindowsWindowService(std::shared_ptr<WindowControl> control = WindowControl::forMainWindow());
    ~WindowsWindowService();

    QCoro::Task<void> initialize();
    QCoro::Task<void> enterOperationsMode();
    QCoro::Task<void> leaveOperationsMode();
    QCoro::Task<void> setCloseRequestHandler(std::optional<CloseRequestHandler> handler);
    QCoro::Task<void> ensureMaximized();
    QCoro::Task<void> destroyWindow();
    QCoro::Task<void> minimize();
    QCoro::Task<void> setProtectedCloseEnabled(bool enabled);
    QCoro::Task<void> setCustomTitleBarEnabled();
    QCoro::Task<void> setWindowTitle(QString title);
    // Never fails: each step is tried on its own.
    QCoro::Task<void> restoreNormalWindowPolicyBestEffort();

    bool hasListener() const { return listener_ != nullptr; }

private:
    // The running initialisation, awaited by every caller that comes while it runs.
    struct InitializeAttempt {
        bool done = false;
        std::exception_ptr failure;
        std::vector<std::coroutine_handle<>> waiters;
        void finish();

        struct Awaiter {
            std::shared_ptr<InitializeAttempt> attempt;
            bool await_ready() const noexcept { return attempt->done; }
            void await_suspend(std::coroutine_handle<> waiter) { attempt->waiters.push_back(waiter); }
            void await_resume() const noexcept {}
        };
    };

    std::shared_ptr<WindowControl> control_;
    bool initialized_ = false;
    std::shared_ptr<InitializeAttempt> initializing_;
    std::unique_ptr<OperationsCenterWindowListener> listener_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tovran
