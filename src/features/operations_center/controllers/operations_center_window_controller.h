/*
 * Declares a QObject whose coroutine operations report through a bool result, a set of getters and
 * a changed() signal without arguments, so a listener reads the getters again on each emission.
 * Once dispose() has run, new operations return false at once and changed() is no longer emitted.
 */
#pragma once

#include "shared/platform/windows/windows_window_service.h"

#include <QObject>

#include <memory>
#include <optional>

namespace tovran {

// Switches the main window into and out of operations mode: maximised,
// locked, with the application's own title bar and a close button that asks
// first.
class OperationsCenterWindowController : public QObject {
    Q_OBJECT
public:
    explicit OperationsCenterWindowController(QObject *parent = nullptr);
    OperationsCenterWindowController(std::shared_ptr<WindowControl> control, QObject *parent = nullptr);
    ~OperationsCenterWindowController() override;

    bool isShellConfigured() const { return isShellConfigured_; }
    bool isOperationsModeActive() const { return isOperationsModeActive_; }
    bool isBusy() const { return isBusy_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }

    // Both arguments are taken by value, so they live in the coroutine frame and the caller's own
    // need not outlast the first suspension.
    QCoro::Task<bool> configureShell(CloseRequestHandler onCloseRequested, QString windowTitle);
    QCoro::Task<bool> activateOperationsMode();
    QCoro::Task<bool> deactivateOperationsMode();
    QCoro::Task<bool> minimize();
    QCoro::Task<bool> closeWindow();

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    void notify();

    std::unique_ptr<WindowsWindowService> service_;
    bool isShellConfigured_ = false;
    bool isOperationsModeActive_ = false;
    bool isBusy_ = false;
    // Empty while no failure is recorded.
    std::optional<QString> errorMessage_;
    bool disposed_ = false;
};

} // namespace tovran
