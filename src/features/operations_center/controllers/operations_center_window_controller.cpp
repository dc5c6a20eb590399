/*
 * Runs window operations as coroutines over a window service and turns their outcome into flags,
 * an error sentence and the changed() signal. Each operation awaits the service inside a try
 * block, notes a failure in a local, and touches members again only after checking that the
 * controller still exists and is not disposed. Entering and leaving operations mode share isBusy_,
 * so one refuses to start while the other runs; the other operations do not look at it.
 */
#include "features/operations_center/controllers/operations_center_window_controller.h"

#include "core/network/api_exception.h"

#include <QDebug>
#include <QPointer>

namespace tovran {

OperationsCenterWindowController::OperationsCenterWindowController(QObject *parent)
    : OperationsCenterWindowController(WindowControl::forMainWindow(), parent) {}

OperationsCenterWindowController::OperationsCenterWindowController(std::shared_ptr<WindowControl> control,
                                                                   QObject *parent)
    : QObject(parent), service_(std::make_unique<WindowsWindowService>(std::move(control))) {}

OperationsCenterWindowController::~OperationsCenterWindowController() { dispose(); }

// Sets a flag and nothing more: an operation already waiting on the service is not cancelled, but
// returns false when it resumes.
void OperationsCenterWindowController::dispose() { disposed_ = true; }

// Call this after the state is written, since directly connected slots run inside the emit and may
// read the getters at once.
void OperationsCenterWindowController::notify() {
    if (!disposed_) emit changed();
}

QCoro::Task<bool> OperationsCenterWindowController::configureShell(CloseRequestHandler onCloseRequested,
                                                                   QString windowTitle) {
    if (disposed_) co_return false;
    // The guard lives in the coroutine frame, not in the controller, so it can still be tested
    // after an await during which the controller was deleted.
    QPointer<OperationsCenterWindowController> self(this);
    bool failed = false;
    try {
        co_await service_->initialize();
        co_await service_->setCloseRequestHandler(std::move(onCloseRequested));
        co_await service_->setWindowTitle(windowTitle);
        co_await service_->setCustomTitleBarEnabled();
        co_await service_->setProtectedCloseEnabled(true);
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the failure is carried out as a
        // flag and the recovery runs below.
        failed = true;
    }
    // The order matters: disposed_ is a member and may be read only once self is known to be
    // alive.
    if (!self || disposed_) co_return false;
    if (failed) {
        // A half-configured shell may have hidden the system title bar; give the
        // window its normal policy back so it can always be moved and closed.
        co_await service_->restoreNormalWindowPolicyBestEffort();
        // The restoring call was another suspension, so the check made before it no longer holds.
        if (!self || disposed_) co_return false;
        isShellConfigured_ = false;
        errorMessage_ = QStringLiteral("The Windows Operations Center shell could not be configured.");
        notify();
        co_return false;
    }
    isShellConfigured_ = true;
    errorMessage_.reset();
    notify();
    co_return true;
}

QCoro::Task<bool> OperationsCenterWindowController::activateOperationsMode() {
    // A call refused here emits nothing and leaves the running operation's errorMessage_ alone.
    if (disposed_ || isBusy_) co_return false;
    QPointer<OperationsCenterWindowController> self(this);
    isBusy_ = true;
    errorMessage_.reset();
    notify();
    // Keeps the exception itself rather than a flag, because its description is logged after the
    // handler has ended.
    std::exception_ptr failure;
    try {
        co_await service_->enterOperationsMode();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_) co_return false;
    if (failure) {
        qDebug().noquote() << "OPCEN Windows Operations Mode activation failed: " + failureDescription(failure);
        isOperationsModeActive_ = false;
        errorMessage_ = QStringLiteral("Windows Operations Mode could not be activated.");
    } else {
        isOperationsModeActive_ = true;
    }
    isBusy_ = false;
    notify();
    co_return !failure;
}

QCoro::Task<bool> OperationsCenterWindowController::deactivateOperationsMode() {
    if (disposed_ || isBusy_) co_return false;
    QPointer<OperationsCenterWindowController> self(this);
    isBusy_ = true;
    errorMessage_.reset();
    notify();
    bool failed = false;
    try {
        co_await service_->leaveOperationsMode();
    } catch (...) {
        failed = true;
    }
    if (!self || disposed_) co_return false;
    if (failed) {
        // isOperationsModeActive_ and isShellConfigured_ keep their values on this path, so the
        // mode still reads as active and leaving can be tried again.
        errorMessage_ = QStringLiteral("The normal Windows window policy could not be restored.");
    } else {
        isOperationsModeActive_ = false;
        // Leaving also gives up the shell set-up: configureShell must succeed again before this
        // flag returns to true.
        isShellConfigured_ = false;
    }
    isBusy_ = false;
    notify();
    co_return !failed;
}

// A success changes no state and emits nothing, so an older errorMessage_ stays in place.
QCoro::Task<bool> OperationsCenterWindowController::minimize() {
    if (disposed_) co_return false;
    QPointer<OperationsCenterWindowController> self(this);
    bool failed = false;
    try {
        co_await service_->minimize();
    } catch (...) {
        failed = true;
    }
    if (!self || disposed_) co_return false;
    if (failed) {
        errorMessage_ = QStringLiteral("The Operations Center window could not be minimized.");
        notify();
    }
    co_return !failed;
}

QCoro::Task<bool> OperationsCenterWindowController::closeWindow() {
    if (disposed_) co_return false;
    QPointer<OperationsCenterWindowController> self(this);
    bool failed = false;
    try {
        co_await service_->destroyWindow();
    } catch (...) {
        failed = true;
    }
    // The controller may be deleted or disposed while its window is being destroyed; false then
    // says nothing about whether the window closed.
    if (!self || disposed_) co_return false;
    if (failed) {
        errorMessage_ = QStringLiteral("The Operations Center window could not be closed.");
        notify();
    }
    co_return !failed;
}

} // namespace tovran
