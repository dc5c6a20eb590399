#pragma once

#include "shared/platform/windows/windows_multi_window_service.h"
#include "features/operations_center/models/operations_center_window_launch_arguments.h"

#include <QCoroTask>

#include <optional>

namespace tovran {

// Opens detached tile windows, and reads and applies a window's launch
// argument at start-up.
class OperationsCenterMultiWindowController {
public:
    explicit OperationsCenterMultiWindowController(WindowsMultiWindowService service = WindowsMultiWindowService());

    // Opens a further window that shows `item` as it is now on `display`;
    // its id, or none when the window service gave none. Fails for a tile
    // type the registry does not know, or when the window cannot be made.
    QCoro::Task<std::optional<QString>> openDetachedWidgetWindow(OperationsCenterLayoutItem item,
                                                                 WindowsDisplayInfo display);

    // Never fails: an unreadable argument gives none.
    QCoro::Task<std::optional<OperationsCenterWindowLaunchArguments>> currentLaunchArguments();
    QCoro::Task<std::optional<QString>> currentWindowId();
    QCoro::Task<void> configureSmokeWindow();
    QCoro::Task<void> configureDetachedWidgetWindow(OperationsCenterDetachedWidgetRequest request);

private:
    WindowsMultiWindowService service_;
};

} // namespace tovran
