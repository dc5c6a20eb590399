/*
 * Works out the title, restore size and position of a detached tile window from the tile's type
 * and the display's work area. A request is unpacked into those two values, so both entry points
 * share one calculation.
 */
#include "features/operations_center/models/operations_center_detached_window_geometry.h"

#include "features/operations_center/models/operations_center_widget_registry.h"

#include <algorithm>

namespace tovran {

namespace {
// Leaves a margin around the restored window on any but a tiny work area.
double inset(double extent) { return extent > 80 ? extent - 64 : extent; }
} // namespace

OperationsCenterDetachedWindowGeometry OperationsCenterDetachedWindowGeometry::forTile(
    OperationsCenterWidgetType type, const WindowsDisplayInfo &display) {
    OperationsCenterDetachedWindowGeometry geometry;
    geometry.title = OperationsCenterWidgetRegistry::resolve(type).title + QStringLiteral(" - TOVRAN Operations Center");
    // A 1920 wide work area gives 1920 - 64 = 1856, cut to 1400; one 1280 wide gives 1216, which
    // stays.
    geometry.width = std::clamp(inset(display.workAreaWidth()), 640.0, 1400.0);
    geometry.height = std::clamp(inset(display.workAreaHeight()), 420.0, 900.0);
    geometry.positionX = display.workAreaX() + 24;
    geometry.positionY = display.workAreaY() + 24;
    geometry.maximize = true;
    return geometry;
}

OperationsCenterDetachedWindowGeometry OperationsCenterDetachedWindowGeometry::forRequest(
    const OperationsCenterDetachedWidgetRequest &request) {
    return forTile(request.item().type(), request.targetDisplay());
}

} // namespace tovran
