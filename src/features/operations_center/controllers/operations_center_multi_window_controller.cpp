/*
 * Moves a tile into a window of its own, on both sides of the launch. The opening side packs the
 * tile, the target display and the calling window's id into one encoded launch argument and has
 * the window service create a window with it. The new window decodes that argument and derives its
 * title, size and place from the request. No state is kept here besides the service, so the
 * argument text is all that passes between the two sides.
 */
#include "features/operations_center/controllers/operations_center_multi_window_controller.h"

#include "features/operations_center/models/operations_center_detached_window_geometry.h"
#include "features/operations_center/models/operations_center_widget_registry.h"

namespace tovran {

OperationsCenterMultiWindowController::OperationsCenterMultiWindowController(WindowsMultiWindowService service)
    : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>>
OperationsCenterMultiWindowController::openDetachedWidgetWindow(OperationsCenterLayoutItem item,
                                                                WindowsDisplayInfo display) {
    // Called for its failure alone: an unknown tile type throws here, before the service is asked
    // for anything.
    OperationsCenterWidgetRegistry::resolve(item.type());
    auto asked = service_.currentWindowId();
    const auto sourceWindowId = co_await std::move(asked);
    const auto arguments = OperationsCenterWindowLaunchArguments::detachedWidget(
        OperationsCenterDetachedWidgetRequest(std::move(item), std::move(display)), sourceWindowId);
    auto created = service_.createWindow(arguments.encode());
    co_return co_await std::move(created);
}

QCoro::Task<std::optional<OperationsCenterWindowLaunchArguments>>
OperationsCenterMultiWindowController::currentLaunchArguments() {
    QString text;
    try {
        text = co_await service_.currentWindowArguments();
    } catch (...) {
        // A failing service gives the same result as text that cannot be decoded, so a caller has
        // one case to handle.
        co_return std::nullopt;
    }
    co_return OperationsCenterWindowLaunchArguments::tryDecode(text);
}

QCoro::Task<std::optional<QString>> OperationsCenterMultiWindowController::currentWindowId() {
    // Unlike currentLaunchArguments(), this lets a failure of the service through to the caller.
    co_return co_await service_.currentWindowId();
}

QCoro::Task<void> OperationsCenterMultiWindowController::configureSmokeWindow() {
    co_await service_.configureSecondaryWindow(QStringLiteral("TOVRAN AWS - Detached Monitor Smoke Test"), 760, 480,
                                               std::nullopt, std::nullopt, false);
}

QCoro::Task<void> OperationsCenterMultiWindowController::configureDetachedWidgetWindow(
    OperationsCenterDetachedWidgetRequest request) {
    const auto geometry = OperationsCenterDetachedWindowGeometry::forRequest(request);
    co_await service_.configureSecondaryWindow(geometry.title, geometry.width, geometry.height, geometry.positionX,
                                               geometry.positionY, geometry.maximize);
}

} // namespace tovran
