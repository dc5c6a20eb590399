#pragma once

#include "core/platform/windows/windows_display_info.h"
#include "features/operations_center/models/operations_center_detached_widget_request.h"
#include "features/operations_center/models/operations_center_widget_type.h"

#include <QString>

namespace tovran {

// Where and how large a detached tile window opens on its target display.
// The window opens maximised there; the size is what it restores to.
struct OperationsCenterDetachedWindowGeometry {
    QString title;
    double width = 0;
    double height = 0;
    double positionX = 0;
    double positionY = 0;
    bool maximize = true;

    static OperationsCenterDetachedWindowGeometry forTile(OperationsCenterWidgetType type,
                                                          const WindowsDisplayInfo &display);
    static OperationsCenterDetachedWindowGeometry forRequest(const OperationsCenterDetachedWidgetRequest &request);

    bool operator==(const OperationsCenterDetachedWindowGeometry &) const = default;
};

} // namespace tovran
