#pragma once

#include "shared/platform/windows/windows_multi_window_service.h"
#include "features/operations_center/models/operations_center_window_launch_arguments.h"

#include <QCoroTask>

#include <optional>

namespace tovran {

// Reads and applies a window's launch argument at start-up.
class OperationsCenterMultiWindowController {
public:
    explicit OperationsCenterMultiWindowController(WindowsMultiWindowService service = WindowsMultiWindowService());

    // Never fails: an unreadable argument gives none.
    QCoro::Task<std::optional<OperationsCenterWindowLaunchArguments>> currentLaunchArguments();
    QCoro::Task<std::optional<QString>> currentWindowId();
    QCoro::Task<void> configureSmokeWindow();
    QCoro::Task<void> configureDetachedWidgetWindow(OperationsCenterDetachedWidgetRequest request);

private:
    WindowsMultiWindowService service_;
};

} // namespace tovran
