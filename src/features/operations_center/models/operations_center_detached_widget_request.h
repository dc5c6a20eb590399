#pragma once

#include "core/json/json.h"
#include "core/platform/windows/windows_display_info.h"
#include "features/operations_center/models/operations_center_layout_item.h"

namespace tovran {

// One tile sent to a display of its own.
class OperationsCenterDetachedWidgetRequest {
public:
    OperationsCenterDetachedWidgetRequest(OperationsCenterLayoutItem item, WindowsDisplayInfo targetDisplay);

    // Both members must be objects before either is read; the item and
    // display readers' own failures pass on.
    static OperationsCenterDetachedWidgetRequest fromJson(const Json &object);
    Json toJson() const;

    const OperationsCenterLayoutItem &item() const { return item_; }
    const WindowsDisplayInfo &targetDisplay() const { return targetDisplay_; }

    bool operator==(const OperationsCenterDetachedWidgetRequest &) const = default;

private:
    OperationsCenterLayoutItem item_;
    WindowsDisplayInfo targetDisplay_;
};

} // namespace tovran
