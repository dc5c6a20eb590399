/*
 * Drives one window through a shared WindowControl, switching it between a maximised,
 * non-resizable operations mode and the normal frame. The calls that change the window, apart from
 * the best-effort restore, await initialize() first, so the control is made ready once however
 * many callers arrive together. An installed close handler lives in a listener, which runs it
 * detached and maximises the window again when it is unmaximised. Since the service can be
 * destroyed while a coroutine is suspended, initialize() and the restore hold copies of control_
 * and alive_ and check the flag before touching members again.
 */
#include "shared/platform/windows/windows_window_service.h"

#include <utility>

namespace tovran {

namespace {
// Starts a task without awaiting it; errors are dropped on purpose.
void detach(std::function<QCoro::Task<void>()> work, std::function<void()> done) {
    // The lambda captures nothing and takes both functions as parameters, so they are kept in the
    // coroutine's frame and stay valid when the listener that started the work is destroyed
    // meanwhile.
    [](std::function<QCoro::Task<void>()> work, std::function<void()> done) -> QCoro::Task<void> {
        try {
            co_await work();
        } catch (...) {
        }
        // Reached after success and failure alike; otherwise one failed handler would leave its
        // guard flag set and block every later event.
        done();
    }(std::move(work), std::move(done));
}

// Resizable, every title-bar button, the system title bar.
WindowFrame normalFrame() {
    WindowFrame frame;
    frame.resizable = true;
    frame.maximizable = true;
    frame.minimizable = true;
    frame.titleBarStyle = TitleBarStyle::normal;
    frame.windowButtonVisible = true;
    return frame;
}
} // namespace

OperationsCenterWindowListener::OperationsCenterWindowListener(CloseRequestHandler handler,
                                                               std::function<QCoro::Task<void>()> reMaximize)
    : handler_(std::move(handler)), reMaximize_(std::move(reMaximize)) {}

void OperationsCenterWindowListener::onWindowClose() {
    // A second close event while the handler still runs is ignored, so the user can't start two
    // requests at once.
    if (*handlingClose_) return;
    *handlingClose_ = true;
    // The completion holds the flag and not the listener: a handler that calls destroyWindow() has
    // its own listener deleted before it finishes.
    detach(handler_, [flag = handlingClose_] { *flag = false; });
}

void OperationsCenterWindowListener::onWindowUnmaximize() {
    if (*reMaximizing_) return;
    *reMaximizing_ = true;
    detach(reMaximize_, [flag = reMaximizing_] { *flag = false; });
}

WindowsWindowService::WindowsWindowService(std::shared_ptr<WindowControl> control) : control_(std::move(control)) {}

WindowsWindowService::~WindowsWindowService() {
    *alive_ = false;
    // The control holds a raw pointer and may outlive this service, so the listener is
    // unregistered before it is freed.
    if (listener_) control_->removeListener(listener_.get());
}

QCoro::Task<void> WindowsWindowService::initialize() {
    if (initialized_) co_return;
    auto alive = alive_;
    if (initializing_) {
        // Later callers share the running attempt, and its outcome. The
        // awaiter is a named local: GCC 12 can destroy a temporary inside a
        // co_await twice, which here would drop the attempt while its first
        // caller still reads it.
        const std::shared_ptr<InitializeAttempt> running = initializing_;
        InitializeAttempt::Awaiter waiting{running};
        co_await waiting;
        if (running->failure) std::rethrow_exception(running->failure);
        co_return;
    }
    auto attempt = std::make_shared<InitializeAttempt>();
    // Published before the await, so a call made during it joins this attempt and does not start
    // another.
    initializing_ = attempt;
    auto control = control_;
    try {
        co_await control->ensureInitialized();
    } catch (...) {
        // Kept for now, so that the members are updated and the waiters released before the error
        // goes on to this caller.
        attempt->failure = std::current_exception();
    }
    // A failed attempt leaves initialized_ false and initializing_ empty, so the next call tries
    // again.
    if (*alive) {
        initializing_.reset();
        initialized_ = !attempt->failure;
    }
    attempt->finish();
    if (attempt->failure) std::rethrow_exception(attempt->failure);
}

void WindowsWindowService::InitializeAttempt::finish() {
    done = true;
    // The list is moved out first, because a resumed coroutine runs inside resume() and may do
    // anything, while the loop needs a list that stays unchanged.
    const auto waiting = std::exchange(waiters, {});
    for (const auto handle : waiting) handle.resume();
}

QCoro::Task<void> WindowsWindowService::enterOperationsMode() {
    co_await initialize();
    auto control = control_;
    std::exception_ptr failure;
    try {
        co_await control->maximize();
        WindowFrame frame;
        frame.resizable = false;
        frame.maximizable = false;
        frame.minimizable = true;
        co_await control->setFrame(frame);
    } catch (...) {
        // C++ allows no co_await inside a catch block, so the error is stored and the rollback
        // happens after it.
        failure = std::current_exception();
    }
    if (failure) {
        // The rollback also drops an installed close handler, and swallows its own errors so that
        // the first failure is the one reported.
        co_await restoreNormalWindowPolicyBestEffort();
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> WindowsWindowService::leaveOperationsMode() {
    co_await initialize();
    auto control = control_;
    co_await setProtectedCloseEnabled(false);
    co_await setCloseRequestHandler(std::nullopt);
    // One change of the frame: each separate one would hide and show the window.
    co_await control->setFrame(normalFrame());
}

QCoro::Task<void> WindowsWindowService::setCloseRequestHandler(std::optional<CloseRequestHandler> handler) {
    co_await initialize();
    // The old listener goes first in both cases; with nullopt nothing replaces it.
    if (listener_) {
        control_->removeListener(listener_.get());
        listener_.reset();
    }
    if (handler) {
        auto alive = alive_;
        listener_ = std::make_unique<OperationsCenterWindowListener>(
            std::move(*handler), [this, alive]() -> QCoro::Task<void> {
                if (*alive) co_await ensureMaximized();
            });
        control_->addListener(listener_.get());
    }
}

QCoro::Task<void> WindowsWindowService::ensureMaximized() {
    co_await initialize();
    auto control = control_;
    if (!(co_await control->isMaximized())) co_await control->maximize();
}

QCoro::Task<void> WindowsWindowService::destroyWindow() {
    co_await initialize();
    auto control = control_;
    co_await setProtectedCloseEnabled(false);
    // With the listener removed before destroy(), the close handler is not called for this
    // window's end.
    co_await setCloseRequestHandler(std::nullopt);
    co_await control->destroy();
}

QCoro::Task<void> WindowsWindowService::minimize() {
    co_await initialize();
    auto control = control_;
    co_await control->minimize();
}

QCoro::Task<void> WindowsWindowService::setProtectedCloseEnabled(bool enabled) {
    co_await initialize();
    auto control = control_;
    co_await control->setPreventClose(enabled);
}

QCoro::Task<void> WindowsWindowService::setCustomTitleBarEnabled() {
    co_await initialize();
    auto control = control_;
    co_await control->setTitleBarStyle(TitleBarStyle::hidden, false);
}

QCoro::Task<void> WindowsWindowService::setWindowTitle(QString title) {
    const QString trimmed = title.trimmed();
    // A blank title is ignored without even initialising; the current title stays.
    if (trimmed.isEmpty()) co_return;
    co_await initialize();
    auto control = control_;
    co_await control->setTitle(trimmed);
}

QCoro::Task<void> WindowsWindowService::restoreNormalWindowPolicyBestEffort() {
    auto control = control_;
    auto alive = alive_;
    // Awaits a step that was already created and drops its error, so the steps after it still run.
    const auto attempt = [](QCoro::Task<void> step) -> QCoro::Task<void> {
        try {
            co_await std::move(step);
        } catch (...) {
        }
    };
    co_await attempt(control->setPreventClose(false));
    // The service may have gone during the await above, and listener_ with it.
    if (*alive && listener_) {
        control->removeListener(listener_.get());
        listener_.reset();
    }
    // At once where the platform allows, so the window is shown only once;
    // step by step when that fails, so each setting still gets its chance.
    bool applied = true;
    try {
        co_await control->setFrame(normalFrame());
    } catch (...) {
        applied = false;
    }
    if (applied) co_return;
    co_await attempt(control->setResizable(true));
    co_await attempt(control->setMaximizable(true));
    co_await attempt(control->setMinimizable(true));
    co_await attempt(control->setTitleBarStyle(TitleBarStyle::normal, true));
}

} // namespace tovran
